#include "added_launcher.h"

#include <algorithm>

#include "base/utf.h"
#include "properties_file.h"

namespace kvx::bundle {
namespace {

// A launcher's name becomes a file name, a command in /usr/bin and part of
// a desktop entry's name, which take these characters only.
bool validLauncherName(const std::string& name) {
  return !name.empty() && name.front() != '.' && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
  });
}

bool take(AddedLauncher& l, const std::string& key, const std::string& value, std::string* error) {
  auto refuse = [&](const std::string& reason) {
    *error = "--add-launcher " + l.name + "=" + l.file + ": " + key + ": " + reason;
    return false;
  };
  // Blanks and line breaks only part the words of these two; what is left
  // in a word is written as it is, as every other value is.
  auto words = [&](std::optional<std::vector<std::string>>& into) {
    std::string reason;
    into = splitWords(value, &reason);
    if (!into) return refuse(reason);
    bool control = std::any_of(into->begin(), into->end(), [](const std::string& w) { return holdsControlCharacter(w); });
    return !control || refuse("a value may not hold control characters");
  };
  bool splitsIntoWords = key == "arguments" || key == "java-options";
  if (!splitsIntoWords && holdsControlCharacter(value)) return refuse("a value may not hold control characters");
  if (key == "main-class") {
    l.mainClass = value;
  } else if (key == "main-jar") {
    l.mainJar = value;
  } else if (key == "arguments") {
    return words(l.arguments);
  } else if (key == "java-options") {
    return words(l.javaOptions);
  } else if (key == "icon") {
    l.icon = value;
  } else if (key == "description") {
    l.description = value;
  } else if (key == "menu-name") {
    // A desktop entry without a name is not shown at all.
    if (value.find_first_not_of(' ') == std::string::npos) return refuse("a menu entry's name cannot be blank");
    l.menuName = value;
  } else {
    *error = "--add-launcher " + l.name + "=" + l.file + ": unknown key \"" + key +
             "\" (main-class, main-jar, arguments, java-options, icon, description, menu-name)";
    return false;
  }
  return true;
}

}  // namespace

std::optional<AddedLauncher> readAddedLauncher(const std::string& option, std::string* error) {
  size_t equals = option.find('=');
  if (equals == std::string::npos) {
    *error = "--add-launcher \"" + option + "\": NAME=FILE, the launcher's name and its properties file";
    return std::nullopt;
  }
  AddedLauncher launcher;
  launcher.name = option.substr(0, equals);
  launcher.file = option.substr(equals + 1);
  if (!validLauncherName(launcher.name)) {
    *error = "--add-launcher \"" + launcher.name + "\": a launcher's name holds only letters, digits, \"-\", \"_\" and \".\", not \".\" first";
    return std::nullopt;
  }
  std::string reason;
  std::optional<Properties> properties = readPropertiesFile(launcher.file, &reason);
  if (!properties) {
    *error = "--add-launcher " + launcher.name + "=" + reason;
    return std::nullopt;
  }
  for (const auto& [key, value] : *properties) {
    if (!take(launcher, key, value, error)) return std::nullopt;
  }
  return launcher;
}

}  // namespace kvx::bundle
