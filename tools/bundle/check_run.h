// --check-run: the finished application started once against its own
// runtime, so that a module the build could not see to be needed fails
// the build, naming it, instead of the application in its user's hands.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "jdk_catalog.h"
#include "platform/directory_handle.h"
#include "platform/interruption.h"
#include "step_log.h"

namespace kvx::bundle {

// A module the run showed its runtime to lack, and the line that showed it.
struct MissingModuleSign {
  std::string module;
  std::string line;
};

// The first sign in what a run printed that its runtime (holding
// runtimeModules) lacks a module of this JDK: a class of the JDK's not
// found (ClassNotFoundException, NoClassDefFoundError, a
// ServiceConfigurationError naming one), a module not found, an agent
// library not found, a character set unsupported, locale data missing or,
// before 22, a TLS handshake without the elliptic-curve provider.
std::optional<MissingModuleSign> missingModuleSign(const std::string& printed, const JdkCatalog& catalog,
                                                   const std::set<std::string>& runtimeModules);

struct CheckRunRequest {
  std::string launcher;                    // the application's launcher, absolute
  std::vector<std::string> arguments;      // --check-run's
  // The staging directory: the run's working directory and settings folders
  // are made in it and removed again.
  const platform::DirectoryHandle& workingDirectory;
  const JdkCatalog& catalog;
  std::set<std::string> runtimeModules;
};

// How long the application may run before the check counts as failed.
constexpr int kCheckRunSeconds = 60;

// Runs the launcher with the arguments (for at most kCheckRunSeconds, its
// output captured, its cache and settings in a folder of their own). False
// with one line in *error when it shows a missing module (naming it and the
// --add-modules that adds it), ends with a failure or does not end in time.
bool checkRun(const CheckRunRequest& request, const StepLog& log, const platform::InterruptionGuard* interruptions,
              std::string* error);

}  // namespace kvx::bundle
