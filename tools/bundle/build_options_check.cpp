#include "build_options_check.h"

#include <algorithm>
#include <set>

#include "app_content.h"
#include "bundle_options.h"
#include "desktop_entry.h"
#include "package_options.h"
#include "platform/file_tree.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "refusal.h"

namespace kvx::bundle {
namespace {

// A name useradd and systemd-sysusers both take: a lower-case letter or
// "_" first, then letters, digits, "_" and "-", at most 31 in all.
bool validUserName(const std::string& name) {
  auto allowed = [](char c, bool first) {
    return (c >= 'a' && c <= 'z') || c == '_' || (!first && ((c >= '0' && c <= '9') || c == '-'));
  };
  if (name.empty() || name.size() > 31) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (!allowed(name[i], i == 0)) return false;
  }
  return true;
}

bool checkService(const BundleOptions& o, std::string* error) {
  if (!o.launcherAsService) {
    if (!o.serviceArguments.empty()) return fail(error, "--service-arguments goes only with --launcher-as-service");
    if (o.serviceUser) return fail(error, "--service-user goes only with --launcher-as-service");
    return true;
  }
  if (o.package.format == PackageFormat::None) {
    return fail(error, "--launcher-as-service goes only with --type deb or --type rpm: the package installs the service");
  }
  if (o.type != BundleType::Cli) {
    return fail(error, "--launcher-as-service needs --package-tree cli: a service runs a command, not a window "
                       "application");
  }
  if (packageNameOf(o).find('+') != std::string::npos) {
    return fail(error, "--launcher-as-service: the package name \"" + packageNameOf(o) +
                           "\" holds \"+\", which a systemd unit's name may not (give one with --linux-package-name)");
  }
  if (o.serviceUser && !validUserName(*o.serviceUser)) {
    return fail(error, "--service-user \"" + *o.serviceUser +
                           "\": a user name begins with a-z or \"_\" and holds only a-z, 0-9, \"_\" and \"-\", "
                           "at most 31 of them");
  }
  return true;
}

// What is copied is a file, or a folder of files, folders and links that
// stay inside it: a FIFO or a device would be read without end, and a link
// out of the folder would ship whatever it names (a secret of this machine).
bool checkContentKind(const std::string& path, std::string* error) {
  if (platform::isDirectory(path)) {
    std::string reason;
    return platform::checkSelfContainedTree(path, &reason) || fail(error, "--app-content " + reason);
  }
  if (platform::isRegularFile(path)) return true;
  return fail(error, "--app-content " + path + ": not a file, a folder or a link to one");
}

bool checkAppContent(const BundleOptions& o, std::string* error) {
  std::vector<std::string> taken = namesTakenBeside(o);
  std::set<std::string> names;
  for (const std::string& path : o.appContent) {
    std::string name = platform::lastPathComponent(appContentPlace(o.type, path));
    std::string given = platform::lastPathComponent(path);
    if (name.empty() || name == "." || name == ".." || given == "." || given == "..") {
      return fail(error, "--app-content \"" + path + "\": name a file or folder by its own name");
    }
    if (!platform::entryExists(path)) return fail(error, "--app-content " + path + ": no such file or folder");
    if (!checkContentKind(path, error)) return false;
    if (std::find(taken.begin(), taken.end(), name) != taken.end()) {
      std::string message = "--app-content ";
      message.append(path).append(": \"").append(name).append("\" is the name of the tree's own ");
      message.append(o.type == BundleType::App ? "Contents/Resources/" : "").append(name);
      return fail(error, message);
    }
    if (!names.insert(name).second) {
      std::string message = "--app-content ";
      message.append(path).append(": another content is named \"").append(name).append("\" too");
      return fail(error, message);
    }
  }
  return true;
}

// kvx-bundle names the modules and the output itself, and the runtime's
// java makes the class-data archive and, later, the startup cache.
bool checkJlinkOptions(const BundleOptions& o, std::string* error) {
  if (!o.jlinkOptions) return true;
  if (o.runtime != RuntimeSource::Jlink) {
    return fail(error, std::string("--jlink-options is for a runtime made with jlink; it does not go with ") +
                           (o.runtime == RuntimeSource::None ? "--no-runtime" : "--runtime-image"));
  }
  for (const std::string& option : *o.jlinkOptions) {
    // jlink would read the options in the file itself, past these checks.
    if (option.starts_with("@")) {
      return fail(error, "--jlink-options " + option + ": give jlink's options themselves, not a file of them");
    }
    std::string name = option.substr(0, option.find('='));
    if (name == "--output" || name == "--add-modules") {
      return fail(error, "--jlink-options: kvx-bundle gives jlink " + name +
                             " itself (add modules with kvx-bundle's --add-modules)");
    }
    if (name == "--strip-native-commands") {
      return fail(error, "--jlink-options: --strip-native-commands takes away bin/java, with which the runtime "
                         "makes its class-data archive and the application its startup cache");
    }
  }
  return true;
}

bool checkTemp(const BundleOptions& o, std::string* error) {
  if (!o.temp) return true;
  if (o.package.format == PackageFormat::None) {
    return fail(error, "--temp goes only with --type deb or --type rpm: a tree is built in a hidden folder of DEST, "
                       "which becomes the application");
  }
  if (o.temp->empty()) return fail(error, "--temp needs a folder");
  if (!platform::entryExists(*o.temp)) return true;
  std::optional<std::vector<std::string>> entries = platform::listDirectory(*o.temp);
  if (!platform::isDirectory(*o.temp) || platform::isSymbolicLink(*o.temp) || !entries || !entries->empty()) {
    return fail(error, "--temp " + *o.temp + ": not a new or empty folder, which kvx-bundle fills and leaves for you");
  }
  return true;
}

// Its files become the package's scripts and the tree's files as they are.
bool checkResourceDir(const BundleOptions& o, std::string* error) {
  if (!o.resourceDir) return true;
  if (!platform::isDirectory(*o.resourceDir)) return fail(error, "--resource-dir " + *o.resourceDir + ": no such folder");
  std::string reason;
  return platform::checkSelfContainedTree(*o.resourceDir, &reason) || fail(error, "--resource-dir " + reason);
}

// The desktop entry is written with a placeholder for the folder the
// application is installed in, replaced once that is known: a name or a
// description holding it would have the folder put there as well.
bool checkDesktopTexts(const BundleOptions& o, std::string* error) {
  const std::string placeholder = kAppPathPlaceholder;
  auto check = [&](const std::string& what, const std::string& text) {
    if (text.find(placeholder) == std::string::npos) return true;
    return fail(error, what + " \"" + text + "\": \"" + placeholder +
                           "\" stands for the installation's folder in the desktop entry and may not be part of it");
  };
  if (!check("--name", o.name) || (o.description && !check("--description", *o.description))) return false;
  for (const AddedLauncher& launcher : o.addedLaunchers) {
    const std::string given = "--add-launcher " + launcher.name + "=" + launcher.file + ": ";
    if ((launcher.description && !check(given + "description", *launcher.description)) ||
        (launcher.menuName && !check(given + "menu-name", *launcher.menuName))) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool checkBuildOptions(const BundleOptions& options, std::string* error) {
  return checkService(options, error) && checkAppContent(options, error) && checkJlinkOptions(options, error) &&
         checkTemp(options, error) && checkResourceDir(options, error) && checkDesktopTexts(options, error);
}

}  // namespace kvx::bundle
