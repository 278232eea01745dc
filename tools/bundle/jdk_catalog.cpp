/*
 * Learns a JDK's module graph, package owners, character-set modules and language codes by running
 * one Java program under that JDK and parsing its one-fact-a-line listing into a JdkCatalog.
 * readJdkCatalog runs the program and hands the text to catalogOfListing. The lookups answer from
 * the filled maps: moduleOfClass through packages, moduleOfCharset through lowercased names and
 * aliases, and withRequired by following requirements. Charsets of java.base are left out of the
 * listing, so moduleOfCharset gives nullopt for them.
 */
#include "jdk_catalog.h"

#include <algorithm>

#include "base/text.h"
#include "java_source_run.h"
#include "java_version.h"

namespace kvx::bundle {
namespace {

constexpr char kSourceName[] = "KvxJdkCatalog.java";

// One line per fact: "m MODULE REQUIRED…", "p PACKAGE MODULE", "c MODULE NAME ALIAS…",
// "l LANGUAGE".
// The boot layer binds services, so every character set provider of the
// JDK is there to be listed.
constexpr char kSource[] = R"(import java.lang.module.*;
import java.nio.charset.Charset;

public class KvxJdkCatalog {
  public static void main(String[] args) {
    StringBuilder out = new StringBuilder();
    for (ModuleReference reference : ModuleFinder.ofSystem().findAll()) {
      ModuleDescriptor module = reference.descriptor();
      out.append("m ").append(module.name());
      for (ModuleDescriptor.Requires needed : module.requires()) {
        if (!needed.modifiers().contains(ModuleDescriptor.Requires.Modifier.STATIC)) out.append(' ').append(needed.name());
      }
      out.append('\n');
      for (String p : module.packages()) out.append("p ").append(p).append(' ').append(module.name()).append('\n');
    }
    for (Charset charset : Charset.availableCharsets().values()) {
      Module module = charset.getClass().getModule();
      if (!module.isNamed() || module.getName().equals("java.base")) continue;
      out.append("c ").append(module.getName()).append(' ').append(charset.name());
      for (String alias : charset.aliases()) out.append(' ').append(alias);
      out.append('\n');
    }
    for (String language : java.util.Locale.getISOLanguages()) out.append("l ").append(language).append('\n');
    System.out.print(out);
  }
}
)";

// ASCII-only folding, used both when storing charset names and when looking them up, so X-Foo and
// x-foo find the same entry.
std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return lower;
}

}  // namespace

std::optional<std::string> JdkCatalog::moduleOfClass(std::string_view name) const {
  // Takes internal or dotted names; the package is everything before the last dot, so
  // java/util/Map$Entry looks up java.util. A name without a package, or one starting or ending in
  // a dot, gives nullopt.
  std::string dotted(name);
  std::replace(dotted.begin(), dotted.end(), '/', '.');
  size_t dot = dotted.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == dotted.size()) return std::nullopt;
  auto found = packageModules.find(dotted.substr(0, dot));
  if (found == packageModules.end()) return std::nullopt;
  return found->second;
}

std::set<std::string> JdkCatalog::withRequired(const std::vector<std::string>& roots) const {
  std::set<std::string> resolved;
  std::vector<std::string> pending = roots;
  // A stack walk in which an already resolved module is skipped, which ends cycles and repeats; a
  // module without a requirements entry is still kept. Roots {a}, with a needing b and b needing
  // a, give {a, b}.
  while (!pending.empty()) {
    std::string module = std::move(pending.back());
    pending.pop_back();
    if (!resolved.insert(module).second) continue;
    auto found = requirements.find(module);
    if (found != requirements.end()) pending.insert(pending.end(), found->second.begin(), found->second.end());
  }
  return resolved;
}

std::optional<std::string> JdkCatalog::moduleOfCharset(std::string_view name) const {
  auto found = charsetModules.find(lowerCase(name));
  if (found == charsetModules.end()) return std::nullopt;
  return found->second;
}

JdkCatalog catalogOfListing(std::string_view listing, int featureRelease) {
  JdkCatalog catalog;
  catalog.featureRelease = featureRelease;
  // Each line is trimmed and split on single spaces; a line whose tag is unknown or whose word
  // count is wrong is passed over.
  for (std::string_view line : splitAt(listing, '\n')) {
    std::vector<std::string_view> words = splitAt(trimmed(line), ' ');
    if (words.size() >= 2 && words[0] == "m") {
      catalog.modules.emplace(words[1]);
      // A module that requires nothing still gets an empty entry.
      catalog.requirements[std::string(words[1])].assign(words.begin() + 2, words.end());
    } else if (words.size() == 3 && words[0] == "p") {
      catalog.packageModules.emplace(words[1], words[2]);
    } else if (words.size() == 2 && words[0] == "l") {
      catalog.languages.emplace(words[1]);
    } else if (words.size() >= 3 && words[0] == "c") {
      // The charset's name and every alias map to its module, all lowercased.
      for (size_t i = 2; i < words.size(); ++i) catalog.charsetModules.emplace(lowerCase(words[i]), words[1]);
    }
  }
  return catalog;
}

std::optional<JdkCatalog> readJdkCatalog(const Jdk& jdk, const platform::DirectoryHandle& workingDirectory,
                                         const StepLog& log, const platform::CaptureOptions& inside, std::string* error) {
  std::optional<std::string> listing =
      runJavaSource(jdk, "java (the JDK's modules and packages)", kSourceName, kSource, {}, workingDirectory, log, inside, error);
  if (!listing) return std::nullopt;
  JdkCatalog catalog = catalogOfListing(*listing, featureRelease(jdk.version));
  // Output without java.base is refused as no catalog at all, rather than kept as an empty one.
  if (!catalog.modules.contains("java.base")) {
    *error = jdk.tool("java") + " listed no module java.base";
    return std::nullopt;
  }
  return catalog;
}

}  // namespace kvx::bundle
