// kvx-bundle where things go wrong around it: started under nohup or by a
// parent that ignores SIGCHLD, with JDK tools that flood it or will not end,
// with DEST swapped during the build, with names a launcher could not read,
// and with paths that look like variables. Each case runs the built
// binaries from a shell, under timeout, and checks what is left on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/run_program.h"
#include "test_support/temp_dir.h"

namespace kvx::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Every test that needs a JDK uses this path: the fixture skips its test when jlink is missing
// under it, and layOutJdk links its java and libraries into fake JDKs.
const std::string kJdk17 = "/usr/lib/jvm/java-17-openjdk-amd64";
// KVX_BUILD_DIR must be a string literal, since it is joined to the file name by literal
// concatenation; shell() exports this path to its scripts as $KVX.
const std::string kBundle = KVX_BUILD_DIR "/kvx-bundle";

// Prints "hello", the greeting property and the arguments joined by commas: a run with no
// -Dgreeting and the argument "there" prints "hello null there", the output most cases expect.
const char kHelloJava[] = R"(public class Hello {
  public static void main(String[] args) {
    System.out.println("hello " + System.getProperty("greeting") + " " + String.join(",", args));
  }
}
)";

// Single quotes for the shell, around any text.
std::string quoted(const std::string& text) {
  std::string out = "'";
  // Each single quote closes the quoted run, adds an escaped quote and reopens it, so it's becomes
  // 'it'\''s', which the shell reads back as it's; no other character is special inside single
  // quotes.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A script run by /bin/sh in dir, under timeout, with the tools' environment.
ProgramResult shell(const std::string& dir, const std::string& script) {
  RunOptions options;
  // The JDK, log and display variables are removed (nullopt) so the host's settings cannot change
  // what the tools and launchers print; leak detection is off and SIGSEGV is left to the program,
  // because a Java virtual machine handles that signal itself.
  options.env = {{"JAVA_HOME", std::nullopt},   {"JAVA_TOOL_OPTIONS", std::nullopt}, {"KESTROVEL_LOG", std::nullopt},
                 {"DISPLAY", std::nullopt},     {"WAYLAND_DISPLAY", std::nullopt},  {"KVX", kBundle},
                 {"ASAN_OPTIONS", "detect_leaks=0:handle_segv=0"}};
  // timeout ends the whole script after 300 seconds, so a hung case fails instead of stalling the
  // suite; exit 99 stops the script when dir cannot be entered, so no command runs in the wrong
  // folder.
  return runProgram("/usr/bin/timeout", {"300", "/bin/sh", "-c", "cd " + quoted(dir) + " || exit 99\n" + script}, options);
}

// A JDK whose jdeps runs script first (then the real one, unless the
// script ends), with the real JDK's java, jlink and libraries.
void layOutJdk(const std::string& home, const std::string& jdepsScript) {
  // The real JDK's release file is copied into the fake home, so the home describes the same JDK
  // as the tools it wraps and links.
  writeFile(home + "/release", readFileOrMissing(kJdk17 + "/release"));
  // The script runs first, then the real jdeps is exec'd with the original arguments; a script
  // that exits or execs, as the flood and hang cases do, never reaches the real tool.
  writeFile(home + "/bin/jdeps", "#!/bin/sh\n" + jdepsScript + "\nexec " + kJdk17 + "/bin/jdeps \"$@\"\n");
  writeFile(home + "/bin/jlink", "#!/bin/sh\nexec " + kJdk17 + "/bin/jlink \"$@\"\n");
  // 0755 makes both wrappers executable; without it kvx-bundle could not start the fake jdeps or
  // jlink.
  fs::permissions(home + "/bin/jdeps", fs::perms(0755));
  fs::permissions(home + "/bin/jlink", fs::perms(0755));
  // lib is a directory link and java a file link, so the fake home runs the real runtime while
  // only jdeps and jlink go through the wrappers.
  fs::create_directory_symlink(kJdk17 + "/lib", home + "/lib");
  fs::create_symlink(kJdk17 + "/bin/java", home + "/bin/java");
}

// Each test gets a fresh TempDir holding src/Hello.java, classes and app/hello.jar, built in SetUp
// with the real JDK's javac and jar.
class HostileBundle : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp skips the test body too, so machines without this JDK report the tests
    // as skipped rather than failed.
    if (!fs::exists(kJdk17 + "/bin/jlink")) GTEST_SKIP() << "no JDK 17 at " << kJdk17;
    writeFile(dir / "src/Hello.java", kHelloJava);
    // mkdir app comes first so jar has a folder to write into; the && chain stops at the first
    // failing step, and the assertion reports that step's stderr.
    ProgramResult made = shell(dir.path(), "mkdir app && " + kJdk17 + "/bin/javac -d classes src/Hello.java && " + kJdk17 +
                                               "/bin/jar --create --file app/hello.jar --main-class Hello -C classes .");
    ASSERT_EQ(made.status, 0) << made.err;
  }

  TempDir dir;
};

