#include "option_hints.h"

#include <algorithm>
#include <string_view>

#include "base/text.h"

namespace kvx::bundle {
namespace {

struct OptionClue {
  std::string_view prefix;  // of an option
  std::string_view module;
};

constexpr OptionClue kOptionClues[] = {
    {"-agentlib:jdwp", "jdk.jdwp.agent"},
    {"-Xrunjdwp", "jdk.jdwp.agent"},
    {"-javaagent:", "java.instrument"},
    {"-XX:StartFlightRecording", "jdk.jfr"},
    {"-XX:+FlightRecorder", "jdk.jfr"},
    {"-XX:FlightRecorderOptions", "jdk.jfr"},
    {"-Dcom.sun.management.jmxremote", "jdk.management.agent"},
};

// What an option is named as in the line: up to its first "=" or ":", the rest
// being a value that says nothing more about the module.
std::string shownOption(const std::string& option, std::string_view prefix) {
  size_t end = option.find_first_of("=:,", prefix.size() > 1 ? prefix.size() - 1 : 0);
  return option.substr(0, end);
}

void addOnce(std::vector<ModuleReach>& found, std::string module, std::string clue, const std::string& where) {
  bool known = std::any_of(found.begin(), found.end(), [&](const ModuleReach& r) { return r.module == module; });
  if (!known) found.push_back({std::move(module), std::move(clue), where});
}

// --add-modules A,B (or =A,B) names modules the virtual machine resolves at
// start; ALL-DEFAULT and its kin are no module names.
void addNamedModules(std::string_view list, const std::string& where, std::vector<ModuleReach>& found) {
  for (std::string_view name : splitAt(list, ',')) {
    name = trimmed(name);
    if (!name.empty() && !name.starts_with("ALL-")) addOnce(found, std::string(name), "--add-modules", where);
  }
}

}  // namespace

std::vector<ModuleReach> modulesReachedByOptions(const std::vector<OptionSource>& sources) {
  std::vector<ModuleReach> found;
  for (const OptionSource& source : sources) {
    for (size_t i = 0; i < source.options.size(); ++i) {
      const std::string& option = source.options[i];
      for (const OptionClue& clue : kOptionClues) {
        if (option.starts_with(clue.prefix)) {
          addOnce(found, std::string(clue.module), shownOption(option, clue.prefix), source.where);
        }
      }
      if (option.starts_with("--add-modules=")) {
        addNamedModules(std::string_view(option).substr(std::string_view("--add-modules=").size()), source.where, found);
      } else if (option == "--add-modules" && i + 1 < source.options.size()) {
        addNamedModules(source.options[++i], source.where, found);
      }
    }
  }
  return found;
}

std::vector<std::string> optionsOfFile(const std::string& text) {
  std::vector<std::string> options;
  for (std::string_view line : splitAt(text, '\n')) {
    line = trimmed(line);
    if (line.empty() || line.starts_with("#")) continue;
    for (std::string_view word : splitAtAny(line, " \t")) {
      if (!word.empty()) options.emplace_back(word);
    }
  }
  return options;
}

}  // namespace kvx::bundle
