/*
 * Sorts each launch option into a role for the startup cache by matching it against fixed lists of
 * names and prefixes. roleOf is the single classifier: it checks path options first, then options
 * that shape the archive, then harmless ones. It also reports how many elements the option spans,
 * so that callers step over a separate value. unknownOption and archiveShapingOptions both walk a
 * list through roleOf in those steps; the first stops at anything not known to be harmless, and
 * the second collects shaping options together with their values. The runtime's major version
 * changes only whether agent and flight recorder options count as harmless.
 */
#include "startup_cache/option_safety.h"

#include <array>
#include <string_view>

#include "base/text.h"
#include "startup_cache/launch_options.h"

namespace kvx {
namespace {

// True for the bare name, or for the name followed directly by the separator: "-ea" and
// "-ea:com.x" match, "-eax" does not.
bool isExactOrWithValue(std::string_view option, std::string_view name, char separator) {
  return option == name || (option.starts_with(name) && option.size() > name.size() && option[name.size()] == separator);
}

bool isAssertionSwitch(std::string_view option) {
  constexpr std::array<std::string_view, 8> kSwitches = {
      "-ea", "-da", "-esa", "-dsa", "-enableassertions", "-disableassertions",
      "-enablesystemassertions", "-disablesystemassertions"};
  for (std::string_view name : kSwitches) {
    if (isExactOrWithValue(option, name, ':')) return true;
  }
  return false;
}

// Tags whose messages tell where classes came from or how archives were
// used: with a cache they would read differently.
bool isSharingTag(std::string_view tag) {
  // An empty tag counts like a sharing tag, so a selector that leaves one empty is not harmless.
  return tag == "all" || tag == "class" || tag == "cds" || tag == "aot" || tag == "module" || tag.empty();
}

// "-Xlog:gc*:file=gc.log" is harmless; "-Xlog", "-Xlog:class+load" are not.
bool isHarmlessLog(std::string_view option) {
  // "-Xlog:disable" turns logging off, so it cannot print anything about sharing.
  if (option == "-Xlog:disable") return true;
  if (!option.starts_with("-Xlog:")) return false;
  std::string_view selection = option.substr(6);
  // Keeps only the selection, before any output part: "gc*:file=gc.log" becomes "gc*".
  selection = selection.substr(0, selection.find(':'));
  // "-Xlog:" or "-Xlog::file" has no selection and is not harmless; plain "-Xlog" already failed
  // the prefix test above.
  if (selection.empty()) return false;
  for (std::string_view selector : splitAt(selection, ',')) {
    // Drops a level such as "=info", then a trailing wildcard, so "class+load*=info" is checked as
    // the tags "class" and "load", and "class" makes it not harmless.
    selector = selector.substr(0, selector.find('='));
    // A "disable" selector turns output off, so it is passed over.
    if (selector == "disable") continue;
    if (selector.ends_with('*')) selector.remove_suffix(1);
    for (std::string_view tag : splitAt(selector, '+')) {
      if (isSharingTag(tag)) return false;
    }
  }
  return true;
}

// -XX flags whose only effects are on what happens after a failure or on
// performance counters.
bool isHarmlessFlag(std::string_view option) {
  // These eight must match exactly, while each entry of kValued is a prefix and accepts any value.
  constexpr std::array<std::string_view, 8> kFlags = {
      "-XX:+HeapDumpOnOutOfMemoryError", "-XX:-HeapDumpOnOutOfMemoryError", "-XX:+ExitOnOutOfMemoryError",
      "-XX:+CrashOnOutOfMemoryError",    "-XX:-UsePerfData",                "-XX:+UsePerfData",
      "-XX:+PerfDisableSharedMem",       "-XX:+UnlockDiagnosticVMOptions"};
  constexpr std::array<std::string_view, 4> kValued = {"-XX:HeapDumpPath=", "-XX:ErrorFile=",
                                                      "-XX:OnOutOfMemoryError=", "-XX:OnError="};
  for (std::string_view flag : kFlags) {
    if (option == flag) return true;
  }
  for (std::string_view flag : kValued) {
    if (option.starts_with(flag)) return true;
  }
  return false;
}

bool isHarmless(std::string_view option) {
  // System properties are harmless except loading properties and a class path given as a property;
  // roleOf reaches the latter as ClassPath before it gets here.
  if (option.starts_with("-D")) return !isLoadingProperty(option) && !option.starts_with("-Djava.class.path=");
  // "-Xms" and "-Xmn" set initial and young sizes; the maximum heap is absent here because
  // shapesArchive claims "-Xmx" first.
  return isAssertionSwitch(option) || isHarmlessLog(option) || isHarmlessFlag(option) ||
         option.starts_with("-Xss") || option.starts_with("-Xms") || option.starts_with("-Xmn") ||
         option == "-Xrs" || option.starts_with("-splash:") || option == "-verbose:gc";
}

// Up to 24 the archive holds no module graph that agents or the flight
// recorder would change; from 25 the linked classes need the very graph
// they were built with, and these add modules to it.
bool isHarmlessBefore25(std::string_view option) {
  return option.starts_with("-javaagent:") || option.starts_with("-XX:StartFlightRecording") ||
         option.starts_with("-XX:FlightRecorderOptions");
}

constexpr std::array<std::string_view, 4> kModuleGraphOptions = {"--add-opens", "--add-exports", "--add-reads",
                                                                 "--enable-native-access"};

// The maximum heap and the choice of collector: the archive the start maps must be built with the
// same ones.
bool shapesArchive(std::string_view option) {
  return option.starts_with("-Xmx") || option.starts_with("-XX:MaxHeapSize=") ||
         option.starts_with("-XX:MaxRAMPercentage=") || option == "-XX:+UseG1GC" || option == "-XX:+UseSerialGC" ||
         option == "-XX:+UseParallelGC";
}

bool isClassPathOption(std::string_view option) {
  return option.starts_with("-Djava.class.path=") || option.starts_with("--class-path=");
}

}  // namespace

// Order matters: a class path property becomes ClassPath before it could count as a harmless "-D",
// and shaping is checked before harmlessness. A two-element option that is the last element
// reports consumed 2 with Unknown, so a loop stepping by consumed ends past the list.
OptionRole roleOf(const OptionList& options, size_t i, int majorVersion, size_t* consumed) {
  std::string_view option = options[i];
  *consumed = 1;
  if (option == "-cp" || option == "-classpath" || option == "--class-path") {
    *consumed = 2;
    return i + 1 < options.size() ? OptionRole::ClassPath : OptionRole::Unknown;
  }
  if (isClassPathOption(option)) return OptionRole::ClassPath;
  if (option == "-p" || option == "--module-path") {
    *consumed = 2;
    return i + 1 < options.size() ? OptionRole::ModulePath : OptionRole::Unknown;
  }
  if (option.starts_with("--module-path=")) return OptionRole::ModulePath;
  for (std::string_view name : kModuleGraphOptions) {
    // The inline form, such as "--add-opens=m/p=ALL-UNNAMED", is a single element.
    if (option.starts_with(name) && option.size() > name.size() && option[name.size()] == '=') {
      return OptionRole::ShapesArchive;
    }
    if (option == name) {
      *consumed = 2;
      return i + 1 < options.size() ? OptionRole::ShapesArchive : OptionRole::Unknown;
    }
  }
  if (shapesArchive(option)) return OptionRole::ShapesArchive;
  // Below 25, agent and flight recorder options are harmless; from 25 they fall through to
  // Unknown.
  if (isHarmless(option) || (majorVersion < 25 && isHarmlessBefore25(option))) return OptionRole::Harmless;
  return OptionRole::Unknown;
}

std::optional<std::string> unknownOption(const OptionList& options, const OptionList& variableOptions,
                                         int majorVersion) {
  // Shared by both loops, though each call to roleOf sets it before it is used.
  size_t consumed = 1;
  for (size_t i = 0; i < options.size(); i += consumed) {
    // In the options, paths and shaping options pass, because the key and the build take them from
    // there.
    if (roleOf(options, i, majorVersion, &consumed) == OptionRole::Unknown) return options[i];
  }
  for (size_t i = 0; i < variableOptions.size(); i += consumed) {
    // In the variable options only Harmless passes: a path or shaping option there is returned,
    // since the build does not see it.
    if (roleOf(variableOptions, i, majorVersion, &consumed) != OptionRole::Harmless) return variableOptions[i];
  }
  return std::nullopt;
}

OptionList archiveShapingOptions(const OptionList& options, int majorVersion) {
  OptionList shaping;
  size_t consumed = 1;
  for (size_t i = 0; i < options.size(); i += consumed) {
    if (roleOf(options, i, majorVersion, &consumed) != OptionRole::ShapesArchive) continue;
    // Copies the option together with its value element, if any, so "--add-opens X" stays as two
    // elements.
    shaping.insert(shaping.end(), options.begin() + static_cast<long>(i),
                   options.begin() + static_cast<long>(i + consumed));
  }
  return shaping;
}

}  // namespace kvx
