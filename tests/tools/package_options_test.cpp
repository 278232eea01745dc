/*
 * Checks how parsed bundle options become a Linux package. parseBundleOptions turns an argument
 * list into BundleOptions. packageLayoutFor derives from those options, an architecture and an
 * icon size the package's file name and installed paths. packagedDesktopEntry renders the menu
 * entry from the options and that layout. Refusals are checked through test::expectRefused with
 * the message each bad argument list must draw, and install folders, SOURCE_DATE_EPOCH values and
 * RFC 5322 dates through their own helpers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle/bundle_options.h"
#include "bundle/install_folder.h"
#include "bundle/package_desktop.h"
#include "bundle/package_documents.h"
#include "bundle/package_layout.h"
#include "bundle/source_date_epoch.h"
#include "test_support/bundle_arguments.h"

namespace kvx::bundle {
namespace {

using Args = std::vector<std::string>;

// Gives every option a .deb needs, the maintainer address included, then appends the case's own;
// an option repeated in more, such as the maintainer, reaches the parser twice.
Args deb(Args more) {
  Args args = {"--name", "Hello World", "--input", "in", "--dest", "out", "--type", "deb",
               "--linux-deb-maintainer", "me@example.com"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(PackageOptions, APackageSettlesItsTreeNameVersionAndPlaces) {
  std::string error;
  // No --package-tree is given here, so the tree falls back to the window application, as the type
  // check below shows.
  std::optional<BundleOptions> gui = parseBundleOptions(deb({"--app-version", "2.0~rc1"}), &error);
  ASSERT_TRUE(gui) << error;
  // amd64 is copied into the deb file name as it is, and 48 becomes the 48x48 folder of the
  // hicolor icon path.
  PackageLayout app = packageLayoutFor(*gui, "amd64", 48);
  EXPECT_EQ(gui->type, BundleType::App);
  // Traced: "Hello World" lowercased and hyphenated gives hello-world, the version keeps its "~",
  // "-1" is the release when none is given, and underscores join these to amd64.
  EXPECT_EQ(app.fileName, "hello-world_2.0~rc1-1_amd64.deb");
  // The default install folder is /opt/hello-world, and the app tree inside it keeps the name as
  // given, blank included.
  EXPECT_EQ(app.executable, "/opt/hello-world/Hello World.app/Contents/MacOS/Hello World");
  EXPECT_EQ(app.desktopEntry, "usr/share/applications/hello-world.desktop");
  EXPECT_EQ(app.icon, "usr/share/icons/hicolor/48x48/apps/hello-world.png");
  // A window application puts no command on PATH, so the link path is empty.
  EXPECT_EQ(app.command, "");

  // For rpm: --install-dir replaces the /opt default and release 3 replaces 1; with no
  // --app-version the version is 1.0, and the file name is name-version-release.arch.rpm.
  std::optional<BundleOptions> cli = parseBundleOptions(
      {"--name", "hello", "--input", "in", "--dest", "out", "--type", "rpm", "--package-tree", "cli",
       "--install-dir", "/srv/tools/hello", "--linux-app-release", "3", "--linux-package-deps", "bash, curl (>= 7)"},
      &error);
  ASSERT_TRUE(cli) << error;
  // A cli tree with icon size 0 gets no desktop entry, as checked below.
  PackageLayout tool = packageLayoutFor(*cli, "x86_64", 0);
  EXPECT_EQ(cli->type, BundleType::Cli);
  EXPECT_EQ(tool.fileName, "hello-1.0-3.x86_64.rpm");
  // A cli tree's launcher sits in bin below the install folder, while the command link is a path
  // inside the package root, like the desktop entry.
  EXPECT_EQ(tool.executable, "/srv/tools/hello/bin/hello");
  EXPECT_EQ(tool.command, "usr/bin/hello");
  EXPECT_EQ(tool.desktopEntry, "");
  // The dependency list splits at commas and trims the blanks, keeping each clause's version
  // constraint whole.
  EXPECT_EQ(cli->package.extraDepends, (Args{"bash", "curl (>= 7)"}));
}

TEST(PackageOptions, EachRefusalNamesTheOptionAndWhy) {
  // Pairs an argument list with the refusal it must draw. Traced cases: "H" is lowercased to "h"
  // before the two-character rule rejects it, and "1.0-2" fails because "-" is not among a
  // version's characters.
  struct Case {
    Args args;
    const char* error;
  } cases[] = {
      {{"--name", "a", "--input", "in", "--dest", "out", "--install-dir", "/opt/a"},
       "--install-dir goes only with --type deb or --type rpm"},
      {{"--name", "Hello", "--input", "in", "--dest", "out", "--type", "deb"},
       "--type deb needs --linux-deb-maintainer ADDRESS: a Debian package names whom to write to"},
      {deb({"--linux-deb-maintainer=me"}), "--linux-deb-maintainer is given twice"},
      {{"--name", "H", "--input", "in", "--dest", "out", "--type", "rpm"},
       "package name \"h\": two or more of a-z, 0-9, \"+\", \"-\", \".\", beginning with a letter or digit "
       "(give one with --linux-package-name)"},
      {deb({"--app-version", "v1"}),
       "--app-version \"v1\": a package's version begins with a digit and holds only letters, digits, \".\", "
       "\"+\" and \"~\""},
      {deb({"--app-version", "1.0-2"}),
       "--app-version \"1.0-2\": a package's version begins with a digit and holds only letters, digits, \".\", "
       "\"+\" and \"~\""},
      {deb({"--install-dir", "opt/x"}),
       "--install-dir \"opt/x\": an absolute path of letters, digits, \"/\", \".\", \"_\", \"+\" and \"-\""},
      {deb({"--install-dir", "/opt/my app"}),
       "--install-dir \"/opt/my app\": an absolute path of letters, digits, \"/\", \".\", \"_\", \"+\" and \"-\""},
      {deb({"--install-dir", "/opt/../etc"}),
       "--install-dir \"/opt/../etc\": an absolute path of letters, digits, \"/\", \".\", \"_\", \"+\" and \"-\""},
      {{"--name", "ab", "--input", "in", "--dest", "out", "--type", "deb", "--linux-deb-maintainer", "Me <m@x>"},
       "--linux-deb-maintainer \"Me <m@x>\": an e-mail address such as me@example.com"},
      {deb({"--about-url", "example.com"}), "--about-url \"example.com\": an http:// or https:// address"},
      {deb({"--license-file", "/nonexistent/LICENSE"}),
       "--license-file /nonexistent/LICENSE: cannot be read (a text file up to 1 MB)"},
      {deb({"--package-tree", "gui"}), "--package-tree is app or cli, not \"gui\""},
      {deb({"--linux-shortcut"}),
       "--linux-shortcut puts a command-line tree into the menu (with --package-tree cli); a window "
       "application's package always has its menu entry"},
  };
  // Each message is the parser's full wording, so a reworded refusal has to be changed here as
  // well.
  for (const Case& c : cases) test::expectRefused(c.args, c.error);
}

// Root runs what is in the folder and the package owns it: no system folder,
// nothing below a folder others may write.
TEST(PackageOptions, TheInstallFolderIsOneOfTheApplicationsOwn) {
  // Suffix for folders below places others may write or that do not last; a folder made there
  // before installation keeps its owner.
  const std::string shared = ", which others may write or which is no lasting disk: a folder made there before the "
                             "installation would keep its owner, who could change what root runs";
  // Message for folders the system itself owns, whether a root such as /usr or a shared place such
  // as /usr/local/bin.
  const std::string system =
      "a folder of the system's own, which no package may own; name one of the application's own, such as /opt/NAME";
  // An empty refusal means the folder is accepted. /tmpx/app and /opt/tmp pass, so only whole
  // leading path components are matched; /usr/local/kvxapp is refused although /usr/lib/kvxapp
  // passes.
  const struct {
    std::string path, refusal;
  } cases[] = {
      {"/opt/kvxapp", ""},
      {"/srv/tools/hello", ""},
      {"/usr/lib/kvxapp", ""},
      {"/usr/local/kvxapp", system},
      {"/var/lib/kvxapp", ""},
      {"/opt/tmp", ""},
      {"/tmpx/app", ""},
      {"/", system},
      {"/opt", system},
      {"/usr", system},
      {"/etc", system},
      {"/kvxapp", system},
      {"/usr/lib", system},
      {"/usr/local", system},
      {"/usr/local/bin", system},
      {"/var/lib", system},
      {"/tmp/kvxsvc", "below /tmp" + shared},
      {"/var/tmp/kvxapp", "below /var/tmp" + shared},
      {"/dev/shm/app", "below /dev" + shared},
      {"/run/user/1000/app", "below /run" + shared},
      {"/proc/self", "below /proc" + shared},
      {"/home/me/app", "below /home" + shared},
      {"/var/lib/dpkg/info", "below /var/lib/dpkg, which is the system's own"},
      {"/etc/kvxapp", "below /etc, which is the system's own"},
  };
  for (const auto& c : cases) {
    // value_or("") turns an accepted folder into "" so that both outcomes compare against one
    // string, and streaming the path names the failing case.
    EXPECT_EQ(installFolderRefusal(c.path).value_or(""), c.refusal) << c.path;
  }
  // Through the parser the same refusal is prefixed with the option and the quoted folder.
  test::expectRefused(deb({"--install-dir", "/var/tmp/kvxsvc"}), "--install-dir \"/var/tmp/kvxsvc\": below /var/tmp" + shared);
  // A bare system folder is refused for an rpm cli tree too, not only for deb.
  test::expectRefused({"--name", "tool", "--input", "in", "--dest", "out", "--type", "rpm", "--package-tree", "cli",
                       "--install-dir", "/opt"},
                      "--install-dir \"/opt\": " + system);
}

// Accepted values are plain decimal digits up to 2147483647, leading zeros included ("0001" is 1).
// Blanks, signs, exponents, the empty text and anything from 2147483648 upward are refused.
TEST(SourceDateEpoch, IsAWholeNumberEveryFormatCanHold) {
  const struct {
    const char* value;
    std::optional<int64_t> time;
  } cases[] = {
      {"0", 0},          {"1700000000", 1700000000}, {"2147483647", 2147483647}, {"0001", 1},
      {"", std::nullopt}, {"-1", std::nullopt},        {"1e9", std::nullopt},        {" 5", std::nullopt},
      {"5 ", std::nullopt}, {"2147483648", std::nullopt}, {"4294967296", std::nullopt}, {"99999999999", std::nullopt},
  };
  // Comparing the optionals directly also catches an accepted value where a refusal was expected.
  for (const auto& c : cases) EXPECT_EQ(sourceDateEpochFrom(c.value), c.time) << c.value;
}

TEST(PackageOptions, TheInstalledDesktopEntryNamesTheInstalledLauncherAndTheThemeIcon) {
  std::string error;
  // The "%" in the description checks that the Comment line carries the text through unchanged.
  std::optional<BundleOptions> o =
      parseBundleOptions(deb({"--linux-menu-group", "Development;Java", "--description", "50% faster"}), &error);
  ASSERT_TRUE(o) << error;
  std::string entry = packagedDesktopEntry(*o, packageLayoutFor(*o, "amd64", 48), "com.example.Main");
  // The launcher path holds a blank, so Exec quotes it whole.
  EXPECT_NE(entry.find("\nExec=\"/opt/hello-world/Hello World.app/Contents/MacOS/Hello World\"\n"), std::string::npos)
      << entry;
  // Icon holds the theme name, not a file path, matching the icon installed under hicolor.
  EXPECT_NE(entry.find("\nIcon=hello-world\n"), std::string::npos) << entry;
  // The menu group is written with a closing ";" added.
  EXPECT_NE(entry.find("\nCategories=Development;Java;\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nComment=50% faster\n"), std::string::npos) << entry;
  // The rendered entry must hold no @APP_PATH@ marker.
  EXPECT_EQ(entry.find("@APP_PATH@"), std::string::npos) << entry;
}

TEST(PackageOptions, AShortcutPutsACommandLineTreeIntoTheMenuToRunInATerminal) {
  std::string error;
  std::optional<BundleOptions> o =
      parseBundleOptions(deb({"--package-tree", "cli", "--linux-shortcut", "--icon", "tool.png"}), &error);
  ASSERT_TRUE(o) << error;
  PackageLayout layout = packageLayoutFor(*o, "amd64", 48);
  // The cli command keeps the display name with its blank, while the desktop entry file uses the
  // hyphenated package name.
  EXPECT_EQ(layout.command, "usr/bin/Hello World");
  EXPECT_EQ(layout.desktopEntry, "usr/share/applications/hello-world.desktop");
  std::string entry = packagedDesktopEntry(*o, layout, "com.example.Main");
  // With --linux-shortcut the entry runs the cli launcher in bin rather than an app tree.
  EXPECT_NE(entry.find("\nExec=\"/opt/hello-world/bin/Hello World\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nTerminal=true\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=hello-world\n"), std::string::npos) << entry;
  // A terminal tool's entry carries no StartupWMClass line.
  EXPECT_EQ(entry.find("StartupWMClass"), std::string::npos) << entry;
}

TEST(PackageDocuments, DatesAreWrittenInUtcWhateverTheMachinesZone) {
  EXPECT_EQ(rfc5322Date(0), "Thu, 01 Jan 1970 00:00:00 +0000");
  EXPECT_EQ(rfc5322Date(1700000000), "Tue, 14 Nov 2023 22:13:20 +0000");
  EXPECT_EQ(rfc5322Date(951782400), "Tue, 29 Feb 2000 00:00:00 +0000");
  // 4102444799 lies above the 2147483647 ceiling that SOURCE_DATE_EPOCH parsing enforces, so the
  // formatter must handle wider times; the 951782400 case covers a leap day.
  EXPECT_EQ(rfc5322Date(4102444799), "Thu, 31 Dec 2099 23:59:59 +0000");
}

}  // namespace
}  // namespace kvx::bundle
