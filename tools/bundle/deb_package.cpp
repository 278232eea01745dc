/*
 * Builds a Debian package from a staged root. It finds dpkg-deb, computes library dependencies
 * from the ELF files in the root and appends the requested extra ones, writes DEBIAN/control and
 * the maintainer scripts (each one replaceable by an override), then runs dpkg-deb. The root tree
 * is prepared before DEBIAN gets any files, so its file list and size in KiB exclude them. DEBIAN
 * is prepared again once its files are written.
 */
#include "deb_package.h"

#include "deb_control.h"
#include "jdk_tool_run.h"
#include "library_depends.h"
#include "package_extras.h"
#include "package_programs.h"
#include "package_scripts.h"
#include "platform/archive_tree.h"
#include "platform/file_creation.h"
#include "platform/paths.h"
#include "resource_overrides.h"
#include "service_scripts.h"
#include "service_unit.h"

namespace kvx::bundle {
namespace {

bool writeScripts(const DebRequest& r, const std::string& debian, const StepLog& log, std::string* error) {
  bool entry = !r.layout.desktopEntry.empty();
  bool icon = shipsThemeIcons(r.layout);
  bool hasService = !r.layout.serviceUnit.empty();
  // Returns the service commands only when the layout has a service unit, and an empty string
  // otherwise.
  auto service = [&](std::string (*commands)(const ServiceNames&)) {
    return hasService ? commands(serviceNames(r.layout)) : "";
  };
  std::pair<const char*, std::string> scripts[] = {
      {"postinst", scriptWith(debPostinst(entry, icon), service(debServicePostinst))},
      {"prerm", scriptWith("", service(debServicePrerm))},
      {"postrm", scriptWith(debPostrm(entry, icon), service(debServicePostrm))},
  };
  for (const auto& [name, generated] : scripts) {
    std::optional<std::string> text = textOrOverride(r.options, name, generated, log, error);
    if (!text) return false;
    // An empty script, generated or overridden, writes no file, so the package then has no such
    // script.
    if (!text->empty() && !platform::writeNewFile(platform::joinPath(debian, name), *text, 0755, error)) return false;
  }
  return true;
}

}  // namespace

bool packDeb(const DebRequest& r, const StepLog& log, const platform::InterruptionGuard* interruptions,
             std::string* error) {
  std::optional<std::string> dpkgDeb = findPackagingProgram("dpkg-deb", "dpkg", error);
  if (!dpkgDeb) return false;
  std::string debian = platform::joinPath(r.root, "DEBIAN");
  if (!platform::createDirectories(debian, error)) return false;
  std::optional<platform::ArchiveTree> tree = platform::prepareArchiveTree(r.root, r.time, error);
  if (!tree) return false;
  std::optional<std::vector<std::string>> depends =
      debLibraryDepends(r.root, elfFilesIn(r.root, tree->files), r.workDir, log, interruptions, error);
  if (!depends) return false;
  // Extra dependencies follow the detected ones in the order they were given.
  depends->insert(depends->end(), r.options.package.extraDepends.begin(), r.options.package.extraDepends.end());
  std::optional<std::string> control =
      textOrOverride(r.options, "control", debControl(r.options, r.layout, *depends, tree->kibibytes), log, error);
  if (!control || !platform::writeNewFile(platform::joinPath(debian, "control"), *control, 0644, error) ||
      !writeScripts(r, debian, log, error) || !platform::prepareArchiveTree(debian, r.time, error)) {
    return false;
  }
  // --root-owner-group makes the archive record root as the owner of every file.
  std::vector<std::string> arguments = {"--root-owner-group"};
  for (std::string& option : dpkgDebCompression(packageCompressionOf(r.options))) arguments.push_back(std::move(option));
  arguments.insert(arguments.end(), {"--build", r.root, r.output});
  // Only whether the tool ran successfully matters here; its returned value is not used.
  return runJdkTool("dpkg-deb", *dpkgDeb, arguments, log, {interruptions}, error).has_value();
}

}  // namespace kvx::bundle
