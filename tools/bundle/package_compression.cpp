#include "package_compression.h"

namespace kvx::bundle {
namespace {

struct Level {
  PackageCompression compression;
  std::string_view name;
  std::string_view dpkgType;
  int dpkgLevel;
  std::string_view rpmPayload;
};

// The levels the package tools use by default for each.
constexpr Level kLevels[] = {
    {PackageCompression::Xz, "xz", "xz", 6, "w6.xzdio"},
    {PackageCompression::Zstd, "zstd", "zstd", 3, "w3.zstdio"},
    {PackageCompression::Gzip, "gzip", "gzip", 9, "w9.gzdio"},
};

const Level& levelOf(PackageCompression compression) {
  for (const Level& level : kLevels) {
    if (level.compression == compression) return level;
  }
  return kLevels[0];
}

}  // namespace

std::optional<PackageCompression> packageCompressionNamed(std::string_view name) {
  for (const Level& level : kLevels) {
    if (level.name == name) return level.compression;
  }
  return std::nullopt;
}

std::vector<std::string> dpkgDebCompression(PackageCompression compression) {
  const Level& level = levelOf(compression);
  return {"-Z" + std::string(level.dpkgType), "-z" + std::to_string(level.dpkgLevel)};
}

std::string rpmBinaryPayload(PackageCompression compression) { return std::string(levelOf(compression).rpmPayload); }

}  // namespace kvx::bundle
