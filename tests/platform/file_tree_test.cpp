/*
 * Tests the helpers that copy, list, check and remove file trees, that copy single files, and that
 * create files, directories and links without replacing what is there. FilePlace names a place
 * either by path or relative to an opened DirectoryHandle, and every helper accepts it. Links are
 * the main theme. In the copies checked here, a link that stays inside the tree remains a link,
 * while a climbing or absolute link is replaced by a copy of what it names. Dangling links, loops
 * and special files are refused with a message naming the entry.
 */
#include "platform/file_tree.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_creation.h"
#include "test_support/temp_dir.h"

namespace kvx::platform {
namespace {

namespace fs = std::filesystem;
using test::readFileOrMissing;
using test::TempDir;
using test::writeFile;

// Gives the permission bits of the path itself without following links, or 0 when lstat fails.
uint32_t modeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A tree with every kind of link the copy must tell apart, and an outside
// directory that some of them lead to.
struct LinkedTree {
  TempDir dir;
  std::string source = dir / "source";
  // The tool and the read-only file get distinct modes, so the copy can be checked for keeping
  // them.
  LinkedTree() {
    writeFile(source + "/bin/tool", "#!/bin/sh\n");
    chmod((source + "/bin/tool").c_str(), 0750);
    writeFile(source + "/lib/readonly", "r");
    chmod((source + "/lib/readonly").c_str(), 0444);
    writeFile(dir / "outside/shared/notice", "outside");
    fs::create_symlink("../bin/tool", source + "/lib/tool-link");       // stays inside
    fs::create_symlink("../../outside/shared", source + "/lib/shared");  // climbs out
    fs::create_symlink(source + "/lib/readonly", source + "/absolute");  // absolute
  }
};

TEST(CopyTree, KeepsLinksInsideTheTreeAndCopiesWhatOthersName) {
  LinkedTree tree;
  std::string copy = tree.dir / "copy";
  std::string error;
  ASSERT_TRUE(copyTree(tree.source, copy, &error)) << error;

  // The inside link keeps its relative target. The climbing link becomes a real directory and the
  // absolute one a regular file.
  EXPECT_EQ(fs::read_symlink(copy + "/lib/tool-link"), "../bin/tool");
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(copy + "/lib/shared")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(copy + "/absolute")));
  EXPECT_EQ(modeOf(copy + "/bin/tool"), 0750u);
  EXPECT_EQ(modeOf(copy + "/lib/readonly"), 0444u);

  // Nothing in the copy still leans on the source or the outside directory.
  fs::rename(copy, tree.dir / "moved");
  fs::remove_all(tree.source);
  fs::remove_all(tree.dir / "outside");
  EXPECT_EQ(readFileOrMissing(tree.dir / "moved/lib/tool-link"), "#!/bin/sh\n");
  EXPECT_EQ(readFileOrMissing(tree.dir / "moved/lib/shared/notice"), "outside");
  EXPECT_EQ(readFileOrMissing(tree.dir / "moved/absolute"), "r");
}

