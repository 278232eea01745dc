/*
 * Derives where each part of a package goes once installed, and what the package file is called.
 * packageArchitecture reads the head of the launcher stub and turns a single x86_64 or arm64
 * architecture into each format's own word. packageLayoutFor combines the checked options, that
 * word and the icon's side into a PackageLayout. The documents and further launchers are left
 * empty here; package_extras adds them later.
 */
#include "package_layout.h"

#include "bundle_layout.h"
#include "desktop_entry.h"
#include "image/executable_architectures.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "service_unit.h"

namespace kvx::bundle {
std::optional<std::string> packageArchitecture(PackageFormat format, const std::string& stub, std::string* error) {
  std::optional<std::string> head = platform::readFileHead(stub, 4096);
  // An unreadable stub gives an empty list and so falls through to the refusal.
  std::vector<int32_t> types = head ? image::executableFileArchitectures(*head) : std::vector<int32_t>{};
  bool deb = format == PackageFormat::Deb;
  // Only a stub built for exactly one processor passes. An image naming two architectures is
  // refused like an unknown one.
  if (types.size() == 1 && types[0] == image::kCpuTypeX86_64) return deb ? "amd64" : "x86_64";
  if (types.size() == 1 && types[0] == image::kCpuTypeArm64) return deb ? "arm64" : "aarch64";
  *error = "the launcher " + stub + " is built for a processor a package cannot name (x86_64 and aarch64 can be)";
  return std::nullopt;
}

PackageLayout packageLayoutFor(const BundleOptions& options, const std::string& architecture, int iconSize) {
  PackageLayout p;
  p.name = packageNameOf(options);
  p.version = packageVersionOf(options);
  p.release = packageReleaseOf(options);
  p.architecture = architecture;
  p.installDir = installDirOf(options);
  // A bundle keeps its NAME.app folder: the launcher finds the application
  // root from that name.
  BundleLayout tree = layoutFor(options.type, options.name);
  // An application tree keeps its top folder under the install directory, e.g.
  // /opt/hello/Hello.app. A command-line tree is the install directory itself.
  p.tree = options.type == BundleType::App ? platform::joinPath(p.installDir, tree.top) : p.installDir;
  p.executable = platform::joinPath(p.tree, tree.executable);
  // A command-line tree gets a menu entry only with --linux-shortcut.
  if (options.type == BundleType::App || options.package.shortcut) {
    p.desktopEntry = "usr/share/applications/" + desktopEntryFileName(p.name, options.identifier);
  }
  if (options.type == BundleType::Cli && !options.package.noCommand) {
    // The command defaults to --name as given, not to the lower-cased package name.
    p.command = "usr/bin/" + options.package.command.value_or(options.name);
  }
  if (iconSize > 0) {
    std::string size = std::to_string(iconSize);
    p.icon = "usr/share/icons/hicolor/" + size + "x" + size + "/apps/" + p.name + ".png";
  }
  // The icon name is set even without an icon. Callers test icon before using it.
  p.iconName = p.name;
  p.docDir = "usr/share/doc/" + p.name;
  // Where both formats' systemd looks for a package's units, with /usr merged or not.
  if (options.launcherAsService) p.serviceUnit = "usr/lib/systemd/system/" + p.name + ".service";
  // A sysusers file is placed only for a service that serviceAccount says runs as an account of
  // its own.
  if (options.launcherAsService && serviceAccount(options)) p.sysusers = "usr/lib/sysusers.d/" + p.name + ".conf";
  std::string full = p.version + "-" + p.release;
  // Version 1.0, release 1 gives hello_1.0-1_amd64.deb or hello-1.0-1.x86_64.rpm.
  p.fileName = options.package.format == PackageFormat::Deb ? p.name + "_" + full + "_" + architecture + ".deb"
                                                           : p.name + "-" + full + "." + architecture + ".rpm";
  if (options.package.format == PackageFormat::Rpm) p.lintFilters = p.name + "-" + full + "." + architecture + ".rpmlintrc";
  return p;
}

}  // namespace kvx::bundle
