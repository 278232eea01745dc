/*
 * Reads assembled launch options the way the runtime would, to find what a startup cache depends
 * on. Helpers in the unnamed namespace classify single options: whether the option's value is the
 * next element, whether it decides sharing, and whether the runtime ignores it when checking a
 * cache. The public functions walk a list in order, and the path functions let a later option
 * override an earlier one. effectiveModulePath and keyedOptions step over the value element of a
 * two-element option, so a path is never read as an option. Nothing is kept between calls.
 */
#include "startup_cache/launch_options.h"

#include <array>
#include <cctype>
#include <string_view>

namespace kvx {
namespace {

// Options whose value is the next element.
bool takesSeparateValue(std::string_view option) {
  // Only these five forms take the next element; "--class-path=" and "--module-path=" carry their
  // value inline and are a single element.
  return option == "-cp" || option == "-classpath" || option == "--class-path" || option == "-p" ||
         option == "--module-path";
}

// "-XX:" flags that turn sharing on or off, or name its files.
constexpr std::array<std::string_view, 7> kDecidingFlags = {
    "SharedArchiveFile", "ArchiveClassesAtExit", "AutoCreateSharedArchive", "SharedClassListFile",
    "DumpLoadedClassList", "UseSharedSpaces", "RequireSharedSpaces",
};

// Example: "-XX:-UseSharedSpaces" loses "-XX:" and its sign, leaving "UseSharedSpaces", which is
// in the table; "-XX:AOTMode=off" becomes "AOTMode" and matches the prefix rule.
bool decidesSharing(std::string_view option) {
  if (option.starts_with("-Xshare:")) return true;
  if (!option.starts_with("-XX:")) return false;
  std::string_view flag = option.substr(4);
  if (flag.starts_with('+') || flag.starts_with('-')) flag.remove_prefix(1);
  // Cuts at '=' so that a valued flag compares by its name alone; without '=', find gives npos and
  // substr keeps the whole flag.
  flag = flag.substr(0, flag.find('='));
  // Every flag of the ahead-of-time cache begins so: AOTCache, AOTMode, AOTConfiguration, …
  if (flag.starts_with("AOT")) return true;
  for (std::string_view name : kDecidingFlags) {
    if (flag == name) return true;
  }
  return false;
}

// A system property is unchecked unless it changes class loading; such properties stay in the key.
bool isUncheckedOption(std::string_view option) {
  if (option.starts_with("-D")) return !isLoadingProperty(option);
  return option.starts_with("-Xlog") || option.starts_with("-verbose") || option.starts_with("-splash:");
}

}  // namespace

bool isLoadingProperty(std::string_view option) {
  return option.starts_with("-Djdk.module.") || option.starts_with("-Djava.system.class.loader=");
}

// The options are searched before the variable options, so a deciding option in the options is
// reported first.
std::optional<std::string> decidingOption(const OptionList& options, const OptionList& variableOptions) {
  for (const OptionList* list : {&options, &variableOptions}) {
    for (const std::string& option : *list) {
      if (decidesSharing(option)) return option;
    }
  }
  return std::nullopt;
}

// Looks only at the list it is given; startup_cache.cpp calls it once for the options and once for
// the variable options.
std::optional<std::string> argumentFileOption(const OptionList& options) {
  for (const std::string& option : options) {
    if (option.starts_with('@') || option.starts_with("-XX:VMOptionsFile=") ||
        option.starts_with("-XX:Flags=")) {
      return option;
    }
  }
  return std::nullopt;
}

std::string effectiveClassPath(const OptionList& options, const std::optional<std::string>& classPathVariable,
                               const std::string& otherwise) {
  std::optional<std::string> classPath = classPathVariable;
  // Each match overwrites, so the last class path wins; a trailing "-cp" with no value is ignored,
  // leaving the CLASSPATH value or otherwise.
  for (size_t i = 0; i < options.size(); ++i) {
    const std::string& option = options[i];
    if (option.starts_with("-Djava.class.path=")) {
      classPath = option.substr(18);
    } else if (option.starts_with("--class-path=")) {
      classPath = option.substr(13);
    } else if ((option == "-cp" || option == "-classpath" || option == "--class-path") &&
               i + 1 < options.size()) {
      // The pre-increment steps over the path, so it is not read as an option on the next pass.
      classPath = options[++i];
    }
  }
  return classPath.value_or(otherwise);
}

std::optional<std::string> effectiveModulePath(const OptionList& options) {
  std::optional<std::string> modulePath;
  for (size_t i = 0; i < options.size(); ++i) {
    const std::string& option = options[i];
    if (option.starts_with("--module-path=")) {
      modulePath = option.substr(14);
    } else if ((option == "-p" || option == "--module-path") && i + 1 < options.size()) {
      modulePath = options[++i];
    } else if (takesSeparateValue(option)) {
      ++i;
    }
  }
  return modulePath;
}

OptionList keyedOptions(const OptionList& options) {
  OptionList keyed;
  for (size_t i = 0; i < options.size(); ++i) {
    const std::string& option = options[i];
    // Both elements of a two-element path option are dropped; the paths are keyed through their
    // own entries.
    if (takesSeparateValue(option)) {
      ++i;
    } else if (!isUncheckedOption(option) && !option.starts_with("--class-path=") &&
               !option.starts_with("--module-path=") && !option.starts_with("-Xbootclasspath/a:")) {
      keyed.push_back(option);
    }
  }
  return keyed;
}

// Example: `-Da="x y" -Xss1m` gives "-Da=x y" and "-Xss1m". Quotes are removed, and only the kind
// of quote that opened a span closes it. An empty pair "" still yields an empty option, because it
// sets inOption. An unclosed quote runs to the end of the value.
OptionList splitVariableOptions(const std::string& value) {
  OptionList options;
  std::string current;
  bool inOption = false;
  char quote = 0;
  for (char c : value) {
    if (quote != 0) {
      if (c == quote) quote = 0; else current += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      inOption = true;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      if (inOption) options.push_back(current);
      current.clear();
      inOption = false;
    } else {
      current += c;
      inOption = true;
    }
  }
  if (inOption) options.push_back(current);
  return options;
}

}  // namespace kvx
