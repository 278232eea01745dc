#include "java_source_run.h"

#include "jdk_tool_run.h"
#include "platform/file_creation.h"
#include "platform/file_tree.h"

namespace kvx::bundle {

std::optional<std::string> runJavaSource(const Jdk& jdk, const std::string& stepName, const char* fileName,
                                         const char* source, const std::vector<std::string>& arguments,
                                         const platform::DirectoryHandle& workingDirectory,
                                         const StepLog& log, const platform::CaptureOptions& inside, std::string* error) {
  platform::FilePlace place(workingDirectory, fileName);
  if (!platform::writeNewFile(place, source, 0644, error)) return std::nullopt;
  // A program this small is done before the optimizing compiler would help.
  std::vector<std::string> command = {"-XX:TieredStopAtLevel=1", "-XX:+UseSerialGC", fileName};
  command.insert(command.end(), arguments.begin(), arguments.end());
  // It runs where its source was written, whatever directory inside names.
  platform::CaptureOptions there = inside;
  there.workingDirectory = &workingDirectory;
  std::optional<std::string> output = runJdkTool(stepName, jdk.tool("java"), command, log, there, error);
  std::string removeError;
  if (!platform::removeTree(place, output ? error : &removeError)) return std::nullopt;
  return output;
}

}  // namespace kvx::bundle
