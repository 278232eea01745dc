/*
 * Turns --module and --module-path into a ModulePlan. It finds the modules, picks the main module
 * and its main class, and checks that a jar holds the class. It also checks that modules from
 * outside the input can share one folder. These checks short-circuit, so the first failure leaves
 * its message in *error. It then records the lowest Java release, whether jlink may link the
 * modules, the input jars that stay on the class path, and the JavaFX libraries of the modules the
 * main module resolves.
 */
#include "module_plan.h"

#include <algorithm>
#include <set>

#include "app_format/app_layout.h"
#include "jar_archive.h"
#include "java_version.h"
#include "module_options.h"
#include "platform/paths.h"
#include "refusal.h"

namespace kvx::bundle {
namespace {

constexpr int kFirstModularClassFile = 53;  // Java 9

const ModuleFile* findModule(const std::vector<ModuleFile>& modules, const std::string& name) {
  auto found = std::find_if(modules.begin(), modules.end(), [&](const ModuleFile& m) { return m.name == name; });
  return found == modules.end() ? nullptr : &*found;
}

// "none" stands in the error message when the module path yielded no module at all.
std::string moduleList(const std::vector<ModuleFile>& modules) {
  std::string list;
  for (const ModuleFile& module : modules) list += (list.empty() ? "" : ", ") + module.name;
  return list.empty() ? "none" : list;
}

// The order is the class after "/" in --module, then the module's declared main class. describeJar
// gives an automatic module no main class, so its module name is taken as the class name.
bool chooseMainClass(const std::string& mainModule, const ModuleFile& module, ModulePlan& plan, std::string* error) {
  size_t slash = mainModule.find('/');
  if (slash != std::string::npos) {
    plan.mainClass = mainModule.substr(slash + 1);
  } else if (module.mainClass) {
    plan.mainClass = *module.mainClass;
  } else if (module.isExplicit) {
    return fail(error, "--module " + mainModule + ": " + module.path +
                           " names no main class (jar --main-class); give it as --module " + mainModule + "/CLASS");
  } else {
    plan.mainClass = mainModule;
  }
  return true;
}

// The class must be in the main module, or the runtime cannot start it. A
// jmod is left to jlink, which reads it; a jar is looked into here.
bool checkMainClassInModule(const std::string& mainModule, const ModuleFile& module, const std::string& mainClass,
                            std::string* error) {
  if (!module.path.ends_with(".jar")) return true;
  std::optional<JarArchive> jar = JarArchive::open(module.path, error);
  if (!jar) return false;
  std::string entry = mainClass;
  // hello.Main becomes the entry hello/Main.class.
  std::replace(entry.begin(), entry.end(), '.', '/');
  entry += ".class";
  if (jar->hasEntry(entry)) return true;
  // A multi-release jar may hold it under META-INF/versions/N/ only.
  const std::string versions = "META-INF/versions/";
  for (const std::string& name : jar->entryNames()) {
    if (!name.starts_with(versions) || !name.ends_with("/" + entry)) continue;
    // The text between "META-INF/versions/" and the class path: "11" for
    // META-INF/versions/11/hello/Main.class. Anything holding a "/" or a non-digit, such as
    // "11/extra", does not count.
    std::string_view release = std::string_view(name).substr(versions.size(), name.size() - versions.size() - entry.size() - 1);
    if (!release.empty() && std::all_of(release.begin(), release.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return true;
    }
  }
  return fail(error, "--module " + mainModule + ": the main class " + mainClass + " is not in " + module.path);
}

// Files brought from outside the input share one folder, so their names must differ.
bool checkFolderNames(const std::vector<ModuleFile>& modules, std::string* error) {
  // Only modules outside the input are checked, because placeInTree puts them all in one folder by
  // file name. A ":" is refused because modulePathEntries splits entries at ":".
  std::set<std::string> names;
  for (const ModuleFile& module : modules) {
    if (module.inInput) continue;
    std::string name = platform::lastPathComponent(module.path);
    if (!names.insert(name).second) {
      return fail(error, "--module-path: two modules from outside the input are both called " + name);
    }
    if (name.find(':') != std::string::npos) {
      return fail(error, "--module-path: " + module.path + ": a file whose name holds \":\" cannot stand on a module path");
    }
  }
  return true;
}

}  // namespace

// Modules inside the input keep their relative place; the rest go under kModulesFolder by file
// name, which checkFolderNames keeps unique.
std::string placeInTree(const ModuleFile& module) {
  if (module.inInput) return *module.inInput;
  return std::string(app_layout::kModulesFolder) + "/" + platform::lastPathComponent(module.path);
}

std::optional<ModulePlan> planModules(const BundleOptions& options, const std::vector<std::string>& inputJars,
                                      std::string* error) {
  ModulePlan plan;
  // options.module must be set; the value may still carry "/CLASS".
  plan.mainModule = *options.module;
  std::optional<std::vector<ModuleFile>> modules =
      findModules(options.input, modulePathEntries(options.modulePath), error);
  if (!modules) return std::nullopt;
  plan.modules = std::move(*modules);
  std::string name = moduleNameOf(plan.mainModule);
  const ModuleFile* main = findModule(plan.modules, name);
  if (!main) {
    *error = "--module " + plan.mainModule + ": no module " + name + " on --module-path (it holds: " +
             moduleList(plan.modules) + ")";
    return std::nullopt;
  }
  if (!chooseMainClass(plan.mainModule, *main, plan, error) ||
      !checkMainClassInModule(plan.mainModule, *main, plan.mainClass, error) || !checkFolderNames(plan.modules, error)) {
    return std::nullopt;
  }
  // The main module's class-file major, but never below 53, so an automatic module's 0 counts as
  // 53.
  plan.minimumJava = javaVersionForClassFile(std::max(main->classFileMajor, kFirstModularClassFile));
  // jlink takes only explicit modules, so a single automatic module leaves the plan unlinked.
  plan.linked = options.runtime == RuntimeSource::Jlink &&
                std::all_of(plan.modules.begin(), plan.modules.end(), [](const ModuleFile& m) { return m.isExplicit; });
  std::set<std::string> moduleJars;
  for (const ModuleFile& module : plan.modules) {
    if (module.inInput) moduleJars.insert(*module.inInput);
  }
  // An input jar whose path relative to the input matches a module's inInput stays off the class
  // path, so it is not loaded twice.
  for (const std::string& jar : inputJars) {
    if (!moduleJars.contains(jar)) plan.classPathJars.push_back(jar);
  }
  // Only what the runtime will load: JavaFX's web module alone brings 80 MB.
  if (!findJavafxLibraries(resolvedModules(plan.modules, name), &plan.javafx, error)) return std::nullopt;
  return plan;
}

}  // namespace kvx::bundle
