// kvx-bundle as a packager uses it: applications of both types made from
// jars compiled here, on the machine's real JDK, started and checked for
// what they print; the runtime they ship shown to be the one that runs, with
// nothing else reachable; and every refusal shown to leave nothing behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "test_support/run_program.h"
#include "test_support/temp_dir.h"
#include "test_support/theme_icon.h"

namespace kvx::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The JDK used both to compile the test jars and to make every runtime. When it has no bin/jlink,
// jars() returns an error instead of building, and Bundled::SetUp then skips every Bundled test.
const std::string kJdk17 = "/usr/lib/jvm/java-17-openjdk-amd64";
// KVX_BUILD_DIR comes from the build as a string literal. The tool under test always runs as a
// separate process, through bundle() or RunningProgram.
const std::string kBundle = KVX_BUILD_DIR "/kvx-bundle";

// The application: it uses java.sql (so jdeps has a module to find beyond
// java.base) and a class of a second jar, and says what it was given.
const char kGreeterJava[] = R"(package com.example.app;

import com.example.words.Words;

public class Greeter {
  public static void main(String[] args) {
    for (String name : new String[] {"greeting", "app.root", "kvx.jreBundle", "java.home"}) {
      System.out.println(name + " = " + System.getProperty(name));
    }
    System.out.println("date = " + java.sql.Date.valueOf("2024-02-29"));
    String[] installed = new java.io.File("/usr/lib/jvm").list();
    System.out.println("runtimes in /usr/lib/jvm = " + (installed == null ? 0 : installed.length));
    System.out.println("arguments = " + Words.joined(args));
  }
}
)";

// Words is put into the second jar, libs/words.jar. So Greeter only starts when the launcher's
// class path names both jars. Joining with "|" shows argument boundaries: {"first", "second word"}
// prints "first|second word".
const char kWordsJava[] = R"(package com.example.words;

public class Words {
  public static String joined(String[] words) { return String.join("|", words); }
}
)";

// A further launcher's class, in the second jar: it says which runtime it
// runs on and what it was given.
const char kAdminJava[] = R"(package com.example.words;

public class Admin {
  public static void main(String[] args) {
    System.out.println("admin on " + System.getProperty("java.home") + " as " + System.getProperty("role"));
    System.out.println("admin arguments = " + Words.joined(args));
  }
}
)";

// A 1x1 PNG image.
const char kPng[] =
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
    "c\xf8\x0f\0\0\1\1\0\x05\x18\xd8N\0\0\0\0IEND\xae\x42\x60\x82";

// Putting "\n" in front lets the first line match too. Requiring "\n" after the text makes the
// match cover a whole line, so "arguments = a" does not match a line "arguments = a|b". The last
// line of output must end in a newline to be found.
bool printed(const std::string& output, const std::string& line) {
  return ("\n" + output).find("\n" + line + "\n") != std::string::npos;
}

// A real virtual machine handles SIGSEGV itself and keeps its memory until exit.
Environment quietEnvironment() {
  // Besides the sanitizer settings the comment above explains, the entries with no value name the
  // Java home and option variables, the display variables and the locale variables. The tests
  // expect none of these to shape what a launcher or the started JVM does.
  return {{"ASAN_OPTIONS", "detect_leaks=0:handle_segv=0"}, {"KESTROVEL_LOG", std::nullopt},
          {"JAVA_HOME", std::nullopt}, {"JAVA_TOOL_OPTIONS", std::nullopt}, {"JDK_JAVA_OPTIONS", std::nullopt},
          {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"LANG", std::nullopt},
          {"LANGUAGE", std::nullopt}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}};
}

// The test's extra entries follow the quiet ones. A test that passes JAVA_HOME, such as the
// installed-runtime test, expects its own value to be the one that takes effect.
ProgramResult run(const std::string& program, const Strings& args, Environment extra = {}) {
  RunOptions options;
  options.env = quietEnvironment();
  options.env.insert(options.env.end(), extra.begin(), extra.end());
  return runProgram(program, args, options);
}

// kvx-bundle with the tools' own environment: JAVA_HOME is not looked at
// unless a test sets it.
ProgramResult bundle(const Strings& args, Environment extra = {}) {
  // Unlike run, only the two Java variables are listed here, with the caller's extra entries after
  // them. With JAVA_HOME among them, a --jdk-less decision in kvx-bundle cannot silently depend on
  // the machine's setting.
  RunOptions options;
  options.env = {{"JAVA_HOME", std::nullopt}, {"JAVA_TOOL_OPTIONS", std::nullopt}};
  options.env.insert(options.env.end(), extra.begin(), extra.end());
  return runProgram(kBundle, args, options);
}

