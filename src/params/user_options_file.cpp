// The user's own options for an installed application: a user who needs
// more memory or a proxy setting should not have to edit files that belong
// to the installation (and usually to root).
#include "params/java_parameters.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/private_folder.h"
#include "platform/read_limits.h"
#include "run/diagnostic_log.h"

namespace kvx {
namespace {

OptString bundleIdentifier(const RunState& run) {
  OptString id = run.configString(config::kIdentifier);
  return id && !id->empty() ? id : std::nullopt;
}

}  // namespace

std::optional<std::string> JavaParameters::userOptionsFile() const {
  OptString id = bundleIdentifier(run_);
  if (!id && run_.launcherDirAndName) id = platform::lastPathComponent(*run_.launcherDirAndName);
  // A name with a "/" would reach outside the folder.
  if (!id || id->empty() || id->find('/') != std::string::npos || *id == "." || *id == "..") {
    KVX_TRACE("no name for the user's options file: %@", plist::describe(id).c_str());
    return std::nullopt;
  }
  return platform::joinPath(platform::userConfigDirectory(), "kestrovel/" + *id + ".vmoptions");
}

// The file's options run with this process's rights: someone started as
// root with another user's HOME (sudo keeping it, su without "-") must not
// run what that user wrote. So the file is read only when it and the folders
// that lead to it are this user's and nobody else may write them, the same
// trust the startup cache asks of its folder.
void JavaParameters::readUserOptionsFile(StringList& options, ClassPathDraft& classPath) {
  std::optional<std::string> path = userOptionsFile();
  if (!path) return;
  KVX_TRACE("option file %@", path->c_str());
  OptionsPass::Given given;
  if (!platform::fileExists(*path)) {
    KVX_TRACE("no options file at %@", path->c_str());
    return;
  }
  std::optional<platform::PrivateFolder> folder =
      platform::PrivateFolder::openExisting(platform::userConfigDirectory(), {"kestrovel"}, &given.problem);
  if (folder) {
    given.bytes = folder->readOwnFile(platform::lastPathComponent(*path), platform::read_limit::kOptionsFile,
                                      &given.problem);
  }
  pass_.read(*path, given, [&](const std::string& text) { readOptionLines(*path, text, options, classPath); });
}

}  // namespace kvx
