// What a JDK holds, as only the JDK itself can say: its modules, the module
// of each package, and the character sets that live outside java.base.
// Asked of the JDK the runtime is made from, at every build, so that it is
// right for that release and vendor.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "jdk_location.h"
#include "platform/captured_program.h"
#include "platform/directory_handle.h"
#include "step_log.h"

namespace kvx::bundle {

struct JdkCatalog {
  int featureRelease = 0;                              // 17
  std::set<std::string> modules;                       // java.base, jdk.compiler, …
  // What each module requires; "requires static" is left out, as jlink leaves it.
  std::map<std::string, std::vector<std::string>> requirements;
  std::map<std::string, std::string> packageModules;   // com.sun.tools.javac → jdk.compiler
  std::map<std::string, std::string> charsetModules;   // every name and alias, in lower case → jdk.charsets
  std::set<std::string> languages;                     // the ISO 639 codes Locale knows: de, fr, …

  // The module that holds a class named as Java writes it (a.b.C, a.b.C$D)
  // or as a class file does (a/b/C); nullopt when it is no class of this JDK's.
  std::optional<std::string> moduleOfClass(std::string_view name) const;
  // The modules and every module they require, as jlink resolves them.
  std::set<std::string> withRequired(const std::vector<std::string>& roots) const;
  // The module that provides the character set of this name or alias, when it is not java.base.
  std::optional<std::string> moduleOfCharset(std::string_view name) const;
};

// The catalog from what the catalog program printed (kJdkCatalogSource's format).
JdkCatalog catalogOfListing(std::string_view listing, int featureRelease);

// Runs the catalog program with the JDK's java in workingDirectory (1 to 2 s).
// nullopt with one line in *error.
std::optional<JdkCatalog> readJdkCatalog(const Jdk& jdk, const platform::DirectoryHandle& workingDirectory,
                                         const StepLog& log, const platform::CaptureOptions& inside, std::string* error);

}  // namespace kvx::bundle
