// The options that shape the build and the service: how they are read, what
// is refused, and the unit and scripts a service's package carries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bundle/app_content.h"
#include "bundle/bundle_options.h"
#include "bundle/package_layout.h"
#include "bundle/service_scripts.h"
#include "bundle/service_unit.h"
#include "test_support/bundle_arguments.h"
#include "test_support/temp_dir.h"

namespace kvx::bundle {
namespace {

using Args = std::vector<std::string>;
namespace fs = std::filesystem;

// Arguments for a deb of the cli tree with a maintainer, so that only the options in more decide a
// refusal; more is appended, so it comes after the base options.
Args cliDeb(Args more) {
  Args args = {"--name", "tool", "--input", "in", "--dest", "out", "--type", "deb", "--package-tree", "cli",
               "--linux-deb-maintainer", "me@example.com"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The fewest options a build accepts: no type, so the default tree.
Args tree(Args more) {
  Args args = {"--name", "Hello", "--input", "in", "--dest", "out"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(BuildOptions, JlinkOptionsAndContentAreListsAndRepeatsAddToThem) {
  test::TempDir dir;
  test::writeFile(dir / "docs/readme", "x");
  test::writeFile(dir / "LICENSE", "x");
  std::string error;
  // --jlink-options is split on whitespace, and the double space gives no empty item. Repeats add
  // to the list in order, and --app-content splits on commas.
  std::optional<BundleOptions> o =
      parseBundleOptions(tree({"--jlink-options", "--strip-debug  --compress=zip-6", "--jlink-options=--no-man-pages",
                               "--app-content", dir / "docs" + "," + (dir / "LICENSE"), "--resource-dir", dir.path()}),
                         &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->jlinkOptions, (Args{"--strip-debug", "--compress=zip-6", "--no-man-pages"}));
  EXPECT_EQ(o->appContent, (Args{dir / "docs", dir / "LICENSE"}));
  // An app bundle puts content under Contents/Resources by its last name, and the trailing slash
  // of docs/ does not change that name; a cli tree puts it at its root.
  EXPECT_EQ(appContentPlace(BundleType::App, dir / "docs/"), "Contents/Resources/docs");
  EXPECT_EQ(appContentPlace(BundleType::Cli, dir / "LICENSE"), "LICENSE");
  // Given empty, jlink gets no options beyond the modules and the output.
  std::optional<BundleOptions> bare = parseBundleOptions(tree({"--jlink-options", ""}), &error);
  ASSERT_TRUE(bare) << error;
  // An empty value gives an empty list rather than leaving the option unset.
  EXPECT_EQ(bare->jlinkOptions, Args{});
  // Without the option jlinkOptions stays nullopt, so "given empty" and "not given" can be told
  // apart.
  EXPECT_FALSE(parseBundleOptions(tree({}), &error)->jlinkOptions.has_value());
}

TEST(BuildOptions, EachRefusalNamesTheOptionAndWhy) {
  test::TempDir dir;
  test::writeFile(dir / "full/file", "x");
  test::writeFile(dir / "lib/x.txt", "x");
  // other/lib is a file named lib, which clashes by name with the folder dir/lib when both are
  // given as content.
  test::writeFile(dir / "other/lib", "x");
  test::writeFile(dir / "plain", "x");
  fs::create_directories(dir / "empty");
  // A launcher's properties whose menu-name holds @APP_PATH@, which is refused.
  test::writeFile(dir / "placeholder.properties", "menu-name=Hello in @APP_PATH@\n");
  struct Case {
    Args args;
    std::string error;
  } cases[] = {
      {tree({"--launcher-as-service"}),
       "--launcher-as-service goes only with --type deb or --type rpm: the package installs the service"},
      {{"--name", "Hello", "--input", "in", "--dest", "out", "--type", "rpm", "--launcher-as-service"},
       "--launcher-as-service needs --package-tree cli: a service runs a command, not a window application"},
      {cliDeb({"--service-arguments", "serve"}), "--service-arguments goes only with --launcher-as-service"},
      {cliDeb({"--service-user", "tool"}), "--service-user goes only with --launcher-as-service"},
      {cliDeb({"--launcher-as-service", "--service-user", "Tool"}),
       "--service-user \"Tool\": a user name begins with a-z or \"_\" and holds only a-z, 0-9, \"_\" and \"-\", at "
       "most 31 of them"},
      {cliDeb({"--launcher-as-service", "--service-user", "0day"}),
       "--service-user \"0day\": a user name begins with a-z or \"_\" and holds only a-z, 0-9, \"_\" and \"-\", at "
       "most 31 of them"},
      {cliDeb({"--launcher-as-service", "--linux-package-name", "g++tool"}),
       "--launcher-as-service: the package name \"g++tool\" holds \"+\", which a systemd unit's name may not (give "
       "one with --linux-package-name)"},
      {tree({"--app-content", dir / "missing"}), "--app-content " + (dir / "missing") + ": no such file or folder"},
      {tree({"--app-content", "."}), "--app-content \".\": name a file or folder by its own name"},
      {tree({"--type", "cli", "--app-content", dir / "lib"}),
       "--app-content " + (dir / "lib") + ": \"lib\" is the name of the tree's own lib"},
      {tree({"--app-content", dir / "lib/../app"}),
       "--app-content " + (dir / "lib/../app") + ": no such file or folder"},
      {tree({"--icon", dir / "plain", "--app-content", dir / "full/../Hello.png"}),
       "--app-content " + (dir / "full/../Hello.png") + ": no such file or folder"},
      {tree({"--app-content", dir / "lib", "--app-content", dir / "other/lib"}),
       "--app-content " + (dir / "other/lib") + ": another content is named \"lib\" too"},
      {tree({"--no-runtime", "--jlink-options", "--strip-debug"}),
       "--jlink-options is for a runtime made with jlink; it does not go with --no-runtime"},
      {tree({"--jlink-options", "--output /tmp/x"}),
       "--jlink-options: kvx-bundle gives jlink --output itself (add modules with kvx-bundle's --add-modules)"},
      {tree({"--jlink-options", "--add-modules=java.sql"}),
       "--jlink-options: kvx-bundle gives jlink --add-modules itself (add modules with kvx-bundle's --add-modules)"},
      {tree({"--jlink-options", "--strip-native-commands"}),
       "--jlink-options: --strip-native-commands takes away bin/java, with which the runtime makes its class-data "
       "archive and the application its startup cache"},
      {tree({"--temp", dir / "empty"}),
       "--temp goes only with --type deb or --type rpm: a tree is built in a hidden folder of DEST, which becomes "
       "the application"},
      {cliDeb({"--temp", dir / "full"}),
       "--temp " + (dir / "full") + ": not a new or empty folder, which kvx-bundle fills and leaves for you"},
      {cliDeb({"--temp", dir / "plain"}),
       "--temp " + (dir / "plain") + ": not a new or empty folder, which kvx-bundle fills and leaves for you"},
      {tree({"--resource-dir", dir / "plain"}), "--resource-dir " + (dir / "plain") + ": no such folder"},
      {tree({"--add-launcher", "admin=" + dir / "placeholder.properties"}),
       "--add-launcher admin=" + (dir / "placeholder.properties") + ": menu-name \"Hello in @APP_PATH@\": \"@APP_PATH@\" "
       "stands for the installation's folder in the desktop entry and may not be part of it"},
  };
  // Each case's whole message is compared, so a change of wording anywhere fails here.
  for (const Case& c : cases) test::expectRefused(c.args, c.error);
  std::string error;
  // An existing empty folder is accepted for --temp, together with a service.
  EXPECT_TRUE(parseBundleOptions(cliDeb({"--temp", dir / "empty", "--launcher-as-service"}), &error)) << error;
  // So is a folder that does not exist yet, even a nested one.
  EXPECT_TRUE(parseBundleOptions(cliDeb({"--temp", dir / "new/work"}), &error)) << error;
  // A single content named lib is fine for the default tree; the clash with the tree's own lib
  // applies only with --type cli.
  EXPECT_TRUE(parseBundleOptions(tree({"--app-content", dir / "other/lib"}), &error)) << error;
}

std::string unitFor(Args more) {
  // The name holds a space, %, quotes and $, and the description holds %, so the unit's escaping
  // is put to the test.
  Args args = {"--name", "My 100% \"$tool\"", "--input", "in", "--dest", "out", "--type", "deb", "--package-tree", "cli",
               "--linux-deb-maintainer", "me@example.com", "--linux-package-name", "mytool", "--launcher-as-service",
               "--description", "Serves 100%"};
  args.insert(args.end(), more.begin(), more.end());
  std::string error;
  std::optional<BundleOptions> o = parseBundleOptions(args, &error);
  EXPECT_TRUE(o) << error;
  // An empty string when parsing failed, so the checks below fail on the unit's text rather than
  // dereferencing nothing.
  return o ? serviceUnit(*o, packageLayoutFor(*o, "x86_64", 0)) : "";
}

bool hasLine(const std::string& text, const std::string& line) {
  // Prefixing "\n" lets the first line match; a line must be followed by "\n", so the last one
  // matches only when the text ends with one.
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The unit runs the command as a person would type it with the service's
// arguments, each one word whatever it holds; nothing is put before them.
TEST(ServiceUnit, RunsTheInstalledLauncherWithTheServiceArgumentsAloneAsAUserOfItsOwn) {
  std::string unit = unitFor({});
  // In the unit % is written as %% and $ as $$, and quotes get a backslash. The path is quoted as
  // one word because of its space: My 100% "$tool" becomes "/opt/mytool/bin/My 100%% \"$$tool\"".
  for (const char* line : {"Description=Serves 100%%", "Documentation=file:/usr/share/doc/mytool/copyright",
                           "Type=simple", "ExecStart=\"/opt/mytool/bin/My 100%% \\\"$$tool\\\"\"",
                           "SuccessExitStatus=143", "DynamicUser=yes", "StateDirectory=mytool",
                           "CacheDirectory=mytool", "WorkingDirectory=/var/lib/mytool",
                           "Environment=XDG_CACHE_HOME=/var/cache/mytool", "NoNewPrivileges=yes",
                           "WantedBy=multi-user.target"}) {
    EXPECT_TRUE(hasLine(unit, line)) << line << "\n" << unit;
  }
  // Without --service-user there is no User= line; DynamicUser=yes gives the service an account of
  // its own.
  EXPECT_EQ(unit.find("\nUser="), std::string::npos) << unit;
  // Each argument is quoted on its own, so "a b; $HOME %h" stays one word and a lone ";" separates
  // nothing.
  std::string withArguments = unitFor({"--service-arguments", "serve", "--service-arguments", "a b; $HOME %h \"q\"",
                                       "--service-arguments", ";"});
  EXPECT_TRUE(hasLine(withArguments, "ExecStart=\"/opt/mytool/bin/My 100%% \\\"$$tool\\\"\" \"serve\" "
                                     "\"a b; $$HOME %%h \\\"q\\\"\" \";\""))
      << withArguments;
  // A named user is made on installation; root only when asked for by name.
  std::string named = unitFor({"--service-user", "mytool-svc"});
  EXPECT_TRUE(hasLine(named, "User=mytool-svc")) << named;
  EXPECT_EQ(named.find("DynamicUser"), std::string::npos) << named;
  std::string root = unitFor({"--service-user", "root"});
  // With root neither User= nor DynamicUser is written, and a system unit with neither runs as
  // root.
  EXPECT_EQ(root.find("\nUser="), std::string::npos) << root;
  EXPECT_EQ(root.find("DynamicUser"), std::string::npos) << root;
}

TEST(ServiceUnit, ANamedUserIsMadeBySysusersAndRootIsNot) {
  std::string error;
  Args base = cliDeb({"--launcher-as-service", "--linux-package-name", "tool"});
  // The three choices are none, root and a named user. Only the named one gets a sysusers file in
  // the layout and an account from serviceAccount; *user tests for the empty string.
  for (auto [user, sysusers] : {std::pair{"", ""}, {"root", ""}, {"tool-svc", "usr/lib/sysusers.d/tool.conf"}}) {
    Args args = base;
    if (*user) args.insert(args.end(), {"--service-user", user});
    std::optional<BundleOptions> o = parseBundleOptions(args, &error);
    ASSERT_TRUE(o) << error;
    PackageLayout layout = packageLayoutFor(*o, "amd64", 0);
    EXPECT_EQ(layout.sysusers, sysusers) << user;
    EXPECT_EQ(serviceAccount(*o).value_or(""), std::string(*sysusers ? user : "")) << user;
  }
  std::optional<BundleOptions> o = parseBundleOptions(base, &error);
  ASSERT_TRUE(o) << error;
  // One "u" line: the name, "-" for an id picked at creation, a description and /var/lib/<package>
  // as the home.
  EXPECT_EQ(serviceSysusers("tool-svc", packageLayoutFor(*o, "amd64", 0)),
            "# The account the tool service runs as.\nu tool-svc - \"tool service\" /var/lib/tool\n");
  // Clearing launcherAsService after parsing leaves the layout with no unit path.
  o->launcherAsService = false;
  EXPECT_EQ(packageLayoutFor(*o, "amd64", 0).serviceUnit, "");
}

// A script run by /bin/sh with $1 and $2 given, with the tools it calls
// replaced by ones that write down how they were called (deb-systemd-helper
// says a unit was never enabled), or with no tools at all; and with systemd
// running or not. What it called, one call a line, "failed" when it failed.
std::string callsOf(const std::string& script, const Args& args, bool tools, bool systemdRuns) {
  test::TempDir dir;
  // rm is everywhere; the others only where systemd is installed.
  for (const char* tool : {"deb-systemd-helper", "deb-systemd-invoke", "systemctl", "systemd-sysusers", "rm"}) {
    // rm goes in base, which is always on PATH, and systemd's tools in bin. Each stub appends
    // "tool args" to $CALLS and fails when called with was-enabled.
    std::string place = dir / ((std::string(tool) == "rm" ? "base/" : "bin/") + std::string(tool));
    test::writeFile(place, "#!/bin/sh\necho \"" + std::string(tool) + " $*\" >>\"$CALLS\"\n"
                           "case \"$*\" in *was-enabled*) exit 1;; esac\n");
    fs::permissions(place, fs::perms::owner_all);
  }
  std::string text = script;
  const std::string probe = "[ -d /run/systemd/system ]";
  // Each probe for a running systemd becomes true or false, so the outcome does not depend on the
  // machine that runs the tests.
  for (size_t at; (at = text.find(probe)) != std::string::npos;) text.replace(at, probe.size(), systemdRuns ? "true" : "false");
  test::writeFile(dir / "script", text);
  // Without tools, PATH names the folder "none", which is never made, followed by base, so only
  // the rm stub can be found.
  std::string command = "CALLS='" + dir / "calls" + "' PATH='" + dir / (tools ? "bin" : "none") + ":" + dir / "base" + "' /bin/sh '" +
                        dir / "script" + "'";
  // Each argument is single-quoted, so it reaches the script as one word.
  for (const std::string& arg : args) command += " '" + arg + "'";
  int status = std::system(command.c_str());
  std::string calls = test::readFileOrMissing(dir / "calls");
  // No calls file means nothing was called. A nonzero exit adds "failed", so a script that fails
  // never matches an expectation of calls alone.
  return (calls == "<missing>" ? "" : calls) + (status == 0 ? "" : "failed\n");
}

// Only lines of calls that name rm: what is left without systemd's tools.
std::string removals(const std::string& calls) {
  std::string kept;
  for (size_t start = 0; start < calls.size();) {
    size_t end = calls.find('\n', start);
    // Keeps each line that begins with "rm "; the stubs end every line with a newline.
    if (calls.compare(start, 3, "rm ") == 0) kept += calls.substr(start, end + 1 - start);
    start = end + 1;
  }
  return kept;
}

TEST(ServiceScripts, TheServiceIsLeftDisabledStoppedOnRemovalAndForgottenOnPurge) {
  // The third name is the sysusers file: empty for plain, set for account.
  const ServiceNames plain{"tool.service", "tool", ""};
  const ServiceNames account{"tool.service", "tool", "/usr/lib/sysusers.d/tool.conf"};
  // What every configure runs; was-enabled fails in the stub, so update-state follows as for a
  // unit never enabled.
  const std::string postinst =
      "deb-systemd-helper debian-installed tool.service\ndeb-systemd-helper unmask tool.service\n"
      "deb-systemd-helper --quiet was-enabled tool.service\n"
      "deb-systemd-helper update-state tool.service\n";
  struct Case {
    std::string script;
    Args args;
    bool systemdRuns;
    std::string calls;
  } cases[] = {
      {debServicePostinst(plain), {"configure"}, true, postinst + "systemctl --system daemon-reload\n"},
      {debServicePostinst(plain), {"configure", "1.0-1"}, true,
       postinst + "systemctl --system daemon-reload\ndeb-systemd-invoke try-restart tool.service\n"},
      {debServicePostinst(plain), {"configure"}, false, postinst},
      {debServicePostinst(account), {"configure"}, false,
       "systemd-sysusers /usr/lib/sysusers.d/tool.conf\n" + postinst},
      {debServicePrerm(plain), {"remove"}, true, "deb-systemd-invoke stop tool.service\n"},
      {debServicePrerm(plain), {"upgrade", "1.1-1"}, true, ""},
      {debServicePrerm(plain), {"remove"}, false, ""},
      {debServicePostrm(plain), {"remove"}, true,
       "deb-systemd-helper mask tool.service\nsystemctl --system daemon-reload\n"},
      {debServicePostrm(plain), {"purge"}, false,
       "rm -rf /var/lib/tool /var/lib/private/tool /var/cache/tool /var/cache/private/tool\n"
       "deb-systemd-helper purge tool.service\ndeb-systemd-helper unmask tool.service\n"},
      {rpmServicePost(plain), {"1"}, true, "systemctl --system daemon-reload\n"},
      {rpmServicePost(account), {"1"}, false, "systemd-sysusers /usr/lib/sysusers.d/tool.conf\n"},
      {rpmServicePreun(plain), {"0"}, false, "systemctl --no-reload disable --now tool.service\n"},
      {rpmServicePreun(plain), {"1"}, true, ""},
      {rpmServicePostun(plain), {"1"}, true, "systemctl --system daemon-reload\nsystemctl try-restart tool.service\n"},
      {rpmServicePostun(plain), {"0"}, true,
       "systemctl --system daemon-reload\nrm -rf /var/cache/tool /var/cache/private/tool\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(callsOf(scriptWith("", c.script), c.args, true, c.systemdRuns), c.calls) << c.script;
    // In a container or chroot without the tools, only the folders go and nothing fails.
    EXPECT_EQ(callsOf(scriptWith("", c.script), c.args, false, false), removals(c.calls)) << c.script;
  }
}

}  // namespace
}  // namespace kvx::bundle
