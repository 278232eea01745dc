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

// Each at the level where a higher one costs much time for little size,
// measured on a runtime with the desktop modules (79 MB installed): xz 6
// (the tools' own default; 3 gives 11% more for half the time), zstd 9 (10%
// smaller than its default 3 for 2 s more; 19 takes as long as xz), gzip 6
// (within 1% of 9 at a third of its time).
constexpr Level kLevels[] = {
    {PackageCompression::Xz, "xz", "xz", 6, "w6.xzdio"},
    {PackageCompression::Zstd, "zstd", "zstd", 9, "w9.zstdio"},
    {PackageCompression::Gzip, "gzip", "gzip", 6, "w6.gzdio"},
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