TEST(CopyTree, RefusesWhatCannotBeCopiedNamingTheFile) {
  struct Case {
    const char* name;
    void (*arrange)(const std::string& source);
    const char* reason;
  };
  // Each case adds one bad entry beside a plain file. The error gives the entry's path within the
  // source, and listing the same tree fails as well.
  const Case cases[] = {
      {"dangling", [](const std::string& s) { fs::create_symlink("nothing-here", s + "/dangling"); },
       "a link to nothing"},
      {"loop", [](const std::string& s) { fs::create_symlink(s, s + "/loop"); },
       "a link leads back into a directory above it"},
      {"fifo", [](const std::string& s) { mkfifo((s + "/fifo").c_str(), 0600); },
       "not a file, a directory or a link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile(dir / "source/plain", "x");
    c.arrange(dir / "source");
    std::string error;
    EXPECT_FALSE(copyTree(dir / "source", dir / "copy", &error));
    EXPECT_EQ(error, dir / "source/" + c.name + ": " + c.reason);
    EXPECT_FALSE(listFilesInTree(dir / "source", &error)) << c.name;
  }
}

TEST(CheckSelfContainedTree, NamesALinkThatLeadsOutOrWhatIsNoFile) {
  struct Case {
    const char* name;
    void (*arrange)(const std::string& source);
    std::string reason;  // empty: the tree is its own
  };
  const Case cases[] = {
      {"inside", [](const std::string& s) { fs::create_symlink("../plain", s + "/sub/inside"); }, ""},
      {"absolute", [](const std::string& s) { fs::create_symlink("/etc/passwd", s + "/sub/absolute"); },
       "a link that leads out of {} (to /etc/passwd)"},
      {"climbing", [](const std::string& s) { fs::create_symlink("../../outside", s + "/sub/climbing"); },
       "a link that leads out of {} (to ../../outside)"},
      {"fifo", [](const std::string& s) { mkfifo((s + "/sub/fifo").c_str(), 0600); },
       "not a file, a directory or a link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string source = dir / "source";
    writeFile(source + "/plain", "x");
    fs::create_directories(source + "/sub");
    c.arrange(source);
    std::string error;
    bool own = checkSelfContainedTree(source, &error);
    EXPECT_EQ(own, c.reason.empty()) << error;
    std::string reason = c.reason;
    // Puts the source path into the message, which names the tree the link leaves.
    if (size_t at = reason.find("{}"); at != std::string::npos) reason.replace(at, 2, source);
    if (!own) {
      EXPECT_EQ(error, source + "/sub/" + c.name + ": " + reason);
    }
  }
}

TEST(CopyNewFile, RefusesAFifoOrADeviceWithoutWaitingOnIt) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Opening the FIFO for reading would wait for a writer, and /dev/zero never ends, so the test
  // only finishes if both are refused by their type.
  for (std::string from : {dir / "fifo", std::string("/dev/zero")}) {
    std::string error;
    EXPECT_FALSE(copyNewFile(from, FilePlace(dir / "copy"), &error));
    EXPECT_EQ(error, from + ": not a file, a directory or a link");
    // A refused copy leaves no destination behind.
    EXPECT_FALSE(fs::exists(dir / "copy"));
  }
}

TEST(CopyNewFile, KeepsHolesHoles) {
  TempDir dir;
  // A 4 GiB file that is a hole apart from its last 4 bytes. The copy must have the same size but
  // use under 1 MiB of 512-byte blocks.
  const off_t size = off_t{1} << 32;
  writeFile(dir / "sparse", "");
  fs::resize_file(dir / "sparse", static_cast<uintmax_t>(size) - 4);
  {
    // Opening with in and ate keeps the file from being truncated and starts writing at its end.
    std::ofstream tail(dir / "sparse", std::ios::binary | std::ios::in | std::ios::ate);
    tail << "tail";
  }
  std::string error;
  ASSERT_TRUE(copyNewFile(dir / "sparse", FilePlace(dir / "copy"), &error)) << error;
  struct stat st;
  ASSERT_EQ(stat((dir / "copy").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, size);
  EXPECT_LT(st.st_blocks * 512, off_t{1} << 20) << "the holes were written out";
  std::ifstream copy(dir / "copy", std::ios::binary);
  copy.seekg(size - 4);
  std::string last(4, '\0');
  copy.read(last.data(), 4);
  EXPECT_EQ(last, "tail");
}

TEST(CopyNewFile, StopsAtAnInterruptionAndLeavesNothing) {
  TempDir dir;
  writeFile(dir / "data", std::string(size_t{3} << 20, 'x'));
  std::string error;
  std::optional<InterruptionGuard> guard = InterruptionGuard::begin(&error);
  ASSERT_TRUE(guard) << error;
  // The signal is pending before the copy starts, so the copy must stop and remove its partial
  // file.
  ASSERT_EQ(raise(SIGTERM), 0);  // held back by the guard
  bool copied = copyNewFile(dir / "data", FilePlace(dir / "copy"), &error, &*guard);
  sigset_t terminate;
  sigemptyset(&terminate);
  sigaddset(&terminate, SIGTERM);
  // A zero timeout makes sigtimedwait only poll.
  const struct timespec now = {0, 0};
  EXPECT_EQ(sigtimedwait(&terminate, nullptr, &now), SIGTERM);  // taken back before the guard lets it through
  EXPECT_FALSE(copied);
  EXPECT_EQ(error, dir / "copy: interrupted by SIGTERM");
  EXPECT_FALSE(fs::exists(dir / "copy"));
}

TEST(ListFilesInTree, GivesRegularFilesThroughLinksInByteOrder) {
  LinkedTree tree;
  std::string error;
  std::optional<std::vector<std::string>> files = listFilesInTree(tree.source, &error);
  ASSERT_TRUE(files) << error;
  // Paths are relative to the tree, links are followed into files and into the shared directory,
  // and order is by bytes, so "absolute" comes before "bin/tool".
  EXPECT_EQ(*files, (std::vector<std::string>{"absolute", "bin/tool", "lib/readonly",
                                              "lib/shared/notice", "lib/tool-link"}));
}

TEST(RemoveTree, RemovesReadOnlyDirectoriesAndNeverFollowsLinks) {
  LinkedTree tree;
  // Makes lib read-only, so its entries cannot be deleted until the directory is writable again.
  chmod((tree.source + "/lib").c_str(), 0555);
  std::string error;
  ASSERT_TRUE(removeTree(tree.source, &error)) << error;
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree.source)));
  // The outside file surviving shows that the shared link itself was removed, not followed.
  EXPECT_EQ(readFileOrMissing(tree.dir / "outside/shared/notice"), "outside");
  EXPECT_TRUE(removeTree(tree.source, &error)) << "nothing there is not an error";
}

