/*
 * Starts the finished application's launcher once, inside a scratch folder in the staging
 * directory, and fails the build when its printed output shows that the runtime lacks a module of
 * the JDK. SignSearch holds the JDK catalog and the runtime's module set, and tests one line at a
 * time against a fixed sequence of error patterns. missingModuleSign feeds it each line and stops
 * at the first hit. checkRun makes the folder, runs the launcher with a time limit and its own
 * cache and settings folders, lets judgeRun weigh the result, and removes the folder again.
 */
#include "check_run.h"

#include <string_view>

#include "base/text.h"
#include "jdk_tool_run.h"
#include "platform/captured_program.h"
#include "platform/file_creation.h"
#include "platform/file_tree.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace kvx::bundle {
namespace {

// Made inside the working directory by checkRun before the run and removed after it; the launcher
// runs with this folder as its current directory.
constexpr char kRunFolder[] = ".kvx-check-run";

// The virtual machine names the library of an agent, not its module.
struct AgentLibrary {
  std::string_view library;
  std::string_view module;
};
// Matched exactly against the name that follows "Could not find agent library ".
constexpr AgentLibrary kAgentLibraries[] = {
    {"jdwp", "jdk.jdwp.agent"},
    {"instrument", "java.instrument"},
    {"management_agent", "jdk.management.agent"},
};

// Accepts both dotted and slashed class names; '$' is allowed so that nested classes stay one
// word.
bool classNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '.' || c == '/';
}

// The word after marker in line (a class, module, library or charset name).
std::optional<std::string> wordAfter(std::string_view line, std::string_view marker) {
  // Only the first occurrence of marker counts. Example: "Caused by:
  // java.lang.ClassNotFoundException: com.example.Main" with the marker "ClassNotFoundException:"
  // leaves " com.example.Main", which trims to "com.example.Main" and ends at the line's end.
  size_t at = line.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = trimmed(line.substr(at + marker.size()), " \t\"'");
  size_t end = 0;
  while (end < rest.size() && (classNameCharacter(rest[end]) || rest[end] == '-' || rest[end] == ':')) ++end;
  // When no name character follows the marker, nothing is returned and the caller moves on to its
  // next pattern.
  if (end == 0) return std::nullopt;
  // Dots and colons at either end are cut, so a sentence-ending "com.x.Y." gives "com.x.Y".
  return std::string(trimmed(rest.substr(0, end), ".:"));
}

// Every word of line that could be a class name, in order.
std::vector<std::string> classLikeWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    size_t start = i;
    while (i < line.size() && classNameCharacter(line[i])) ++i;
    if (i > start) words.emplace_back(trimmed(line.substr(start, i - start), "./"));
    // A character that cannot start a word is stepped over one at a time; without this step the
    // loop would never advance. "a.B: Provider c.D not found" splits into a.B, Provider, c.D, not,
    // found.
    if (i == start) ++i;
  }
  return words;
}

// Keeps references to the catalog and the module set, so it must not outlive them; it lives only
// within missingModuleSign.
class SignSearch {
 public:
  SignSearch(const JdkCatalog& catalog, const std::set<std::string>& runtimeModules)
      : catalog_(catalog), runtimeModules_(runtimeModules) {}

  // The module, when it is one of this JDK's that the runtime lacks.
  std::optional<std::string> lacking(const std::optional<std::string>& module) const {
    // A module counts only when the catalog knows it and the runtime set does not. A name that
    // maps to no module, such as a class the catalog does not hold, gives no sign.
    if (!module || !catalog_.modules.contains(*module) || runtimeModules_.contains(*module)) return std::nullopt;
    return module;
  }
  std::optional<std::string> lackingClass(const std::optional<std::string>& name) const {
    return name ? lacking(catalog_.moduleOfClass(*name)) : std::nullopt;
  }

  // The patterns are tried in this order, and the first one that yields a module ends the search
  // for the line.
  std::optional<std::string> inLine(std::string_view line) const {
    for (std::string_view marker : {"ClassNotFoundException:", "NoClassDefFoundError:"}) {
      if (auto module = lackingClass(wordAfter(line, marker))) return module;
    }
    // The provider named after "Provider " is tried first, because the service type at the start
    // of the message was loaded. After that, any class-like word that maps to a lacking module is
    // taken.
    if (line.find("ServiceConfigurationError") != std::string_view::npos) {
      // "S: Provider P not found": the provider is what is missing; S was loaded.
      if (auto module = lackingClass(wordAfter(line, "Provider "))) return module;
      for (const std::string& word : classLikeWords(line)) {
        if (auto module = lackingClass(word)) return module;
      }
    }
    // The module name alone is not enough: the line must also say " not found".
    if (auto module = lacking(wordAfter(line, "Module "))) {
      if (line.find(" not found") != std::string_view::npos) return module;
    }
    if (std::optional<std::string> library = wordAfter(line, "Could not find agent library ")) {
      for (const AgentLibrary& agent : kAgentLibraries) {
        if (*library == agent.library) return lacking(std::string(agent.module));
      }
    }
    for (std::string_view marker : {"UnsupportedCharsetException:", "UnsupportedEncodingException:"}) {
      std::optional<std::string> name = wordAfter(line, marker);
      if (!name) continue;
      std::optional<std::string> module = catalog_.moduleOfCharset(*name);
      // When a charset marker is present, this line's search ends here, even with no result. A
      // charset the catalog cannot place is attributed to jdk.charsets.
      return lacking(module ? module : std::optional<std::string>("jdk.charsets"));
    }
    // A jar opened as a file system, by the application or by javac.
    if (line.find("No file system provider is available") != std::string_view::npos ||
        line.find("ProviderNotFoundException: Provider \"jar\" not found") != std::string_view::npos) {
      return lacking(std::string("jdk.zipfs"));
    }
    if (line.find("MissingResourceException") != std::string_view::npos &&
        (line.find("sun.util.resources") != std::string_view::npos || line.find("sun.text.resources") != std::string_view::npos)) {
      return lacking(std::string("jdk.localedata"));
    }
    // Applies only to feature releases below 22, as the header describes.
    if (catalog_.featureRelease < 22 && (line.find("handshake_failure") != std::string_view::npos ||
                                         line.find("no cipher suites in common") != std::string_view::npos)) {
      return lacking(std::string("jdk.crypto.ec"));
    }
    return std::nullopt;
  }

