// rpmlint's filters follow what the package holds: rpmlint's own rules for
// what it reports, and a filter only for what it would report.
#include <gtest/gtest.h>

#include <string>

#include "bundle/rpmlint_filters.h"

namespace kvx::bundle {
namespace {

TEST(RpmlintFilters, TheRulesAreRpmlintsOwn) {
  for (const char* path : {"/opt/a/lib/libjava.so", "/opt/a/lib64/libz.so.1.2", "/usr/lib/x.so.1", "/lib/.so.so"}) {
    EXPECT_TRUE(rpmlintLibraryPath(path)) << path;
  }
  for (const char* path : {"/opt/a/lib/server/libjvm.so", "/opt/a/lib/libjava.so.x", "/opt/a/lib/.so",
                           "/opt/a/lib/libsomething", "/opt/a/mylib/libjava.so", "/opt/a/lib/jspawnhelper"}) {
    EXPECT_FALSE(rpmlintLibraryPath(path)) << path;
  }
  for (const char* soname : {"libz.so.1", "libz.so.1.2.13", "libfoo2.so", "libc.so.6"}) {
    EXPECT_TRUE(rpmlintVersionedSoname(soname)) << soname;
  }
  for (const char* soname : {"libjvm.so", "libz.so.", "libz.so.x", "libz.so.1a", "so"}) {
    EXPECT_FALSE(rpmlintVersionedSoname(soname)) << soname;
  }
  const struct {
    const char* file;
    const char* searchPath;
    bool foreign;
  } paths[] = {
      {"/opt/a/lib/libawt.so", "$ORIGIN", true},
      {"/opt/a/lib/libawt.so", "$ORIGIN/../../../usr/lib/x86_64-linux-gnu", false},
      {"/usr/lib/a/lib/libawt.so", "$ORIGIN", false},
      {"/opt/a/lib/libawt.so", "/usr/lib64/a", false},
      {"/opt/a/lib/libawt.so", "/libexec/a", false},
      {"/opt/a/lib/libawt.so", "/opt/other/lib", true},
      {"/opt/a/lib/libawt.so", "${ORIGIN}", true},
  };
  for (const auto& p : paths) EXPECT_EQ(rpmlintForeignSearchPath(p.file, p.searchPath), p.foreign) << p.searchPath;
}

TEST(RpmlintFilters, EachFilterIsWrittenOnlyForWhatThePackageHolds) {
  auto filtersOf = [](const RpmlintFacts& facts) {
    std::string text = rpmlintFilters(facts);
    std::string names;
    for (size_t at = text.find("addFilter(\""); at != std::string::npos; at = text.find("addFilter(\"", at + 1)) {
      size_t start = at + 11;
      names += text.substr(start, text.find('"', start) - start) + " ";
    }
    return names;
  };
  // No runtime, installed below /usr/lib: only the signature is missing.
  EXPECT_EQ(filtersOf({}), "no-signature ");
  // JDK 17 as Debian builds it: GNU hash tables alone.
  EXPECT_EQ(filtersOf({true, true, true, true, true}),
            "dir-or-file-in-opt binary-or-shlib-defines-rpath invalid-soname missing-hash-section "
            "non-versioned-file-in-library-package no-signature ");
  // JDK 25 linked with both tables.
  EXPECT_EQ(filtersOf({true, true, false, true, true}),
            "dir-or-file-in-opt binary-or-shlib-defines-rpath invalid-soname "
            "non-versioned-file-in-library-package no-signature ");
}

}  // namespace
}  // namespace kvx::bundle