TEST_F(HostileBundle, SignalsTheCallerIgnoredDoNotStopTheBuild) {
  // The fake jdeps tells when it runs and waits for the signal to have been sent.
  layOutJdk(dir / "jdk", "touch running; while [ ! -e go ]; do sleep 0.05; done");
  // Each case names how kvx-bundle is started and which signal reaches it while jdeps is paused;
  // that start leaves the signal ignored, so the build must still finish with status 0.
  const struct {
    const char* how;
    const char* start;
    const char* signal;
  } cases[] = {
      {"nohup, then a hang-up", "nohup \"$KVX\"", "HUP"},
      // A shell without job control starts its background jobs with SIGINT ignored.
      {"a script's background job, then an interrupt", "\"$KVX\"", "INT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // Leftovers of the previous case go first: a stale running file would let the script signal
    // before jdeps starts, and a stale go would let the fake jdeps pass its wait at once.
    fs::remove_all(dir / "out");
    fs::remove(dir / "running");
    fs::remove(dir / "go");
    // The script waits for jdeps to create running, sends the signal, then creates go; it prints
    // kvx-bundle's exit status and log, then runs the built launcher with the argument there.
    ProgramResult run = shell(dir.path(), std::string(c.start) +
                                              " --name Hello --input app --dest out --jdk jdk >log 2>&1 & pid=$!\n"
                                              "while [ ! -e running ]; do sleep 0.05; done\n"
                                              "kill -" + c.signal + " $pid; touch go; wait $pid; echo status $?; cat log\n"
                                              "out/Hello.app/Contents/MacOS/Hello there");
    // Nothing may stand between the status line and the greeting, so kvx-bundle's log must be
    // empty: any report of the signal would fail the case.
    EXPECT_EQ(run.out, "status 0\nhello null there\n") << run.err;
  }
}

TEST_F(HostileBundle, AParentThatIgnoresSigchldDoesNotMakeTheToolsFail) {
  // Not "trap '' CHLD": dash passes no ignored SIGCHLD on to what it starts.
  ProgramResult run = shell(dir.path(), quoted(KVX_BUILD_DIR "/ignoring-sigchld") +
                                            " \"$KVX\" --type cli --name hello --input app --dest out --jdk " + kJdk17 +
                                            " && out/hello/bin/hello ok");
  // The build and the launcher are joined with &&, so status 0 means both succeeded and the output
  // is the launcher's alone.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "hello null ok\n");
}

// The sanitizers reserve far more address space than any such bound leaves;
// under them the flood is still heard, only not within the bound.
#if defined(__SANITIZE_ADDRESS__)
const char kMemoryBound[] = "";
#else
// ulimit -v counts kilobytes, so 400000 caps the virtual memory of the shell and everything it
// starts at about 400 MB.
const char kMemoryBound[] = "ulimit -v 400000; ";
#endif

TEST_F(HostileBundle, AToolThatFloodsItsOutputIsHeardWithinBoundedMemory) {
  // 300 MB of output, then its complaint; kvx-bundle may take 400 MB in all.
  layOutJdk(dir / "jdk", "yes 'a line of output' | head -c 300000000; echo 'Error: the flood is over' >&2; exit 1");
  // --dest out/sub needs out to be created first, which lets the check below catch a parent folder
  // left behind after the failure.
  ProgramResult run =
      shell(dir.path(), std::string(kMemoryBound) + "\"$KVX\" --name Hello --input app --dest out/sub --jdk jdk");
  EXPECT_EQ(run.status, 2);
  // Only the last stderr line, without its "Error: " prefix, may appear in the report: none of the
  // 300,000,000 bytes on stdout.
  EXPECT_EQ(run.err, "kvx-bundle: jdeps failed: the flood is over\n");
  EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(HostileBundle, AToolThatIgnoresTheRequestToEndIsKilledAfterAnInterruption) {
  // The fake jdeps ignores SIGTERM, writes its own pid to running and execs sleep; an ignored
  // signal stays ignored across exec, so the sleeping process keeps both the pid and the immunity.
  layOutJdk(dir / "jdk", "trap '' TERM; echo $$ > running; exec sleep 600");
  // -s waits until running is non-empty, not just created; kill -0 afterwards only tests whether
  // that pid still exists, printing a line if it does.
  ProgramResult run = shell(dir.path(),
                            "\"$KVX\" --name Hello --input app --dest out/sub --jdk jdk 2>log & pid=$!\n"
                            "while [ ! -s running ]; do sleep 0.05; done\n"
                            "kill -TERM $pid; wait $pid; echo status $?; cat log\n"
                            "kill -0 $(cat running) 2>/dev/null && echo the tool runs on");
  // 143 is 128 plus SIGTERM's number 15; the expected output ends with the log, so "the tool runs
  // on" must not appear: the tool was gone once kvx-bundle exited.
  EXPECT_EQ(run.out, "status 143\nkvx-bundle: interrupted by SIGTERM\n") << run.err;
  EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(HostileBundle, ADestLinkSwappedDuringTheBuildLeavesTheAppWholeWhereItBegan) {
  fs::create_directories(dir / "first");
  fs::create_directories(dir / "second");
  // dest is a relative link to first; the fake jdeps repoints it to second mid-build with ln -sfn,
  // which replaces the link itself instead of descending into it.
  fs::create_directory_symlink("first", dir / "dest");
  layOutJdk(dir / "jdk", "ln -sfn second " + quoted(dir / "dest"));
  // Semicolons instead of && let readlink and the launcher run even when the build fails, so every
  // outcome shows in the output.
  ProgramResult run = shell(dir.path(), "\"$KVX\" --name Hello --input app --dest dest --jdk jdk; echo status $?; "
                                        "readlink dest; first/Hello.app/Contents/MacOS/Hello whole");
  // readlink printing second proves the swap happened, yet the launcher under first runs: the
  // build kept writing where dest led when it began.
  EXPECT_EQ(run.out, "status 0\nsecond\nhello null whole\n") << run.err;
  EXPECT_TRUE(fs::exists(dir / "first/Hello.app/Contents/Info.plist"));
  EXPECT_TRUE(fs::is_empty(dir / "second"));
  // second is empty and first holds exactly one entry, Hello.app, so nothing was split between the
  // two targets and no work files stayed behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "first"), fs::directory_iterator()), 1);
}

// Installed under a folder, or named, with what looks like a variable: the
// class path entry and the options file beside the launcher are the
// launcher's own paths and must be used as they are.
TEST_F(HostileBundle, PathsThatLookLikeVariablesStartOnARealRuntime) {
  // The copy is literally named ${HOME}: no shell sees this path, and the scripts below pass it in
  // single quotes.
  fs::copy(dir / "app", dir / "${HOME}");
  const struct {
    const char* what;
    // launcher is the relative path where the cli launcher is expected for this name and dest.
    std::string name, input, dest, launcher;
  } cases[] = {
      {"a name", "x${HOME}y", "app", "d1", "d1/x${HOME}y/bin/x${HOME}y"},
      {"an input folder", "hello", "${HOME}", "d2", "d2/hello/bin/hello"},
      {"an installation folder", "hello", "app", "cost ${HOME} x", "cost ${HOME} x/hello/bin/hello"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each value is quoted for the shell, so ${HOME} reaches kvx-bundle unexpanded.
    ProgramResult made = shell(dir.path(), "\"$KVX\" --type cli --no-runtime --name " + quoted(c.name) + " --input " +
                                               quoted(c.input) + " --dest " + quoted(c.dest));
    ASSERT_EQ(made.status, 0) << made.err;
    // An options file named after the launcher plus .vmoptions is placed beside it; "hello beside"
    // in the output shows the launcher found it under its literal path.
    writeFile(dir / (c.launcher + ".vmoptions"), "-Dgreeting=beside\n");
    ProgramResult started = shell(dir.path(), quoted("./" + c.launcher) + " started");
    EXPECT_EQ(started.out, "hello beside started\n") << started.err;
  }
  // The app type is checked once, with both a name and a destination holding ${HOME}.
  ProgramResult app = shell(dir.path(), "\"$KVX\" --no-runtime --name 'App ${HOME}' --input app --dest 'cost ${HOME} x' "
                                        "&& './cost ${HOME} x/App ${HOME}.app/Contents/MacOS/App ${HOME}' bundled");
  EXPECT_EQ(app.out, "hello null bundled\n") << app.err;
}

TEST_F(HostileBundle, WhatTheLauncherCouldNotReadIsRefusedNamingIt) {
  fs::copy(dir / "app", dir / "odd");
  // The file name holds a byte that is not valid UTF-8, so only the odd input is affected while
  // app stays plain.
  writeFile(dir / "odd/caf\xe9.txt", "x");
  const Strings plain = {"--name", "Hello", "--input", "app"};
  const struct {
    Strings args;
    std::string message;
  } cases[] = {
      {{"--name", "Caf\xe9", "--input", "app"},
       "--name \"Caf\\xe9\": not UTF-8, which the launcher reads its configuration as"},
      {{"--java-options", "-Dx=\xff"},
       "--java-options \"-Dx=\\xff\": not UTF-8, which the launcher reads its configuration as"},
      {{"--arguments", "\xc3("}, "--arguments \"\\xc3(\": not UTF-8, which the launcher reads its configuration as"},
      {{"--description", "\xe2\x82"},
       "--description \"\\xe2\\x82\": not UTF-8, which the launcher reads its configuration as"},
      {{"--name", "Hello", "--input", "odd"},
       "odd/caf\\xe9.txt: a file name that is not UTF-8; the application could not name it"},
      {{"--identifier", ".."},
       "--identifier \"..\": only letters, digits, \"-\" and \".\", not first (a reverse domain name such as "
       "com.example.hello)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::string script = "\"$KVX\" --no-runtime --dest out/sub";
    // A case beginning with --name is complete on its own; every other case is appended to plain,
    // so --java-options runs as --name Hello --input app --java-options followed by its value.
    Strings args = c.args[0] == "--name" ? c.args : plain;
    if (c.args[0] != "--name") args.insert(args.end(), c.args.begin(), c.args.end());
    for (const std::string& arg : args) script += " " + quoted(arg);
    ProgramResult refused = shell(dir.path(), script);
    EXPECT_EQ(refused.status, 2);
    // The message shows the offending bytes as \x escapes inside quotes, and it must be the only
    // output on stderr.
    EXPECT_EQ(refused.err, "kvx-bundle: " + c.message + "\n");
    // --dest out/sub would create out, so its absence shows the refusal came before anything was
    // made.
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
}

// What would be read without end, would take a file from elsewhere on the
// machine, or would make a broken application is refused before anything
// is made, naming it.
TEST_F(HostileBundle, WhatCouldNotBeCopiedSafelyOrWouldNotStartIsRefusedUpFront) {
  // fifo would block a reader forever, both links lead outside their folders, the jar sits under a
  // folder literally named ${HOME}, and jlink.args is an options file for the @ case.
  ProgramResult made = shell(dir.path(), "mkfifo fifo && mkdir -p content resources 'vars/${HOME}' && "
                                         "ln -s /etc/passwd content/secret && ln -s /etc/passwd resources/postrm && "
                                         "cp app/hello.jar 'vars/${HOME}/' && echo --output=elsewhere >jlink.args");
  ASSERT_EQ(made.status, 0) << made.err;
  writeFile(dir / "more.properties", "description=x\\u0000y\n");
  const struct {
    Strings args;
    std::string message;
  } cases[] = {
      {{"--app-content", "fifo"}, "--app-content fifo: not a file, a folder or a link to one"},
      {{"--app-content", "/dev/zero"}, "--app-content /dev/zero: not a file, a folder or a link to one"},
      {{"--app-content", "content"}, "--app-content content/secret: a link that leads out of content (to /etc/passwd)"},
      {{"--resource-dir", "resources"},
       "--resource-dir resources/postrm: a link that leads out of resources (to /etc/passwd)"},
      {{"--type", "deb", "--linux-deb-maintainer", "a@example.org", "--temp", "app/work"},
       "--temp app/work: the work folder and --input app may not lie one inside the other: the input would be "
       "copied into itself"},
      {{"--type", "deb", "--linux-deb-maintainer", "a@example.org", "--temp", "out/sub"},
       "--temp out/sub: the work folder may not be --dest out/sub, lie above it or be the package "
       "out/sub/hello_1.0-1_amd64.deb itself"},
      {{"--jlink-options=@jlink.args"}, "--jlink-options @jlink.args: give jlink's options themselves, not a file of them"},
      {{"--working-dir", "../.."},
       "--working-dir \"../..\" leaves the input; give a folder inside it, an absolute path or one beginning with ${"},
      {{"--name=@APP_PATH@"},
       "--name \"@APP_PATH@\": \"@APP_PATH@\" stands for the installation's folder in the desktop entry and may not "
       "be part of it"},
      {{"--add-launcher", "more=more.properties"},
       "--add-launcher more=more.properties: description: a value may not hold control characters"},
      {{"--input", "vars"},
       "vars/${HOME}/hello.jar: a jar whose path holds \"${\" cannot stand on a class path: the launcher would read "
       "it as a variable"},
      {{"--class-path", "${HOME}/hello.jar"},
       "--class-path: \"${HOME}/hello.jar\" holds \"${\", which the launcher reads as a variable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    bool jlink = c.args[0].starts_with("--jlink-options");
    // Only the jlink case keeps the runtime step, since its options matter only when a runtime is
    // built.
    std::string script = "\"$KVX\" --dest out/sub" + std::string(jlink ? "" : " --no-runtime");
    Strings args;
    // starts_with also matches the --name=@APP_PATH@ form, which must not get a second name;
    // --input is replaced only when the case gives it as a separate flag.
    if (!c.args[0].starts_with("--name")) args.insert(args.end(), {"--name", "Hello"});
    if (c.args[0] != "--input") args.insert(args.end(), {"--input", "app"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    for (const std::string& arg : args) script += " " + quoted(arg);
    ProgramResult refused = shell(dir.path(), script);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "kvx-bundle: " + c.message + "\n");
    EXPECT_FALSE(fs::exists(dir / "out"));
    // app/work is checked because one case names it as --temp inside the input.
    EXPECT_FALSE(fs::exists(dir / "app/work"));
  }
}

// A content far larger than any copy finishes quickly: an interruption ends
// the build promptly, and what was made is taken away.
TEST_F(HostileBundle, AnInterruptionDuringALargeContentLeavesNothingBehind) {
  // truncate makes an 8 GB sparse file almost at once; exit 98 separates a host without room for
  // it from a kvx-bundle failure.
  ProgramResult run = shell(dir.path(),
                            "truncate -s 8G big || exit 98\n"
                            "\"$KVX\" --verbose --type cli --name hello --input app --dest out --app-content big "
                            "--jdk " + kJdk17 + " 2>log & pid=$!\n"
                            "while ! grep -qs '^kvx-bundle: copy: big ' log; do sleep 0.05; done\n"
                            "kill -TERM $pid; wait $pid; echo status $?; tail -n 1 log; ls -A out");
  // Only the start and end of the last log line are fixed; ls -A out writes its complaint to
  // stderr, so nothing follows that line on stdout.
  EXPECT_TRUE(run.out.starts_with("status 143\nkvx-bundle: ")) << run.out << run.err;
  EXPECT_TRUE(run.out.ends_with("interrupted by SIGTERM\n")) << run.out;
  EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(HostileBundle, AnInputLinkingToDestIsRefusedBeforeAnythingIsMade) {
  fs::create_directories(dir / "outer/dist");
  fs::copy(dir / "app", dir / "linked");
  // linked/out is an absolute link to outer/dist, the folder that holds the destination
  // outer/dist/new.
  fs::create_directory_symlink(dir / "outer/dist", dir / "linked/out");
  // DEST is made when missing: a link above it leads there all the same.
  fs::copy(dir / "app", dir / "above");
  // above/up links to outer, the folder above the missing destination's parent.
  fs::create_directory_symlink(dir / "outer", dir / "above/up");
  for (const char* input : {"linked", "above"}) {
    ProgramResult refused =
        shell(dir.path(), "\"$KVX\" --no-runtime --name Hello --dest outer/dist/new --input " + std::string(input));
    EXPECT_EQ(refused.status, 2) << input;
    // Only the common tail is checked, because the part naming the link differs between the two
    // inputs.
    EXPECT_NE(refused.err.find(" leads to --dest outer/dist/new or above it: the application would be copied into itself\n"),
              std::string::npos)
        << refused.err;
  }
  // outer/dist is still empty, so new was created for neither input.
  EXPECT_TRUE(fs::is_empty(dir / "outer/dist"));
}

TEST_F(HostileBundle, ADistributionsJdkShipsAsItIsLessItsLinksToNothing) {
  // The test needs lib/src.zip to be a dangling link: is_symlink looks at the link itself, while
  // exists follows it and is false only when its target is missing.
  if (!fs::is_symlink(kJdk17 + "/lib/src.zip") || fs::exists(kJdk17 + "/lib/src.zip")) {
    GTEST_SKIP() << kJdk17 << "/lib/src.zip is no link to nothing here";
  }
  ProgramResult run = shell(dir.path(), "\"$KVX\" --verbose --type cli --name hello --input app --dest out --runtime-image " +
                                            kJdk17 + " && out/hello/bin/hello shipped");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("kvx-bundle: left out " + kJdk17 + "/lib/src.zip: a link to nothing\n"), std::string::npos)
      << run.err;
  // ends_with allows whatever kvx-bundle itself printed on stdout before the launcher ran.
  EXPECT_TRUE(run.out.ends_with("hello null shipped\n")) << run.out;
}

// rpmbuild expands "%" wherever it reads a recipe: in tags, descriptions and
// file lists. Values of the packager's that would run code there arrive in
// the .rpm as they were given, and nothing runs when it is built.
TEST_F(HostileBundle, ValuesRpmWouldExpandArriveLiterallyAndRunNothing) {
  // command -v exits non-zero when rpmbuild is not on PATH, and the test is then skipped rather
  // than failed.
  if (runProgram("/bin/sh", {"-c", "command -v rpmbuild"}).status != 0) GTEST_SKIP() << "rpmbuild is not installed";
  const std::string ran = dir / "ran";
  // Each value, if rpmbuild expanded it, would create a file named ran plus its own suffix;
  // checking for those files afterwards shows whether any code ran.
  const std::string shellCode = "sum %(touch " + ran + "-shell) x";
  const std::string luaCode = "%{lua: os.execute('touch " + ran + "-lua')} %pre";
  // The values go to four different fields, so tags, description and URL each carry percent forms
  // that rpmbuild would expand.
  const Strings values = {"--description", shellCode, "--vendor", luaCode, "--about-url", "https://x/%(id)",
                          "--linux-rpm-license-type", "MIT %{?nil} 100%"};
  // The name holds a quote, brackets and a star, characters an rpm file list reads as a glob; the
  // check below expects the command at /usr/bin/tool's [1]* exactly.
  std::string script = "\"$KVX\" --type rpm --package-tree cli --no-runtime --input app --dest out "
                       "--linux-package-name tool --name " + quoted("tool's [1]*");
  for (const std::string& value : values) script += " " + quoted(value);
  ProgramResult made = shell(dir.path(), script);
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string rpm = dir / "out/tool-1.0-1.x86_64.rpm";
  // --qf prints the four stored tags joined by |, so each must equal what was given, percent signs
  // included.
  ProgramResult fields = runProgram("/usr/bin/rpm", {"-qp", "--qf", "%{SUMMARY}|%{VENDOR}|%{URL}|%{LICENSE}\n", rpm});
  EXPECT_EQ(fields.out, shellCode + "|" + luaCode + "|https://x/%(id)|MIT %{?nil} 100%\n") << fields.err;
  std::string files = runProgram("/usr/bin/rpm", {"-qlp", rpm}).out;
  EXPECT_NE(files.find("\n/usr/bin/tool's [1]*\n"), std::string::npos) << files;
  std::string scripts = runProgram("/usr/bin/rpm", {"-qp", "--scripts", rpm}).out;
  // No scriptlet may hold touch, and none may be a pre-install script, which the %pre in the Lua
  // value would have started.
  EXPECT_EQ(scripts.find("touch"), std::string::npos) << scripts;
  EXPECT_EQ(scripts.find("preinstall"), std::string::npos) << scripts;
  for (const char* what : {"-shell", "-lua"}) EXPECT_FALSE(fs::exists(ran + what)) << what;
}

// What rpm or its own scripts cannot carry literally is refused by name,
// before anything is made; so is a time no format holds, whatever the type.
TEST_F(HostileBundle, WhatAPackageCannotCarryIsRefusedBeforeAnythingIsMade) {
  // The folder name holds a quote; pointing TMPDIR at it must be refused and leave it empty.
  fs::create_directories(dir / "tmp'x");
  // The shared start of the rpm cases; each case appends the option it tests.
  const std::string rpm = "\"$KVX\" --type rpm --no-runtime --name Hello --input app --dest out";
  const struct {
    std::string script, message;
  } cases[] = {
      {rpm + " --linux-package-deps 'glibc %{lua: print(\"%pre\")}'",
       "--linux-package-deps \"glibc %{lua: print(\"%pre\")}\": a dependency holds only letters, digits, blanks and "
       ". _ + - / : ( ) < > = | ~"},
      {rpm + " --linux-package-deps 'bash; id'",
       "--linux-package-deps \"bash; id\": a dependency holds only letters, digits, blanks and . _ + - / : ( ) < > = | ~"},
      {rpm + " --temp \"w'%(id)\"",
       "--temp " + dir / "w'%(id)" + ": rpmbuild names its work folder unquoted in scripts of its own, so the path "
       "may hold only letters, digits, \"/\", \".\", \"_\", \"+\" and \"-\""},
      {"TMPDIR=\"$PWD/tmp'x\" " + rpm,
       " (TMPDIR): rpmbuild names its work folder unquoted in scripts of its own, so the path may hold only letters, "
       "digits, \"/\", \".\", \"_\", \"+\" and \"-\"; give another with --temp"},
      {rpm + " --description ' '", "--description \" \": a package's field cannot be blank"},
      {"\"$KVX\" --type rpm --package-tree cli --no-runtime --name 'a\"b' --input app --dest out",
       "--name \"a\"b\": the command /usr/bin/a\"b cannot be named in an rpm's file list, which takes no %, \" nor \\ "
       "in a name, nor { beside * ? [ (give the command another name with --linux-command)"},
      {"\"$KVX\" --type rpm --package-tree cli --no-runtime --name 'tool %(id)' --input app --dest out",
       "--name \"tool %(id)\": the command /usr/bin/tool %(id) cannot be named in an rpm's file list, which takes no %, "
       "\" nor \\ in a name, nor { beside * ? [ (give the command another name with --linux-command)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ProgramResult refused = shell(dir.path(), c.script);
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.starts_with("kvx-bundle: ")) << refused.err;
    // Only the start and end are checked, since the TMPDIR message begins with an absolute work
    // path that differs from machine to machine.
    EXPECT_TRUE(refused.err.ends_with(c.message + "\n")) << refused.err;
    EXPECT_FALSE(fs::exists(dir / "out"));
  }
  EXPECT_TRUE(fs::is_empty(dir / "tmp'x"));
  // Each epoch is refused: empty, negative, with an exponent or a leading blank, or past
  // 2147483647, the largest signed 32-bit value; 2147483648 is one past it and 4294967296 is 2 to
  // the 32nd.
  for (const char* epoch : {"", "-1", "1e9", " 5", "2147483648", "4294967296", "99999999999"}) {
    SCOPED_TRACE(epoch);
    // quoted keeps the empty value and the leading blank intact in the assignment.
    ProgramResult refused = shell(dir.path(), "SOURCE_DATE_EPOCH=" + quoted(epoch) +
                                                  " \"$KVX\" --no-runtime --name Hello --input app --dest tree");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "kvx-bundle: SOURCE_DATE_EPOCH \"" + std::string(epoch) +
                               "\": a whole number of seconds since 1970 up to 2147483647 (2038-01-19), the latest "
                               "time every format made here can hold\n");
    EXPECT_FALSE(fs::exists(dir / "tree"));
  }
}

// No fixture: the version check needs neither a JDK nor a temporary folder, and runs the binary
// directly without a shell.
TEST(BundleVersion, IsShownAndEndsWithStatusZero) {
  ProgramResult version = runProgram(kBundle, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("kvx-bundle ")) << version.out;
  EXPECT_EQ(version.err, "");
}

}  // namespace
}  // namespace kvx::test
