/*
 * Tests that every value of the packager's reaches the rpm recipe in a form rpm reads back
 * literally. The helpers build a recipe from command-line words through parseBundleOptions,
 * packageLayoutFor and rpmRecipe, then look for whole lines and scan for live macro expansions.
 * The literal helpers are checked on their own first. Full recipes built from options holding such
 * text come next, and last a work folder whose path holds a quote and "%(".
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bundle/bundle_options.h"
#include "bundle/package_layout.h"
#include "bundle/rpm_literal.h"
#include "bundle/rpm_recipe.h"

namespace kvx::bundle {
namespace {

using Args = std::vector<std::string>;

// Adds --name tool only when the caller gave no --name, so cases naming their own application are
// not given a second one.
std::string recipeFor(Args more, const std::string& root = "/work/root") {
  Args args = {"--input", "in", "--dest", "out", "--type", "rpm"};
  if (std::find(more.begin(), more.end(), "--name") == more.end()) args.insert(args.end(), {"--name", "tool"});
  args.insert(args.end(), more.begin(), more.end());
  std::string error;
  std::optional<BundleOptions> options = parseBundleOptions(args, &error);
  // A failed parse records a test failure with the parser's message and yields an empty recipe, in
  // which no expected line is found.
  EXPECT_TRUE(options) << error;
  if (!options) return "";
  PackageLayout layout = packageLayoutFor(*options, "x86_64", 0);
  // The single library name here is what the __requires_exclude line in the work-folder test
  // expects.
  return rpmRecipe({*options, layout, root, {"libjvm.so"}, 1700000000});
}

bool hasLine(const std::string& text, const std::string& line) {
  // The leading newline lets the first line match, and the trailing one makes a match a whole
  // line: hasLine("a\nbc\n", "b") is false, and a last line without a newline is never found.
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Whether rpm, reading the recipe, would meet a shell or lua expansion: a
// "%(" or "%{lua:" that is not the second half of an escaped "%%".
bool runsCode(const std::string& recipe) {
  for (size_t i = 0; i < recipe.size(); ++i) {
    if (recipe[i] != '%') continue;
    if (recipe.compare(i, 2, "%%") == 0) {
      // Skipping the second '%' of a pair means "%%(" is not counted, while in "%%%(id)" the pair
      // is skipped and the third '%' starts a live "%(".
      ++i;
    } else if (recipe.compare(i, 2, "%(") == 0 || recipe.compare(i, 6, "%{lua:") == 0) {
      return true;
    }
  }
  return false;
}

TEST(RpmLiteral, RpmReadsBackExactlyWhatWasGiven) {
  const struct {
    std::string given, literal, shellWord;
  } cases[] = {
      {"plain", "plain", "'plain'"},
      {"%(id)", "%%(id)", "'%%(id)'"},
      {"%{lua: print(1)}%%", "%%{lua: print(1)}%%%%", "'%%{lua: print(1)}%%%%'"},
      {"it's", "it's", "'it'\\''s'"},
  };
  // Checks the scanner itself on an escaped pair followed by a live expansion.
  EXPECT_TRUE(runsCode("Summary: %%%(id)"));
  for (const auto& c : cases) {
    EXPECT_EQ(rpmLiteral(c.given), c.literal);
    EXPECT_EQ(rpmShellWord(c.given), c.shellWord);
  }
  EXPECT_EQ(rpmFileListEntry("/usr/bin/my tool"), "\"/usr/bin/my tool\"");
  EXPECT_EQ(rpmFileListEntry("/usr/bin/it's"), "\"/usr/bin/it's\"");
  // '*', '?' and '[' each become a one-character bracket class, while ']' and braces stay as they
  // are.
  EXPECT_EQ(rpmFileListEntry("/usr/bin/a*b?[1]{x}"), "\"/usr/bin/a[*]b[?][[]1]{x}\"");
  // Once a path needs brackets, its quote and blank are also escaped with backslashes, unlike the
  // bracket-free path above.
  EXPECT_EQ(rpmFileListEntry("/usr/bin/it's [1]"), "\"/usr/bin/it\\'s\\ [[]1]\"");
  EXPECT_TRUE(rpmFileListCanName("/usr/bin/my tool [1]*"));
  EXPECT_TRUE(rpmFileListCanName("/usr/bin/{a,b}"));
  // Paths holding '%', a double quote, a backslash, or braces together with a glob character are
  // all refused.
  for (const char* path : {"/usr/bin/a%b", "/usr/bin/a\"b", "/usr/bin/a\\b", "/usr/bin/{a,b}*"}) {
    EXPECT_FALSE(rpmFileListCanName(path)) << path;
  }
}

// Each value of the packager's that enters the recipe, with code rpm would
// run: it is written as the line that reads back as the value.
TEST(RpmRecipe, EveryValueOfThePackagersIsWrittenForRpmToReadLiterally) {
  const std::string code = "%(touch /tmp/x) %{lua: os.execute('id')}";
  const std::string literal = "%%(touch /tmp/x) %%{lua: os.execute('id')}";
  const struct {
    Args args;
    std::string line;
  } cases[] = {
      {{"--description", code}, "Summary: " + literal},
      {{"--vendor", code}, "Vendor: " + literal},
      {{"--vendor", code, "--linux-deb-maintainer", "me@example.com"}, "Packager: " + literal + " <me@example.com>"},
      {{"--about-url", "https://example.com/%(id)"}, "URL: https://example.com/%%(id)"},
      {{"--linux-rpm-license-type", code}, "License: " + literal},
      {{"--linux-package-deps", "glibc >= 2.3, perl(Foo::Bar)"}, "Requires: perl(Foo::Bar)"},
      {{"--name", "%pre", "--linux-package-name", "tool"}, "The application %%pre 1.0, installed in /opt/tool."},
      {{"--name", "%pre", "--linux-package-name", "tool"}, "- %%pre packaged with its launcher."},
      {{"--name", "my [1] *", "--linux-package-name", "tool", "--package-tree", "cli"}, "\"/usr/bin/my\\ [[]1]\\ [*]\""},
  };
  for (const auto& c : cases) {
    std::string recipe = recipeFor(c.args);
    EXPECT_TRUE(hasLine(recipe, c.line)) << c.line << "\n" << recipe;
    // Each recipe must hold no live expansion anywhere, so a value escaped in one field but
    // written raw in another still fails.
    EXPECT_FALSE(runsCode(recipe)) << recipe;
  }
}

TEST(RpmRecipe, TheWorkFolderIsOneWordForTheShellAndLiteralForRpm) {
  // The root holds a single quote and "%(", so the cp line must close and reopen the shell quote
  // and double the '%'.
  std::string recipe = recipeFor({}, "/work/it's %(id)/root");
  EXPECT_TRUE(hasLine(recipe, "cp -a '/work/it'\\''s %%(id)/root/.' %{buildroot}/")) << recipe;
  EXPECT_TRUE(hasLine(recipe, "%global __provides_exclude_from ^/opt/tool/.*$")) << recipe;
  // The C++ literal puts two backslashes before the dot in the expected recipe line.
  EXPECT_TRUE(hasLine(recipe, "%global __requires_exclude ^(libjvm\\\\.so)")) << recipe;
}

}  // namespace
}  // namespace kvx::bundle
