// The rpmlint filters (an rpmlintrc) written beside an .rpm: the package's
// deliberate departures from rpm's library and file-system rules, each
// with its reason. rpmlint counts a filter that matches nothing as an
// error of its own, so each is written only when the package holds what
// rpmlint would report, judged by rpmlint's own rules on the files.
#pragma once

#include <string>
#include <vector>

namespace kvx::bundle {

struct RpmlintFacts {
  bool underOpt = false;               // dir-or-file-in-opt
  bool libraryInLibFolder = false;     // non-versioned-file-in-library-package
  bool libraryWithoutSysvHash = false; // missing-hash-section
  bool libraryWithOddSoname = false;   // invalid-soname
  bool foreignSearchPath = false;      // binary-or-shlib-defines-rpath
};

// Whether rpmlint takes an installed path for a shared library: NAME.so or
// NAME.so.N… directly in a lib or lib64 folder.
bool rpmlintLibraryPath(const std::string& path);

// Whether rpmlint takes a soname for a versioned one (.so.N… or N.so).
bool rpmlintVersionedSoname(const std::string& soname);

// Whether rpmlint reports a search path written into the ELF file installed
// at path: $ORIGIN replaced by the file's folder, one that leads outside
// the system's library folders.
bool rpmlintForeignSearchPath(const std::string& path, const std::string& searchPath);

// The facts of a filled package root: files are relative to root, as
// installed; installDir is where the tree lies.
RpmlintFacts rpmlintFactsOf(const std::string& root, const std::vector<std::string>& files,
                            const std::string& installDir);

// The rpmlintrc for those facts.
std::string rpmlintFilters(const RpmlintFacts& facts);

}  // namespace kvx::bundle
