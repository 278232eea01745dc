// A package beside the distribution's: the command's name on PATH, the
// relations to other packages, and how the package is compressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle/bundle_options.h"
#include "bundle/deb_control.h"
#include "bundle/package_compression.h"
#include "bundle/package_layout.h"
#include "bundle/rpm_recipe.h"
#include "test_support/bundle_arguments.h"

namespace kvx::bundle {
namespace {

using Args = std::vector<std::string>;

// Builds a cli-tree argument list for either type. The deb maintainer is passed for rpm as well,
// and the rpm parses below succeed with it. The default name gives the launcher
// /opt/tool/bin/Tool.
Args package(const std::string& type, Args more, const std::string& name = "Tool") {
  Args args = {"--name", name, "--input", "in", "--dest", "out", "--type", type, "--package-tree", "cli",
               "--linux-deb-maintainer", "me@example.com"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// Records a parse failure without ending the test and returns a default BundleOptions, so the
// later checks fail on their own instead of reading an empty optional.
BundleOptions parsed(const Args& args) {
  std::string error;
  std::optional<BundleOptions> options = parseBundleOptions(args, &error);
  EXPECT_TRUE(options) << error;
  return options.value_or(BundleOptions{});
}

// The added leading "\n" lets the first line match like any other. A line that is only the start
// of a longer one never matches, and the last line matches only if the text ends with a newline.
bool hasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(PackageCommand, TheCommandOnPathIsRenamedOrLeftOutWithTheFurtherLaunchersOnes) {
  struct Case {
    Args more;
    std::string command;
  } cases[] = {
      {{}, "usr/bin/Tool"},
      {{"--linux-command", "kvx-tool"}, "usr/bin/kvx-tool"},
      {{"--linux-no-command"}, ""},
  };
  for (const Case& c : cases) {
    // Icon size 0 and each case's command option; the launcher path must not follow the command's
    // renaming.
    PackageLayout layout = packageLayoutFor(parsed(package("deb", c.more)), "amd64", 0);
    EXPECT_EQ(layout.command, c.command);
    // The launcher itself stays where it was: only the link on PATH changes.
    EXPECT_EQ(layout.executable, "/opt/tool/bin/Tool");
  }
}

TEST(PackageRelations, EachRelationIsWrittenWhereItsFormatReadsItAsGiven) {
  BundleOptions deb = parsed(package("deb", {"--linux-deb-conflicts", "hellotool, oldtool (<< 2.0)",
                                             "--linux-deb-replaces", "hellotool", "--linux-deb-provides",
                                             "hellotool (= 1.0)", "--linux-deb-provides", "java-tool"}));
  // The given dependency list is written to Depends exactly as passed.
  std::string control = debControl(deb, packageLayoutFor(deb, "amd64", 0), {"libc6 (>= 2.34)"}, 10);
  // The two --linux-deb-provides values are joined into one Provides line with ", ".
  for (const char* line : {"Depends: libc6 (>= 2.34)", "Conflicts: hellotool, oldtool (<< 2.0)", "Replaces: hellotool",
                           "Provides: hellotool (= 1.0), java-tool"}) {
    EXPECT_TRUE(hasLine(control, line)) << line << "\n" << control;
  }
  BundleOptions rpm = parsed(package("rpm", {"--linux-rpm-conflicts", "hellotool", "--linux-rpm-obsoletes",
                                             "hellotool < 2.0", "--linux-rpm-provides", "hellotool = 2.0, java-tool"}));
  PackageLayout layout = packageLayoutFor(rpm, "x86_64", 0);
  std::string recipe = rpmRecipe({rpm, layout, "/work/root", {}, 1700000000});
  for (const char* line : {"Conflicts: hellotool", "Obsoletes: hellotool < 2.0", "Provides: hellotool = 2.0",
                           "Provides: java-tool"}) {
    EXPECT_TRUE(hasLine(recipe, line)) << line << "\n" << recipe;
  }
  // Neither format's fields reach the other.
  EXPECT_EQ(control.find("Obsoletes"), std::string::npos);
  EXPECT_EQ(recipe.find("Replaces"), std::string::npos);
}

TEST(PackageRelations, EachRefusalNamesTheOptionAndWhy) {
  // Pairs an argument list with the exact refusal it must draw.
  struct Case {
    Args args;
    std::string error;
  } cases[] = {
      {test::withRequired({"--linux-deb-conflicts", "x"}), "--linux-deb-conflicts goes only with --type deb"},
      {package("rpm", {"--linux-deb-replaces", "x"}), "--linux-deb-replaces goes only with --type deb"},
      {package("deb", {"--linux-rpm-obsoletes", "x"}), "--linux-rpm-obsoletes goes only with --type rpm"},
      {package("deb", {"--linux-deb-conflicts", "x; rm -rf /"}),
       "--linux-deb-conflicts \"x; rm -rf /\": a package relation holds only letters, digits, blanks and "
       ". _ + - / : ( ) < > = ~"},
      {package("rpm", {"--linux-rpm-provides", "%(id)"}),
       "--linux-rpm-provides \"%(id)\": a package relation holds only letters, digits, blanks and "
       ". _ + - / : ( ) < > = ~"},
      {package("deb", {"--linux-deb-conflicts", "a | b"}),
       "--linux-deb-conflicts \"a | b\": alternatives (\"|\") are for dependencies; give each package in a clause of "
       "its own"},
      {package("deb", {"--linux-deb-provides", "tool (>= 1)"}),
       "--linux-deb-provides \"tool (>= 1)\": a .deb provides a name at one version only: NAME (= VERSION)"},
      {test::withRequired({"--linux-command", "x"}), "--linux-command goes only with --type deb or --type rpm"},
      {{"--name", "Tool", "--input", "in", "--dest", "out", "--type", "rpm", "--linux-no-command"},
       "--linux-no-command goes only with --package-tree cli: a window application's package puts no command on PATH"},
      {package("deb", {"--linux-command", "x", "--linux-no-command"}),
       "--linux-command and --linux-no-command exclude each other"},
      {package("deb", {"--linux-command", "-x"}),
       "--linux-command \"-x\": a command's name holds only letters, digits, \".\", \"_\", \"+\" and \"-\", and "
       "begins with neither \".\" nor \"-\""},
      {package("deb", {"--linux-command", "a/b"}),
       "--linux-command \"a/b\": a command's name holds only letters, digits, \".\", \"_\", \"+\" and \"-\", and "
       "begins with neither \".\" nor \"-\""},
      {package("deb", {"--linux-package-compression", "bzip2"}),
       "--linux-package-compression is xz, zstd or gzip, not \"bzip2\""},
      {test::withRequired({"--linux-package-compression", "zstd"}),
       "--linux-package-compression goes only with --type deb or --type rpm"},
      // What rpm cannot name in its file list may still be the tree's name
      // when the command is called otherwise.
      {package("rpm", {}, "100%"),
       "--name \"100%\": the command /usr/bin/100% cannot be named in an rpm's file list, which takes no %, \" nor "
       "\\ in a name, nor { beside * ? [ (give the command another name with --linux-command)"},
  };
  // As above, each message here is the parser's full wording.
  for (const Case& c : cases) test::expectRefused(c.args, c.error);
  std::string error;
  for (const Args& more : {Args{"--linux-command", "tool"}, Args{"--linux-no-command"}}) {
    // "100%" is not a valid package name, so --linux-package-name supplies one and only the
    // command rule is left to test.
    Args args = package("rpm", {"--linux-package-name", "hundred"}, "100%");
    args.insert(args.end(), more.begin(), more.end());
    // Reusing error is harmless because it is streamed only when parsing fails.
    EXPECT_TRUE(parseBundleOptions(args, &error)) << error;
  }
}

TEST(PackageCompression, EachChoiceReachesBothFormatsAtItsLevel) {
  // xz and gzip run at level 6 and zstd at 9. The same level reaches dpkg-deb's -z flag and rpm's
  // payload, which is written as "w", the level, then the codec's payload name ending in "dio".
  struct Case {
    const char* name;
    std::vector<std::string> dpkgDeb;
    const char* payload;
  } cases[] = {
      {"xz", {"-Zxz", "-z6"}, "w6.xzdio"},
      {"zstd", {"-Zzstd", "-z9"}, "w9.zstdio"},
      {"gzip", {"-Zgzip", "-z6"}, "w6.gzdio"},
  };
  for (const Case& c : cases) {
    std::optional<PackageCompression> compression = packageCompressionNamed(c.name);
    ASSERT_TRUE(compression) << c.name;
    EXPECT_EQ(dpkgDebCompression(*compression), c.dpkgDeb);
    EXPECT_EQ(rpmBinaryPayload(*compression), c.payload);
    BundleOptions rpm = parsed(package("rpm", {"--linux-package-compression", c.name}));
    // The chosen codec must reach the recipe as a %global _binary_payload line.
    std::string recipe = rpmRecipe({rpm, packageLayoutFor(rpm, "x86_64", 0), "/work/root", {}, 1700000000});
    EXPECT_TRUE(hasLine(recipe, std::string("%global _binary_payload ") + c.payload)) << recipe;
  }
  // By default xz: the smallest package, and one every dpkg and rpm in use reads.
  BundleOptions plain = parsed(package("rpm", {}));
  // No --linux-package-compression is given here, so the xz line at level 6 must appear.
  std::string recipe = rpmRecipe({plain, packageLayoutFor(plain, "x86_64", 0), "/work/root", {}, 1700000000});
  EXPECT_TRUE(hasLine(recipe, "%global _binary_payload w6.xzdio")) << recipe;
}

}  // namespace
}  // namespace kvx::bundle
