/*
 * Decides which rpmlint filters a package needs by running rpmlint's own tests on the package's
 * ELF files, then writes those filters out. rpmlintFactsOf reads each ELF file under the root, and
 * addFactsOfElf ORs its findings into one shared RpmlintFacts. The findings are foreign search
 * paths, library paths, a missing .hash section and odd sonames. Flags only ever go from false to
 * true, so a single file is enough to set one. rpmlintFilters then turns the flags into addFilter
 * lines, each with its reason.
 */
#include "rpmlint_filters.h"

#include <algorithm>

#include "base/text.h"
#include "image/elf_facts.h"
#include "library_depends.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace kvx::bundle {
namespace {

// True only for a nonempty run of ASCII digits, so "" and "1a" both fail.
bool allDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ".N.N…", or nothing.
bool versionSuffix(std::string_view text) {
  // An empty rest is the bare NAME.so case; ".1.2" passes and ".x" fails.
  if (text.empty()) return true;
  if (text.front() != '.') return false;
  std::vector<std::string_view> parts = splitAt(text.substr(1), '.');
  return std::all_of(parts.begin(), parts.end(), allDigits);
}

// The path with "." and ".." taken out, as rpmlint resolves it.
std::string normalized(const std::string& path) {
  // Example: "/a/./b/../c" keeps a and c and gives "/a/c". A ".." at the top has nothing to pop
  // and is dropped, so "/../x" gives "/x".
  std::vector<std::string_view> kept;
  for (std::string_view part : splitAt(path, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  std::string out;
  for (std::string_view part : kept) out += "/" + std::string(part);
  // A path that loses every part resolves to the root.
  return out.empty() ? "/" : out;
}

void addFactsOfElf(const std::string& path, const image::ElfFacts& elf, RpmlintFacts& facts) {
  // Each search path entry may join several folders with ':'. One foreign folder in any file sets
  // the flag for the whole package.
  for (const std::string& paths : elf.searchPaths) {
    for (std::string_view one : splitAt(paths, ':')) {
      facts.foreignSearchPath = facts.foreignSearchPath || rpmlintForeignSearchPath(path, std::string(one));
    }
  }
  // The remaining tests apply only to files that rpmlint takes for shared libraries by their
  // installed path.
  if (!rpmlintLibraryPath(path)) return;
  facts.libraryInLibFolder = true;
  bool sysvHash = std::find(elf.sections.begin(), elf.sections.end(), ".hash") != elf.sections.end();
  facts.libraryWithoutSysvHash = facts.libraryWithoutSysvHash || !sysvHash;
  // A library without any soname is not counted here.
  facts.libraryWithOddSoname = facts.libraryWithOddSoname || (elf.soname && !rpmlintVersionedSoname(*elf.soname));
}

}  // namespace

bool rpmlintLibraryPath(const std::string& path) {
  // Only the immediate parent folder counts: "/opt/a/lib/libx.so" qualifies,
  // "/opt/a/lib/sub/libx.so" does not.
  std::string folder = platform::lastPathComponent(platform::deletingLastPathComponent(path));
  if (folder != "lib" && folder != "lib64") return false;
  std::string name = platform::lastPathComponent(path);
  // The search starts at 1, so a name that begins with ".so" never matches there. Every ".so" is
  // tried: in "libf.so.b.so.3", the first one fails on ".b.so.3" and the second passes on ".3".
  for (size_t at = name.find(".so", 1); at != std::string::npos; at = name.find(".so", at + 1)) {
    if (versionSuffix(std::string_view(name).substr(at + 3))) return true;
  }
  return false;
}

bool rpmlintVersionedSoname(const std::string& soname) {
  size_t at = soname.rfind(".so");
  if (at == std::string::npos) return false;
  // The form NAME.so.N…, for example "libx.so.1" with suffix ".1".
  for (size_t dot = soname.find(".so."); dot != std::string::npos; dot = soname.find(".so.", dot + 1)) {
    if (versionSuffix(std::string_view(soname).substr(dot + 3)) && dot + 3 < soname.size()) return true;
  }
  // Otherwise only a digit right before a final ".so" passes: "libx-2.so" is true, "libx.so" is
  // false.
  return at + 3 == soname.size() && at > 0 && soname[at - 1] >= '0' && soname[at - 1] <= '9';
}

bool rpmlintForeignSearchPath(const std::string& path, const std::string& searchPath) {
  std::string resolved = searchPath;
  if (resolved.find("$ORIGIN") != std::string::npos) {
    std::string folder = platform::deletingLastPathComponent(path);
    // Every "$ORIGIN" (7 characters) becomes the file's folder. For example, in
    // "/opt/a/lib/libx.so", "$ORIGIN/../lib64" gives "/opt/a/lib64" after normalizing, which is
    // foreign. Paths without $ORIGIN are compared as written.
    for (size_t at; (at = resolved.find("$ORIGIN")) != std::string::npos;) resolved.replace(at, 7, folder);
    resolved = normalized(resolved);
  }
  // rpmlint compares the text: "/lib" covers "/lib64/…" and "/libexec" too.
  for (const char* system : {"/lib", "/usr/lib", "/usr/X11R6/lib", "/lib64", "/usr/lib64", "/usr/X11R6/lib64"}) {
    // A prefix match is enough, so "/usr/lib/jvm" counts as a system folder.
    if (resolved.starts_with(system)) return false;
  }
  return true;
}

RpmlintFacts rpmlintFactsOf(const std::string& root, const std::vector<std::string>& files,
                            const std::string& installDir) {
  RpmlintFacts facts;
  // Only the prefix "/opt/" counts, so installDir "/opt" itself or "/optx" does not.
  facts.underOpt = installDir.starts_with("/opt/");
  for (const std::string& file : elfFilesIn(root, files)) {
    // A file that cannot be read within the 1<<31 limit gives no bytes and so no facts.
    std::optional<std::string> bytes = platform::readFile(platform::joinPath(root, file), size_t{1} << 31);
    std::optional<image::ElfFacts> elf = bytes ? image::readElfFacts(*bytes) : std::nullopt;
    // One rpmlint cannot read is its readelf-failed error, no filter's.
    if (elf) addFactsOfElf("/" + file, *elf, facts);
  }
  return facts;
}

std::string rpmlintFilters(const RpmlintFacts& facts) {
  std::string filters = "# What rpmlint reports of this package by design: rpmlint -r THIS-FILE PACKAGE\n";
  if (facts.underOpt) {
    filters += "# The application is installed whole, with its own runtime, under /opt.\n"
               "addFilter(\"dir-or-file-in-opt\")\n";
  }
  // The shared explanation is written once, ahead of whichever library filters follow.
  if (facts.libraryInLibFolder || facts.foreignSearchPath) {
    filters += "# The runtime's libraries are its own, not the system's: they find each other\n"
               "# through $ORIGIN, carry no version in their names, and are offered to no one.\n";
  }
  if (facts.foreignSearchPath) filters += "addFilter(\"binary-or-shlib-defines-rpath\")\n";
  if (facts.libraryWithOddSoname) filters += "addFilter(\"invalid-soname\")\n";
  if (facts.libraryWithoutSysvHash) {
    filters += "# Linked with the GNU hash table alone, which every current loader reads.\n"
               "addFilter(\"missing-hash-section\")\n";
  }
  if (facts.libraryInLibFolder) filters += "addFilter(\"non-versioned-file-in-library-package\")\n";
  // no-signature is appended whatever the facts are.
  return filters +
         "# Signing is the distributor's step (rpmsign), with the distributor's key.\n"
         "addFilter(\"no-signature\")\n";
}

}  // namespace kvx::bundle
