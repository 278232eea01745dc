#include "module_options.h"

#include <cctype>
#include <string_view>

#include "refusal.h"

namespace kvx::bundle {
namespace {

// Names as Java writes them: parts of letters, digits, "_" and "$" (any
// letter outside ASCII too) joined by dots. Anything else (a blank, "=")
// would reach the runtime as part of the name and fail every start.
bool isJavaName(std::string_view name) {
  bool partBegun = false;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '.') {
      if (!partBegun) return false;
      partBegun = false;
    } else if (std::isalnum(byte) != 0 || c == '_' || c == '$' || byte >= 0x80) {
      if (!partBegun && std::isdigit(byte) != 0) return false;
      partBegun = true;
    } else {
      return false;
    }
  }
  return partBegun;
}

}  // namespace

std::string moduleNameOf(const std::string& module) { return module.substr(0, module.find('/')); }

bool checkModuleOptions(const BundleOptions& options, std::string* error) {
  if (!options.module) {
    if (!options.modulePath.empty()) return fail(error, "--module-path goes only with --module, which names the module that starts");
    return true;
  }
  const std::string& module = *options.module;
  size_t slash = module.find('/');
  bool javaNames = isJavaName(moduleNameOf(module)) &&
                   (slash == std::string::npos || isJavaName(std::string_view(module).substr(slash + 1)));
  if (module.empty() || slash == 0 || slash + 1 == module.size() || module.find('/', slash + 1) != std::string::npos ||
      !javaNames) {
    return fail(error, "--module \"" + module + "\": a module name, or NAME/CLASS (hello.app or hello.app/hello.Main)");
  }
  if (options.mainJar) {
    return fail(error, "--module and --main-jar exclude each other: a modular application starts from its module");
  }
  if (options.input.empty() && options.modulePath.empty()) {
    return fail(error, "--module " + module + " without --input needs --module-path: the modules are all the "
                       "application has");
  }
  // A further launcher starts a class from the class path, which a module
  // linked into the runtime is not on.
  if (!options.addLauncherOptions.empty()) {
    return fail(error, "--add-launcher does not go with --module yet: a further launcher starts a main class "
                       "from the class path");
  }
  if (options.mainClass) {
    return fail(error, "--module and --main-class exclude each other: name the class as --module " + module +
                           "/CLASS");
  }
  return true;
}

}  // namespace kvx::bundle