 private:
  const JdkCatalog& catalog_;
  const std::set<std::string>& runtimeModules_;
};

std::vector<std::string> runEnvironment(const std::string& folder) {
  // The launcher keeps its startup cache and reads a user's own options
  // under these: the packager's own are neither used nor changed.
  return {"XDG_CACHE_HOME=" + platform::joinPath(folder, "cache"), "XDG_CONFIG_HOME=" + platform::joinPath(folder, "config")};
}

// Arguments are joined with single spaces and no quoting, so the result serves only for messages
// and the log.
std::string commandLine(const CheckRunRequest& request) {
  std::string line = request.launcher;
  for (const std::string& argument : request.arguments) line += " " + argument;
  return line;
}

bool judgeRun(const CheckRunRequest& request, const platform::CapturedRun& run, std::string* error) {
  // Standard error comes first, so a sign printed there wins over one on standard output.
  std::string printed = run.errors + "\n" + run.output;
  // The search for a missing module comes before the exit status. A run that exits with success
  // still fails when it shows a sign, and a failing run is reported by the module it lacks rather
  // than by its exit status.
  if (std::optional<MissingModuleSign> sign = missingModuleSign(printed, request.catalog, request.runtimeModules)) {
    *error = "--check-run: the application's runtime lacks " + sign->module + " (the start showed: " + sign->line +
             "); add it with --add-modules " + sign->module;
    return false;
  }
  if (!run.termination.succeeded()) {
    *error = "--check-run: " + commandLine(request) + " failed: " + complaintOf(run);
    return false;
  }
  return true;
}

}  // namespace

std::optional<MissingModuleSign> missingModuleSign(const std::string& printed, const JdkCatalog& catalog,
                                                   const std::set<std::string>& runtimeModules) {
  SignSearch search(catalog, runtimeModules);
  for (std::string_view line : splitAt(printed, '\n')) {
    // The reported line is trimmed of surrounding whitespace.
    if (std::optional<std::string> module = search.inLine(line)) return MissingModuleSign{*module, std::string(trimmed(line))};
  }
  return std::nullopt;
}

bool checkRun(const CheckRunRequest& request, const StepLog& log, const platform::InterruptionGuard* interruptions,
              std::string* error) {
  platform::FilePlace folder(request.workingDirectory, kRunFolder);
  if (!platform::createDirectories(folder, error)) return false;
  std::optional<platform::DirectoryHandle> inside = platform::DirectoryHandle::openInside(request.workingDirectory, kRunFolder, error);
  if (!inside) return false;
  // The run starts in the folder: paths relative to ours would lead elsewhere there.
  std::optional<std::string> folderPath = platform::absolutePath(folder.shown());
  std::optional<std::string> launcher = platform::absolutePath(request.launcher);
  if (!folderPath || !launcher) {
    *error = "--check-run: " + folder.shown() + ": cannot tell its absolute path";
    return false;
  }
  std::vector<std::string> environment = runEnvironment(*folderPath);
  StepLog::Step step = log.begin("check run", commandLine(request));
  std::string reason;
  std::optional<platform::CapturedRun> run = platform::runCapturingOutput(
      *launcher, request.arguments, &reason, {interruptions, &*inside, kCheckRunSeconds * 1000, &environment});
  bool passed = run ? judgeRun(request, *run, error) : false;
  if (!run) {
    *error = reason.starts_with("interrupted") ? reason : "--check-run: " + reason;
    if (reason.find("did not end within") != std::string::npos) *error += "; give it arguments with which it ends";
  }
  if (run && log.verbose()) log.note("the check run printed:\n" + run->output + run->errors);
  // A failure to remove the folder overwrites *error only when the run passed. Otherwise it goes
  // into reason, so the run's own message survives, but the call still returns false.
  if (!platform::removeTree(folder, passed ? error : &reason)) return false;
  // The step is marked done only after a passing run and a removed folder.
  if (passed) step.done();
  return passed;
}

}  // namespace kvx::bundle