// Applications made with jlink take seconds each, and every test runs in a
// process of its own. So what tests only read is made once, by the first
// test that needs it, in a directory of the build tree, under a lock, and
// made again when what it was made from changes (the stamp).
class SharedDirectory {
 public:
  // make fills the directory it is given and answers "" or what went wrong.
  SharedDirectory(const std::string& name, const std::string& stamp,
                  const std::function<std::string(const std::string&)>& make)
      : path_(KVX_BUILD_DIR "/e2e-bundles/" + name) {
    // The parent must exist before the lock file can be created beside the shared directory.
    fs::create_directories(fs::path(path_).parent_path());
    // The lock file lies beside path_, not inside it. Removing and remaking path_ below therefore
    // never removes the file other test processes are waiting on.
    int lock = open((path_ + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    // This blocks until no other test process holds the lock. Only one process at a time checks
    // the stamp and rebuilds; the others then find the stamp written and reuse the directory.
    flock(lock, LOCK_EX);
    // The directory is rebuilt when the stamp text differs from this run's or the directory is
    // gone. Because the stamp is written only after make reports success, a failed or interrupted
    // make leaves no stamp, and the next process tries again.
    if (readFileOrMissing(path_ + ".stamp") != stamp || !fs::exists(path_)) {
      // The old stamp goes first. If make is cut short, no stale stamp is left claiming the
      // half-made directory is current.
      fs::remove(path_ + ".stamp");
      fs::remove_all(path_);
      fs::create_directories(path_);
      // error_ is set only in the process that ran make. A process that later finds a valid stamp
      // keeps error_ empty. A failing make leaves its message in this process only, and every
      // later process retries.
      error_ = make(path_);
      if (error_.empty()) writeFile(path_ + ".stamp", stamp);
    }
    // Closing the descriptor releases the flock, letting the next waiting process check the stamp.
    close(lock);
  }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  // Full path of the shared directory under the build tree's e2e-bundles directory; the lock and
  // stamp files share it as a prefix.
  std::string path_;
  // What make answered in this process, or empty when the directory was reused or made without
  // error.
  std::string error_;
};

// The jars of the application: input/greeter.jar (Main-Class
// com.example.app.Greeter) and input/libs/words.jar.
const SharedDirectory& jars() {
  // A function-local static, so the jars are made at most once per process, on the first call. The
  // stamp is the three Java sources, so editing any of them makes the next process rebuild.
  static SharedDirectory jars("jars", std::string(kGreeterJava) + kWordsJava + kAdminJava, [](const std::string& dir) {
    // A message instead of a failure: SetUp turns any non-empty error into a skip.
    if (!fs::exists(kJdk17 + "/bin/jlink")) return "no JDK 17 with jlink at " + kJdk17;
    writeFile(dir + "/src/com/example/app/Greeter.java", kGreeterJava);
    writeFile(dir + "/src/com/example/words/Words.java", kWordsJava);
    writeFile(dir + "/src/com/example/words/Admin.java", kAdminJava);
    // The libs subdirectory puts the second jar at libs/words.jar. That is the relative path the
    // Info.plist class path and the refusal messages are expected to show.
    fs::create_directories(dir + "/input/libs");
    std::string error;
    // The steps run in order: javac compiles all three classes, then one jar takes the words
    // package (Words and Admin), then greeter.jar takes the app package with its Main-Class. Both
    // jar steps read the classes directory javac wrote.
    for (const Strings& args : std::vector<Strings>{
             {kJdk17 + "/bin/javac", "-d", dir + "/classes", dir + "/src/com/example/words/Words.java",
              dir + "/src/com/example/words/Admin.java", dir + "/src/com/example/app/Greeter.java"},
             {kJdk17 + "/bin/jar", "--create", "--file", dir + "/input/libs/words.jar", "-C", dir + "/classes",
              "com/example/words"},
             {kJdk17 + "/bin/jar", "--create", "--file", dir + "/input/greeter.jar", "--main-class",
              "com.example.app.Greeter", "-C", dir + "/classes", "com/example/app"}}) {
      // runProgram is called here directly, not through run or bundle, so the JDK tools get no
      // extra environment entries.
      ProgramResult step = runProgram(args[0], Strings(args.begin() + 1, args.end()));
      // Failures are collected, not returned at once. Later steps still run, and every failing
      // step's stderr ends up in the one error string.
      if (step.status != 0) error += args[0] + ": " + step.err;
    }
    return error;
  });
  return jars;
}

// Calling input() forces jars() to exist, so any build or test naming the input directory first
// makes or reuses the jars.
std::string input() { return jars().path() + "/input"; }

// An application made by kvx-bundle into DIR/dist, what it printed kept in
// DIR/stderr; files writes what the arguments name into DIR first.
class SharedBuild {
 public:
  // The lambda captures args and files by reference. That holds because SharedDirectory calls make
  // inside its own constructor, before this constructor returns.
  SharedBuild(const std::string& name, const Strings& args,
              const std::function<void(const std::string&)>& files = [](const std::string&) {})
      : directory_(name, stampFor(args), [&](const std::string& dir) {
          // files runs first, so any file the arguments name under kSharedRoot, such as an icon or
          // an options file, exists before kvx-bundle reads it.
          files(dir);
          Strings full = args;
          // --dest goes after the caller's arguments, so each shared build lands in its own
          // DIR/dist.
          full.insert(full.end(), {"--dest", dir + "/dist"});
          ProgramResult made = bundle(full);
          // stderr is saved even on failure. Later processes reuse the directory without a
          // ProgramResult, and err() reads this file back, for example for the verbose-output
          // test.
          writeFile(dir + "/stderr", made.err);
          return made.status == 0 ? std::string() : "kvx-bundle ended with " + std::to_string(made.status) + ": " + made.err;
        }) {}
  const std::string& error() const { return directory_.error(); }
  // This reads the saved file, not anything held in memory, so it works the same in a process that
  // only reused the build.
  std::string err() const { return readFileOrMissing(directory_.path() + "/stderr"); }
  std::string dir(const std::string& relative) const { return directory_.path() + "/" + relative; }
  std::string dist(const std::string& relative) const { return dir("dist/" + relative); }

 private:
  // The stamp joins the Java sources, the modification times of kvx-bundle and kvx-launcher, and
  // each argument on its own line. Rebuilding either tool, or changing a build's options, makes
  // the next process rebuild. Paths inside the arguments, such as input(), are part of it too.
  static std::string stampFor(const Strings& args) {
    std::string stamp = std::string(kGreeterJava) + kWordsJava + kAdminJava;
    // The throwing overload of last_write_time is used, so a missing kvx-bundle or kvx-launcher
    // raises filesystem_error while the static is being built.
    for (const std::string& path : {kBundle, std::string(KVX_BUILD_DIR "/kvx-launcher")}) {
      stamp += path + " " + std::to_string(fs::last_write_time(path).time_since_epoch().count()) + "\n";
    }
    for (const std::string& arg : args) stamp += arg + "\n";
    return stamp;
  }
  // Constructed last, in the member initializer, which is where make runs.
  SharedDirectory directory_;
};

// The same prefix SharedDirectory builds its paths from. Arguments can therefore name files that a
// build's files callback writes into its own directory, such as "app/greeter.png" for the build
// named "app".
const std::string kSharedRoot = KVX_BUILD_DIR "/e2e-bundles/";

class Bundled : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every Bundled test goes through this, so the first Bundled test in each process builds or
    // reuses the jars. Without JDK 17 all of them skip rather than fail.
    if (!jars().error().empty()) GTEST_SKIP() << jars().error();
  }

  // The application bundle, made with jlink on JDK 17, with everything a
  // packager may give it.
  static const SharedBuild& app() {
    // The icon path points into this build's own shared directory, which the callback fills before
    // kvx-bundle runs. The ${launcher:sys.appRootDir} token is passed unexpanded: the test expects
    // the launcher to expand it to the bundle's Contents/Resources/app at start.
    static SharedBuild build(
        "app",
        {"--name", "Greeter", "--input", input(), "--jdk", kJdk17, "--java-options", "-Dgreeting=hello",
         "--java-options", "-Dapp.root=${launcher:sys.appRootDir}", "--arguments", "first", "--identifier",
         "com.example.greeter", "--app-version", "1.2.3", "--description", "Greets whoever asks", "--vendor",
         "Example Ltd", "--icon", kSharedRoot + "app/greeter.png", "--verbose"},
        [](const std::string& dir) { writeFile(dir + "/greeter.png", std::string(kPng, sizeof kPng - 1)); });
    // The build stays for the life of the process; every test that calls app() shares it.
    return build;
  }

  // The command-line tree, from an argument file, with a module jdeps cannot
  // see and a messages bundle of its own.
  static const SharedBuild& cli() {
    // The single "@file" argument makes kvx-bundle read its options from cli.options. That file
    // has a comment line and a quoted value with a space in it. The test expects "greeting = hello
    // there", so the quotes must keep that option as one word.
    static SharedBuild build("cli", {"@" + kSharedRoot + "cli/cli.options"}, [](const std::string& dir) {
      // KVX_SOURCE_DIR and the literal after it join at compile time into the fixture bundle's
      // path.
      writeFile(dir + "/cli.options", "# the command-line greeter\n--type cli\n--name greeter\n--input " + input() +
                                          "\n--jdk " + kJdk17 +
                                          "\n--add-modules jdk.zipfs\n--java-options \"-Dgreeting=hello there\"\n"
                                          "--messages " KVX_SOURCE_DIR "/tests/fixtures/Messages.bundle\n");
    });
    return build;
  }

  // The application bundle with a kind of document it opens and a further
  // launcher, whose class is in the second jar.
  static const SharedBuild& documents() {
    // The properties paths name files that writeDocumentsAndLauncher puts into this build's
    // directory, whose name "documents" matches the path segment.
    static SharedBuild build(
        "documents",
        {"--name", "Greeter", "--input", input(), "--jdk", kJdk17, "--identifier", "com.example.greeter", "--arguments",
         "first", "--icon", kSharedRoot + "documents/greeter.png", "--file-associations",
         kSharedRoot + "documents/greeting.properties", "--add-launcher", "admin=" + kSharedRoot + "documents/admin.properties"},
        [](const std::string& dir) { writeDocumentsAndLauncher(dir); });
    return build;
  }

  // The command-line tree with the same further launcher.
  static const SharedBuild& cliLaunchers() {
    // Same properties files as documents(), written into "cli-launchers", so a change to one
    // build's options never forces the other to rebuild.
    static SharedBuild build("cli-launchers",
                             {"--type", "cli", "--name", "greeter", "--input", input(), "--jdk", kJdk17, "--add-launcher",
                              "admin=" + kSharedRoot + "cli-launchers/admin.properties"},
                             [](const std::string& dir) { writeDocumentsAndLauncher(dir); });
    return build;
  }

  // The command-line tree with extra content beside the input and jlink's
  // options of the packager's choosing (header files kept).
  static const SharedBuild& workings() {
    // --app-content takes two comma-separated paths, a file and a directory. --jlink-options is
    // one argument holding both options. The test expects these to replace the defaults entirely,
    // so include/ survives.
    static SharedBuild build("workings",
                             {"--type", "cli", "--name", "greeter", "--input", input(), "--jdk", kJdk17, "--app-content",
                              kSharedRoot + "workings/NOTICE," + kSharedRoot + "workings/conf", "--jlink-options",
                              "--strip-debug --no-man-pages"},
                             [](const std::string& dir) {
                               writeFile(dir + "/NOTICE", "the notice\n");
                               writeFile(dir + "/conf/greeter.conf", "loud=yes\n");
                             });
    return build;
  }

