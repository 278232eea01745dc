/*
 * Parses the files named by --file-associations and the specs named by --add-launcher into the
 * options, refusing what the chosen tree cannot carry. readDocumentsAndLaunchers reads the
 * associations first and the launchers second, and stops at the first failure, so *error holds one
 * message. It needs options.type, options.package and options.name set beforehand, because the
 * desktop-entry rule and the name checks read them.
 */
#include "documents_and_launchers.h"

#include <set>

namespace kvx::bundle {
namespace {

bool readAssociations(BundleOptions& options, std::string* error) {
  // No files to read is no error, whatever the type.
  if (options.fileAssociationFiles.empty()) return true;
  if (!hasDesktopEntry(options)) {
    *error = "--file-associations goes only with --type app, or a package with --linux-shortcut: "
             "documents are opened through a desktop entry, and a command-line tree has none";
    return false;
  }
  for (const std::string& file : options.fileAssociationFiles) {
    std::optional<FileAssociation> association = readFileAssociation(file, error);
    if (!association) return false;
    options.fileAssociations.push_back(std::move(*association));
  }
  // Settling runs over every association at once, against this machine's MIME database, since
  // duplicates can only show up across files.
  return settleAssociations(options.fileAssociations, knownMimeTypes(), error);
}

bool readLaunchers(BundleOptions& options, std::string* error) {
  // Seeded with the application's own name, so a launcher of that name fails the same insert as a
  // repeated launcher and is then told apart by the message.
  std::set<std::string> names = {options.name};
  for (const std::string& option : options.addLauncherOptions) {
    std::optional<AddedLauncher> launcher = readAddedLauncher(option, error);
    if (!launcher) return false;
    if (!names.insert(launcher->name).second) {
      *error = "--add-launcher " + option + ": " + launcher->name +
               (launcher->name == options.name ? " is the application's own launcher" : " is named twice");
      return false;
    }
    // Both would be /usr/bin/NAME.
    if (options.package.command && launcher->name == *options.package.command) {
      *error = "--add-launcher " + option + ": " + launcher->name + " is the command --linux-command names";
      return false;
    }
    options.addedLaunchers.push_back(std::move(*launcher));
  }
  return true;
}

}  // namespace

bool hasDesktopEntry(const BundleOptions& options) {
  return options.type == BundleType::App || (options.package.format != PackageFormat::None && options.package.shortcut);
}

bool readDocumentsAndLaunchers(BundleOptions& options, std::string* error) {
  return readAssociations(options, error) && readLaunchers(options, error);
}

}  // namespace kvx::bundle
