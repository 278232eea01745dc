#include "module_hints.h"

#include <algorithm>
#include <string_view>

#include "class_constants.h"
#include "jar_archive.h"
#include "platform/paths.h"

namespace kvx::bundle {
namespace {

struct Clue {
  std::string_view text;    // a prefix of a string constant, or of a service file's name
  std::string_view module;  // the module it leads to
  std::string_view shown;   // how the clue is named to the packager
};

// Classes named in strings, when no JDK can be asked which module holds a
// package (a prepared runtime): the ways real applications failed.
constexpr Clue kStringClues[] = {
    {"com.sun.tools.javac.", "jdk.compiler", "a com.sun.tools.javac class named in a string"},
    {"sun.misc.Unsafe", "jdk.unsupported", "sun.misc.Unsafe named in a string"},
    {"javax.script.", "java.scripting", "a javax.script class named in a string"},
    {"javax.naming.", "java.naming", "a javax.naming class named in a string"},
    {"java.sql.", "java.sql", "a java.sql class named in a string"},
    {"javax.management.", "java.management", "a javax.management class named in a string"},
};

// META-INF/services/<interface>: a jar that provides (or names) a service of
// the JDK's own.
constexpr Clue kServiceClues[] = {
    {"javax.script.", "java.scripting", "a javax.script service"},
    {"javax.annotation.processing.", "java.compiler", "an annotation processor service"},
    {"java.sql.", "java.sql", "a java.sql service"},
    {"javax.naming.", "java.naming", "a javax.naming service"},
    {"javax.imageio.", "java.desktop", "a javax.imageio service"},
    {"javax.sound.", "java.desktop", "a javax.sound service"},
};

// Before 22 the elliptic curves that most TLS servers now offer first
// (P-256 keys, ECDHE) are a provider in a module of their own, which the
// TLS code finds only at run time: without it the handshake fails.
constexpr std::string_view kEllipticCurves = "jdk.crypto.ec";
constexpr int kEllipticCurvesInBase = 22;

constexpr std::string_view kServices = "META-INF/services/";
// A class file past this is no class a compiler wrote.
constexpr size_t kClassLimit = size_t{64} << 20;
// Longer strings are text, not class names; looking them up is wasted.
constexpr size_t kLongestClassName = 256;

class Findings {
 public:
  explicit Findings(const ReachContext& context) : context_(context) {}
  bool has(std::string_view module) const {
    return std::any_of(found_.begin(), found_.end(), [&](const ModuleReach& r) { return r.module == module; });
  }
  void add(std::string_view module, const std::string& clue, const std::string& where) {
    if (!has(module)) found_.push_back({std::string(module), clue, where});
  }
  void addTls(const std::string& clue, const std::string& where) {
    if (context_.featureRelease > 0 && context_.featureRelease < kEllipticCurvesInBase) {
      add(kEllipticCurves, clue + ", TLS with elliptic curves", where);
    }
  }
  const ReachContext& context() const { return context_; }
  std::vector<ModuleReach> take() { return std::move(found_); }

