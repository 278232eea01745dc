// The user's own options file: where it is, and where it stands among the
// option sources, for the options and for the runtime override alike.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "discovery/runtime_search.h"
#include "params/java_parameters.h"
#include "test_support/app_bundle.h"
#include "test_support/scoped_env.h"
#include "test_support/temp_dir.h"

namespace kvx::test {
namespace {

namespace fs = std::filesystem;

class UserOptionsFile : public ::testing::Test {
 protected:
  // A launcher named Hello in an opt folder with a bundle inside it, and HOME pointed into the
  // temporary folder, so that every expected path is built from dir.
  UserOptionsFile() {
    run.launcherDirAndName = dir / "opt/Hello";
    run.launcherDirInApp = dir / "opt/Hello.app/Contents/Resources/app";
    run.appRootDir = run.launcherDirInApp;
    // run keeps a pointer to configuration, so each later assignment to configuration changes what
    // a newly made JavaParameters or RuntimeSearch reads.
    run.infoDictionary = &configuration;
  }

  // Members are built in declaration order: dir exists before HOME is pointed under it, and
  // configuration before run takes its address.
  TempDir dir;
  ScopedEnv home{"HOME", dir / "home"};
  plist::Value configuration = dict({{"CFBundleIdentifier", str("com.example.hello")}});
  RunState run;
  // An empty runtime choice: none of these cases needs a runtime.
  const RuntimeChoice noRuntime;
};

TEST_F(UserOptionsFile, LivesInTheUsersConfigurationUnderTheApplicationsIdentifier) {
  const struct {
    std::optional<std::string> xdgConfigHome;
    plist::Dictionary configuration;
    std::optional<std::string> expected;
  } cases[] = {
      {dir / "cfg", {{"CFBundleIdentifier", str("com.example.hello")}},
       dir / "cfg/kestrovel/com.example.hello.vmoptions"},
      {std::nullopt, {{"CFBundleIdentifier", str("com.example.hello")}},
       dir / "home/.config/kestrovel/com.example.hello.vmoptions"},
      // Without an identifier (or with one that is no text) the launcher's name serves.
      {std::nullopt, {}, dir / "home/.config/kestrovel/Hello.vmoptions"},
      {std::nullopt, {{"CFBundleIdentifier", plist::Value::integer(3)}},
       dir / "home/.config/kestrovel/Hello.vmoptions"},
      // An identifier that would lead out of the folder gives no file at all.
      {std::nullopt, {{"CFBundleIdentifier", str("../../etc/hello")}}, std::nullopt},
      {std::nullopt, {{"CFBundleIdentifier", str("..")}}, std::nullopt},
  };
  for (const auto& c : cases) {
    // Set or unset for each case; when set, the file lies under it, otherwise under HOME/.config.
    ScopedEnv config("XDG_CONFIG_HOME", c.xdgConfigHome);
    configuration = dict(c.configuration);
    // The streamed text names the expected file, or "none", when a case fails.
    EXPECT_EQ(JavaParameters(run, noRuntime).userOptionsFile(), c.expected) << c.expected.value_or("none");
  }
}

// The installation's file, the user's file and the command line each may
// name a runtime; the later one wins, and a missing user file changes nothing.
TEST_F(UserOptionsFile, ComesAfterTheInstallationAndBeforeTheCommandLine) {
  const struct {
    bool installation, user, commandLine;
    const char* expected;
  } cases[] = {
      {true, false, false, "/from-installation"}, {true, true, false, "/from-user"},
      {false, true, false, "/from-user"},         {true, true, true, "/from-command-line"},
      {false, true, true, "/from-command-line"},  {false, false, false, nullptr},
  };
  // The whole table runs twice, once with XDG_CONFIG_HOME set and once without, since the user's
  // file moves with it.
  for (const char* xdg : {"set", "unset"}) {
    ScopedEnv config("XDG_CONFIG_HOME", std::string(xdg) == "set" ? OptString(dir / "cfg") : std::nullopt);
    const std::string userFile = std::string(xdg) == "set" ? dir / "cfg/kestrovel/com.example.hello.vmoptions"
                                                           : dir / "home/.config/kestrovel/com.example.hello.vmoptions";
    for (const auto& c : cases) {
      // Both files are removed before each case, so no file is left over from the case before;
      // removing a missing file is not an error.
      std::filesystem::remove(dir / "opt/Hello.vmoptions");
      std::filesystem::remove(userFile);
      if (c.installation) writeFile(dir / "opt/Hello.vmoptions", "-Dinstallation=1\n-jvm=/from-installation\n");
      if (c.user) writeFile(userFile, "-Duser=1\n-jvm=/from-user\n");
      run.arguments = {"Hello"};
      if (c.commandLine) run.arguments.push_back("-J-jvm=/from-command-line");
      configuration = dict({{"CFBundleIdentifier", str("com.example.hello")},
                            {"kvx.allowPassthrough", plist::Value::boolean(true)}});

      // The runtime comes from the last source that names one: command line over user over
      // installation; with no source it is nullopt.
      EXPECT_EQ(RuntimeSearch(run, SearchRoots()).findOverrideJvm(), c.expected ? OptString(c.expected) : std::nullopt)
          << xdg << " " << c.installation << c.user << c.commandLine;
      StringList options;
      // The expected list has the installation's lines, then the user's, and never the "-J"
      // argument from the command line.
      JavaParameters(run, noRuntime).addOptionSources(options, std::nullopt, false);
      StringList expected;
      if (c.installation) expected.insert(expected.end(), {"-Dinstallation=1", "-jvm=/from-installation"});
      if (c.user) expected.insert(expected.end(), {"-Duser=1", "-jvm=/from-user"});
      EXPECT_EQ(options, expected) << xdg << " " << c.installation << c.user << c.commandLine;
    }
  }
}

// The file's options run with this process's rights: root started with
// another user's HOME or XDG_CONFIG_HOME (sudo -E, su without "-") must not
// run that user's agent, nor one from a file of its own that anyone may
// write. Only a file that is this user's alone is read.
TEST_F(UserOptionsFile, IsReadOnlyWhenItAndTheWayToItAreThisUsersAlone) {
  // Cases that hand files to another user need root, since lchown to another owner requires it.
  const bool root = geteuid() == 0;
  // A user id other than the one running the test.
  static constexpr uid_t kOther = 65534;
  auto giveAway = [](const std::string& path) {
    // lchown changes the owner of a link itself rather than its target, so a link can be given
    // away while its target stays.
    ASSERT_EQ(lchown(path.c_str(), kOther, kOther), 0) << path;
  };
  const struct {
    const char* what;
    bool needsRoot;
    // Lays out the file at XDG_CONFIG_HOME's place (or HOME/.config when it
    // is unset); returns XDG_CONFIG_HOME.
    std::function<OptString(const std::string& configHome)> plant;
    bool read;
  } cases[] = {
      {"this user's own file", false, [](const std::string& c) { return OptString(c); }, true},
      {"a file anyone may write", false,
       [](const std::string& c) {
         // fs::perms::all lets group and others write the file, which is enough for it not to be
         // read.
         fs::permissions(c + "/kestrovel/com.example.hello.vmoptions", fs::perms::all);
         return OptString(c);
       },
       false},
      {"a folder anyone may write", false,
       [](const std::string& c) {
         // Here the file keeps its owner-only mode, but its folder can be written by anyone.
         fs::permissions(c + "/kestrovel", fs::perms::all);
         return OptString(c);
       },
       false},
      {"an own link to this user's own file", false,
       [&](const std::string& c) {
         fs::rename(c + "/kestrovel/com.example.hello.vmoptions", dir / "dotfile");
         // The file moves out of the folder and a link takes its place; the link and its target
         // both belong to this user, so it is read.
         fs::create_symlink(dir / "dotfile", c + "/kestrovel/com.example.hello.vmoptions");
         return OptString(c);
       },
       true},
      {"another user's home, through HOME", true,
       [&](const std::string&) {
         // Gives away each folder on the way down from HOME, and the file itself; returning no
         // XDG_CONFIG_HOME makes the lookup go through HOME.
         for (const char* path : {"home", "home/.config", "home/.config/kestrovel",
                                  "home/.config/kestrovel/com.example.hello.vmoptions"}) {
           giveAway(dir / path);
         }
         return OptString();
       },
       false},
      {"another user's file in this user's folders", true,
       [&](const std::string& c) {
         giveAway(c + "/kestrovel/com.example.hello.vmoptions");
         return OptString(c);
       },
       false},
      {"another user's configuration, through XDG_CONFIG_HOME", true,
       [&](const std::string& c) {
         for (const std::string& path : {c, c + "/kestrovel", c + "/kestrovel/com.example.hello.vmoptions"}) {
           giveAway(path);
         }
         return OptString(c);
       },
       false},
      {"a link of another user to this user's file", true,
       [&](const std::string& c) {
         fs::rename(c + "/kestrovel/com.example.hello.vmoptions", dir / "dotfile");
         fs::create_symlink(dir / "dotfile", c + "/kestrovel/com.example.hello.vmoptions");
         // Only the link is given away; its target stays this user's, yet the file is still not
         // read.
         giveAway(c + "/kestrovel/com.example.hello.vmoptions");
         return OptString(c);
       },
       false},
  };
  for (const auto& c : cases) {
    // Without root, these cases are skipped rather than failed.
    if (c.needsRoot && !root) continue;
    SCOPED_TRACE(c.what);
    // Both places are cleared for each case, so a change that plant made in an earlier case does
    // not carry over.
    for (const char* place : {"home/.config", "cfg"}) fs::remove_all(dir / place);
    fs::remove(dir / "dotfile");
    // Only the HOME case lays its file under home/.config; every other case uses cfg.
    const std::string configHome = std::string(c.what).ends_with("through HOME") ? dir / "home/.config"
                                                                                          : dir / "cfg";
    // An agent option: the kind of line the ownership rules must keep from running with this
    // process's rights.
    writeFile(configHome + "/kestrovel/com.example.hello.vmoptions", "-javaagent:/tmp/agent.jar\n");
    // Owner read and write only: the starting state that plant then changes.
    fs::permissions(configHome + "/kestrovel/com.example.hello.vmoptions",
                    fs::perms::owner_read | fs::perms::owner_write);
    ScopedEnv config("XDG_CONFIG_HOME", c.plant(configHome));
    StringList options;
    JavaParameters(run, noRuntime).addOptionSources(options, std::nullopt, false);
    // A file that is refused gives no options at all, not an error.
    EXPECT_EQ(options, c.read ? StringList{"-javaagent:/tmp/agent.jar"} : StringList{});
  }
}

}  // namespace
}  // namespace kvx::test
