// Asking a JDK something only it knows (its modules, their packages) by
// running a small Java program from its source with the JDK's own java.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "jdk_location.h"
#include "platform/captured_program.h"
#include "platform/directory_handle.h"
#include "step_log.h"

namespace kvx::bundle {

// Writes source as fileName (its public class's name and ".java") into
// workingDirectory, runs it there with the JDK's java as the step stepName,
// giving it arguments (inside gives the interruptions), and removes it
// again. Gives what it printed; nullopt with one line in *error.
std::optional<std::string> runJavaSource(const Jdk& jdk, const std::string& stepName, const char* fileName,
                                         const char* source, const std::vector<std::string>& arguments,
                                         const platform::DirectoryHandle& workingDirectory,
                                         const StepLog& log, const platform::CaptureOptions& inside, std::string* error);

}  // namespace kvx::bundle
