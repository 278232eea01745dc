// --default-modules against the machine's own jpackage: on each real JDK the
// set kvx-bundle ships holds every module that JDK's jpackage links into a
// class-path application's runtime, read from jpackage --verbose.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bundle/default_modules.h"
#include "platform/directory_handle.h"
#include "test_support/run_program.h"
#include "test_support/temp_dir.h"

namespace kvx::bundle {
namespace {

namespace fs = std::filesystem;

// The modules of the jlink command jpackage shows with --verbose. jpackage
// resolves the set itself (with the services bound, where it binds them) and
// hands jlink the whole of it; an option jlink refuses ends its work there,
// once the command has been shown, without linking.
std::set<std::string> jpackageModules(const std::string& jdk, const test::TempDir& dir) {
  test::writeFile(dir / "src/Hello.java", "public class Hello { public static void main(String[] a) {} }\n");
  fs::create_directories(dir / "in");
  EXPECT_EQ(test::runProgram(jdk + "/bin/javac", {"--release", "17", "-d", dir / "classes", dir / "src/Hello.java"}).status, 0);
  EXPECT_EQ(test::runProgram(jdk + "/bin/jar", {"--create", "--file", dir / "in/hello.jar", "--main-class", "Hello", "-C",
                                                dir / "classes", "."})
                .status,
            0);
  test::ProgramResult run = test::runProgram(
      jdk + "/bin/jpackage", {"--type", "app-image", "--input", dir / "in", "--main-jar", "hello.jar", "--name", "hello",
                              "--dest", dir / "out", "--verbose", "--jlink-options", "--strip-debug --compress=9"});
  std::string all = run.out + run.err;
  size_t at = all.find("jlink --output");
  std::set<std::string> modules;
  if (at == std::string::npos) return modules;
  std::istringstream words(all.substr(at, all.find('\n', at) - at));
  for (std::string word; words >> word;) {
    if (word != "--add-modules" || !(words >> word)) continue;
    std::istringstream names(word);
    for (std::string name; std::getline(names, name, ',');) modules.insert(name);
  }
  return modules;
}

TEST(DefaultModules, HoldAtLeastWhatTheSameJdksJpackageShips) {
  struct Case {
    std::string jdk;
    std::string version;
    bool binds;
  };
  for (const Case& c : {Case{"/usr/lib/jvm/java-17-openjdk-amd64", "17.0.2", true},
                        Case{"/usr/lib/jvm/temurin-25-jdk-amd64", "25", false}}) {
    if (!fs::exists(c.jdk + "/bin/jpackage")) continue;
    test::TempDir dir;
    std::set<std::string> jpackage = jpackageModules(c.jdk, dir);
    ASSERT_GT(jpackage.size(), 40u) << c.jdk << ": no module list in jpackage --verbose";

    std::string error;
    std::optional<platform::DirectoryHandle> work = platform::DirectoryHandle::open(dir.path(), &error);
    ASSERT_TRUE(work) << error;
    std::optional<std::vector<std::string>> ours =
        defaultModuleSet({c.jdk, c.version}, *work, StepLog(false), {}, &error);
    ASSERT_TRUE(ours) << error;
    std::set<std::string> oursSet(ours->begin(), ours->end());
    std::set<std::string> missing;
    for (const std::string& module : jpackage) {
      if (!oursSet.contains(module)) missing.insert(module);
    }
    EXPECT_TRUE(missing.empty()) << c.jdk << " jpackage ships more: " << testing::PrintToString(missing);
    EXPECT_EQ(jpackageBindsServices(c.version), c.binds);
    // Bound, the set holds the providers jpackage 17 ships: the elliptic curves, the locales.
    if (c.binds) {
      EXPECT_TRUE(oursSet.contains("jdk.crypto.ec") && oursSet.contains("jdk.localedata"));
    }
  }
}

}  // namespace
}  // namespace kvx::bundle