  // The properties files, as a packager writes them: comments, a continued
  // line, each separator the format allows.
  static void writeDocumentsAndLauncher(const std::string& dir) {
    // The size minus one drops the string literal's closing NUL. Giving the length explicitly
    // keeps the image's embedded NUL bytes.
    writeFile(dir + "/greeter.png", std::string(kPng, sizeof kPng - 1));
    // In C++, "\\\n" is a backslash and then a newline: a continued properties line. The expected
    // type name "Greeting card" shows that the continuation joins the lines and drops the next
    // line's leading spaces. The three keys use " = ", ":" and "=" as separators.
    writeFile(dir + "/greeting.properties", "# what Greeter opens\nextension = greet\nmime-type: application/x-greeting\n"
                                            "description=Greeting \\\n    card\nicon=" + dir + "/greeter.png\n");
    // java-options is quoted so "-Drole=the admin" stays one option. The tests expect the output
    // "as the admin", with its space intact.
    writeFile(dir + "/admin.properties", "main-class=com.example.words.Admin\njava-options=\"-Drole=the admin\"\n"
                                         "arguments=--admin\ndescription=Administers greetings\n");
  }

  // A fresh directory for each test, for everything the test makes itself as opposed to the shared
  // builds.
  TempDir dir;
};

// "second word" is one argument. The expected "arguments = first|second word" shows the configured
// argument comes first and the space survives.
TEST_F(Bundled, TheAppStartsOnItsOwnRuntimeWithItsOptionsAndArguments) {
  ASSERT_EQ(app().error(), "");
  const std::string bundlePath = app().dist("Greeter.app");
  ProgramResult started = run(bundlePath + "/Contents/MacOS/Greeter", {"second word"});
  ASSERT_EQ(started.status, 0) << started.err;
  // Each line proves one thing. The greeting comes from --java-options. app.root shows the
  // launcher expanded its token. java.home lies inside the shipped jre.bundle. The date line only
  // prints when java.sql made it into the runtime.
  for (const std::string& line :
       {std::string("greeting = hello"), "app.root = " + bundlePath + "/Contents/Resources/app",
        "kvx.jreBundle = " + bundlePath + "/Contents/PlugIns/jre.bundle",
        "java.home = " + bundlePath + "/Contents/PlugIns/jre.bundle/Contents/Home", std::string("date = 2024-02-29"),
        std::string("arguments = first|second word")}) {
    EXPECT_TRUE(printed(started.out, line)) << line << "\n" << started.out;
  }
}

TEST_F(Bundled, TheCommandLineTreeStartsAndStillStartsOnceMoved) {
  ASSERT_EQ(cli().error(), "");
  // cp -a keeps links and modes, so the copy is the tree as a user would move it.
  ProgramResult copy = runProgram("/bin/cp", {"-a", cli().dist("greeter"), dir / "moved"});
  ASSERT_EQ(copy.status, 0) << copy.err;
  // Both the original and the copy must start, and each must report a runtime inside itself. The
  // launcher finds the runtime relative to its own tree, not through a path recorded when it was
  // built.
  for (const std::string& tree : {cli().dist("greeter"), dir / "moved"}) {
    ProgramResult started = run(tree + "/bin/greeter", {"a", "b"});
    ASSERT_EQ(started.status, 0) << started.err;
    EXPECT_TRUE(printed(started.out, "greeting = hello there")) << started.out;
    EXPECT_TRUE(printed(started.out, "kvx.jreBundle = " + tree + "/.kestrovel/jre")) << started.out;
    EXPECT_TRUE(printed(started.out, "java.home = " + tree + "/.kestrovel/jre")) << started.out;
    EXPECT_TRUE(printed(started.out, "arguments = a|b")) << started.out;
  }
  // The messages bundle's German strings must arrive in the moved tree byte for byte.
  const std::string german = "/Contents/Resources/de.lproj/Localizable.strings";
  EXPECT_EQ(readFileOrMissing(dir / "moved/.kestrovel/Messages.bundle" + german),
            readFileOrMissing(KVX_SOURCE_DIR "/tests/fixtures/Messages.bundle" + german));
}

// No runtime of the machine is reachable: /usr/lib/jvm is an empty file
// system in a mount namespace of its own, JAVA_HOME is unset, and the
// application itself reports what it sees there.
TEST_F(Bundled, TheShippedRuntimeRunsWhenNoOtherIsReachable) {
  ASSERT_EQ(app().error(), "");
  ASSERT_EQ(cli().error(), "");
  // "sh" fills $0, so "$@" is the launcher and its arguments. The tmpfs mount covers /usr/lib/jvm
  // only inside the new mount namespace, and exec then runs the command there.
  const std::string hide = "mount -t tmpfs none /usr/lib/jvm && exec \"$@\"";
  // A probe with /bin/true. When unshare -m is not permitted, the test skips rather than failing
  // every launcher below.
  if (run("/usr/bin/unshare", {"-m", "/bin/sh", "-c", hide, "sh", "/bin/true"}).status != 0) {
    GTEST_SKIP() << "no mount namespace to hide /usr/lib/jvm in (unshare -m needs privileges)";
  }
  for (const std::string& launcher :
       {app().dist("Greeter.app/Contents/MacOS/Greeter"), cli().dist("greeter/bin/greeter")}) {
    ProgramResult started = run("/usr/bin/unshare", {"-m", "/bin/sh", "-c", hide, "sh", launcher, "alone"});
    ASSERT_EQ(started.status, 0) << launcher << "\n" << started.err;
    // The application reports an empty /usr/lib/jvm. The date line then shows java.sql ran on the
    // shipped runtime, the only one left reachable.
    EXPECT_TRUE(printed(started.out, "runtimes in /usr/lib/jvm = 0")) << started.out;
    EXPECT_TRUE(printed(started.out, "date = 2024-02-29")) << started.out;
    // Two parent_path steps give Contents for the app (Contents/MacOS/Greeter) and the tree root
    // for the command-line tree (bin/greeter). find is used rather than printed because the rest
    // of the line differs between the two types.
    EXPECT_NE(started.out.find("kvx.jreBundle = " + fs::path(launcher).parent_path().parent_path().string()),
              std::string::npos)
        << started.out;
  }
}

// The release file's list of modules, space-separated.
std::string modulesOf(const std::string& home) {
  // A missing release file reads as empty, so the result is "" and every module check below fails.
  std::string release = readFileOrMissing(home + "/release");
  size_t at = release.find("MODULES=\"");
  // Nine is the length of MODULES=" up to and including the quote. Padding with spaces lets
  // callers match whole names: MODULES="java.base java.sql" gives " java.base java.sql ", where "
  // java.sql " matches but " java " does not.
  return at == std::string::npos ? "" : " " + release.substr(at + 9, release.find('"', at + 9) - at - 9) + " ";
}

TEST_F(Bundled, TheRuntimeHoldsWhatJdepsFoundAndWhatWasAddedWithItsOwnArchive) {
  ASSERT_EQ(app().error(), "");
  ASSERT_EQ(cli().error(), "");
  const std::string appHome = app().dist("Greeter.app/Contents/PlugIns/jre.bundle/Contents/Home");
  const std::string cliHome = cli().dist("greeter/.kestrovel/jre");
  for (const std::string& home : {appHome, cliHome}) {
    // With two homes checked in one loop, the trace names which one failed.
    SCOPED_TRACE(home);
    std::string modules = modulesOf(home);
    EXPECT_NE(modules.find(" java.sql "), std::string::npos) << modules;
    // java.desktop is absent because only what jdeps found, plus what was added, goes into the
    // runtime.
    EXPECT_EQ(modules.find(" java.desktop "), std::string::npos) << modules;
    // Header files and man pages are left out by kvx-bundle's default jlink options. The workings
    // build shows they come back when --jlink-options replaces those defaults.
    EXPECT_FALSE(fs::exists(home + "/include"));
    EXPECT_FALSE(fs::exists(home + "/man"));
    // -Xshare:on refuses to start without a usable archive.
    EXPECT_TRUE(fs::exists(home + "/lib/server/classes.jsa"));
    // Run directly, through run(), so the sanitizer's SIGSEGV handling is off for the JVM here
    // too.
    ProgramResult shared = run(home + "/bin/java", {"-Xshare:on", "-version"});
    EXPECT_EQ(shared.status, 0) << shared.err;
  }
  // jdk.zipfs appears only in the command-line tree, the one build that asked for it with
  // --add-modules.
  EXPECT_EQ(modulesOf(appHome).find(" jdk.zipfs "), std::string::npos);
  EXPECT_NE(modulesOf(cliHome).find(" jdk.zipfs "), std::string::npos);
}