 private:
  const ReachContext& context_;
  std::vector<ModuleReach> found_;
};

bool identifierCharacter(char c, bool first) {
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
  return letter || (!first && c >= '0' && c <= '9');
}

// a.b.C or a.b.C$D: a package, then a class whose name begins in upper case
// as every class of the JDK's does (which keeps out package and property
// names such as java.awt.headless).
bool looksLikeClassName(std::string_view text) {
  if (text.size() > kLongestClassName) return false;
  size_t lastDot = text.rfind('.');
  if (lastDot == std::string_view::npos || lastDot + 1 >= text.size()) return false;
  char initial = text[lastDot + 1];
  if (initial < 'A' || initial > 'Z') return false;
  bool segmentStart = true;
  for (char c : text) {
    if (c == '.') {
      if (segmentStart) return false;
      segmentStart = true;
      continue;
    }
    if (!identifierCharacter(c, segmentStart)) return false;
    segmentStart = false;
  }
  return !segmentStart;
}

void scanClassName(const std::string& text, const std::string& jar, Findings& findings) {
  if (const JdkCatalog* catalog = findings.context().catalog) {
    std::optional<std::string> module = catalog->moduleOfClass(text);
    if (module && *module != "java.base") findings.add(*module, text + " named in a string", jar);
    return;
  }
  for (const Clue& clue : kStringClues) {
    if (text.starts_with(clue.text)) findings.add(clue.module, std::string(clue.shown), jar);
  }
}

void scanString(const std::string& text, const std::string& jar, Findings& findings) {
  if (looksLikeClassName(text)) scanClassName(text, jar, findings);
  if (text == "https" || text.starts_with("https:")) findings.addTls("an https: address", jar);
  // JNDI finds the DNS provider by the scheme of the name it is given.
  if (text.starts_with("dns:")) findings.add("jdk.naming.dns", "a dns: name for JNDI", jar);
  if (const JdkCatalog* catalog = findings.context().catalog) {
    if (std::optional<std::string> module = catalog->moduleOfCharset(text)) {
      findings.add(*module, "the character set " + text + " named in a string", jar);
    }
  }
}

void scanClass(const ClassConstants& constants, const std::string& jar, Findings& findings) {
  for (const std::string& name : constants.classes) {
    // javax.tools is java.compiler, which jdeps sees; the compiler it hands
    // out lives in jdk.compiler.
    if (name == "javax/tools/ToolProvider") findings.add("jdk.compiler", "javax.tools.ToolProvider", jar);
    if (name.starts_with("javax/net/ssl/")) findings.addTls("javax.net.ssl", jar);
    if (name.starts_with("java/net/http/")) findings.addTls("java.net.http", jar);
  }
  for (const MemberReference& member : constants.members) {
    // A zip or jar opened as a file system is served by jdk.zipfs.
    if (member.name == "newFileSystem" &&
        (member.owner == "java/nio/file/FileSystems" || member.owner == "java/nio/file/spi/FileSystemProvider")) {
      findings.add("jdk.zipfs", "FileSystems.newFileSystem", jar);
    }
    // A list of every character set is offered to a person to choose from.
    if (member.owner == "java/nio/charset/Charset" && member.name == "availableCharsets") {
      findings.add("jdk.charsets", "Charset.availableCharsets", jar);
    }
  }
  for (const std::string& text : constants.strings) scanString(text, jar, findings);
}

void scanServiceFile(std::string_view service, const std::string& jar, Findings& findings) {
  for (const Clue& clue : kServiceClues) {
    if (service.starts_with(clue.text)) findings.add(clue.module, std::string(clue.shown), jar);
  }
}

void scanJar(const std::string& input, const std::string& jar, Findings& findings) {
  std::string error;
  std::optional<JarArchive> archive = JarArchive::open(platform::joinPath(input, jar), &error);
  if (!archive) return;
  for (const std::string& name : archive->entryNames()) {
    if (name.starts_with(kServices)) {
      scanServiceFile(std::string_view(name).substr(kServices.size()), jar, findings);
    } else if (name.ends_with(".class")) {
      std::optional<std::string> bytes = archive->readEntry(name, kClassLimit, &error);
      std::optional<ClassConstants> constants = bytes ? readClassConstants(*bytes) : std::nullopt;
      if (constants) scanClass(*constants, jar, findings);
    }
  }
}

bool allOf(std::string_view text, char low, char high) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) { return c >= low && c <= high; });
}

// "de" of a/Messages_de.properties or a/Messages_de_AT.properties.
std::optional<std::string> languageOfResource(std::string_view name, const JdkCatalog* catalog) {
  constexpr std::string_view kSuffix = ".properties";
  if (!name.ends_with(kSuffix)) return std::nullopt;
  name.remove_suffix(kSuffix.size());
  name = name.substr(name.rfind('/') + 1);
  size_t last = name.rfind('_');
  if (last == std::string_view::npos || last == 0) return std::nullopt;
  std::string_view language = name.substr(last + 1);
  if (language.size() == 2 && allOf(language, 'A', 'Z')) {
    size_t before = name.rfind('_', last - 1);
    if (before == std::string_view::npos || before == 0) return std::nullopt;
    language = name.substr(before + 1, last - before - 1);
  }
  bool known = catalog ? catalog->languages.contains(std::string(language)) : language.size() == 2;
  if (!allOf(language, 'a', 'z') || !known || language == "en") return std::nullopt;
  return std::string(language);
}

}  // namespace

std::vector<Translation> translationsIn(const std::string& input, const std::vector<std::string>& jars,
                                        const JdkCatalog* catalog) {
  std::vector<Translation> found;
  for (const std::string& jar : jars) {
    std::string error;
    std::optional<JarArchive> archive = JarArchive::open(platform::joinPath(input, jar), &error);
    if (!archive) continue;
    for (const std::string& name : archive->entryNames()) {
      std::optional<std::string> language = languageOfResource(name, catalog);
      if (!language) continue;
      bool known = std::any_of(found.begin(), found.end(), [&](const Translation& t) { return t.language == *language; });
      if (!known) found.push_back({*language, jar});
    }
  }
  return found;
}

std::vector<ModuleReach> modulesReachedByName(const std::string& input, const std::vector<std::string>& jars,
                                              const ReachContext& context) {
  Findings findings(context);
  for (const std::string& jar : jars) scanJar(input, jar, findings);
  return findings.take();
}

std::vector<ModuleReach> missingModules(const std::vector<ModuleReach>& reaches, const std::set<std::string>& runtimeModules) {
  std::vector<ModuleReach> missing;
  for (const ModuleReach& reach : reaches) {
    if (!runtimeModules.contains(reach.module)) missing.push_back(reach);
  }
  return missing;
}

std::string describeReaches(const std::vector<ModuleReach>& reaches) {
  std::string text;
  for (const ModuleReach& reach : reaches) {
    if (!text.empty()) text += ", ";
    text += reach.module + " (" + reach.clue + (reach.where.empty() ? "" : " in " + reach.where) + ")";
  }
  return text;
}

std::string moduleNamesOf(const std::vector<ModuleReach>& reaches) {
  std::string names;
  for (const ModuleReach& reach : reaches) names += (names.empty() ? "" : ",") + reach.module;
  return names;
}

}  // namespace kvx::bundle
