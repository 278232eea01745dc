// Modules an application's jars reach only by name: through a facility
// that finds its implementation at run time (the system Java compiler, the
// zip file system, the elliptic-curve provider of TLS, character sets), a
// class named in a string, or a service file. jdeps reads class references
// and cannot see them, so a runtime made from its findings lacks them, and
// the application fails only when it gets there.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "jdk_catalog.h"

namespace kvx::bundle {

struct ModuleReach {
  std::string module;  // jdk.compiler
  std::string clue;    // what was found: com.sun.tools.javac.Main named in a string
  std::string where;   // where: lib/ant.jar (relative to the input), --java-options; empty when nowhere in particular
};

// What the jars are looked at with: the JDK's catalog, when there is one to
// ask, maps any class named in a string to its module and knows the
// character sets; without it only the fixed clues are known. The release
// decides what needs a module of its own (elliptic curves before 22).
struct ReachContext {
  const JdkCatalog* catalog = nullptr;
  int featureRelease = 0;
};

// The modules the jars (relative to input) reach by name, each once, with
// the first jar and clue found for it, in the order of the jars and, within
// a jar, of the kinds of clue (module_hints.cpp). A jar or class that cannot
// be read is passed over: jdeps has read it already.
std::vector<ModuleReach> modulesReachedByName(const std::string& input, const std::vector<std::string>& jars,
                                              const ReachContext& context);

// The languages other than English the jars are translated into, in order
// (resource files such as Messages_de.properties, Messages_pt_BR.properties),
// each with the first jar that holds it. Dates and numbers in those
// languages need the JDK's locale data (jdk.localedata); without it they
// are shown in English forms. With a catalog only its ISO 639 codes count,
// without one only two-letter codes.
struct Translation {
  std::string language;
  std::string jar;
};
std::vector<Translation> translationsIn(const std::string& input, const std::vector<std::string>& jars,
                                        const JdkCatalog* catalog);

// The reaches whose module the runtime lacks.
std::vector<ModuleReach> missingModules(const std::vector<ModuleReach>& reaches, const std::set<std::string>& runtimeModules);

// "jdk.compiler (javax.tools.ToolProvider in a.jar), …" ("in" left out where where is empty).
std::string describeReaches(const std::vector<ModuleReach>& reaches);

// The module names of reaches, separated by commas, as --add-modules takes them.
std::string moduleNamesOf(const std::vector<ModuleReach>& reaches);

}  // namespace kvx::bundle
