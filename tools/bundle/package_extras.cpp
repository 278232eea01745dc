/*
 * Works out, and later writes, the package files that file associations and further launchers
 * need. It runs in two phases. placeDocumentsAndLaunchers fills the layout's mimeInfo, mimeIcons
 * and launchers with root-relative paths, checking each icon's size on the way.
 * addDocumentsAndLaunchersToRoot then writes those files under a staging root. The second phase
 * reads mimeIcons and launchers at the same positions as options.fileAssociations and
 * options.addedLaunchers, so the layout must come from the first phase run on the same options.
 * shipsThemeIcons and documentAndLauncherFiles only read the layout.
 */
#include "package_extras.h"

#include "added_launcher_configuration.h"
#include "bundle_layout.h"
#include "file_association.h"
#include "package_desktop.h"
#include "package_icon.h"
#include "platform/file_creation.h"
#include "platform/paths.h"

namespace kvx::bundle {
namespace {

// The theme's folder for an icon, or "" with *error when its size has none.
std::string themeFolder(const std::string& icon, const std::string& option, std::string* error) {
  // A size of 0 means themeIconSize refused the icon and wrote why into *error.
  int size = themeIconSize(icon, error);
  if (size == 0) {
    // The message is made to name the option that gave the icon rather than --icon. "--icon x.png:
    // …" becomes "--add-launcher tool=tool.properties: icon x.png: …".
    if (error->starts_with("--icon ")) error->erase(0, 7);
    *error = option + ": icon " + *error;
    return "";
  }
  std::string side = std::to_string(size);
  // A 48-pixel icon gives usr/share/icons/hicolor/48x48.
  return "usr/share/icons/hicolor/" + side + "x" + side;
}

bool placeDocuments(const BundleOptions& options, PackageLayout& layout, std::string* error) {
  if (options.fileAssociations.empty()) return true;
  // The mime file is placed only when sharedMimeInfo yields text. addDocuments calls it again to
  // get the text it writes.
  if (!sharedMimeInfo(options.fileAssociations, options.name).empty()) {
    layout.mimeInfo = "usr/share/mime/packages/" + layout.name + ".xml";
  }
  for (const FileAssociation& association : options.fileAssociations) {
    std::string icon;
    if (association.icon) {
      std::string folder = themeFolder(*association.icon, "--file-associations " + association.file, error);
      if (folder.empty()) return false;
      icon = folder + "/mimetypes/" + mimeTypeIconName(association.mimeType) + ".png";
    }
    // "" is pushed too, so that mimeIcons[i] always belongs to fileAssociations[i].
    layout.mimeIcons.push_back(icon);
  }
  return true;
}

bool placeLauncher(const BundleOptions& options, const AddedLauncher& launcher, PackageLayout& layout,
                   std::string* error) {
  PackageLayout::Launcher place;
  place.name = launcher.name;
  // This absolute installed path is the target of the launcher's command link.
  place.executable = platform::joinPath(layout.tree, addedLauncherExecutable(layoutFor(options.type, options.name), launcher.name));
  // A launcher gets a menu entry only when the application itself has one.
  if (!layout.desktopEntry.empty()) {
    place.desktopEntry = "usr/share/applications/" + addedLauncherEntryFileName(layout.name, options.identifier, launcher.name);
  }
  if (options.type == BundleType::Cli && !options.package.noCommand) place.command = "usr/bin/" + launcher.name;
  // The launcher shows the application's icon unless it brings its own. For package hello and
  // launcher tool, its own icon is named hello-tool.
  if (!layout.icon.empty()) place.iconName = layout.iconName;
  if (launcher.icon) {
    std::string folder = themeFolder(*launcher.icon, "--add-launcher " + launcher.name + "=" + launcher.file, error);
    if (folder.empty()) return false;
    place.iconName = layout.name + "-" + launcher.name;
    place.icon = folder + "/apps/" + place.iconName + ".png";
  }
  layout.launchers.push_back(place);
  return true;
}

// Creates the parent folders first; the file gets mode 0644.
bool writeFile(const std::string& path, const std::string& text, std::string* error) {
  return platform::createDirectories(platform::deletingLastPathComponent(path), error) &&
         platform::writeNewFile(path, text, 0644, error);
}

bool copyFile(const std::string& from, const std::string& path, std::string* error) {
  return platform::createDirectories(platform::deletingLastPathComponent(path), error) &&
         platform::copyNewFile(from, path, error);
}

bool addDocuments(const PackageRootRequest& r, std::string* error) {
  const std::vector<FileAssociation>& associations = r.options.fileAssociations;
  if (associations.empty()) return true;
  // Every path in the layout is relative, so each one is joined to the staging root before
  // writing.
  if (!r.layout.mimeInfo.empty() && !writeFile(platform::joinPath(r.root, r.layout.mimeInfo), sharedMimeInfo(associations, r.options.name), error)) {
    return false;
  }
  for (size_t i = 0; i < associations.size(); ++i) {
    // A non-empty place exists only for an association with an icon, so the dereference below
    // holds.
    if (r.layout.mimeIcons[i].empty()) continue;
    if (!copyFile(*associations[i].icon, platform::joinPath(r.root, r.layout.mimeIcons[i]), error)) return false;
  }
  return true;
}

bool addLauncher(const PackageRootRequest& r, size_t i, std::string* error) {
  const AddedLauncher& launcher = r.options.addedLaunchers[i];
  const PackageLayout::Launcher& place = r.layout.launchers[i];
  // place.icon is set only when launcher.icon was given, so it can be dereferenced here.
  if (!place.icon.empty() && !copyFile(*launcher.icon, platform::joinPath(r.root, place.icon), error)) return false;
  if (!place.desktopEntry.empty() &&
      !writeFile(platform::joinPath(r.root, place.desktopEntry),
                 packagedLauncherEntry(r.options, r.layout, launcher, r.plan.addedMains[i].mainClass), error)) {
    return false;
  }
  if (place.command.empty()) return true;
  // Absolute, as the application's own command is.
  std::string link = platform::joinPath(r.root, place.command);
  return platform::createDirectories(platform::deletingLastPathComponent(link), error) &&
         platform::createSymbolicLink(place.executable, link, error);
}

}  // namespace

bool placeDocumentsAndLaunchers(const BundleOptions& options, PackageLayout& layout, std::string* error) {
  if (!placeDocuments(options, layout, error)) return false;
  for (const AddedLauncher& launcher : options.addedLaunchers) {
    if (!placeLauncher(options, launcher, layout, error)) return false;
  }
  return true;
}

// True when the application, any association or any further launcher puts an icon in the hicolor
// theme.
bool shipsThemeIcons(const PackageLayout& layout) {
  if (!layout.icon.empty()) return true;
  for (const std::string& icon : layout.mimeIcons) {
    if (!icon.empty()) return true;
  }
  for (const PackageLayout::Launcher& launcher : layout.launchers) {
    if (!launcher.icon.empty()) return true;
  }
  return false;
}

// Returns root-relative paths in a fixed order: the mime file, the mime icons, then each
// launcher's entry, icon and command. The application's own files are not among them.
std::vector<std::string> documentAndLauncherFiles(const PackageLayout& layout) {
  std::vector<std::string> files;
  if (!layout.mimeInfo.empty()) files.push_back(layout.mimeInfo);
  for (const std::string& icon : layout.mimeIcons) {
    if (!icon.empty()) files.push_back(icon);
  }
  for (const PackageLayout::Launcher& launcher : layout.launchers) {
    for (const std::string* path : {&launcher.desktopEntry, &launcher.icon, &launcher.command}) {
      if (!path->empty()) files.push_back(*path);
    }
  }
  return files;
}

bool addDocumentsAndLaunchersToRoot(const PackageRootRequest& request, std::string* error) {
  if (!addDocuments(request, error)) return false;
  for (size_t i = 0; i < request.options.addedLaunchers.size(); ++i) {
    if (!addLauncher(request, i, error)) return false;
  }
  return true;
}

}  // namespace kvx::bundle
