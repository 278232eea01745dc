#include "install_folder.h"

#include <algorithm>
#include <string_view>

namespace kvx::bundle {
namespace {

// Folders whose every inside belongs to others: users may write there
// (a folder made there before the installation is theirs, and so would be
// what root runs), or it is memory, a device or a mount that comes and goes.
constexpr std::string_view kShared[] = {"/tmp", "/var/tmp", "/dev", "/proc", "/sys", "/run", "/home", "/media", "/mnt"};

// The system's configuration, boot files and the package managers' own records.
constexpr std::string_view kSystemOwned[] = {"/etc", "/boot", "/var/lib/dpkg", "/var/lib/rpm"};

// Folders whose direct insides are the system's own (/usr/lib, /var/log).
constexpr std::string_view kSystemParents[] = {"/usr", "/usr/local", "/var"};

bool atOrBelow(std::string_view path, std::string_view folder) {
  return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

std::string_view parentOf(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr const char kSystemFolder[] =
    "a folder of the system's own, which no package may own; name one of the application's own, such as /opt/NAME";

}  // namespace

std::optional<std::string> installFolderRefusal(const std::string& path) {
  if (path == "/" || parentOf(path) == "/") {
    return kSystemFolder;
  }
  for (std::string_view folder : kShared) {
    if (atOrBelow(path, folder)) {
      return "below " + std::string(folder) +
             ", which others may write or which is no lasting disk: a folder made there before the installation "
             "would keep its owner, who could change what root runs";
    }
  }
  for (std::string_view folder : kSystemOwned) {
    if (atOrBelow(path, folder)) return "below " + std::string(folder) + ", which is the system's own";
  }
  std::string_view parent = parentOf(path);
  if (std::find(std::begin(kSystemParents), std::end(kSystemParents), parent) != std::end(kSystemParents)) {
    return kSystemFolder;
  }
  return std::nullopt;
}

}  // namespace kvx::bundle
