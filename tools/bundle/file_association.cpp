/*
 * Reads a document kind from a properties file, checking each key, and renders the kinds for two
 * desktops: a CFBundleDocumentTypes plist array and a shared-MIME-info XML text.
 * readFileAssociation fills one FileAssociation key by key. settleAssociations must then run over
 * the whole list before sharedMimeInfo, because it sets definesType against the machine's MIME
 * database and sharedMimeInfo writes only the types so marked. The naming helpers derive the
 * displayed name and the icon file name from the description and the media type.
 */
#include "file_association.h"

#include <algorithm>

#include "app_format/config_keys.h"
#include "base/text.h"
#include "configuration_entry.h"
#include "platform/files.h"
#include "properties_file.h"

namespace kvx::bundle {
namespace {

// Builds the message in the shape every refusal here shares, option and file first, and gives
// false so callers can return it directly.
bool fail(std::string* error, const std::string& file, const std::string& why) {
  *error = "--file-associations " + file + ": " + why;
  return false;
}

// Splits on blanks, commas and tabs alike and drops the empty pieces that runs of separators
// leave: "a, b" gives a and b.
std::vector<std::string> listOf(const std::string& value) {
  std::vector<std::string> items;
  for (std::string_view item : splitAtAny(value, " ,\t")) {
    if (!item.empty()) items.emplace_back(item);
  }
  return items;
}

bool isMimeTokenCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$&-^_.+").find(c) != std::string_view::npos;
}

// type/subtype, each a token of RFC 6838's characters.
bool validMimeType(const std::string& type) {
  size_t slash = type.find('/');
  // Needs one slash with something on each side: "text/" and "/plain" fail, and "a/b/c" fails
  // below because / is no token character.
  if (slash == std::string::npos || slash == 0 || slash + 1 == type.size()) return false;
  std::string_view kind = std::string_view(type).substr(0, slash);
  std::string_view subtype = std::string_view(type).substr(slash + 1);
  return std::all_of(kind.begin(), kind.end(), isMimeTokenCharacter) &&
         std::all_of(subtype.begin(), subtype.end(), isMimeTokenCharacter);
}

// A glob "*.EXT" must match exactly that ending: nothing a glob or a path reads.
bool validExtension(const std::string& extension) {
  // listOf never yields an empty item, so front() has a character; ".txt" is refused for its
  // leading dot, while an inner dot as in tar.gz passes.
  return extension.front() != '.' && std::none_of(extension.begin(), extension.end(), [](char c) {
           return static_cast<unsigned char>(c) < 0x20 || c == 0x7f || std::string_view("/*?[]\\\"'<>&").find(c) != std::string_view::npos;
         });
}

bool hasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Each key checks its value before storing it; extension replaces the whole list rather than
// adding to it.
bool take(FileAssociation& a, const std::string& key, const std::string& value, std::string* error) {
  if (key == "extension") {
    a.extensions = listOf(value);
    for (const std::string& extension : a.extensions) {
      if (!validExtension(extension)) {
        return fail(error, a.file, "extension \"" + extension + "\": an extension is written without its dot and holds none of / * ? [ ] \\ \" ' < > &");
      }
    }
    return true;
  }
  if (key == "mime-type") {
    std::vector<std::string> types = listOf(value);
    // Blanks or commas split the value, so "text/a text/b" counts 2 and is refused.
    if (types.size() != 1) return fail(error, a.file, "mime-type: one media type an association, not " + std::to_string(types.size()));
    if (!validMimeType(types[0])) return fail(error, a.file, "mime-type \"" + types[0] + "\" is no media type (type/subtype)");
    a.mimeType = types[0];
    return true;
  }
  if (key == "description") {
    if (hasControlCharacter(value)) return fail(error, a.file, "description: a value may not hold control characters");
    a.description = value;
    return true;
  }
  if (key == "icon") {
    // The icon path is kept as written; whether an icon may stand at all is decided in
    // settleAssociations.
    a.icon = value;
    return true;
  }
  return fail(error, a.file, "unknown key \"" + key + "\" (extension, mime-type, description, icon)");
}

// The attributes written with it are double-quoted, so &, <, > and the double quote are the
// characters replaced.
std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::optional<FileAssociation> readFileAssociation(const std::string& path, std::string* error) {
  std::string reason;
  std::optional<Properties> properties = readPropertiesFile(path, &reason);
  if (!properties) {
    *error = "--file-associations " + reason;
    return std::nullopt;
  }
  FileAssociation association;
  association.file = path;
  for (const auto& [key, value] : *properties) {
    if (!take(association, key, value, error)) return std::nullopt;
  }
  // The two required keys are checked only after every key is read, so the file may give them in
  // any order.
  if (association.extensions.empty()) {
    fail(error, path, "extension is required: the desktop tells the documents by their ending");
    return std::nullopt;
  }
  if (association.mimeType.empty()) {
    fail(error, path, "mime-type is required: the desktop entry names the documents by their media type");
    return std::nullopt;
  }
  return association;
}

// Keeps first-seen order: text/a, text/b, text/a gives text/a, text/b.
std::vector<std::string> mimeTypesOf(const std::vector<FileAssociation>& associations) {
  std::vector<std::string> types;
  for (const FileAssociation& association : associations) {
    if (std::find(types.begin(), types.end(), association.mimeType) == types.end()) types.push_back(association.mimeType);
  }
  return types;
}

std::string mimeTypeIconName(const std::string& mimeType) {
  std::string name = mimeType;
  std::replace(name.begin(), name.end(), '/', '-');
  return name;
}

std::string associationIconFile(const FileAssociation& association) {
  return mimeTypeIconName(association.mimeType) + ".png";
}

// With no description and the application Greeter, the name is "Greeter document".
std::string associationName(const FileAssociation& association, const std::string& applicationName) {
  return association.description.value_or(applicationName + " document");
}

plist::Value documentTypes(const std::vector<FileAssociation>& associations, const std::string& applicationName,
                           const std::vector<std::string>& iconFiles) {
  plist::Array types;
  // iconFiles runs parallel to associations by index; a shorter list or an empty name leaves that
  // dictionary without an icon key.
  for (size_t i = 0; i < associations.size(); ++i) {
    const FileAssociation& a = associations[i];
    plist::Dictionary type;
    type.emplace_back(std::string(config::kDocumentTypeName), plist::Value::string(associationName(a, applicationName)));
    type.emplace_back(std::string(config::kDocumentTypeRole), plist::Value::string("Editor"));
    type.emplace_back(std::string(config::kDocumentTypeExtensions), stringArray(a.extensions));
    type.emplace_back(std::string(config::kDocumentTypeMIMETypes), stringArray({a.mimeType}));
    if (i < iconFiles.size() && !iconFiles[i].empty()) type.emplace_back(std::string(config::kDocumentTypeIconFile), plist::Value::string(iconFiles[i]));
    types.push_back(plist::Value::dictionary(std::move(type)));
  }
  return plist::Value::array(std::move(types));
}

std::set<std::string> knownMimeTypesFrom(const std::string& types, const std::string& aliases) {
  std::set<std::string> known;
  // Both files are read alike: the first space-separated word of each line is kept, so an aliases
  // line "application/x-foo application/foo" adds application/x-foo, and an empty line adds
  // nothing.
  for (const std::string* text : {&types, &aliases}) {
    for (std::string_view line : splitAt(*text, '\n')) {
      std::string_view type = line.substr(0, line.find(' '));
      if (!type.empty()) known.emplace(type);
    }
  }
  return known;
}

std::set<std::string> knownMimeTypes() {
  const std::string database = "/usr/share/mime/";
  // A missing file becomes an empty text and so an empty set, after which every type outside
  // inode/ defines itself; each read is capped at 8 << 20 bytes, 8 MiB.
  return knownMimeTypesFrom(platform::readFile(database + "types", 8 << 20).value_or(""),
                            platform::readFile(database + "aliases", 8 << 20).value_or(""));
}

bool settleAssociations(std::vector<FileAssociation>& associations, const std::set<std::string>& known,
                        std::string* error) {
  std::set<std::string> types;
  std::set<std::string> extensions;
  // Runs in list order, so a clash names the file of the later of the two associations.
  for (FileAssociation& a : associations) {
    // Directories, devices and the like are the file system's, known or not.
    a.definesType = !known.contains(a.mimeType) && !a.mimeType.starts_with("inode/");
    // An icon here would change the icon of a shared type for every user, so it is refused rather
    // than dropped.
    if (!a.definesType && a.icon) {
      return fail(error, a.file, "icon: " + a.mimeType +
                                     " is a type the shared MIME database has already, whose icon is every "
                                     "user's; leave the icon out to open such files with the application");
    }
    if (!types.insert(a.mimeType).second) {
      return fail(error, a.file, "mime-type " + a.mimeType + " is another association's already");
    }
    for (const std::string& extension : a.extensions) {
      // The desktop matches name patterns whatever their case.
      std::string folded = extension;
      // ASCII folding only: GREET and greet in two associations collide, while other bytes are
      // compared as written.
      std::transform(folded.begin(), folded.end(), folded.begin(),
                     [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
      if (!extensions.insert(folded).second) {
        return fail(error, a.file, "extension " + extension + " is named twice among the associations");
      }
    }
  }
  return true;
}

std::string sharedMimeInfo(const std::vector<FileAssociation>& associations, const std::string& applicationName) {
  // Gives an empty string, not an empty mime-info element, when every association uses a type the
  // database already has.
  if (std::none_of(associations.begin(), associations.end(), [](const FileAssociation& a) { return a.definesType; })) {
    return "";
  }
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (const FileAssociation& a : associations) {
    // A type the database has is left as it is: a pattern for it would
    // re-type every user's files of that ending.
    if (!a.definesType) continue;
    xml += "  <mime-type type=\"" + xmlEscaped(a.mimeType) + "\">\n";
    xml += "    <comment>" + xmlEscaped(associationName(a, applicationName)) + "</comment>\n";
    // Each extension becomes its own glob, so tar.gz gives *.tar.gz.
    for (const std::string& extension : a.extensions) xml += "    <glob pattern=\"*." + xmlEscaped(extension) + "\"/>\n";
    xml += "  </mime-type>\n";
  }
  return xml + "</mime-info>\n";
}

}  // namespace kvx::bundle
