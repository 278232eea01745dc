#include "default_modules.h"

#include "base/text.h"
#include "java_source_run.h"
#include "java_version.h"

namespace kvx::bundle {
namespace {

constexpr char kSourceName[] = "KvxDefaultModules.java";

// The modules the runtime image holds that export a package without
// qualification are the roots, resolved as jpackage resolves them for a
// class-path application: with the services their modules use bound
// ("bind" as the first argument) as jlink --bind-services binds them, or without.
constexpr char kSource[] = R"(import java.lang.module.*;
import java.util.*;
import java.util.stream.*;

public class KvxDefaultModules {
  public static void main(String[] args) {
    ModuleFinder system = ModuleFinder.ofSystem();
    Set<String> roots = system.findAll().stream().map(ModuleReference::descriptor)
        .filter(d -> d.exports().stream().anyMatch(e -> !e.isQualified()))
        .map(ModuleDescriptor::name).collect(Collectors.toSet());
    Configuration modules = args.length > 0 && args[0].equals("bind")
        ? Configuration.empty().resolveAndBind(system, ModuleFinder.of(), roots)
        : Configuration.empty().resolve(system, ModuleFinder.of(), roots);
    System.out.println(modules.modules().stream().map(ResolvedModule::name).sorted().collect(Collectors.joining(",")));
  }
}
)";

}  // namespace

bool jpackageBindsServices(const std::string& version) {
  int release = featureRelease(version);
  return release < 24 || (release == 24 && (version == "24" || version == "24.0.0"));
}

std::optional<std::vector<std::string>> defaultModuleSet(const Jdk& jdk, const platform::DirectoryHandle& workingDirectory,
                                                         const StepLog& log, const platform::CaptureOptions& inside,
                                                         std::string* error) {
  std::vector<std::string> arguments;
  if (jpackageBindsServices(jdk.version)) arguments.emplace_back("bind");
  std::optional<std::string> output = runJavaSource(jdk, "java (the default modules)", kSourceName, kSource, arguments,
                                                    workingDirectory, log, inside, error);
  if (!output) return std::nullopt;
  std::vector<std::string> modules;
  for (std::string_view name : splitAt(trimmed(*output), ',')) {
    if (!trimmed(name).empty()) modules.emplace_back(trimmed(name));
  }
  if (modules.empty()) {
    *error = jdk.tool("java") + " named no default modules";
    return std::nullopt;
  }
  return modules;
}

}  // namespace kvx::bundle
