/*
 * Checks reading of Java-style properties files and the two kinds of file read through them: file
 * associations and added launchers. parseProperties resolves escapes, continuations and line
 * endings into key-value pairs, and splitWords turns an option's value into words.
 * readFileAssociation and readAddedLauncher prefix their errors with the option and the path.
 * settleAssociations then decides against the MIME types the system already knows which
 * associations define a type, and sharedMimeInfo writes XML for those alone.
 */
#include "bundle/properties_file.h"
#include "bundle/added_launcher.h"
#include "bundle/file_association.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "test_support/temp_dir.h"

namespace kvx::bundle {
namespace {

// The expected readings are what the JDK's java.util.Properties gives for
// the same texts.
TEST(PropertiesFile, ReadsAsTheJdkReadsAPropertiesFile) {
  struct Case {
    std::string text;
    Properties expected;
  };
  // Traced: "#" and "!" lines are comments, and blanks before a key or around ":" or "=" go while
  // trailing ones stay ("3  "). A backslash at a line's end joins the next line with its leading
  // blanks dropped ("one " then "two" then "three"). CR, CRLF and the end of the text all close a
  // line, and the last duplicate key wins. A key alone gets "". A comment's backslash, a
  // continuation onto a blank line and a trailing backslash continue nothing. An unknown escape
  // such as \q yields its letter, and raw UTF-8 passes through.
  const std::vector<Case> cases = {
      {"a=1\nb: 2\nc 3\n", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
      {"# x=1\n! y=2\n  z = 3  \n", {{"z", "3  "}}},
      {"key = one \\\n    two\\\n three\n", {{"key", "one twothree"}}},
      {"path=C:\\\\\nnext=1\n", {{"path", "C:\\"}, {"next", "1"}}},
      {"tab=a\\tb\nuni=\\u00e9\\u20AC\nemoji=\\uD83D\\uDE00\nkey\\ with\\=sep=v\n",
       {{"tab", "a\tb"}, {"uni", "\xc3\xa9\xe2\x82\xac"}, {"emoji", "\xf0\x9f\x98\x80"}, {"key with=sep", "v"}}},
      {"a=1\r\nb=2\rc=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
      {"a=1\nb=2\na=3", {{"a", "3"}, {"b", "2"}}},
      {"empty=\nalone\n", {{"empty", ""}, {"alone", ""}}},
      {"# a comment's backslash continues nothing\\\nx=1", {{"x", "1"}}},
      {"a=1\\\n\nb=2", {{"a", "1"}, {"b", "2"}}},
      {"k\t:\tv\\", {{"k", "v"}}},
      {"x = \\n\\q", {{"x", "\nq"}}},
      {"description=Gr\xc3\xbc\xc3\x9f\x65\n", {{"description", "Gr\xc3\xbc\xc3\x9f\x65"}}},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<Properties> read = parseProperties(c.text, &error);
    // ASSERT stops at the first case that fails, since the next line dereferences the result.
    ASSERT_TRUE(read) << c.text << "\n" << error;
    EXPECT_EQ(*read, c.expected) << c.text;
  }
}

TEST(PropertiesFile, AMistakeNamesItsLine) {
  // Covers a non-hex digit, a lone low surrogate, a high surrogate without its partner and a short
  // escape; bad UTF-8 reports no line. Only the start of each error is compared.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a=\\u12G4", "line 1: a \\u escape needs four hexadecimal digits"},
      {"x=1\n\nb=\\uDC00", "line 3: a \\u escape"},
      {"x=1\nhigh=\\uD83D alone", "line 2: a \\u escape"},
      {"short=\\u12", "line 1: a \\u escape"},
      {"a=\xff", "not UTF-8 text"},
  };
  for (const auto& [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(parseProperties(text, &error)) << text;
    EXPECT_TRUE(error.starts_with(message)) << text << "\n" << error;
  }
}

TEST(PropertiesFile, WordsSplitAtBlanksAndQuotesKeepThemWhole) {
  std::string error;
  // Both kinds of quote group words and keep blanks, a quote of the other kind inside stays
  // literal, "" yields an empty word, and surrounding blanks are dropped.
  EXPECT_EQ(splitWords("  -Xmx1g \"-Dgreeting=hello there\" 'a \"b\"' \"\" c", &error),
            (std::vector<std::string>{"-Xmx1g", "-Dgreeting=hello there", "a \"b\"", "", "c"}));
  EXPECT_FALSE(splitWords("one \"two", &error));
  // The refusal quotes the whole input text.
  EXPECT_EQ(error, "a \" is left open in \"one \"two\"");
}

class PropertyFiles : public ::testing::Test {
 protected:
  // Writes the text under the temporary folder and returns the full path, which the error checks
  // below embed.
  std::string file(const std::string& name, const std::string& text) {
    test::writeFile(dir / name, text);
    return dir / name;
  }
  test::TempDir dir;
};

TEST_F(PropertyFiles, AnAssociationTakesItsKeysAndRefusesWhatItCannotUse) {
  std::string error;
  std::optional<FileAssociation> read = readFileAssociation(
      file("greeting.properties", "extension=greet, greeting\nmime-type=application/x-greeting\n"
                                  "description=Greeting \\u00e0 la carte\nicon=greet.png\n"),
      &error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->extensions, (std::vector<std::string>{"greet", "greeting"}));
  EXPECT_EQ(read->mimeType, "application/x-greeting");
  EXPECT_EQ(read->description, "Greeting \xc3\xa0 la carte");
  EXPECT_EQ(read->icon, "greet.png");

  // Two media types count as 2, "text" with no slash is no media type, and an unknown key lists
  // the four keys accepted.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"mime-type=text/x-a\n", "extension is required"},
      {"extension=a\n", "mime-type is required"},
      {"extension=a\nmime-type=text/x-a text/x-b\n", "mime-type: one media type an association, not 2"},
      {"extension=a\nmime-type=text\n", "mime-type \"text\" is no media type"},
      {"extension=.a\nmime-type=text/x-a\n", "extension \".a\": an extension is written without its dot"},
      {"extension=*\nmime-type=text/x-a\n", "extension \"*\""},
      {"extension=a\nmime-type=text/x-a\nicons=a.png\n", "unknown key \"icons\" (extension, mime-type, description, icon)"},
      {"extension=a\nmime-type=text/x-a\ndescription=a\\nb\n", "description: a value may not hold control characters"},
  };
  for (const auto& [text, message] : refused) {
    std::string path = file("refused.properties", text);
    EXPECT_FALSE(readFileAssociation(path, &error)) << text;
    // find(...) == 0 checks that the error begins with the option, the path and the message.
    EXPECT_EQ(error.find("--file-associations " + path + ": " + message), 0u) << text << "\n" << error;
    // Every case reuses one file name, so the file is removed after each check.
    std::filesystem::remove(path);
  }
  // A file that cannot be read draws the same option and path prefix.
  EXPECT_FALSE(readFileAssociation(dir / "missing.properties", &error));
  EXPECT_EQ(error.find("--file-associations " + dir / "missing.properties" + ": "), 0u) << error;
}

// Sets definesType to true so the test can see settleAssociations clear it where a type already
// exists.
FileAssociation association(const std::string& file, const std::string& type, std::vector<std::string> extensions,
                            std::optional<std::string> icon = std::nullopt) {
  return {.file = file, .extensions = std::move(extensions), .mimeType = type, .description = std::nullopt,
          .icon = std::move(icon), .definesType = true};
}

// The application may open a type every user has, but it neither re-types
// their files with new name patterns nor gives the type its icon; one type
// or ending in two associations would leave the desktop to choose.
TEST(FileAssociations, OnlyTypesTheDatabaseLacksAreDefinedAndNoneTwice) {
  // The first text lists one type per line and the second holds pairs of names; both names of a
  // pair become known, as the expected set shows.
  const std::set<std::string> known =
      knownMimeTypesFrom("text/plain\ninode/directory\napplication/x-shellscript\n", "application/x-sh application/x-shellscript\n");
  EXPECT_EQ(known, (std::set<std::string>{"text/plain", "inode/directory", "application/x-shellscript", "application/x-sh"}));

  // Only the first type is unknown. inode/mount-point is absent from the known set yet still
  // defines nothing, so inode types are kept out by a rule of their own.
  std::vector<FileAssociation> opened = {association("own", "application/x-greeting", {"greet"}),
                                         association("text", "text/plain", {"sh"}),
                                         association("alias", "application/x-sh", {"bash"}),
                                         association("folders", "inode/mount-point", {"mnt"})};
  std::string error;
  ASSERT_TRUE(settleAssociations(opened, known, &error)) << error;
  EXPECT_TRUE(opened[0].definesType);
  for (size_t i = 1; i < opened.size(); ++i) EXPECT_FALSE(opened[i].definesType) << opened[i].file;
  std::string xml = sharedMimeInfo(opened, "Greeter");
  EXPECT_NE(xml.find("<glob pattern=\"*.greet\"/>"), std::string::npos) << xml;
  for (const char* left : {"text/plain", "*.sh", "x-sh", "*.bash", "inode", "*.mnt"}) {
    EXPECT_EQ(xml.find(left), std::string::npos) << left << "\n" << xml;
  }
  EXPECT_EQ(sharedMimeInfo({opened[1]}, "Greeter"), "");

  const struct {
    std::vector<FileAssociation> associations;
    std::string error;
  } refused[] = {
      {{association("t", "text/plain", {"txt2"}, "t.png")},
       "--file-associations t: icon: text/plain is a type the shared MIME database has already, whose icon is every "
       "user's; leave the icon out to open such files with the application"},
      {{association("a", "application/x-a", {"a"}), association("b", "application/x-a", {"b"})},
       "--file-associations b: mime-type application/x-a is another association's already"},
      {{association("a", "application/x-a", {"same"}), association("b", "application/x-b", {"SAME"})},
       "--file-associations b: extension SAME is named twice among the associations"},
      {{association("a", "application/x-a", {"a", "a"})}, "--file-associations a: extension a is named twice among the associations"},
  };
  // Copied because settleAssociations changes the associations it is given, while refused is
  // const.
  for (auto c : refused) {
    EXPECT_FALSE(settleAssociations(c.associations, known, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(PropertyFiles, ALauncherTakesItsKeysAndSplitsItsOptionsAsWords) {
  std::string error;
  // Both java-options and arguments are split as words, so the quoted option keeps its blank.
  std::string path = file("admin.properties", "main-class=com.example.Admin\njava-options=-Xmx64m \"-Drole=the admin\"\n"
                                              "arguments=--admin\ndescription=Administers\nmenu-name=Hello: admin\n");
  std::optional<AddedLauncher> read = readAddedLauncher("admin=" + path, &error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->name, "admin");
  EXPECT_EQ(read->mainClass, "com.example.Admin");
  EXPECT_EQ(read->javaOptions, (std::vector<std::string>{"-Xmx64m", "-Drole=the admin"}));
  EXPECT_EQ(read->arguments, (std::vector<std::string>{"--admin"}));
  // Keys left out of the file stay empty optionals.
  EXPECT_FALSE(read->mainJar);
  EXPECT_FALSE(read->icon);
  EXPECT_EQ(read->menuName, "Hello: admin");

  // An option without "=" is refused as NAME=FILE. A name with a blank or a leading dot is refused
  // before the file is read, so its error quotes only the name, while file errors carry "admin="
  // and the path. A \t escape decoded from the file counts as a control character.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {path, "--add-launcher \"" + path + "\": NAME=FILE"},
      {"two words=" + path, "--add-launcher \"two words\": a launcher's name holds only"},
      {".hidden=" + path, "--add-launcher \".hidden\": a launcher's name holds only"},
      {"admin=" + file("service.properties", "launcher-as-service=true\n"),
       "--add-launcher admin=" + dir / "service.properties" + ": unknown key \"launcher-as-service\""},
      {"admin=" + file("open.properties", "arguments=\"open\n"), "--add-launcher admin=" + dir / "open.properties" + ": arguments: a \" is left open"},
      {"admin=" + file("blank.properties", "menu-name=  \n"),
       "--add-launcher admin=" + dir / "blank.properties" + ": menu-name: a menu entry's name cannot be blank"},
      {"admin=" + file("tab.properties", "menu-name=Hello\\tadmin\n"),
       "--add-launcher admin=" + dir / "tab.properties" + ": menu-name: a value may not hold control characters"},
  };
  for (const auto& [option, message] : refused) {
    EXPECT_FALSE(readAddedLauncher(option, &error)) << option;
    // The expected text is a prefix, so messages may carry more after it.
    EXPECT_EQ(error.find(message), 0u) << option << "\n" << error;
  }
}

}  // namespace
}  // namespace kvx::bundle
