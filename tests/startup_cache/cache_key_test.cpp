/*
 * Checks the startup cache key, which cacheKeyLines builds from a runtime, a class or module path,
 * a main class and options, and which cacheKeyName turns into a short hex name. The fixture lays
 * out a small runtime and two jars in a temporary folder, and inputs() names them. Each test
 * changes one thing and compares the key before and after: it must stay the same for an unchanged
 * start and change with anything the cache was made for. Entries the runtime cannot archive from,
 * such as directories, empty or relative class path entries and exploded modules, make
 * cacheKeyLines fail with a reason.
 */
#include "startup_cache/cache_key.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "test_support/temp_dir.h"

namespace kvx {
namespace {

using test::TempDir;
using test::writeFile;

class CacheKey : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(dir / "jdk/release", "JAVA_VERSION=\"17.0.15\"\n");
    writeFile(dir / "jdk/lib/modules", "image");
    writeFile(dir / "lib/app.jar", "app classes");
    writeFile(dir / "lib/util.jar", "util classes");
  }

  // Both runtime paths name dir/jdk with version 17.0.15 and feature 17, matching the release file
  // SetUp writes; the class path lists app.jar before util.jar, joined by a colon, and there are
  // no variable options.
  CacheKeyInputs inputs() const {
    return {{dir / "jdk", dir / "jdk", "17.0.15", 17},
            dir / "lib/app.jar:" + dir / "lib/util.jar",
            "app.Main",
            {"-Xmx1g"},
            {}};
  }

  // When no lines come back the test fails, and an empty name is returned, so later comparisons
  // fail visibly instead of dereferencing nothing.
  std::string keyOf(const CacheKeyInputs& in) const {
    std::string why;
    std::optional<std::vector<std::string>> lines = cacheKeyLines(in, &why);
    EXPECT_TRUE(lines) << why;
    return lines ? cacheKeyName(*lines) : "";
  }