TEST(FileCreation, RenameNeverReplacesEvenAnEmptyDirectory) {
  TempDir dir;
  writeFile(dir / "from/file", "x");
  fs::create_directory(dir / "taken");
  std::string error;
  // Even an empty directory at the target is enough to refuse, unlike rename(2), which may replace
  // one.
  EXPECT_FALSE(renameWithoutReplacing(dir / "from", dir / "taken", &error));
  EXPECT_EQ(error, dir / "taken: cannot be made: File exists");
  EXPECT_TRUE(fs::exists(dir / "from/file"));
  EXPECT_TRUE(renameWithoutReplacing(dir / "from", dir / "free", &error)) << error;
  EXPECT_EQ(readFileOrMissing(dir / "free/file"), "x");
}

TEST(FileCreation, DirectoriesComeWithWhatWasMadeAndTheUmasksPermissions) {
  TempDir dir;
  // With umask 027, new directories come out 0750.
  mode_t old = umask(027);
  std::string error;
  std::optional<std::vector<std::string>> made = createDirectories(dir / "a/b/c", &error);
  std::optional<FilePlace> unique = createUniqueDirectory(dir / "a", ".stage-", &error);
  umask(old);
  ASSERT_TRUE(made) << error;
  // The directories made are returned top first. A second call on directories that already exist
  // returns an empty list, not nullopt.
  EXPECT_EQ(*made, (std::vector<std::string>{dir / "a", dir / "a/b", dir / "a/b/c"}));
  EXPECT_EQ(createDirectories(dir / "a/b", &error).value_or(std::vector<std::string>{"?"}),
            std::vector<std::string>{});
  ASSERT_TRUE(unique) << error;
  EXPECT_EQ(fs::path(unique->shown()).filename().string().substr(0, 7), ".stage-");
  EXPECT_EQ(modeOf(unique->shown()), 0750u);
}

