/*
 * Fills a package root, the directory tree later packed into a .deb or an .rpm, through a fixed
 * series of steps that fillPackageRoot runs one after another. Every step takes the same Root,
 * which carries the request, the log, the interruption guard and the error string, and places
 * paths given relative to the package root onto the disk. A step returns false with *error set,
 * and the first such failure ends the fill. After each step that succeeds, a held signal also ends
 * it. Later steps rely on earlier ones: stripping and the zlib scan read the installed tree that
 * the first step builds.
 */
#include "package_root.h"

#include "bundle_build.h"
#include "jdk_tool_run.h"
#include "lintian_overrides.h"
#include "library_depends.h"
#include "package_programs.h"
#include "platform/archive_tree.h"
#include "package_desktop.h"
#include "package_documents.h"
#include "package_extras.h"
#include "platform/file_creation.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "resource_overrides.h"
#include "service_unit.h"
#include "staging_area.h"

namespace kvx::bundle {
namespace {

struct Root {
  const PackageRootRequest& request;
  const StepLog& log;
  const platform::InterruptionGuard* interruptions;
  std::string* error;

  std::string at(const std::string& relative) const { return platform::joinPath(request.root, relative); }
  // Creates any missing parent directories first, so no step has to make them, then writes the
  // file with mode 0644.
  bool write(const std::string& relative, const std::string& text) const {
    return platform::createDirectories(platform::deletingLastPathComponent(at(relative)), error) &&
           platform::writeNewFile(at(relative), text, 0644, error);
  }
};

bool buildTree(const Root& r) {
  // The tree's place is absolute; inside the root it is relative.
  std::string place = r.request.layout.tree.substr(1);
  std::optional<StagingArea> tree = StagingArea::create(r.at(platform::deletingLastPathComponent(place)),
                                                        platform::lastPathComponent(place), r.error);
  // commit runs only after buildBundle has succeeded, so a failed build is never committed.
  return tree && buildBundle(r.request.options, r.request.plan, *tree, r.log, r.interruptions, r.error) &&
         tree->commit(r.error);
}

// Debian's rule, and half the size: a JDK's libraries and the launcher as
// built carry symbol tables no user needs. Only symbols are taken out; the
// launcher's configuration note is an allocated section and stays.
bool stripBinaries(const Root& r) {
  std::string installRoot = r.at(r.request.layout.installDir.substr(1));
  std::optional<platform::ArchiveTree> tree = platform::prepareArchiveTree(installRoot, std::nullopt, r.error);
  if (!tree) return false;
  std::vector<std::string> arguments = {"--strip-unneeded", "--remove-section=.comment"};
  // One strip run takes every ELF file of the install directory, each named by its absolute path.
  for (const std::string& file : elfFilesIn(installRoot, tree->files)) {
    arguments.push_back(platform::joinPath(installRoot, file));
  }
  // Only the two options are present, so no ELF file was found; there is nothing to strip, and
  // strip need not be installed.
  if (arguments.size() == 2) return true;
  std::optional<std::string> strip = findPackagingProgram("strip", "binutils", r.error);
  return strip && runJdkTool("strip", *strip, arguments, r.log, {r.interruptions}, r.error).has_value();
}

bool addDesktopEntry(const Root& r) {
  const PackageLayout& layout = r.request.layout;
  if (layout.desktopEntry.empty()) return true;
  if (!layout.icon.empty()) {
    // Expects options.icon to hold a value whenever the layout names an icon, since it is
    // dereferenced here.
    if (!platform::createDirectories(platform::deletingLastPathComponent(r.at(layout.icon)), r.error) ||
        !platform::copyNewFile(*r.request.options.icon, r.at(layout.icon), r.error)) {
      return false;
    }
  }
  const BundleOptions& options = r.request.options;
  // The override looked up is named after the application, such as "app.desktop"; the generated
  // entry uses the main class of the plan.
  std::optional<std::string> entry =
      textOrOverride(options, options.name + ".desktop",
                     packagedDesktopEntry(options, layout, r.request.plan.main.mainClass), r.log, r.error);
  return entry && r.write(layout.desktopEntry, *entry);
}

bool addServiceUnit(const Root& r) {
  const PackageLayout& layout = r.request.layout;
  if (layout.serviceUnit.empty()) return true;
  const BundleOptions& options = r.request.options;
  std::optional<std::string> unit =
      textOrOverride(options, options.name + ".service", serviceUnit(options, layout), r.log, r.error);
  if (!unit || !r.write(layout.serviceUnit, *unit)) return false;
  std::optional<std::string> account = serviceAccount(options);
  // serviceSysusers takes *account, so a layout with a sysusers path expects serviceAccount to
  // give an account; with no sysusers path nothing more is written.
  return layout.sysusers.empty() || r.write(layout.sysusers, serviceSysusers(*account, layout));
}

// An absolute link: /usr and the install directory may lie on different
// file systems, and either may be a link itself.
bool addCommand(const Root& r) {
  const PackageLayout& layout = r.request.layout;
  if (layout.command.empty()) return true;
  // layout.command is relative to the root, while layout.executable, the link's target, is written
  // exactly as given.
  return platform::createDirectories(platform::deletingLastPathComponent(r.at(layout.command)), r.error) &&
         platform::createSymbolicLink(layout.executable, r.at(layout.command), r.error);
}

bool addDocumentsAndLaunchers(const Root& r) { return addDocumentsAndLaunchersToRoot(r.request, r.error); }

// The files of the installed tree that carry a copy of zlib, relative to
// the root as lintian names them.
std::optional<std::vector<std::string>> zlibCopies(const Root& r) {
  std::string tree = r.request.layout.installDir.substr(1);
  std::optional<platform::ArchiveTree> files = platform::prepareArchiveTree(r.at(tree), std::nullopt, r.error);
  if (!files) return std::nullopt;
  std::vector<std::string> copies;
  for (const std::string& file : elfFilesIn(r.at(tree), files->files)) {
    // Each ELF file is read whole, up to 2 GiB, and any failed read fails the scan and with it
    // addDocuments.
    std::optional<std::string> bytes = platform::readFile(platform::joinPath(r.at(tree), file), size_t{1} << 31, r.error);
    if (!bytes) return std::nullopt;
    // The path kept is the install directory without its leading "/" joined with the file, e.g.
    // "opt/app/lib/libz.so" for a tree file "lib/libz.so".
    if (embedsZlib(*bytes)) copies.push_back(platform::joinPath(tree, file));
  }
  return copies;
}

bool addDocuments(const Root& r) {
  const BundleOptions& options = r.request.options;
  const PackageLayout& layout = r.request.layout;
  std::optional<std::string> license;
  if (options.package.licenseFile) {
    std::string reason;
    // The license may be at most 1 MiB; the read error is kept apart so that the message can name
    // the option.
    license = platform::readFile(*options.package.licenseFile, 1 << 20, &reason);
    if (!license) {
      *r.error = "--license-file " + *options.package.licenseFile + ": " + reason;
      return false;
    }
  }
  bool deb = options.package.format == PackageFormat::Deb;
  // Only a .deb with a license gets the pointer, appended after a newline; an empty pointer adds
  // nothing.
  std::string pointer = deb && license ? commonLicensePointer(*license) : "";
  if (!r.write(layout.docDir + "/copyright", copyrightText(options, license) + (pointer.empty() ? "" : "\n" + pointer))) {
    return false;
  }
  if (!deb) return true;
  // Debian keeps a package's history compressed, without a name or a time
  // in the header, so that the same history gives the same bytes.
  std::string changelog = layout.docDir + "/changelog.Debian";
  if (!r.write(changelog, debChangelog(options, layout, r.request.date))) return false;
  // gzip replaces changelog.Debian in place with changelog.Debian.gz.
  if (!runJdkTool("gzip", "/bin/gzip", {"-9n", r.at(changelog)}, r.log, {r.interruptions}, r.error)) return false;
  std::optional<std::vector<std::string>> copies = zlibCopies(r);
  if (!copies) return false;
  // The overrides also depend on whether the install directory lies under /opt/; empty overrides
  // write no file.
  std::string overrides = lintianOverrides(layout.name, layout.installDir.starts_with("/opt/"), *copies);
  return overrides.empty() || r.write("usr/share/lintian/overrides/" + layout.name, overrides);
}

}  // namespace

bool fillPackageRoot(const PackageRootRequest& request, const StepLog& log,
                     const platform::InterruptionGuard* interruptions, std::string* error) {
  Root r{request, log, interruptions, error};
  // Order matters: the tree must exist before it is stripped, and the documents step scans the
  // already stripped binaries for zlib.
  for (bool (*step)(const Root&) : {&buildTree, &stripBinaries, &addDesktopEntry, &addServiceUnit, &addCommand,
                                     &addDocumentsAndLaunchers, &addDocuments}) {
    if (!step(r)) return false;
    // A signal that arrives while a step runs is seen only here, between steps, even when the step
    // itself succeeded.
    if (interruptions && interruptions->heldSignal() != 0) {
      *error = "interrupted by " + platform::signalName(interruptions->heldSignal());
      return false;
    }
  }
  return true;
}

}  // namespace kvx::bundle
