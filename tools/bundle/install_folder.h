// Where a package may put the application's tree. The package owns that
// folder (it is in its file list and goes on purge), and root runs what is
// in it, so the rule is fixed and knows the target machine's shared folders
// rather than asking the build machine about its own.
#pragma once

#include <optional>
#include <string>

namespace kvx::bundle {

// Why a package may not install into path (an absolute, normalised path),
// or nullopt when it may:
// - a system folder itself: "/", any top-level folder (/opt, /usr, …), or
//   one directly inside /usr, /usr/local or /var (/usr/lib, /var/lib, …);
// - at or below a folder others may write, or one that is no lasting disk
//   of the system's: /tmp, /var/tmp, /dev, /proc, /sys, /run, /home,
//   /media, /mnt;
// - at or below the system's configuration, boot files or package
//   databases: /etc, /boot, /var/lib/dpkg, /var/lib/rpm.
std::optional<std::string> installFolderRefusal(const std::string& path);

}  // namespace kvx::bundle
