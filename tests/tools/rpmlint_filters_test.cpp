// rpmlint's filters follow what the package holds: rpmlint's own rules for
// what it reports, and a filter only for what it would report.
#include <gtest/gtest.h>

#include <string>

#include "bundle/lintian_overrides.h"
#include "bundle/rpmlint_filters.h"

namespace kvx::bundle {
namespace {

TEST(RpmlintFilters, TheRulesAreRpmlintsOwn) {
  // The true cases sit directly in a lib or lib64 folder and end in ".so" or ".so" with numbered
  // parts; even "/lib/.so.so" counts.
  for (const char* path : {"/opt/a/lib/libjava.so", "/opt/a/lib64/libz.so.1.2", "/usr/lib/x.so.1", "/lib/.so.so"}) {
    EXPECT_TRUE(rpmlintLibraryPath(path)) << path;
  }
  for (const char* path : {"/opt/a/lib/server/libjvm.so", "/opt/a/lib/libjava.so.x", "/opt/a/lib/.so",
                           "/opt/a/lib/libsomething", "/opt/a/mylib/libjava.so", "/opt/a/lib/jspawnhelper"}) {
    // False: one folder deeper, a folder named otherwise, a non-numeric suffix, a bare ".so" or no
    // ".so" at all.
    EXPECT_FALSE(rpmlintLibraryPath(path)) << path;
  }
  for (const char* soname : {"libz.so.1", "libz.so.1.2.13", "libfoo2.so", "libc.so.6"}) {
    // A versioned soname has ".so." followed by digits and dots only.
    EXPECT_TRUE(rpmlintVersionedSoname(soname)) << soname;
  }
  for (const char* soname : {"libjvm.so", "libz.so.", "libz.so.x", "libz.so.1a", "so"}) {
    // An empty, letter-bearing or missing version after ".so" is not one.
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
  // "$ORIGIN" on a file under /opt is foreign, as are "${ORIGIN}" and another folder of /opt;
  // climbing to /usr/lib, a file under /usr/lib, /usr/lib64 and /libexec are not.
  for (const auto& p : paths) EXPECT_EQ(rpmlintForeignSearchPath(p.file, p.searchPath), p.foreign) << p.searchPath;
}

TEST(RpmlintFilters, EachFilterIsWrittenOnlyForWhatThePackageHolds) {
  auto filtersOf = [](const RpmlintFacts& facts) {
    std::string text = rpmlintFilters(facts);
    std::string names;
    // The search restarts one past each match, so every addFilter(" in the text is visited in
    // order.
    for (size_t at = text.find("addFilter(\""); at != std::string::npos; at = text.find("addFilter(\"", at + 1)) {
      // Adding 11 skips the eleven characters of addFilter(" to the filter's name.
      size_t start = at + 11;
      // The name runs to the next double quote, and each is followed by a blank, which is why the
      // expected strings end in one.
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

// lintian's own pattern for a copy of zlib, and an override for each copy.
TEST(LintianOverrides, EachIsWrittenOnlyForWhatThePackageHolds) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL bytes; a plain literal would end the string at the first.
  for (const std::string& bytes : {"\0 inflate 1.3 Copyright 1995-2023 Mark Adler \0"s, "x deflate 1.2.13 Copyright"s}) {
    EXPECT_TRUE(embedsZlib(bytes)) << bytes;
  }
  for (const std::string& bytes : {"inflate failed"s, "deflate 1"s, "zlib 4 inflate 1.3 Copyright"s, "reflate 1.3"s,
                                   "inflate x.3"s}) {
    // Rejected: no version, a bare number, a word before inflate and deflate inside another word,
    // a version not starting with a digit.
    EXPECT_FALSE(embedsZlib(bytes)) << bytes;
  }
  // With the flag false and no zlib copies, nothing at all is written.
  EXPECT_EQ(lintianOverrides("tool", false, {}), "");
  EXPECT_EQ(commonLicensePointer("Apache License\nVersion 2.0, January 2004"),
            "On Debian systems, the complete text of the Apache License 2.0 can be found in "
            "/usr/share/common-licenses/Apache-2.0.\n");
  EXPECT_NE(commonLicensePointer("GNU LESSER GENERAL PUBLIC LICENSE Version 3").find("common-licenses/LGPL."),
            std::string::npos);
  // A license with no pointer yields an empty string.
  EXPECT_EQ(commonLicensePointer("Permission is hereby granted, free of charge (MIT)"), "");
  // Each line starts with the package name: the flag brings the dir-or-file-in-opt override, and
  // each listed library an embedded-library line with its path in brackets.
  EXPECT_EQ(lintianOverrides("tool", true, {"opt/tool/.kestrovel/jre/lib/libzip.so"}),
            "tool: dir-or-file-in-opt *\ntool: embedded-library zlib [opt/tool/.kestrovel/jre/lib/libzip.so]\n");
}

}  // namespace
}  // namespace kvx::bundle
