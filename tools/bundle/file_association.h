// A kind of document the application opens (--file-associations FILE): its
// file name extensions, its media type, what it is called and its icon, read
// from a properties file as the JDK's packaging tool takes one.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plist/plist.h"

namespace kvx::bundle {

struct FileAssociation {
  std::string file;                        // the properties file it was read from
  std::vector<std::string> extensions;     // without the dot: "greet", "tar.gz"
  std::string mimeType;                    // application/x-greeting
  std::optional<std::string> description;
  std::optional<std::string> icon;         // a PNG file
  // Whether the package tells the desktop the type (its name patterns, its
  // icon): false for a type the shared MIME database has already, which
  // the application opens without re-typing anyone's files.
  bool definesType = true;
};

// The media types the shared MIME database defines, from its "types" and
// "aliases" files (one type, or an alias and its type, a line).
std::set<std::string> knownMimeTypesFrom(const std::string& types, const std::string& aliases);

// Those of the machine's database, /usr/share/mime; none where it has none.
std::set<std::string> knownMimeTypes();

// Settles which associations define their type, and refuses what would
// change the desktop for every user beyond the application: an icon for a
// type the database knows, and one media type or extension in two
// associations. False with one line in *error naming the file.
bool settleAssociations(std::vector<FileAssociation>& associations, const std::set<std::string>& known,
                        std::string* error);

// The association in the properties file at path: the keys extension (one
// or more, separated by blanks or commas), mime-type (one), description and
// icon. nullopt with one line in *error naming the file and the key at fault:
// an unknown key, no extension, no or several media types, a name that a
// glob or a media type cannot hold.
std::optional<FileAssociation> readFileAssociation(const std::string& path, std::string* error);

// The media types of the associations, in order, each once.
std::vector<std::string> mimeTypesOf(const std::vector<FileAssociation>& associations);

// The media type's name as the icon theme and file names take it: "/" made "-".
std::string mimeTypeIconName(const std::string& mimeType);

// The icon's file name in an app tree's Contents/Resources: <type-subtype>.png.
std::string associationIconFile(const FileAssociation& association);

// What it is called: the description, else "<application> document".
std::string associationName(const FileAssociation& association, const std::string& applicationName);

// CFBundleDocumentTypes: one dictionary an association, with the role Editor.
// iconFiles are the icons' names in Contents/Resources, "" where there is none.
plist::Value documentTypes(const std::vector<FileAssociation>& associations, const std::string& applicationName,
                           const std::vector<std::string>& iconFiles);

// A shared-MIME-info file telling the desktop each association's media type
// by its extensions: those that define their type; "" when none does.
std::string sharedMimeInfo(const std::vector<FileAssociation>& associations, const std::string& applicationName);

}  // namespace kvx::bundle
