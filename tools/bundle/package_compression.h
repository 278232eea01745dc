// How a package's files are compressed (--linux-package-compression): the
// choice between the smallest package, the fastest build and the widest
// reach among the package tools that will read it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx::bundle {

enum class PackageCompression { Xz, Zstd, Gzip };

// The compression a name given on the command line stands for.
std::optional<PackageCompression> packageCompressionNamed(std::string_view name);

// dpkg-deb's options for it: the type and the level.
std::vector<std::string> dpkgDebCompression(PackageCompression compression);

// rpm's %_binary_payload for it: the level and the input/output filter.
std::string rpmBinaryPayload(PackageCompression compression);

}  // namespace kvx::bundle
