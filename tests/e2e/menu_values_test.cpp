// What only a menu entry shows (--icon, a further launcher's icon and menu
// name): used where the application has an entry, and accepted with a note
// where it has none, as jpackage accepts --icon for every type.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/run_program.h"
#include "test_support/temp_dir.h"
#include "test_support/theme_icon.h"

namespace kvx::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// SetUp skips every test when this JDK has no javac, so the tests use its javac and jar without
// checking them again.
const std::string kJdk17 = "/usr/lib/jvm/java-17-openjdk-amd64";
const std::string kBundle = KVX_BUILD_DIR "/kvx-bundle";

// Compiled in SetUp into the jar that kvx-bundle takes as input; the tests only inspect what
// kvx-bundle lays out and never run it.
const char kToolJava[] = "public class Tool { public static void main(String[] a) { System.out.println(\"tool\"); } }\n";

// Found means /bin/sh's command -v exits with status 0; the name goes into the shell command
// unquoted, so only plain program names are passed.
bool onPath(const std::string& program) { return runProgram("/bin/sh", {"-c", "command -v " + program}).status == 0; }

// Walks the whole tree, so dir must exist, since the iterator throws otherwise; an empty result
// means no icon was copied anywhere under it.
std::vector<std::string> pngFilesUnder(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path().extension() == ".png") found.push_back(entry.path());
  }
  return found;
}

class MenuValues : public ::testing::Test {
 protected:
  // The steps depend on one another: the class is compiled, then packed with its main class into
  // in/tool.jar, then the icon is written, then the properties file that names it.
  void SetUp() override {
    if (!fs::exists(kJdk17 + "/bin/javac")) GTEST_SKIP() << "no JDK 17 at " << kJdk17;
    if (!onPath("python3")) GTEST_SKIP() << "python3 is not installed";
    writeFile(dir / "src/Tool.java", kToolJava);
    ASSERT_EQ(runProgram(kJdk17 + "/bin/javac", {"-d", dir / "classes", dir / "src/Tool.java"}).status, 0);
    fs::create_directories(dir / "in");
    ASSERT_EQ(runProgram(kJdk17 + "/bin/jar", {"--create", "--file", dir / "in/tool.jar", "--main-class", "Tool", "-C",
                                               dir / "classes", "."})
                  .status,
              0);
    // python3 runs kMakeThemeIcon with the icon's path as its argument; --icon and the further
    // launcher's icon both point at this one file.
    ASSERT_EQ(runProgram("/usr/bin/env", {"python3", "-c", kMakeThemeIcon, icon}).status, 0);
    // Besides its arguments, the further launcher carries the two values that only a menu entry
    // shows, its icon and its menu name.
    writeFile(admin, "arguments=--admin\nicon=" + icon + "\nmenu-name=Tool administration\n");
  }

  // Each call passes the same input, --no-runtime, icon and further launcher; callers add the
  // type, name and destination.
  ProgramResult bundle(const Strings& more) {
    Strings args = {"--input", dir / "in", "--no-runtime", "--icon", icon, "--add-launcher", "admin=" + admin};
    args.insert(args.end(), more.begin(), more.end());
    return runProgram(kBundle, args);
  }

  TempDir dir;
  // Members are initialised in declaration order, so dir already exists when icon and admin are
  // built from it.
  std::string icon = dir / "tool.png";
  std::string admin = dir / "admin.properties";
};

TEST_F(MenuValues, ACommandLineTreeTakesThemAndSaysTheyAreNotUsed) {
  ProgramResult made = bundle({"--type", "cli", "--name", "tool", "--dest", dir / "dist"});
  ASSERT_EQ(made.status, 0) << made.err;
  // The expected standard error is exactly three notes in this order, --icon first, then the
  // further launcher's icon, then its menu name, each ending in this text.
  const std::string unused = " is not used: a command-line tree has no menu entry to show it (a package's has one "
                             "with --package-tree cli --linux-shortcut)\n";
  EXPECT_EQ(made.err, "kvx-bundle: note: --icon " + icon + unused + "kvx-bundle: note: --add-launcher admin=" + admin +
                          ": icon " + icon + unused + "kvx-bundle: note: --add-launcher admin=" + admin +
                          ": menu-name \"Tool administration\"" + unused);
  // No PNG ends up in the command-line tree, yet the admin launcher is still made.
  EXPECT_EQ(pngFilesUnder(dir / "dist/tool"), Strings{});
  EXPECT_TRUE(fs::exists(dir / "dist/tool/bin/admin"));
}

// An app tree's entries, and a package's of a command-line tree with
// --linux-shortcut: the icon in the theme, the further launcher's entry
// under its menu name.
TEST_F(MenuValues, AnAppTreeAndACommandLinePackageWithAShortcutShowThem) {
  ProgramResult app = bundle({"--name", "Tool", "--dest", dir / "dist", "--identifier", "com.example.tool"});
  ASSERT_EQ(app.status, 0) << app.err;
  EXPECT_EQ(app.err, "");
  // The entry's file name joins the identifier and the launcher's name with "-".
  std::string entry = readFileOrMissing(dir / "dist/Tool.app/Contents/Resources/launchers/com.example.tool-admin.desktop");
  EXPECT_NE(entry.find("\nName=Tool administration\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=@APP_PATH@/Contents/Resources/admin.png\n"), std::string::npos) << entry;

  // A skip here only ends the test; the app-tree expectations above are already recorded.
  for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"}) {
    if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";
  }
  ProgramResult deb = bundle({"--type", "deb", "--package-tree", "cli", "--linux-shortcut", "--name", "tool", "--dest",
                              dir / "packages", "--linux-deb-maintainer", "me@example.com"});
  ASSERT_EQ(deb.status, 0) << deb.err;
  EXPECT_EQ(deb.err, "");
  // No version or architecture option is passed, so the test expects exactly this package name;
  // dpkg-deb -x unpacks the files under root for inspection.
  ASSERT_EQ(runProgram("/usr/bin/dpkg-deb", {"-x", dir / "packages/tool_1.0-1_amd64.deb", dir / "root"}).status, 0);
  EXPECT_TRUE(fs::is_regular_file(dir / "root/usr/share/icons/hicolor/48x48/apps/tool.png"));
  std::string own = readFileOrMissing(dir / "root/usr/share/applications/tool.desktop");
  // Each entry names its icon by theme name, "tool" and "tool-admin", matching the 48x48 PNGs
  // installed in hicolor.
  EXPECT_NE(own.find("\nIcon=tool\n"), std::string::npos) << own;
  std::string added = readFileOrMissing(dir / "root/usr/share/applications/tool-admin.desktop");
  EXPECT_NE(added.find("\nName=Tool administration\n"), std::string::npos) << added;
  EXPECT_NE(added.find("\nExec=\"/opt/tool/bin/admin\"\n"), std::string::npos) << added;
  EXPECT_NE(added.find("\nIcon=tool-admin\n"), std::string::npos) << added;
  EXPECT_TRUE(fs::is_regular_file(dir / "root/usr/share/icons/hicolor/48x48/apps/tool-admin.png"));
}

}  // namespace
}  // namespace kvx::test
