// Everything an application reaches that jdeps cannot see, gathered from
// what the build has: its jars, its options of the virtual machine (given,
// of each further launcher, and in the options files it ships).
#pragma once

#include <string>
#include <vector>

#include "bundle_options.h"
#include "module_hints.h"
#include "option_hints.h"

namespace kvx::bundle {

// The options of the virtual machine the application is started with:
// --java-options, each further launcher's java-options, and every
// *.vmoptions file of the input and of --app-content (named relative to
// the input, or as given).
std::vector<OptionSource> optionSourcesOf(const BundleOptions& options);

// The modules reached by the jars (relative to the input) and by the
// options, each once. With a catalog only modules of that JDK are kept:
// what another release has no longer (or not yet) cannot be added.
std::vector<ModuleReach> modulesReachedByApplication(const BundleOptions& options, const std::vector<std::string>& jars,
                                                     const ReachContext& context);

}  // namespace kvx::bundle