  // Sets a file's modification time to a fixed second, as a copy or an
  // update of the same size would leave it different.
  static void setModified(const std::string& path, time_t seconds) {
    // utimensat takes the access time first and the modification time second; both are set to the
    // same second, and flag 0 follows links.
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  TempDir dir;
};

TEST_F(CacheKey, IsTheSameForTheSameStartAndChangesWithAnythingTheCacheWasMadeFor) {
  const std::string base = keyOf(inputs());
  // A name is 16 characters, as hexName gives for a 64-bit value.
  EXPECT_EQ(base.size(), 16u);
  EXPECT_EQ(keyOf(inputs()), base);

  const std::pair<const char*, std::function<void(CacheKeyInputs&)>> changes[] = {
      {"a jar's contents", [&](CacheKeyInputs&) { writeFile(dir / "lib/util.jar", "util classes, v2"); }},
      {"a jar's time", [&](CacheKeyInputs&) { setModified(dir / "lib/app.jar", 1000000); }},
      {"a jar copied over with its old size and time",
       [&](CacheKeyInputs&) {
         // Same length, since only the case differs, and the old time restored, so only the file's
         // contents can tell the two versions apart.
         auto time = std::filesystem::last_write_time(dir / "lib/app.jar");
         writeFile(dir / "lib/app.jar", "app CLASSES");
         std::filesystem::last_write_time(dir / "lib/app.jar", time);
       }},
      {"the runtime's image", [&](CacheKeyInputs&) { writeFile(dir / "jdk/lib/modules", "rebuilt"); }},
      {"the runtime's machine", [&](CacheKeyInputs&) { writeFile(dir / "jdk/lib/server/libjvm.so", "new"); }},
      {"the runtime's version", [](CacheKeyInputs& in) { in.runtime.version = "17.0.16"; }},
      {"the runtime's path", [&](CacheKeyInputs& in) { in.runtime.path = dir / "other-jdk"; }},
      {"the order of the class path",
       [&](CacheKeyInputs& in) { in.classPath = dir / "lib/util.jar:" + dir / "lib/app.jar"; }},
      {"the main class", [](CacheKeyInputs& in) { in.mainClass = "app.Other"; }},
      {"an option", [](CacheKeyInputs& in) { in.options = {"-Xmx2g"}; }},
      {"an option variable", [](CacheKeyInputs& in) { in.variableOptions = {"-javaagent:/a.jar"}; }},
  };
  for (const auto& [what, change] : changes) {
    SetUp();  // lays the files out afresh: each change is measured against its own start
    const std::string before = keyOf(inputs());
    CacheKeyInputs changed = inputs();
    change(changed);
    std::string key = keyOf(changed);
    EXPECT_NE(key, before) << what;
    // Keying the changed start twice shows its key is stable and not merely different on every
    // call.
    EXPECT_EQ(keyOf(changed), key) << what << " gives one key";
  }
}

TEST_F(CacheKey, AMissingEntryIsKeyedSoThatItsArrivalMakesANewCache) {
  CacheKeyInputs in = inputs();
  // plugin.jar is named but absent; the missing entry still counts, so its later arrival changes
  // the key.
  in.classPath += ":" + dir / "lib/plugin.jar";
  const std::string before = keyOf(in);
  writeFile(dir / "lib/plugin.jar", "plugin");
  EXPECT_NE(keyOf(in), before);
}

TEST_F(CacheKey, EntriesTheRuntimeCannotArchiveFromGiveNoKey) {
  std::filesystem::create_directories(dir / "classes");
  const std::pair<const char*, std::function<void(CacheKeyInputs&)>> refused[] = {
      {"a directory on the class path", [&](CacheKeyInputs& in) { in.classPath += ":" + dir / "classes"; }},
      {"an empty class path entry", [&](CacheKeyInputs& in) { in.classPath += "::"; }},
      {"the current directory", [](CacheKeyInputs& in) { in.classPath = "."; }},
  };
  // Each refusal must carry "archives only" in its reason; "the current directory" replaces the
  // whole class path with ".".
  for (const auto& [what, change] : refused) {
    CacheKeyInputs in = inputs();
    change(in);
    std::string why;
    EXPECT_FALSE(cacheKeyLines(in, &why)) << what;
    EXPECT_NE(why.find("archives only"), std::string::npos) << what << ": " << why;
  }
}

// A main module's start: the modules on its path, a folder of them counting
// by the archives in it, are keyed as class path entries are.
TEST_F(CacheKey, AModulePathIsKeyedByEveryArchiveOnItAndRefusesExplodedModules) {
  // A main-module start: no class path, the main class given as a module and class, and a module
  // path made of a folder and one jar.
  auto modular = [&] {
    CacheKeyInputs in = inputs();
    in.classPath = "";
    in.mainClass = "-m app/app.Main";
    in.modulePath = dir / "mods:" + dir / "lib/util.jar";
    return in;
  };
  auto layOutModules = [&] {
    std::filesystem::remove_all(dir / "mods");
    writeFile(dir / "mods/app.jar", "app module");
    writeFile(dir / "mods/lib.jar", "lib module");
  };
  layOutModules();
  std::string why;
  ASSERT_TRUE(cacheKeyLines(modular(), &why)) << why;
  // The same jars keyed as modules make a different key from the class path start.
  EXPECT_NE(keyOf(modular()), keyOf(inputs())) << "a module path makes another start";
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"a module's contents", [&] { writeFile(dir / "mods/lib.jar", "lib module, v2"); }},
      {"a module added to the folder", [&] { writeFile(dir / "mods/extra.jar", "extra"); }},
      {"a module removed from the folder", [&] { std::filesystem::remove(dir / "mods/lib.jar"); }},
      {"a module named on the path", [&] { writeFile(dir / "lib/util.jar", "util classes, v2"); }},
  };
  for (const auto& [what, change] : changes) {
    SetUp();
    layOutModules();
    const std::string before = keyOf(modular());
    change();
    EXPECT_NE(keyOf(modular()), before) << what;
  }
  // A subdirectory in the module folder is taken as an exploded module, and the reason begins with
  // that subdirectory's path.
  std::filesystem::create_directories(dir / "mods/exploded");
  EXPECT_FALSE(cacheKeyLines(modular(), &why));
  EXPECT_EQ(why, dir / "mods/exploded" +
                     ": an exploded module on the module path; the runtime archives classes from archives only");
}

// hexName keeps leading zeros and writes lowercase digits, as 0x0123456789abcdef shows.
TEST(CacheKeyName, IsSixteenHexDigitsOfTheLines) {
  EXPECT_EQ(hexName(0x0123456789abcdefULL), "0123456789abcdef");
  EXPECT_EQ(hexName(fingerprint("")), "cbf29ce484222325");
  // Where one line ends and the next begins counts, so joining two lines into one gives another
  // name.
  EXPECT_NE(cacheKeyName({"a", "b"}), cacheKeyName({"ab"}));
}

}  // namespace
}  // namespace kvx
