// A folder only this user can change: what it opens, makes and refuses, and
// that it never acts through a link or on another's file.
#include "platform/private_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "test_support/temp_dir.h"

namespace kvx::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// open makes both missing levels under the base with owner-only permissions, and files it creates
// get owner read and write only; refusals are checked on a link, a shared file, a folder, an
// escaping name and a missing name.
TEST(PrivateFolder, MakesWhatIsMissingPrivateAndWorksOnlyOnItsOwnFiles) {
  TempDir dir;
  std::string why;
  std::optional<PrivateFolder> folder = PrivateFolder::open(dir / "base", {"a", "b"}, &why);
  ASSERT_TRUE(folder) << why;
  EXPECT_EQ(folder->path(), dir / "base/a/b");
  // Masking with perms::all drops the file type bits, so only the permission bits are compared;
  // owner_all alone means neither group nor others have any access.
  EXPECT_EQ(fs::status(dir / "base/a/b").permissions() & fs::perms::all, fs::perms::owner_all);

  ASSERT_TRUE(folder->createFile("list", &why)) << why;
  EXPECT_EQ(fs::status(dir / "base/a/b/list").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(folder->createFile("list", &why)) << "never over an existing file";
  EXPECT_TRUE(folder->holdsOwnFile("list"));
  // The file goes on under its new name, "kept", which is removed at the end as the one name that
  // passes.
  ASSERT_TRUE(folder->rename("list", "kept", &why)) << why;

  // A link, a file others may write, a folder: none is removed or read.
  fs::create_symlink(dir / "target", dir / "base/a/b/link");
  // The link is made before its target exists; writing the target afterwards makes it a live link
  // to a file outside the folder.
  test::writeFile(dir / "target", "theirs");
  test::writeFile(dir / "base/a/b/open", "x");
  // perms::all makes "open" writable by group and others, and that alone disqualifies a file the
  // user owns.
  fs::permissions(dir / "base/a/b/open", fs::perms::all);
  fs::create_directory(dir / "base/a/b/sub");
  // Each name must fail all three calls: a symlink, a shared file, a directory, a name that leads
  // out through "..", and a name that does not exist.
  for (const char* name : {"link", "open", "sub", "../b", "missing"}) {
    EXPECT_FALSE(folder->holdsOwnFile(name)) << name;
    EXPECT_FALSE(folder->removeOwnFile(name)) << name;
    EXPECT_EQ(folder->readHead(name, 4), std::nullopt) << name;
  }
  // The target survives, so removeOwnFile did not act through the link.
  EXPECT_TRUE(fs::exists(dir / "target"));
  EXPECT_TRUE(folder->removeOwnFile("kept"));
  EXPECT_FALSE(fs::exists(dir / "base/a/b/kept"));
}

// Each case plants one flaw and expects open to fail; the reason is matched as a substring because
// the message begins with the temporary folder's path.
TEST(PrivateFolder, RefusesFoldersOthersCouldChangeOrThatALinkStandsIn) {
  TempDir dir;
  const struct {
    const char* what;
    std::function<void()> plant;
    const char* reason;
  } cases[] = {
      {"a folder below that is a link",
       [&] {
         fs::create_directories(dir / "base/elsewhere");
         fs::create_directory_symlink(dir / "base/elsewhere", dir / "base/a");
       },
       "/base/a: not a folder"},
      {"a folder below anyone may write",
       [&] {
         fs::create_directories(dir / "base/a");
         fs::permissions(dir / "base/a", fs::perms::all);
       },
       "/base/a: belongs to another user or may be written by others"},
      {"a base anyone may write, without the sticky bit",
       [&] {
         fs::create_directories(dir / "base");
         fs::permissions(dir / "base", fs::perms::all);
       },
       "/base: may be written by other users"},
      {"a missing base in a parent that is not this user's", [&] { fs::create_directories(dir / "x"); },
       "/x/base: missing"},
      {"a relative base", [] {}, ": not an absolute path"},
  };
  for (const auto& c : cases) {
    // Every case starts with no base, so nothing an earlier case planted carries over.
    fs::remove_all(dir / "base");
    c.plant();
    // The case is recognised by words in its description: "relative" swaps in a relative base, and
    // "parent" is handled just below.
    std::string base = std::string(c.what).find("relative") != std::string::npos ? "relative/base" : dir / "base";
    if (std::string(c.what).find("parent") != std::string::npos) {
      // Without root the case is skipped entirely, checks included, because handing a folder to
      // another owner needs privilege.
      if (geteuid() != 0) continue;  // giving a folder away needs root
      // With dir/x owned by user and group 65534, the missing base sits in a parent this user does
      // not own; open reports it missing instead of making it.
      ASSERT_EQ(chown((dir / "x").c_str(), 65534, 65534), 0);
      base = dir / "x/base";
    }
    std::string why;
    EXPECT_FALSE(PrivateFolder::open(base, {"a"}, &why)) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
  // A shared base with the sticky bit, as /tmp is, is fine.
  fs::remove_all(dir / "base");
  fs::create_directories(dir / "base");
  // The sticky bit lets only an entry's owner remove or rename it, which is why a world-writable
  // base passes with it and fails without it in the third case above.
  fs::permissions(dir / "base", fs::perms::all | fs::perms::sticky_bit);
  std::string why;
  EXPECT_TRUE(PrivateFolder::open(dir / "base", {"a"}, &why)) << why;
}

// lchown changes the owner of a link itself rather than its target; a failure ends only this
// helper, so the calling test goes on and fails later.
void giveAway(const std::string& path) { ASSERT_EQ(lchown(path.c_str(), 65534, 65534), 0) << path; }

// A base that is a link (a home's cache on another disk, a dotfile
// manager's link) is followed when this user owns it and what it leads to
// passes the rules; nothing is made through any other.
TEST(PrivateFolder, ABaseThatIsALinkOfThisUsersIsFollowedToAFolderThatPassesTheRules) {
  // Cases that give a file or link away run only under root.
  const bool root = geteuid() == 0;
  const struct {
    const char* what;
    bool needsRoot;
    std::function<void(const TempDir&)> plant;
    const char* reason;  // nullptr: opens
  } cases[] = {
      {"a link to a private folder", false, [](const TempDir&) {}, nullptr},
      {"a link to a missing folder", false, [](const TempDir& d) { fs::remove_all(d / "target"); },
       "/base (a link): cannot be opened: No such file or directory"},
      {"a link to a folder anyone may write", false,
       [](const TempDir& d) { fs::permissions(d / "target", fs::perms::all); }, "/base: may be written by other users"},
      {"a link to a file", false,
       [](const TempDir& d) {
         fs::remove_all(d / "target");
         test::writeFile(d / "target", "");
       },
       "/base (a link): not a folder"},
      {"a link of another user", true, [](const TempDir& d) { giveAway(d / "base"); },
       "/base: a link of another user (65534)"},
      {"a link to another user's folder", true, [](const TempDir& d) { giveAway(d / "target"); },
       "/base: belongs to another user (65534)"},
  };
  for (const auto& c : cases) {
    if (c.needsRoot && !root) continue;
    // Each case gets a fresh folder in which base is a directory link to a private target; plant
    // then spoils exactly one thing.
    TempDir dir;
    fs::create_directory(dir / "target");
    // Setting the target to 0700 makes the unspoiled link pass whatever the umask left.
    fs::permissions(dir / "target", fs::perms::owner_all);
    fs::create_directory_symlink(dir / "target", dir / "base");
    c.plant(dir);
    std::string why;
    // On success "app" is made inside target, reached through the link.
    std::optional<PrivateFolder> folder = PrivateFolder::open(dir / "base", {"app"}, &why);
    if (!c.reason) {
      ASSERT_TRUE(folder) << c.what << ": " << why;
      // app appearing in target shows that the link was followed, not replaced by a real folder.
      EXPECT_TRUE(fs::is_directory(dir / "target/app")) << c.what;
      continue;
    }
    EXPECT_FALSE(folder) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    // Nothing was made through the link in any refused case, so each check ran before any folder
    // was created.
    EXPECT_FALSE(fs::exists(dir / "target/app")) << c.what << ": made through the link";
  }
}

// An existing folder and an own file in it, read through links this user
// owns and never through another's, and never made when missing.
TEST(PrivateFolder, ReadsAnOwnFileOnlyWhenItAndTheWayToItAreThisUsersAlone) {
  // Cases that change ownership need root.
  const bool root = geteuid() == 0;
  const struct {
    const char* what;
    bool needsRoot;
    std::function<void(const TempDir&)> plant;
    const char* reason;  // nullptr: the text is read
  } cases[] = {
      {"a private file", false, [](const TempDir&) {}, nullptr},
      {"a file anyone may write", false,
       [](const TempDir& d) { fs::permissions(d / "config/app/file", fs::perms::all); },
       "/config/app/file: may be written by other users"},
      {"a file its group may write", false,
       [](const TempDir& d) { fs::permissions(d / "config/app/file", fs::perms::group_write, fs::perm_options::add); },
       "/config/app/file: may be written by other users"},
      {"a folder anyone may write", false,
       [](const TempDir& d) { fs::permissions(d / "config/app", fs::perms::all); },
       "/config/app: belongs to another user or may be written by others"},
      {"a file that is an own link to an own file", false,
       [](const TempDir& d) {
         fs::rename(d / "config/app/file", d / "dotfiles-file");
         fs::create_symlink(d / "dotfiles-file", d / "config/app/file");
       },
       nullptr},
      {"a folder that is an own link to an own folder", false,
       [](const TempDir& d) {
         fs::rename(d / "config/app", d / "dotfiles-app");
         fs::create_directory_symlink(d / "dotfiles-app", d / "config/app");
       },
       nullptr},
      {"a file that is an own link to a file anyone may write", false,
       [](const TempDir& d) {
         test::writeFile(d / "open-file", "-javaagent:/tmp/theirs.jar\n");
         fs::permissions(d / "open-file", fs::perms::all);
         fs::remove(d / "config/app/file");
         fs::create_symlink(d / "open-file", d / "config/app/file");
       },
       "/config/app/file: may be written by other users"},
      {"a missing folder", false, [](const TempDir& d) { fs::remove_all(d / "config/app"); },
       "/config/app: cannot be opened: No such file or directory"},
      {"a file of another user", true, [](const TempDir& d) { giveAway(d / "config/app/file"); },
       "/config/app/file: belongs to another user (65534)"},
      {"a base of another user", true, [](const TempDir& d) { giveAway(d / "config"); },
       "/config: belongs to another user (65534)"},
      {"a file that is a link of another user", true,
       [](const TempDir& d) {
         fs::rename(d / "config/app/file", d / "own-file");
         fs::create_symlink(d / "own-file", d / "config/app/file");
         giveAway(d / "config/app/file");
       },
       "/config/app/file: a link of another user (65534)"},
  };
  for (const auto& c : cases) {
    if (c.needsRoot && !root) continue;
    TempDir dir;
    fs::create_directories(dir / "config/app");
    test::writeFile(dir / "config/app/file", "-Xmx1g\n");
    // Every case starts from config/app/file holding "-Xmx1g\n" at owner read and write; plant
    // then changes one thing.
    fs::permissions(dir / "config/app/file", fs::perms::owner_read | fs::perms::owner_write);
    c.plant(dir);
    std::string why;
    // openExisting makes no missing level, unlike open; the missing-folder case shows it.
    std::optional<PrivateFolder> folder = PrivateFolder::openExisting(dir / "config", {"app"}, &why);
    // The read runs only when the folder opened; a refusal at either step leaves text empty and
    // the reason in why.
    std::optional<std::string> text = folder ? folder->readOwnFile("file", 100, &why) : std::nullopt;
    if (!c.reason) {
      EXPECT_EQ(text, "-Xmx1g\n") << c.what << ": " << why;
      continue;
    }
    EXPECT_EQ(text, std::nullopt) << c.what;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    // For the missing-folder case this shows nothing was made; for every other case, a refused
    // read leaves the folder in place.
    EXPECT_EQ(fs::exists(dir / "config/app"), std::string(c.what) != "a missing folder") << c.what << ": made";
  }
}

// tryLock refuses a lock name that is a symlink, and held tells a refusal caused by another holder
// from one like this.
TEST(PrivateFolder, NeverTakesALockThroughALink) {
  TempDir dir;
  std::string why;
  std::optional<PrivateFolder> folder = PrivateFolder::open(dir.path(), {"app"}, &why);
  ASSERT_TRUE(folder) << why;
  // The link dangles, so opening it with creation would make "planted"; its absence afterwards
  // shows the link was never opened that way.
  fs::create_symlink(dir / "planted", dir / "app/.lock");
  bool held = false;
  EXPECT_FALSE(folder->tryLock(".lock", &why, &held));
  EXPECT_FALSE(held);
  EXPECT_FALSE(fs::exists(dir / "planted"));

  fs::remove(dir / "app/.lock");
  // The returned FileLock is kept alive so that the next attempt finds the lock held.
  std::optional<FileLock> lock = folder->tryLock(".lock", &why, &held);
  ASSERT_TRUE(lock) << why;
  // A second attempt on the same name fails while lock lives, and this time held is set.
  EXPECT_FALSE(folder->tryLock(".lock", &why, &held));
  EXPECT_TRUE(held);
}

}  // namespace
}  // namespace kvx::platform
