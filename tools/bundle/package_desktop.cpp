/*
 * Builds the text of a package's desktop entries: one for the application and one for each further
 * launcher. Both paths fill DesktopEntryParts, let desktopEntry render them, and end in
 * placedPackageEntry. That step puts the installed tree in place of the app-path placeholder, adds
 * an Icon line when an icon name is given, and adds a Categories line from the menu group. A
 * launcher's icon name comes from layout.launchers, so those places must already be set
 * (placeDocumentsAndLaunchers) before its entry is built.
 */
#include "package_desktop.h"

#include "added_launcher_configuration.h"
#include "bundle_layout.h"
#include "desktop_entry.h"
#include "file_association.h"

namespace kvx::bundle {
namespace {

// The entry of parts with the tree's place, the theme's icon name and the
// menu's group.
std::string placedPackageEntry(const DesktopEntryParts& parts, const BundleOptions& options,
                               const PackageLayout& layout, const std::string& iconName) {
  std::string entry = desktopEntry(parts);
  // The install directory holds no character that Exec would need quoted
  // (the options refuse any other), so it goes in as it is.
  const std::string placeholder = kAppPathPlaceholder;
  // Every occurrence of the placeholder is replaced, not only the first.
  for (size_t at = entry.find(placeholder); at != std::string::npos; at = entry.find(placeholder, at)) {
    entry.replace(at, placeholder.size(), layout.tree);
  }
  if (!iconName.empty()) entry += "Icon=" + iconName + "\n";
  // Without --linux-menu-group the entry goes under "Utility;". A group missing its closing ";"
  // gets one, so "Development;Java" becomes "Development;Java;".
  std::string categories = options.package.menuGroup.value_or("Utility;");
  if (!categories.ends_with(";")) categories += ";";
  return entry + "Categories=" + categories + "\n";
}

}  // namespace

std::string packagedDesktopEntry(const BundleOptions& options, const PackageLayout& layout,
                                 const std::string& mainClass) {
  // The executable is the path inside the tree that layoutFor gives. The last part is whether the
  // tree is a command-line one.
  DesktopEntryParts parts{options.name, layoutFor(options.type, options.name).executable, options.description,
                          std::nullopt, mainClass, options.type == BundleType::Cli};
  parts.mimeTypes = mimeTypesOf(options.fileAssociations);
  // layout.iconName is always set, so the Icon line depends on whether the package ships an icon
  // (layout.icon non-empty).
  return placedPackageEntry(parts, options, layout, layout.icon.empty() ? "" : layout.iconName);
}

std::string packagedLauncherEntry(const BundleOptions& options, const PackageLayout& layout,
                                  const AddedLauncher& launcher, const std::string& mainClass) {
  const PackageLayout::Launcher* place = nullptr;
  // When several places share the name, the last one wins. When none matches, place stays null and
  // the entry gets no Icon line.
  for (const PackageLayout::Launcher& candidate : layout.launchers) {
    if (candidate.name == launcher.name) place = &candidate;
  }
  // The menu name falls back to the launcher's own name, and a missing description falls back to
  // the application's.
  DesktopEntryParts parts{launcher.menuName.value_or(launcher.name),
                          addedLauncherExecutable(layoutFor(options.type, options.name), launcher.name),
                          launcher.description ? launcher.description : options.description, std::nullopt,
                          mainClass, options.type == BundleType::Cli};
  return placedPackageEntry(parts, options, layout, place ? place->iconName : "");
}

}  // namespace kvx::bundle