TEST(FilePlaces, WorkThroughAHandleReachesTheDirectoryOpenedWhenItsNameLeadsElsewhere) {
  TempDir dir;
  fs::create_directories(dir / "first");
  fs::create_directories(dir / "second");
  writeFile(dir / "tree/file", "x");
  // dest leads to first when the handle is opened and to second afterwards. Each step then shows
  // that work through the handle reaches first.
  fs::create_symlink("first", dir / "dest");
  std::string error;
  std::optional<DirectoryHandle> dest = DirectoryHandle::open(dir / "dest", &error);
  ASSERT_TRUE(dest) << error;
  fs::remove(dir / "dest");
  fs::create_symlink("second", dir / "dest");

  FilePlace stage(*dest, "stage");
  EXPECT_TRUE(createDirectories(stage.child("a/b"), &error)) << error;
  EXPECT_TRUE(writeNewFile(stage.child("a/b/new"), "y", 0644, &error)) << error;
  EXPECT_TRUE(copyNewFile(dir / "tree/file", stage.child("copied"), &error)) << error;
  EXPECT_TRUE(createSymbolicLink("copied", stage.child("link"), &error)) << error;
  EXPECT_TRUE(copyTree(dir / "tree", stage.child("tree"), &error)) << error;
  EXPECT_TRUE(renameWithoutReplacing(stage, FilePlace(*dest, "done"), &error)) << error;
  EXPECT_EQ(readFileOrMissing(dir / "first/done/a/b/new"), "y");
  EXPECT_EQ(readFileOrMissing(dir / "first/done/link"), "x");
  EXPECT_EQ(readFileOrMissing(dir / "first/done/tree/file"), "x");
  // Nothing reached second, where the name now leads.
  EXPECT_TRUE(fs::is_empty(dir / "second"));
  // Messages name the place by the path the handle was opened by.
  EXPECT_FALSE(writeNewFile(FilePlace(*dest, "done/copied"), "z", 0644, &error));
  // writeNewFile refuses a file that exists.
  EXPECT_EQ(error, dir / "dest/done/copied: cannot be written: File exists");

  EXPECT_TRUE(removeTree(FilePlace(*dest, "done"), &error)) << error;
  EXPECT_TRUE(fs::is_empty(dir / "first"));
}

TEST(FileTree, ACopyMayLeaveOutLinksToNothingAndSaysWhich) {
  TempDir dir;
  writeFile(dir / "from/lib/kept", "x");
  fs::create_symlink("../../nowhere", dir / "from/lib/src.zip");
  std::string error;
  EXPECT_FALSE(copyTree(dir / "from", dir / "strict", &error));
  EXPECT_EQ(error, dir / "from/lib/src.zip: a link to nothing");
  std::vector<std::string> skipped;
  // The second option field collects the tree-relative paths of the links left out, and the copy
  // then succeeds without them.
  ASSERT_TRUE(copyTree(dir / "from", dir / "lenient", &error, {nullptr, &skipped})) << error;
  EXPECT_EQ(skipped, std::vector<std::string>{"lib/src.zip"});
  EXPECT_EQ(readFileOrMissing(dir / "lenient/lib/kept"), "x");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "lenient/lib/src.zip")));
}

TEST(FileTree, FindsTheWayATreeLeadsIntoADirectory) {
  TempDir dir;
  fs::create_directories(dir / "input/sub");
  fs::create_directories(dir / "out/dest");
  fs::create_directories(dir / "elsewhere");
  fs::create_symlink(dir / "out", dir / "input/sub/up");
  // sub/up leads to out, so out/dest is reached as sub/up/dest. A directory that no link in input
  // reaches, or one that does not exist, gives nullopt.
  EXPECT_EQ(pathIntoDirectory(dir / "input", dir / "out/dest"), "sub/up/dest");
  EXPECT_EQ(pathIntoDirectory(dir / "input", dir / "out"), "sub/up");
  EXPECT_EQ(pathIntoDirectory(dir / "input", dir / "elsewhere"), std::nullopt);
  EXPECT_EQ(pathIntoDirectory(dir / "input", dir / "missing"), std::nullopt);
}

}  // namespace
}  // namespace kvx::platform
