// The ELF facts on shared libraries the system's linker writes with each
// choice the facts tell apart, and on bytes that are no such image.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "image/elf_facts.h"
#include "test_support/run_program.h"
#include "test_support/temp_dir.h"

namespace kvx::image {
namespace {

// True when any of the section names read from the image equals name exactly; order and duplicates
// do not matter.
bool hasSection(const ElfFacts& facts, const std::string& name) {
  return std::find(facts.sections.begin(), facts.sections.end(), name) != facts.sections.end();
}

TEST(ElfFacts, ReadsTheHashTablesSonameAndSearchPathsTheLinkerWrote) {
  if (!std::filesystem::exists("/usr/bin/cc")) GTEST_SKIP() << "no C compiler";
  test::TempDir dir;
  test::writeFile(dir / "lib.c", "int answer(void) { return 42; }\n");
  struct Case {
    std::vector<std::string> flags;
    bool sysvHash;
    std::optional<std::string> soname;
    std::vector<std::string> searchPaths;
  } cases[] = {
      {{"-Wl,--hash-style=gnu", "-Wl,-soname,libanswer.so"}, false, "libanswer.so", {}},
      {{"-Wl,--hash-style=both", "-Wl,-soname,libanswer.so.1", "-Wl,-rpath,$ORIGIN:$ORIGIN/../lib",
        "-Wl,--enable-new-dtags"},
       true, "libanswer.so.1", {"$ORIGIN:$ORIGIN/../lib"}},
      {{"-Wl,--hash-style=sysv", "-Wl,-rpath,/opt/x/lib", "-Wl,--disable-new-dtags"}, true, std::nullopt,
       {"/opt/x/lib"}},
  };
  // Each case rebuilds the same libanswer.so, with the case's flags after the source, so facts
  // come only from that build.
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-shared", "-fPIC", "-o", dir / "libanswer.so", dir / "lib.c"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    test::ProgramResult cc = test::runProgram("/usr/bin/cc", args);
    ASSERT_EQ(cc.status, 0) << cc.err;
    std::optional<ElfFacts> facts = readElfFacts(test::readFileOrMissing(dir / "libanswer.so"));
    ASSERT_TRUE(facts);
    EXPECT_EQ(hasSection(*facts, ".hash"), c.sysvHash) << c.flags[0];
    // The first flag of every case is the hash style; only sysv leaves out .gnu.hash, while both
    // writes the two tables.
    EXPECT_EQ(hasSection(*facts, ".gnu.hash"), c.flags[0] != "-Wl,--hash-style=sysv") << c.flags[0];
    EXPECT_TRUE(hasSection(*facts, ".dynamic"));
    EXPECT_EQ(facts->soname, c.soname);
    // The colon-joined rpath is expected as one entry, not split; new dtags write it as RUNPATH,
    // disabled ones as RPATH, and both count as search paths.
    EXPECT_EQ(facts->searchPaths, c.searchPaths);
  }
}

TEST(ElfFacts, BytesThatAreNoWholeImageGiveNothing) {
  if (!std::filesystem::exists("/usr/bin/cc")) GTEST_SKIP() << "no C compiler";
  test::TempDir dir;
  test::writeFile(dir / "lib.c", "int answer(void) { return 42; }\n");
  test::ProgramResult cc = test::runProgram("/usr/bin/cc", {"-shared", "-fPIC", "-o", dir / "lib.so", dir / "lib.c"});
  ASSERT_EQ(cc.status, 0) << cc.err;
  std::string image = test::readFileOrMissing(dir / "lib.so");
  // The unchanged image must parse, so each failure below comes from its change alone.
  ASSERT_TRUE(readElfFacts(image));
  std::string thirtyTwoBit = image;
  // Byte 4 is the ELF class; 1 claims a 32-bit image while the rest stays laid out for 64 bits.
  thirtyTwoBit[4] = 1;
  // The section table lies at the end of the file.
  for (const std::string& bytes : {std::string(), std::string("\x7f" "ELF"), std::string("#!/bin/sh\n") + image,
                                   thirtyTwoBit, image.substr(0, image.size() - 64)}) {
    // Empty bytes, bare magic, magic moved off offset 0 by a prefix, the wrong class, and a cut
    // that loses one 64-byte section header must each give no facts.
    EXPECT_FALSE(readElfFacts(bytes)) << bytes.size();
  }
}

}  // namespace
}  // namespace kvx::image