TEST_F(Bundled, VerboseShowsEachStepWithItsTime) {
  ASSERT_EQ(app().error(), "");
  const std::string err = app().err();
  // Each step must appear twice: once as "kvx-bundle: STEP: " and once with its time in seconds to
  // two decimals, such as "took 12.34 s". None of the step names contains a character special to
  // regex.
  for (const char* step : {"jdeps", "jlink", "java -Xshare:dump", "copy"}) {
    EXPECT_NE(err.find(std::string("kvx-bundle: ") + step + ": "), std::string::npos) << step << "\n" << err;
    EXPECT_TRUE(std::regex_search(err, std::regex(std::string("kvx-bundle: ") + step + R"( took \d+\.\d\d s)")))
        << step << "\n" << err;
  }
  // The module list jdeps found, comma-separated, in the exact form and order shown.
  EXPECT_NE(err.find("kvx-bundle: modules the jars need: java.base,java.sql\n"), std::string::npos) << err;
  // The command-line tree was built without --verbose, so its saved stderr must be empty.
  EXPECT_EQ(cli().err(), "");
}

// JAVA_VERSION of a runtime's release file.
std::string javaVersionOf(const std::string& home) {
  std::smatch m;
  std::string release = readFileOrMissing(home + "/release");
  // Returns the first capture group, or "" when the release file is missing or has no JAVA_VERSION
  // line.
  return std::regex_search(release, m, std::regex("JAVA_VERSION=\"([^\"]+)\"")) ? m[1].str() : "";
}

// Python's plistlib reads the Info.plist files: an independent reader.
std::string plistValues(const std::string& path, const Strings& keys) {
  // Each key is split at "/" and walked through nested dicts. A missing part gives None and prints
  // "key=None". Values go through str, so a plist true prints as "True", as kvx.startupCache is
  // expected to.
  std::string script = "import plistlib,sys\nd=plistlib.load(open(sys.argv[1],'rb'))\n"
                       "for k in sys.argv[2:]:\n  v=d\n  for part in k.split('/'): v=v.get(part) if v else None\n"
                       "  print(k+'='+str(v))\n";
  Strings args = {"-c", script, path};
  args.insert(args.end(), keys.begin(), keys.end());
  ProgramResult python = runProgram("/usr/bin/python3", args);
  // The EXPECT only records a failure; the output is still returned, so the caller's comparison
  // also shows what python printed.
  EXPECT_EQ(python.status, 0) << python.err;
  return python.out;
}

TEST_F(Bundled, TheBundleDescribesItselfWhereThePlatformLooks) {
  ASSERT_EQ(app().error(), "");
  const std::string bundlePath = app().dist("Greeter.app");
  // The icon file is named after --name (Greeter.png), not the source file (greeter.png). The
  // class path keeps the ${launcher:...} token for the launcher to expand, listing the main jar
  // before libs/words.jar.
  EXPECT_EQ(plistValues(bundlePath + "/Contents/Info.plist",
                        {"CFBundleName", "CFBundleExecutable", "CFBundleIdentifier", "CFBundleShortVersionString",
                         "CFBundleGetInfoString", "CFBundleIconFile", "kvx.vendor", "kvx.startupCache",
                         "JavaVM/MainClass", "JavaVM/ClassPath"}),
            "CFBundleName=Greeter\nCFBundleExecutable=Greeter\nCFBundleIdentifier=com.example.greeter\n"
            "CFBundleShortVersionString=1.2.3\nCFBundleGetInfoString=Greets whoever asks\n"
            "CFBundleIconFile=Greeter.png\nkvx.vendor=Example Ltd\nkvx.startupCache=True\n"
            "JavaVM/MainClass=com.example.app.Greeter\n"
            "JavaVM/ClassPath=${launcher:sys.appRootDir}/greeter.jar:${launcher:sys.appRootDir}/libs/words.jar\n");
  // JVMVersion must equal JAVA_VERSION from the installed JDK's own release file, not a fixed
  // string.
  EXPECT_EQ(plistValues(bundlePath + "/Contents/PlugIns/jre.bundle/Contents/Info.plist",
                        {"CFBundleExecutable", "JavaVM/JVMVersion"}),
            "CFBundleExecutable=libjli.so\nJavaVM/JVMVersion=" + javaVersionOf(kJdk17) + "\n");
  EXPECT_EQ(readFileOrMissing(bundlePath + "/Contents/Resources/Greeter.png"), std::string(kPng, sizeof kPng - 1));

  std::string entry = readFileOrMissing(bundlePath + "/Contents/Resources/com.example.greeter.desktop");
  EXPECT_NE(entry.find("Comment=Greets whoever asks\n"), std::string::npos) << entry;
  // StartupWMClass is the main class with each dot turned into a dash.
  EXPECT_NE(entry.find("StartupWMClass=com-example-app-Greeter\n"), std::string::npos) << entry;
}

// Starts a desktop entry's Exec line with the arguments after the entry's
// path, read as the desktop reads it: the value's escapes, then Exec's
// quoting, then %% as one per cent sign.
const char kStartFromEntry[] = R"(import os, re, sys
line = [l[5:] for l in open(sys.argv[1]).read().split('\n') if l.startswith('Exec=')][0]
line = re.sub(r'\\(.)', lambda m: {'s': ' ', 'n': '\n', 't': '\t', 'r': '\r'}.get(m.group(1), m.group(1)), line)
words, word, quoted, i = [], None, False, 0
while i < len(line):
    c = line[i]
    if quoted and c == '\\' and line[i + 1] in '"`$\\':
        word, i = word + line[i + 1], i + 2
        continue
    if c == '"':
        quoted, word = not quoted, word or ''
    elif c == ' ' and not quoted:
        if word is not None:
            words.append(word)
        word = None
    else:
        word = (word or '') + c
    i += 1
if word is not None:
    words.append(word)
words = [w.replace('%%', '%') for w in words]
os.execv(words[0], words + sys.argv[2:])
)";

