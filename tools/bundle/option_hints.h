// Modules the virtual machine's options need: an agent, the flight
// recorder, remote management, or modules the options name. A runtime
// without them refuses to start ("Could not find agent library jdwp"), and
// jdeps, reading only classes, cannot know.
#pragma once

#include <string>
#include <vector>

#include "module_hints.h"

namespace kvx::bundle {

// Options of the virtual machine and where they are given: --java-options,
// a further launcher's java-options, a shipped options file.
struct OptionSource {
  std::string where;
  std::vector<std::string> options;
};

// The modules the options need, each once, with the first option found
// for it, in the order of the sources.
std::vector<ModuleReach> modulesReachedByOptions(const std::vector<OptionSource>& sources);

// The options of an options file's text (one or more to a line, blank
// separated; a line beginning with "#" is a comment).
std::vector<std::string> optionsOfFile(const std::string& text);

}  // namespace kvx::bundle
