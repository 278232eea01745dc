/*
 * Finds the modules a --module-path names and reads what each declares, as the runtime's module
 * finder would. modulePathEntries splits the option values, and findModules hands each entry in
 * turn to addEntry. addEntry places the entry relative to the input and takes a file as one
 * module, or a directory's jar and jmod files in sorted order. describe then fills in each
 * module's name, whether it is explicit, its main class and what it requires. findModules keeps
 * the first module of each name, and resolvedModules walks requirements from a root to the modules
 * the runtime would load.
 */
#include "module_path.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/text.h"
#include "jar_archive.h"
#include "jar_manifest.h"
#include "module_info.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "refusal.h"

namespace kvx::bundle {
namespace {

// The most bytes readEntry is asked to read for a module declaration: 1 << 20, that is 1048576.
constexpr size_t kDeclarationLimit = 1 << 20;
// A multi-release jar may declare its module under META-INF/versions/N only.
constexpr int kFirstModularRelease = 9, kLastReleaseLookedAt = 40;

// The root entry wins; otherwise the lowest release from 9 to 40 whose versions folder holds one.
// A declaration only under a higher release goes unseen, and the jar is then taken as automatic.
std::optional<std::string> declarationEntry(const JarArchive& jar) {
  if (jar.hasEntry("module-info.class")) return "module-info.class";
  for (int release = kFirstModularRelease; release <= kLastReleaseLookedAt; ++release) {
    std::string entry = "META-INF/versions/" + std::to_string(release) + "/module-info.class";
    if (jar.hasEntry(entry)) return entry;
  }
  return std::nullopt;
}

// A jar without a module declaration becomes an automatic module, whose
// packages come from its classes; a class outside any package has the
// runtime refuse the whole module path at every start.
bool checkAutomaticPackages(const JarArchive& jar, std::string* error) {
  // A ".class" entry with no "/" lies at the jar's root: Main.class is in no package, while
  // com/x/Main.class is in com.x.
  for (const std::string& entry : jar.entryNames()) {
    if (entry.ends_with(".class") && entry.find('/') == std::string::npos) {
      return fail(error, "--module-path: " + jar.path() + ": " + entry +
                             " is in no package, which a jar without module-info.class on the module path may not "
                             "hold (put the jar on the class path, in the input outside the module path)");
    }
  }
  return true;
}

// An unreadable declaration fails the whole search with readEntry's error. An unreadable manifest
// only means there is no Automatic-Module-Name, so its error goes to ignored and the name falls
// back to the file name.
bool describeJar(ModuleFile& module, std::string* error) {
  std::optional<JarArchive> jar = JarArchive::open(module.path, error);
  if (!jar) return false;
  if (std::optional<std::string> entry = declarationEntry(*jar)) {
    std::optional<std::string> bytes = jar->readEntry(*entry, kDeclarationLimit, error);
    if (!bytes) return false;
    std::optional<ModuleInfo> info = readModuleInfo(*bytes);
    if (!info) return fail(error, module.path + ": its " + *entry + " declares no module");
    module.name = info->name;
    module.isExplicit = true;
    module.mainClass = info->mainClass;
    module.requiredModules = info->requiredModules;
    module.classFileMajor = info->classFileMajor;
    return true;
  }
  // This runs only for jars without a declaration, so a root-level module-info.class never trips
  // the package check.
  if (!checkAutomaticPackages(*jar, error)) return false;
  std::string ignored;
  std::optional<std::string> manifest = jar->hasEntry("META-INF/MANIFEST.MF")
                                            ? jar->readEntry("META-INF/MANIFEST.MF", 1 << 20, &ignored)
                                            : std::nullopt;
  module.name = automaticModuleName(platform::lastPathComponent(module.path),
                                    manifest ? mainAttribute(*manifest, "Automatic-Module-Name") : std::nullopt);
  return true;
}

// The test is by suffix alone; a folder named x.jar is skipped inside a listing (isDirectory), and
// taken as a directory when it is given itself.
bool isModuleFileName(const std::string& name) { return name.ends_with(".jar") || name.ends_with(".jmod"); }

// A jmod always declares its module; it is named after it.
bool describe(ModuleFile& module, std::string* error) {
  if (!module.path.ends_with(".jmod")) return describeJar(module, error);
  std::string file = platform::lastPathComponent(module.path);
  // This drops the five characters of ".jmod", so javafx.web.jmod gives javafx.web.
  // requiredModules stays empty, so resolvedModules follows nothing from a jmod.
  module.name = file.substr(0, file.size() - 5);
  module.isExplicit = true;
  return true;
}

// inInput is "" for the input folder itself, a relative path for something inside it, and nullopt
// for anything outside it or when there is no input.
struct Entry {
  std::string path;
  std::optional<std::string> inInput;
};

// Relative to the input, or to the current directory when there is none.
Entry placeOf(const std::string& input, const std::string& given) {
  if (input.empty() || platform::isAbsolutePath(given)) return {given, std::nullopt};
  std::string relative = platform::standardizePath(given);
  while (relative.starts_with("./")) relative.erase(0, 2);
  if (relative == ".." || relative.starts_with("../")) return {platform::joinPath(input, given), std::nullopt};
  // An entry of "." or "./" names the input itself. A leading "./" is dropped, so "./mods" gives
  // inInput "mods". "../shared" is read at input/../shared but counts as outside the input.
  return {platform::joinPath(input, relative), relative == "." ? "" : relative};
}

// A directory of "" gives name bare, and "mods" gives "mods/a.jar". A directory outside the input
// keeps its files outside it too.
std::optional<std::string> within(const std::optional<std::string>& directory, const std::string& name) {
  if (!directory) return std::nullopt;
  return directory->empty() ? name : *directory + "/" + name;
}

// A module file found on the path, before describe() reads what it declares.
ModuleFile unread(const std::string& path, const std::optional<std::string>& inInput) {
  ModuleFile file;
  file.path = path;
  file.inInput = inInput;
  return file;
}

// The first module that cannot be described stops the search. Subfolders of a listed directory are
// skipped, not searched.
bool addEntry(const std::string& input, const std::string& given, std::vector<ModuleFile>& modules,
              std::string* error) {
  Entry entry = placeOf(input, given);
  if (!platform::fileExists(entry.path)) return fail(error, "--module-path " + given + ": no such file or directory");
  if (!platform::isDirectory(entry.path)) {
    if (!isModuleFileName(entry.path)) return fail(error, "--module-path " + given + ": neither a jar, a jmod nor a directory");
    modules.push_back(unread(entry.path, entry.inInput));
    return describe(modules.back(), error);
  }
  std::optional<std::vector<std::string>> names = platform::listDirectory(entry.path, error);
  if (!names) return fail(error, "--module-path " + given + ": " + *error);
  // Sorting the names makes their order bytewise and independent of the order the file system
  // lists them in.
  std::sort(names->begin(), names->end());
  size_t before = modules.size();
  for (const std::string& name : *names) {
    std::string path = platform::joinPath(entry.path, name);
    if (!isModuleFileName(name) || platform::isDirectory(path)) continue;
    modules.push_back(unread(path, within(entry.inInput, name)));
    if (!describe(modules.back(), error)) return false;
  }
  // Comparing the count before and after refuses a directory with no module files, even though
  // other entries have already added modules.
  if (modules.size() == before) return fail(error, "--module-path " + given + ": holds no jar or jmod");
  return true;
}

}  // namespace

// Empty parts are dropped, so "a::b:" gives a and b.
std::vector<std::string> modulePathEntries(const std::vector<std::string>& values) {
  std::vector<std::string> entries;
  for (const std::string& value : values) {
    for (std::string_view part : splitAt(value, ':')) {
      if (!part.empty()) entries.emplace_back(part);
    }
  }
  return entries;
}

std::optional<std::vector<ModuleFile>> findModules(const std::string& input, const std::vector<std::string>& entries,
                                                   std::string* error) {
  std::vector<ModuleFile> modules;
  for (const std::string& given : entries) {
    if (!addEntry(input, given, modules, error)) return std::nullopt;
  }
  std::set<std::string> seen;
  // insert fails for a name already seen, so only the first module of each name stays. If
  // mods/a.jar and lib/a.jar are both named a, the one from the earlier entry is kept.
  std::erase_if(modules, [&](const ModuleFile& module) { return !seen.insert(module.name).second; });
  return modules;
}

// This is a depth-first walk over a stack. Names not among modules, such as the JDK's own, are
// skipped, and each reached name is expanded once.
std::vector<ModuleFile> resolvedModules(const std::vector<ModuleFile>& modules, const std::string& root) {
  std::set<std::string> reached;
  std::vector<std::string> pending = {root};
  bool automaticReached = false;
  while (!pending.empty()) {
    std::string name = pending.back();
    pending.pop_back();
    auto found = std::find_if(modules.begin(), modules.end(), [&](const ModuleFile& m) { return m.name == name; });
    if (found == modules.end() || !reached.insert(name).second) continue;
    // Once set, the flag stays set. Every expansion after it pushes all automatic modules again,
    // and the reached set stops them from repeating.
    automaticReached = automaticReached || !found->isExplicit;
    pending.insert(pending.end(), found->requiredModules.begin(), found->requiredModules.end());
    if (automaticReached) {
      for (const ModuleFile& module : modules) {
        if (!module.isExplicit) pending.push_back(module.name);
      }
    }
  }
  // The result keeps the order of modules, not the order in which they were visited.
  std::vector<ModuleFile> resolved;
  for (const ModuleFile& module : modules) {
    if (reached.contains(module.name)) resolved.push_back(module);
  }
  return resolved;
}

std::string automaticModuleName(const std::string& fileName, const std::optional<std::string>& manifestName) {
  if (manifestName) return *manifestName;
  // A name without a dot is taken whole, because rfind gives npos and substr then takes
  // everything.
  std::string stem = fileName.substr(0, fileName.rfind('.'));
  // A version begins at a "-" followed by a digit and then a "." or the end.
  for (size_t dash = stem.find('-'); dash != std::string::npos; dash = stem.find('-', dash + 1)) {
    size_t digits = dash + 1;
    while (digits < stem.size() && std::isdigit(static_cast<unsigned char>(stem[digits]))) ++digits;
    // The digits must end at a "." or at the end of the stem. For commons-lang3-3.12.0 the first
    // dash is followed by "l" and is passed, and the second cuts the stem to commons-lang3.
    // "foo-2x" is kept whole.
    if (digits > dash + 1 && (digits == stem.size() || stem[digits] == '.')) {
      stem.erase(dash);
      break;
    }
  }
  // Leading separators are dropped, and each run of others becomes one ".", so commons-lang3 gives
  // commons.lang3 and "_a__b-" gives "a.b".
  std::string name;
  for (char c : stem) {
    bool plain = std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (plain) name += c;
    else if (!name.empty() && name.back() != '.') name += '.';
  }
  while (name.ends_with('.')) name.pop_back();
  return name;
}

}  // namespace kvx::bundle
