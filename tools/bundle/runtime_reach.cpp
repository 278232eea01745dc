/*
 * Gathers the modules an application reaches where jdeps cannot see. optionSourcesOf collects the
 * virtual machine options from --java-options, from each added launcher, and from the .vmoptions
 * files under the input and each app-content path. modulesReachedByApplication merges the modules
 * named in the jars with those the options reach, keeping the first reach of each module. With a
 * catalog, it then drops modules that JDK lacks.
 */
#include "runtime_reach.h"

#include <algorithm>

#include "platform/file_tree.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace kvx::bundle {
namespace {

constexpr const char* kOptionsFileSuffix = ".vmoptions";
// An options file is a few lines; past this it is something else.
constexpr size_t kOptionsFileLimit = size_t{1} << 20;

void addOptionsFile(const std::string& path, const std::string& shown, std::vector<OptionSource>& sources) {
  // The test is on the shown name, so a file shown as "" is never read. A read that gives nothing
  // is skipped silently.
  if (!shown.ends_with(kOptionsFileSuffix)) return;
  std::optional<std::string> text = platform::readFile(path, kOptionsFileLimit);
  if (text) sources.push_back({shown, optionsOfFile(*text)});
}

// The options files of a folder (an unreadable one has been refused or
// reported by the copy already), or the one file given.
void addOptionsFiles(const std::string& root, const std::string& shownRoot, std::vector<OptionSource>& sources) {
  // A path that is not a folder is taken as the file itself. For the input, which is shown as "",
  // this adds nothing.
  if (!platform::isDirectory(root)) {
    addOptionsFile(root, shownRoot, sources);
    return;
  }
  std::string error;
  std::optional<std::vector<std::string>> files = platform::listFilesInTree(root, &error);
  // A listing failure is dropped here; the error text is not passed on.
  if (!files) return;
  for (const std::string& file : *files) {
    // Files of the input are shown relative to it, for example "conf/app.vmoptions". Files of app
    // content are shown under the content path as given.
    addOptionsFile(platform::joinPath(root, file), shownRoot.empty() ? file : platform::joinPath(shownRoot, file), sources);
  }
}

}  // namespace

std::vector<OptionSource> optionSourcesOf(const BundleOptions& options) {
  std::vector<OptionSource> sources;
  // Sources come in a fixed order: the command line, each launcher in turn, the input's files,
  // then each app-content path.
  if (!options.javaOptions.empty()) sources.push_back({"--java-options", options.javaOptions});
  for (const AddedLauncher& launcher : options.addedLaunchers) {
    if (launcher.javaOptions) sources.push_back({"the java-options of launcher " + launcher.name, *launcher.javaOptions});
  }
  addOptionsFiles(options.input, "", sources);
  for (const std::string& content : options.appContent) addOptionsFiles(content, content, sources);
  return sources;
}

std::vector<ModuleReach> modulesReachedByApplication(const BundleOptions& options, const std::vector<std::string>& jars,
                                                     const ReachContext& context) {
  std::vector<ModuleReach> reaches = modulesReachedByName(options.input, jars, context);
  for (ModuleReach& reach : modulesReachedByOptions(optionSourcesOf(options))) {
    // A module reached by name keeps its reason; a later option reach of the same module is
    // discarded.
    bool known = std::any_of(reaches.begin(), reaches.end(), [&](const ModuleReach& r) { return r.module == reach.module; });
    if (!known) reaches.push_back(std::move(reach));
  }
  if (context.catalog) {
    // Without a catalog every reach is kept.
    std::erase_if(reaches, [&](const ModuleReach& r) { return !context.catalog->modules.contains(r.module); });
  }
  return reaches;
}

}  // namespace kvx::bundle