// The bundle moved to a folder whose name needs quoting in Exec, then put
// into a user's menu, started from there, put there again and taken away.
TEST_F(Bundled, AddToMenuWritesAValidEntryForTheRealPlaceAndRemoveTakesItAway) {
  ASSERT_EQ(app().error(), "");
  // The folder name holds a double quote, a per cent sign, $ and backticks, each of which the Exec
  // key's rules treat specially. A correct entry has to escape all of them for the menu to start
  // the bundle.
  const fs::path place = dir / "Apps \"q\" 100% $HOME`x`";
  fs::create_directories(place);
  // copy_symlinks copies links as links, not their targets, so the copied bundle keeps its
  // internal layout.
  fs::copy(app().dist("Greeter.app"), place / "Greeter.app", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // The bundle is given to --add-to-menu through this link. Removal later names the real place,
  // and must still find the entry that adding wrote.
  fs::create_symlink(place, dir / "link");
  // HOME points into the test's directory, so entries land under dir/home. XDG_DATA_HOME is listed
  // without value, and the expected entry path is HOME/.local/share/applications.
  const Environment home = {{"HOME", dir / "home"}, {"XDG_DATA_HOME", std::nullopt}};
  const std::string entry = dir / "home/.local/share/applications/com.example.greeter.desktop";

  // Both rounds must succeed and print "wrote". An entry kvx-bundle wrote itself is replaced,
  // never refused.
  for (int time = 0; time < 2; ++time) {  // a second time replaces the first
    ProgramResult added = bundle({"--add-to-menu", dir / "link/Greeter.app"}, home);
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_NE(added.out.find("wrote " + entry + "\n"), std::string::npos) << added.out;
  }
  std::string text = readFileOrMissing(entry);
  EXPECT_NE(text.find("Comment=Greets whoever asks\n"), std::string::npos) << text;
  // The validator is optional here; the documents test runs it unconditionally.
  if (fs::exists("/usr/bin/desktop-file-validate")) {
    ProgramResult valid = runProgram("/usr/bin/desktop-file-validate", {entry});
    // Empty output means no errors and no warnings, not just a zero status.
    EXPECT_EQ(valid.out + valid.err, "") << text;
  }
  // Started as the desktop would: Exec's one argument, unquoted by a shell.
  ProgramResult started = run("/usr/bin/env", {"python3", "-c", kStartFromEntry, entry, "from-menu"});
  EXPECT_EQ(started.status, 0) << started.err << text;
  EXPECT_TRUE(printed(started.out, "arguments = first|from-menu")) << started.out << text;

  ProgramResult removed = bundle({"--remove-from-menu", place / "Greeter.app"}, home);
  EXPECT_EQ(removed.status, 0) << removed.err;
  EXPECT_NE(removed.out.find("removed " + entry + "\n"), std::string::npos) << removed.out;
  // After removal, only directories and mimeinfo.cache may remain under the fake home. Any other
  // file kvx-bundle wrote for the menu must be gone.
  for (const auto& file : fs::recursive_directory_iterator(dir / "home")) {
    EXPECT_TRUE(file.is_directory() || file.path().filename() == "mimeinfo.cache") << file.path();
  }
}

TEST_F(Bundled, AddToMenuPutsACommandLineTreeOnTheUsersPathAndLeavesOthersAlone) {
  ASSERT_EQ(cli().error(), "");
  ASSERT_EQ(app().error(), "");
  const Environment home = {{"HOME", dir / "home"}};
  const std::string command = dir / "home/.local/bin/greeter";
  // For a command-line tree, --add-to-menu writes one command in ~/.local/bin instead of a desktop
  // entry, and prints exactly one "wrote" line.
  ProgramResult added = bundle({"--add-to-menu", cli().dist("greeter")}, home);
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(added.out, "wrote " + command + "\n");
  EXPECT_TRUE(printed(run(command, {"a"}).out, "arguments = a"));

  // Another application's entry of the same name, and a command that is no
  // link of ours: neither is replaced nor removed.
  const std::string entry = dir / "home/.local/share/applications/com.example.greeter.desktop";
  // A file with the bundle's entry name but another application's Exec line.
  writeFile(entry, "[Desktop Entry]\nExec=/opt/other/greeter\n");
  // Removing the app must refuse with status 2 and leave that entry, since it names another
  // program.
  ProgramResult foreign = bundle({"--remove-from-menu", app().dist("Greeter.app")}, home);
  EXPECT_EQ(foreign.status, 2);
  EXPECT_EQ(foreign.err, "kvx-bundle: " + entry + ": belongs to another application, and stays\n");
  EXPECT_TRUE(fs::exists(entry));
  // Removing the tree's own command still succeeds; the plain script written next then takes its
  // name.
  ASSERT_EQ(bundle({"--remove-from-menu", cli().dist("greeter")}, home).status, 0);
  // A plain script is not a link into any tree, so adding must refuse and leave its content as it
  // was.
  writeFile(command, "#!/bin/sh\n");
  ProgramResult occupied = bundle({"--add-to-menu", cli().dist("greeter")}, home);
  EXPECT_EQ(occupied.status, 2);
  EXPECT_EQ(readFileOrMissing(command), "#!/bin/sh\n");

  // The user's own entry and link of the same names are not replaced.
  ProgramResult ownEntry = bundle({"--add-to-menu", app().dist("Greeter.app")}, home);
  EXPECT_EQ(ownEntry.status, 2);
  EXPECT_EQ(ownEntry.err, "kvx-bundle: " + entry + ": a menu entry of that name is there already, not one kvx-bundle "
                          "wrote, and it stays\n");
  EXPECT_EQ(readFileOrMissing(entry), "[Desktop Entry]\nExec=/opt/other/greeter\n");
  fs::remove(command);
  // A link, but one that points elsewhere. The refusal names its target and the tree's canonical
  // path, which is why the expected text is built with fs::canonical.
  fs::create_symlink("/usr/bin/true", command);
  ProgramResult ownLink = bundle({"--add-to-menu", cli().dist("greeter")}, home);
  EXPECT_EQ(ownLink.status, 2);
  EXPECT_EQ(ownLink.err, "kvx-bundle: " + command + ": a link of that name is there already, to /usr/bin/true, not into " +
                             fs::canonical(cli().dist("greeter")).string() +
                             "; it stays (remove it to put this application's there)\n");
  EXPECT_EQ(fs::read_symlink(command), "/usr/bin/true");
  // With the foreign entry gone, the app's own add succeeds. The moved copy's add then replaces
  // that entry, which now names dir/moved.app/.
  fs::remove(entry);
  // What kvx-bundle wrote is its own to replace, also for the application moved.
  ASSERT_EQ(bundle({"--add-to-menu", app().dist("Greeter.app")}, home).status, 0);
  fs::copy(app().dist("Greeter.app"), dir / "moved.app", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  ProgramResult moved = bundle({"--add-to-menu", dir / "moved.app"}, home);
  EXPECT_EQ(moved.status, 0) << moved.err;
  EXPECT_NE(readFileOrMissing(entry).find(dir / "moved.app/"), std::string::npos) << readFileOrMissing(entry);
  // Nor an icon of the user's own of the name the application's would take.
  fs::remove(entry);
  fs::copy(app().dist("Greeter.app"), dir / "iconic.app", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // kMakeThemeIcon runs on the copy's Greeter.png, so only this copy's add reaches the theme-icon
  // path the next lines occupy.
  ASSERT_EQ(run("/usr/bin/env", {"python3", "-c", kMakeThemeIcon, dir / "iconic.app/Contents/Resources/Greeter.png"}).status, 0);
  const std::string icon = dir / "home/.local/share/icons/hicolor/48x48/apps/com.example.greeter.png";
  // The user's own file at the exact path the application's 48x48 theme icon would take.
  writeFile(icon, "mine");
  ProgramResult ownIcon = bundle({"--add-to-menu", dir / "iconic.app"}, home);
  EXPECT_EQ(ownIcon.status, 2);
  EXPECT_EQ(ownIcon.err, "kvx-bundle: " + icon + ": an icon of that name is there already, not one kvx-bundle put "
                         "there, and it stays\n");
  EXPECT_EQ(readFileOrMissing(icon), "mine");
  // The refused add wrote no desktop entry either: a refusal leaves nothing half-installed.
  EXPECT_FALSE(fs::exists(entry));

  // Three refusals: a missing path, a directory kvx-bundle did not make, and a build option mixed
  // with --add-to-menu. Each must give status 2 with the message somewhere in stderr; args[1]
  // identifies the failing case.
  for (const auto& [args, message] : std::vector<std::pair<Strings, std::string>>{
           {{"--add-to-menu", dir / "nowhere"}, dir / "nowhere: no application there"},
           {{"--add-to-menu", dir.path()}, dir.path() + ": not an application kvx-bundle made"},
           {{"--add-to-menu", cli().dist("greeter"), "--name", "x"}, "--name does not go with --add-to-menu"}}) {
    ProgramResult refused = bundle(args, home);
    EXPECT_EQ(refused.status, 2) << args[1];
    EXPECT_NE(refused.err.find(message), std::string::npos) << refused.err;
  }
}

// As the desktop opens documents with an entry: "%F" becomes their paths,
// one argument each, and nothing else is appended.
const std::string kOpenFromEntry =
    std::string(kStartFromEntry).substr(0, std::string(kStartFromEntry).find("os.execv(")) +
    "words = [x for w in words for x in (sys.argv[2:] if w == '%F' else [w])]\nos.execv(words[0], words)\n";

// The value a line "name = value" of output gives, or "".
std::string printedValue(const std::string& output, const std::string& name) {
  std::smatch m;
  // name is put into the pattern as it stands. The match must start the output or follow a
  // newline, and the second group is the rest of that line.
  return std::regex_search(output, m, std::regex("(^|\n)" + name + " = ([^\n]*)")) ? m[2].str() : "";
}

TEST_F(Bundled, ADocumentOpenedFromTheMenuReachesTheApplicationAndTheFurtherLauncherRunsItsOwnClass) {
  ASSERT_EQ(documents().error(), "");
  const std::string made = documents().dist("Greeter.app");
  // sort_keys makes the JSON text independent of dict order, so it can be compared as one string.
  const char* readTypes = "import plistlib,sys,json\n"
                          "print(json.dumps(plistlib.load(open(sys.argv[1],'rb'))['CFBundleDocumentTypes'], sort_keys=True))\n";
  // The type name is the continued description joined. The icon file name is the MIME type with
  // "/" replaced by "-": application/x-greeting gives application-x-greeting.png. The role is
  // Editor, which the properties file never sets.
  EXPECT_EQ(runProgram("/usr/bin/python3", {"-c", readTypes, made + "/Contents/Info.plist"}).out,
            "[{\"CFBundleTypeExtensions\": [\"greet\"], \"CFBundleTypeIconFile\": \"application-x-greeting.png\", "
            "\"CFBundleTypeMIMETypes\": [\"application/x-greeting\"], \"CFBundleTypeName\": \"Greeting card\", "
            "\"CFBundleTypeRole\": \"Editor\"}]\n");
  EXPECT_EQ(readFileOrMissing(made + "/Contents/Resources/application-x-greeting.png"), std::string(kPng, sizeof kPng - 1));

  // Moved to a folder whose name needs quoting, then put into a menu.
  const fs::path place = dir / "Apps \"q\" 100%";
  fs::create_directories(place);
  fs::copy(made, place / "Greeter.app", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  const Environment home = {{"HOME", dir / "home"}, {"XDG_DATA_HOME", std::nullopt}};
  ProgramResult added = bundle({"--add-to-menu", place / "Greeter.app"}, home);
  ASSERT_EQ(added.status, 0) << added.err;
  const std::string entry = dir / "home/.local/share/applications/com.example.greeter.desktop";
  // A further launcher's entry is named after the identifier with "-" and the launcher's name.
  const std::string adminEntry = dir / "home/.local/share/applications/com.example.greeter-admin.desktop";
  for (const std::string& file : {entry, adminEntry}) {
    // Unlike the earlier menu test, the validator must be present here; a missing one fails rather
    // than skips.
    ProgramResult valid = runProgram("/usr/bin/desktop-file-validate", {file});
    EXPECT_EQ(valid.status, 0) << file;
    EXPECT_EQ(valid.out + valid.err, "") << readFileOrMissing(file);
  }
  const std::string text = readFileOrMissing(entry);
  EXPECT_NE(text.find("\nMimeType=application/x-greeting;\n"), std::string::npos) << text;

  const std::string document = dir / "my card.greet";
  writeFile(document, "hello\n");
  // kOpenFromEntry replaces %F with the document's path. The expected "first|" plus the path shows
  // that the name with a space arrives as one argument, after the configured one.
  ProgramResult opened = run("/usr/bin/env", {"python3", "-c", kOpenFromEntry, entry, document});
  EXPECT_EQ(opened.status, 0) << opened.err << text;
  EXPECT_TRUE(printed(opened.out, "arguments = first|" + document)) << opened.out << text;

  // The further launcher: its own class, options, arguments and icon's name,
  // on the runtime the application ships.
  const std::string adminText = readFileOrMissing(adminEntry);
  EXPECT_NE(adminText.find("\nName=admin\n"), std::string::npos) << adminText;
  EXPECT_NE(adminText.find("\nComment=Administers greetings\n"), std::string::npos) << adminText;
  // The further launcher has no file associations, so its entry declares no MIME types.
  EXPECT_EQ(adminText.find("MimeType="), std::string::npos) << adminText;
  // Opened with the document too. The expected "admin arguments = --admin" line, matched whole,
  // shows the document is not passed to a launcher whose Exec has no %F.
  ProgramResult admin = run("/usr/bin/env", {"python3", "-c", kOpenFromEntry, adminEntry, document});
  EXPECT_EQ(admin.status, 0) << admin.err << adminText;
  // The runtime the main launcher used, taken from its output so the admin launcher can be
  // compared against the exact same path.
  const std::string runtime = printedValue(opened.out, "java.home");
  EXPECT_TRUE(runtime.starts_with((place / "Greeter.app/Contents/PlugIns/jre.bundle/").string())) << opened.out;
  // Both launchers run on the one runtime inside the moved bundle, and the admin launcher gets its
  // own java-options.
  EXPECT_TRUE(printed(admin.out, "admin on " + runtime + " as the admin")) << admin.out;
  EXPECT_TRUE(printed(admin.out, "admin arguments = --admin")) << admin.out;

  ProgramResult removed = bundle({"--remove-from-menu", place / "Greeter.app"}, home);
  EXPECT_EQ(removed.status, 0) << removed.err;
  for (const auto& file : fs::recursive_directory_iterator(dir / "home")) {
    EXPECT_TRUE(file.is_directory() || file.path().filename() == "mimeinfo.cache") << file.path();
  }
}

TEST_F(Bundled, ACommandLineTreesFurtherLauncherRunsOnItsRuntimeWhereverTheTreeIs) {
  ASSERT_EQ(cliLaunchers().error(), "");
  fs::copy(cliLaunchers().dist("greeter"), dir / "moved", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // The moved tree's second command, started directly: its configured "--admin" comes before the
  // given "x y".
  ProgramResult admin = run(dir / "moved/bin/admin", {"x y"});
  EXPECT_EQ(admin.status, 0) << admin.err;
  EXPECT_TRUE(printed(admin.out, "admin on " + dir / "moved/.kestrovel/jre as the admin")) << admin.out;
  EXPECT_TRUE(printed(admin.out, "admin arguments = --admin|x y")) << admin.out;
  EXPECT_TRUE(printed(run(dir / "moved/bin/greeter", {"z"}).out, "arguments = z"));

  // Into the user's PATH: each command of the tree.
  const Environment home = {{"HOME", dir / "home"}};
  ProgramResult added = bundle({"--add-to-menu", dir / "moved"}, home);
  ASSERT_EQ(added.status, 0) << added.err;
  // Each command of the tree gets its own link, in the order shown: admin, then greeter.
  EXPECT_EQ(added.out, "wrote " + dir / "home/.local/bin/admin" + "\nwrote " + dir / "home/.local/bin/greeter" + "\n");
  EXPECT_TRUE(printed(run(dir / "home/.local/bin/admin", {}).out, "admin arguments = --admin"));
  ASSERT_EQ(bundle({"--remove-from-menu", dir / "moved"}, home).status, 0);
  // Removing the tree takes away both links it wrote and nothing else.
  EXPECT_TRUE(fs::is_empty(dir / "home/.local/bin"));
}

TEST_F(Bundled, EachRefusalOfADocumentOrLauncherIsOneLineAndLeavesNothingBehind) {
  // A document type with no icon key.
  writeFile(dir / "doc.properties", "extension=greet\nmime-type=application/x-greeting\n");
  // Here the icon is a properties file, so kvx-bundle must refuse it as not a PNG image.
  writeFile(dir / "doc-icon.properties", "extension=greet\nmime-type=application/x-greeting\nicon=" + dir / "doc.properties\n");
  writeFile(dir / "missing-class.properties", "main-class=com.example.Missing\n");
  struct Case {
    Strings args;
    std::string message;
  } cases[] = {
      {{"--type", "cli", "--file-associations", dir / "doc.properties"},
       "--file-associations goes only with --type app, or a package with --linux-shortcut: documents are opened "
       "through a desktop entry, and a command-line tree has none"},
      {{"--file-associations", dir / "doc-icon.properties"},
       "--file-associations " + dir / "doc-icon.properties" + ": icon " + dir / "doc.properties" + ": not a PNG image"},
      {{"--add-launcher", "admin=" + dir / "missing-class.properties"},
       "--add-launcher admin=" + dir / "missing-class.properties" +
           ": main class com.example.Missing is in none of the jars of " + input() + ": greeter.jar, libs/words.jar"},
      {{"--add-launcher", "Greeter=" + dir / "missing-class.properties"},
       "--add-launcher Greeter=" + dir / "missing-class.properties" + ": Greeter is the application's own launcher"},
      {{"--add-launcher", "admin=" + dir / "nowhere.properties"}, "--add-launcher admin=" + dir / "nowhere.properties" + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // --no-runtime keeps jlink out of these cases. dest/sub has a parent that does not exist yet,
    // so a refusal that created even the parent would show after the loop.
    Strings args = {"--name", "Greeter", "--input", input(), "--dest", dir / "dest/sub", "--no-runtime"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramResult refused = bundle(args);
    EXPECT_EQ(refused.status, 2);
    // A message ending in ": " is followed by a reason from elsewhere, here why the missing
    // properties file could not be read. Only the prefix is compared, and stderr must still be
    // exactly one line.
    if (c.message.ends_with(": ")) {
      EXPECT_TRUE(refused.err.starts_with("kvx-bundle: " + c.message)) << refused.err;
      EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    } else {
      EXPECT_EQ(refused.err, "kvx-bundle: " + c.message + "\n");
    }
  }
  // No case may leave even the parent of its destination.
  EXPECT_FALSE(fs::exists(dir / "dest"));
}

TEST_F(Bundled, AppContentLiesBesideTheInputAndJlinkOptionsReplaceTheDefaults) {
  ASSERT_EQ(workings().error(), "");
  EXPECT_EQ(readFileOrMissing(workings().dist("greeter/NOTICE")), "the notice\n");
  EXPECT_EQ(readFileOrMissing(workings().dist("greeter/conf/greeter.conf")), "loud=yes\n");
  // The defaults leave out the header files; these options keep them.
  EXPECT_TRUE(fs::exists(workings().dist("greeter/.kestrovel/jre/include/jni.h")));
  // The cli build used kvx-bundle's default jlink options, so its runtime has no include
  // directory; this contrasts with the workings build.
  EXPECT_FALSE(fs::exists(cli().dist("greeter/.kestrovel/jre/include")));
  ProgramResult started = run(workings().dist("greeter/bin/greeter"), {"a"});
  EXPECT_EQ(started.status, 0) << started.err;
  EXPECT_TRUE(printed(started.out, "arguments = a")) << started.out;
}

TEST_F(Bundled, AResourceDirectorysDesktopEntryTakesThePlaceOfTheGeneratedOne) {
  const std::string entry = "[Desktop Entry]\nType=Application\nName=Greeter, my way\nExec=greeter\n";
  writeFile(dir / "resources/Greeter.desktop", entry);
  // --no-runtime makes this fast enough to build in the test itself instead of sharing. --verbose
  // is there because the note about the replaced entry only appears in verbose output.
  ProgramResult made = bundle({"--name", "Greeter", "--input", input(), "--dest", dir / "dist", "--no-runtime",
                               "--resource-dir", dir / "resources", "--verbose"});
  ASSERT_EQ(made.status, 0) << made.err;
  // The resource directory's entry is copied byte for byte, under the same file name, in place of
  // the generated one.
  EXPECT_EQ(readFileOrMissing(dir / "dist/Greeter.app/Contents/Resources/Greeter.desktop"), entry);
  EXPECT_NE(made.err.find("Greeter.desktop in place of the generated"), std::string::npos) << made.err;
}

TEST_F(Bundled, APreparedRuntimeIsShippedInTheFormEachTypeNeeds) {
  ASSERT_EQ(app().error(), "");
  ASSERT_EQ(cli().error(), "");
  // The command-line tree's plain home becomes a runtime bundle, and the
  // bundle's home a plain one.
  ProgramResult madeApp = bundle({"--name", "Again", "--input", input(), "--dest", dir / "dist",
                                  "--runtime-image", cli().dist("greeter/.kestrovel/jre")});
  ASSERT_EQ(madeApp.status, 0) << madeApp.err;
  // The app's jre.bundle is given to a cli build, which must ship its Contents/Home as a plain
  // runtime.
  ProgramResult madeCli = bundle({"--type", "cli", "--name", "again", "--input", input(), "--dest",
                                  dir / "dist", "--runtime-image", app().dist("Greeter.app/Contents/PlugIns/jre.bundle")});
  ASSERT_EQ(madeCli.status, 0) << madeCli.err;

  ProgramResult startedApp = run(dir / "dist/Again.app/Contents/MacOS/Again", {});
  ASSERT_EQ(startedApp.status, 0) << startedApp.err;
  EXPECT_TRUE(printed(startedApp.out, "java.home = " + dir / "dist/Again.app/Contents/PlugIns/jre.bundle/Contents/Home"))
      << startedApp.out;
  ProgramResult startedCli = run(dir / "dist/again/bin/again", {});
  ASSERT_EQ(startedCli.status, 0) << startedCli.err;
  EXPECT_TRUE(printed(startedCli.out, "java.home = " + dir / "dist/again/.kestrovel/jre")) << startedCli.out;
}

// A plain runtime home of a release below the one the jars need: accepted
// by a launcher that did not know better, it would fail to load the class.
void layOutOldRuntime(const std::string& home) {
  // Only the release file's version says this home is too old. The libjli.so copied from JDK 17
  // makes it otherwise look loadable.
  writeFile(home + "/release", "JAVA_VERSION=\"11.0.2\"\n");
  fs::create_directories(home + "/lib");
  fs::copy_file(kJdk17 + "/lib/libjli.so", home + "/lib/libjli.so");
}

TEST_F(Bundled, WithoutARuntimeTheInstalledOnesServeWithinTheRangeTheClassesNeed) {
  // With --no-runtime the tree ships no runtime directory, so the launcher must choose an
  // installed one.
  ProgramResult made = bundle({"--type", "cli", "--name", "greeter", "--input", input(), "--dest",
                               dir / "dist", "--no-runtime"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_FALSE(fs::exists(dir / "dist/greeter/.kestrovel/jre"));

  // JAVA_HOME here is a JDK that meets the classes' release, so the launcher uses it.
  ProgramResult withJavaHome = run(dir / "dist/greeter/bin/greeter", {"x"}, {{"JAVA_HOME", kJdk17}});
  ASSERT_EQ(withJavaHome.status, 0) << withJavaHome.err;
  EXPECT_TRUE(printed(withJavaHome.out, "java.home = " + kJdk17)) << withJavaHome.out;
  // The classes are compiled for 17: an older JAVA_HOME is passed over for
  // the installed runtimes.
  layOutOldRuntime(dir / "old-java");
  // The old JAVA_HOME is passed over. The date line shows the program still ran, on an installed
  // runtime, and java.home is not the old home.
  ProgramResult tooOld = run(dir / "dist/greeter/bin/greeter", {"x"}, {{"JAVA_HOME", dir / "old-java"}});
  ASSERT_EQ(tooOld.status, 0) << tooOld.err;
  EXPECT_TRUE(printed(tooOld.out, "date = 2024-02-29")) << tooOld.out;
  EXPECT_EQ(tooOld.out.find("java.home = " + dir / "old-java"), std::string::npos) << tooOld.out;

  // A range nobody meets: the launcher's English text says so, naming the application.
  ProgramResult picky = bundle({"--type", "cli", "--name", "picky", "--input", input(), "--dest",
                                dir / "dist", "--no-runtime", "--min-java", "99"});
  ASSERT_EQ(picky.status, 0) << picky.err;
  ProgramResult refused = run(dir / "dist/picky/bin/picky", {});
  EXPECT_EQ(refused.status, 1);
  // The locale variables are among the entries quietEnvironment lists without value. The text
  // expected is the English one, naming the command, and the exit status is 1, not kvx-bundle's 2.
  EXPECT_EQ(refused.err, "ERROR: Java 99 or later is needed to run picky. Please install it and start the application again.\n");
}

// A JDK whose jdeps fails the way the real one does, with its own message.
void layOutFailingJdk(const std::string& home) {
  // jdeps prints its message on stdout and a trace line on stderr, then exits 1. The expected
  // refusal, "jdeps failed: the jars could not be analysed", drops the "Error: " prefix and the
  // stderr line.
  writeFile(home + "/release", "JAVA_VERSION=\"17.0.99\"\n");
  writeFile(home + "/bin/jdeps", "#!/bin/sh\necho 'Error: the jars could not be analysed'\necho '\tat Stack.trace' >&2\nexit 1\n");
  // This jlink exists only so the check that --jdk has bin/jlink passes and the run reaches jdeps.
  writeFile(home + "/bin/jlink", "#!/bin/sh\nexit 0\n");
  // The scripts must be executable to be run at all.
  chmod((home + "/bin/jdeps").c_str(), 0755);
  chmod((home + "/bin/jlink").c_str(), 0755);
}

TEST_F(Bundled, EachRefusalIsOneLineAndLeavesNothingBehind) {
  const std::string jarsDir = input();
  // words.jar was made without --main-class, so a directory holding only it offers no Main-Class.
  writeFile(dir / "no-main/words.jar", readFileOrMissing(jarsDir + "/libs/words.jar"));
  fs::copy(jarsDir, dir / "broken", fs::copy_options::recursive);
  // --main-jar names a jar that can be read, so the refusal comes from reading this unreadable
  // extra one.
  writeFile(dir / "broken/extra.jar", "not a zip");
  // A bin/java but no bin/jlink: the layout of a plain runtime, which --jdk refuses.
  writeFile(dir / "jre-only/bin/java", "");
  layOutFailingJdk(dir / "failing-jdk");
  // An application already at the destination, with a file of the user's inside.
  writeFile(dir / "taken/Greeter.app/mine", "kept");
  writeFile(dir / "bad-messages/Contents/Resources/en.lproj/Localizable.strings", "\"key\" = \"unclosed;\n");
  writeFile(dir / "config.plist", "<plist><dict><key>CFBundleName</key><string>x</string></dict></plist>");
  // kvx-embed makes a stub that already carries a configuration; --stub refuses one like that.
  ProgramResult embedded = runProgram(KVX_BUILD_DIR "/kvx-embed", {dir / "config.plist", dir / "embedded"});
  ASSERT_EQ(embedded.status, 0) << embedded.err;
  struct Case {
    Strings args;
    std::string dest;
    std::string message;
  } cases[] = {
      {{"--input", dir / "nowhere"}, dir / "d1/sub", "--input " + dir / "nowhere" + ": no such directory"},
      {{"--input", jarsDir, "--main-class", "com.example.Missing"}, dir / "d2/sub",
       "main class com.example.Missing is in none of the jars of " + jarsDir + ": greeter.jar, libs/words.jar"},
      {{"--input", dir / "no-main"}, dir / "d3/sub",
       dir / "no-main/words.jar" + " names no Main-Class in its manifest; name the class with --main-class"},
      {{"--input", dir / "broken", "--main-jar", "greeter.jar"}, dir / "d4/sub",
       dir / "broken/extra.jar" + ": not a jar that can be read (Not a zip archive)"},
      {{"--input", jarsDir, "--jdk", dir / "jre-only"}, dir / "d5/sub",
       "--jdk " + dir / "jre-only" + ": it has no bin/jlink (a runtime rather than a JDK?)"},
      {{"--input", jarsDir, "--jdk", dir / "failing-jdk"}, dir / "d6/sub",
       "jdeps failed: the jars could not be analysed"},
      {{"--input", jarsDir, "--jdk", kJdk17, "--add-modules", "no.such.module"}, dir / "d7/sub",
       "jlink failed: Module no.such.module not found"},
      {{"--input", jarsDir, "--no-runtime", "--messages", dir / "bad-messages"}, dir / "d8/sub",
       dir / "bad-messages/Contents/Resources/en.lproj/Localizable.strings: "},
      {{"--input", jarsDir, "--no-runtime", "--stub", dir / "embedded"}, dir / "d9/sub",
       dir / "embedded" + ": carries a configuration already (a command-line launcher, not the plain stub)"},
      {{"--input", jarsDir, "--no-runtime"}, dir / "taken",
       dir / "taken/Greeter.app" + " exists already; kvx-bundle never replaces an application"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Each case has its own destination, d1 to d9, each with a parent that does not exist yet, so
    // after the loop each can be checked on its own.
    Strings args = {"--name", "Greeter", "--dest", c.dest};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramResult refused = bundle(args);
    EXPECT_EQ(refused.status, 2);
    // A message that ends in ": " is followed by the parser's own reason.
    if (c.message.ends_with(": ")) {
      EXPECT_TRUE(refused.err.starts_with("kvx-bundle: " + c.message)) << refused.err;
      EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    } else {
      EXPECT_EQ(refused.err, "kvx-bundle: " + c.message + "\n");
    }
    // Refusals print nothing on stdout; the one line goes to stderr.
    EXPECT_EQ(refused.out, "");
  }
  for (const char* made : {"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9"}) EXPECT_FALSE(fs::exists(dir / made)) << made;
  EXPECT_EQ(readFileOrMissing(dir / "taken/Greeter.app/mine"), "kept");
  // The taken destination still holds exactly one entry, the existing Greeter.app.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "taken"), fs::directory_iterator()), 1);
}

// The first entry of dir whose name begins with prefix, or "".
std::string entryStartingWith(const std::string& dir, const std::string& prefix) {
  // The error_code form makes a missing directory yield no entries, returning "" instead of
  // throwing while the run has not created it yet.
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ignored)) {
    if (entry.path().filename().string().starts_with(prefix)) return entry.path().string();
  }
  return "";
}

TEST_F(Bundled, AnInterruptedRunLeavesNothingBehind) {
  // Started without waiting, so the test can watch the destination while kvx-bundle works.
  RunningProgram making(kBundle, {"--name", "Greeter", "--input", input(), "--dest", dir / "dest/sub",
                                  "--jdk", kJdk17});
  // Interrupted while the runtime is being made, with the rest laid out.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::string partial;
  // Polls every 20 ms for up to 120 s until the hidden partial directory has Contents/PlugIns,
  // where the runtime goes. While no partial exists, the checked path is "/Contents/PlugIns",
  // which is not expected to exist.
  while (std::chrono::steady_clock::now() < deadline &&
         !fs::exists((partial = entryStartingWith(dir / "dest/sub", ".Greeter.app.partial-")) + "/Contents/PlugIns")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Info.plist shows the rest was laid out before the runtime. If the deadline passed first, this
  // fails instead of interrupting too early.
  ASSERT_TRUE(fs::exists(partial + "/Contents/Info.plist")) << "the run never reached the runtime";
  kill(making.pid(), SIGINT);
  ProgramResult interrupted = making.wait();
  // 128 plus the signal number is the exit status the test expects for a run ended by SIGINT.
  EXPECT_EQ(interrupted.status, 128 + SIGINT) << interrupted.err;
  EXPECT_EQ(interrupted.err, "kvx-bundle: interrupted by SIGINT\n");
  // The partial directory and the destination's parents must all be gone.
  EXPECT_FALSE(fs::exists(dir / "dest"));
}

// Which options the help explains is tested against the option table
// (tests/tools); here, that the program prints all of it.
TEST(BundleTool, HelpShowsTheWholeTextAndNoArgumentsGiveTheUsage) {
  // A plain TEST, not Bundled, so it runs even when no JDK 17 is installed.
  ProgramResult help = runProgram(kBundle, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: kvx-bundle --name NAME --input DIR --dest DIR")) << help.out;
  EXPECT_NE(help.out.find("\n  --name NAME "), std::string::npos) << help.out;
  EXPECT_TRUE(help.out.ends_with("2 with one line naming the problem otherwise.\n")) << help.out;
  // With no arguments, the usage goes to stderr with status 2, the same status as every other
  // refusal.
  ProgramResult none = runProgram(kBundle, {});
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(none.err.starts_with("usage: kvx-bundle")) << none.err;
}

}  // namespace
}  // namespace kvx::test
