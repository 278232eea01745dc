// The guide's "Coming from jpackage" table against the two programs it
// compares: every option the machine's jpackage lists (JDK 17 and 25) has its
// row, and every kvx-bundle option the table names is one kvx-bundle takes.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/run_program.h"
#include "test_support/temp_dir.h"

namespace kvx::test {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

const std::string kBundle = KVX_BUILD_DIR "/kvx-bundle";
const std::string kJdks[] = {"/usr/lib/jvm/java-17-openjdk-amd64", "/usr/lib/jvm/temurin-25-jdk-amd64"};

// The cells of a Markdown table row; "\|" stays inside its cell.
std::vector<std::string> cellsOf(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  for (size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '\\' && i + 1 < row.size() && row[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (row[i] == '|') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

Names matches(const std::string& text, const std::regex& pattern, int group = 1) {
  Names found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) found.insert((*it)[group]);
  return found;
}

struct Table {
  Names jpackage;   // the names in `…` in the first column
  Names kvxBundle;  // every --option in the other two
};

// The table of the section "## Coming from jpackage" of the guide.
Table jpackageTable() {
  std::istringstream lines(readFileOrMissing(KVX_SOURCE_DIR "/docs/kvx-bundle.md"));
  Table table;
  bool inSection = false;
  size_t rows = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("## ")) inSection = line == "## Coming from jpackage";
    if (!inSection || !line.starts_with("| ") || line.starts_with("| jpackage ")) continue;
    std::vector<std::string> cells = cellsOf(line);
    if (cells.size() != 3) {
      ADD_FAILURE() << "not three cells: " << line;
      continue;
    }
    ++rows;
    for (const std::string& name : matches(cells[0], std::regex("`([^`]+)`"))) table.jpackage.insert(name);
    for (const std::string& name : matches(cells[1] + " " + cells[2], std::regex(R"((^|[^-\w])(--[a-z][a-z0-9-]*))"), 2)) {
      table.kvxBundle.insert(name);
    }
  }
  EXPECT_GT(rows, 40U) << "the section or its table is gone";
  return table;
}

// The options as a program's help lists them: at a line's start, with a
// short form beside it ("--type -t <type>"); with sharedLines also after a
// comma, where kvx-bundle's help names several on one line.
Names helpOptions(const std::string& help, bool sharedLines) {
  Names names = matches(help, std::regex(R"((^|\n)  (@<filename>|--?[a-z][a-z0-9-]*)( -[a-zA-Z?])?)"), 2);
  for (const std::string& shortForm : matches(help, std::regex(R"((^|\n)  --[a-z][a-z0-9-]* (-[a-zA-Z?]) )"), 2)) {
    names.insert(shortForm);
  }
  if (!sharedLines) return names;
  for (const std::string& shared : matches(help, std::regex(R"(, (--[a-z][a-z0-9-]*) )"))) names.insert(shared);
  return names;
}

TEST(GuidePages, TheJpackageTableCoversEachOfItsOptionsWithRealOnes) {
  Table table = jpackageTable();
  size_t jdks = 0;
  for (const std::string& jdk : kJdks) {
    if (!fs::exists(jdk + "/bin/jpackage")) continue;
    ++jdks;
    ProgramResult help = runProgram(jdk + "/bin/jpackage", {"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    Names listed = helpOptions(help.out, false);
    EXPECT_GT(listed.size(), 35U) << help.out;
    for (const std::string& option : listed) {
      EXPECT_TRUE(table.jpackage.contains(option)) << jdk << "'s jpackage lists " << option << ", the table does not";
    }
  }
  if (jdks == 0) GTEST_SKIP() << "no JDK with jpackage";

  ProgramResult help = runProgram(kBundle, {"--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  Names accepted = helpOptions(help.out, true);
  ASSERT_TRUE(accepted.contains("--module-path") && accepted.contains("--linux-rpm-license-type")) << help.out;
  for (const std::string& option : table.kvxBundle) {
    EXPECT_TRUE(accepted.contains(option)) << "the table names " << option << ", which kvx-bundle does not take";
  }
}

}  // namespace
}  // namespace kvx::test
