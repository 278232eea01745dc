// What the options for the application's working directory, arguments, -J
// options, class path, splash image and modules refuse, and what they
// write into the configuration the launcher reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bundle/app_configuration.h"
#include "bundle/bundle_options.h"
#include "bundle/launch_shape.h"
#include "test_support/temp_dir.h"
#include "test_support/bundle_arguments.h"

namespace kvx::bundle {
namespace {

using Args = std::vector<std::string>;

using test::withRequired;

// Each case adds one bad option to the arguments withRequired supplies, so the refusal can only
// come from that option. The class-path cases show the checks run on each colon-separated entry:
// an absolute one, one climbing out through "..", and an empty one between two colons are each
// named on their own.
TEST(LaunchShapeOptions, EachMistakeIsOneLineNamingTheOption) {
  struct Case {
    Args args;
    const char* error;
  } cases[] = {
      {withRequired({"--arguments", "a", "--default-arguments", "b"}),
       "--arguments and --default-arguments exclude each other: the first always go before the user's arguments, "
       "the second only stand in when the user gives none"},
      {withRequired({"--working-dir", ""}), "--working-dir needs a directory (\".\" for the input's own)"},
      {withRequired({"--class-path", "a.jar:/opt/b.jar"}),
       "--class-path: \"/opt/b.jar\" is absolute; give it relative to --input"},
      {withRequired({"--class-path", "a.jar:lib/../../b.jar"}),
       "--class-path: \"lib/../../b.jar\" leaves the input; only its files are shipped"},
      {withRequired({"--class-path", "a.jar::b.jar"}), "--class-path: an empty entry"},
      {withRequired({"--class-path", "a.jar", "--module", "hello.mod"}),
       "--class-path and --module exclude each other: a modular application's other jars form its class path"},
      {withRequired({"--splash", "../splash.png"}),
       "--splash: \"../splash.png\" leaves the input; only its files are shipped"},
      {withRequired({"--default-modules", "--no-runtime"}),
       "--default-modules is for a runtime made with jlink; it does not go with --no-runtime"},
      {withRequired({"--default-modules", "--runtime-image", "jre"}),
       "--default-modules is for a runtime made with jlink; it does not go with --runtime-image"},
      {withRequired({"--check-run", "--version", "--no-runtime"}),
       "--check-run is for a runtime made with jlink; it does not go with --no-runtime"},
      {withRequired({"--check-run", "open \"my file"}), "--check-run: a \" is left open in \"open \"my file\""},
      {withRequired({"--allow-passthrough=yes"}), "--allow-passthrough takes no value"},
      {withRequired({"--working-dir", "a", "--working-dir", "b"}), "--working-dir is given twice"},
  };
  for (const Case& c : cases) test::expectRefused(c.args, c.error);
  std::string error;
  // ".." counts as leaving the input only when it is a whole path part, so "..a.jar" and "x..y",
  // which merely contain two dots, parse.
  ASSERT_TRUE(parseBundleOptions(withRequired({"--class-path", "..a.jar:lib/*:x..y/b.jar"}), &error)) << error;
}

TEST(LaunchShapeOptions, EveryClassPathEntryTheSplashAndARelativeWorkingDirectoryMustBeInTheInput) {
  test::TempDir dir;
  test::writeFile(dir / "in/main.jar", "");
  test::writeFile(dir / "in/splash.png", "");
  std::filesystem::create_directories(dir / "in/lib");
  BundleOptions options;
  options.input = dir / "in";
  std::string error;
  options.classPath = "main.jar:lib/*:*";
  options.splash = "splash.png";
  EXPECT_TRUE(checkLaunchShapeInput(options, &error)) << error;
  options.classPath = "main.jar:missing/*";
  EXPECT_FALSE(checkLaunchShapeInput(options, &error));
  // The error carries the full path under the input, not the entry as it was given.
  EXPECT_EQ(error, "--class-path: " + dir / "in/missing/*" + ": no such file in the input");
  // The class path is set back to one that passes, so the next refusal can only come from the
  // splash.
  options.classPath = "main.jar";
  options.splash = "splash.jpg";
  EXPECT_FALSE(checkLaunchShapeInput(options, &error));
  EXPECT_EQ(error, "--splash: " + dir / "in/splash.jpg" + ": no such file in the input");
  // Dropping the splash keeps its failure out of the working-directory checks that follow.
  options.splash.reset();
  // An absolute path or one starting with ${ is not looked for under the input, so /srv/anywhere
  // passes though nothing is created there.
  for (const char* given : {".", "lib", "/srv/anywhere", "${HOME}"}) {
    options.workingDir = given;
    EXPECT_TRUE(checkLaunchShapeInput(options, &error)) << given << ": " << error;
  }
  // main.jar exists but is a file, and a working directory has to be a directory.
  options.workingDir = "main.jar";
  EXPECT_FALSE(checkLaunchShapeInput(options, &error));
  EXPECT_EQ(error, "--working-dir: " + dir / "in/main.jar" + ": no such directory in the input");
}

// The configuration as the launcher reads it, for each type.
struct Made {
  plist::Value configuration;
  // top gives nullptr for an absent key, which is how these checks see that an option left unset
  // writes nothing.
  const plist::Value* top(const char* key) const { return configuration.get(key); }
  // vm looks the key up inside the JavaVM dictionary nested in the configuration.
  const plist::Value* vm(const char* key) const { return configuration.get("JavaVM")->get(key); }
};

// The options are taken by value, so a caller can change its own copy and call again. The
// main-class choice and the two jars are fixed, with app.jar as the main jar.
Made make(BundleOptions options) {
  BundleLayout layout = layoutFor(options.type, options.name);
  MainClassChoice main{"com.example.Main", "app.jar", "17"};
  std::vector<std::string> jars = {"app.jar", "libs/a.jar"};
  return Made{applicationConfiguration({options, layout, main, jars, std::nullopt})};
}

TEST(LaunchShapeConfiguration, ByDefaultTheApplicationStartsWhereItsUserIsAndFindsItsInputByOneName) {
  BundleOptions options;
  options.name = "Hello";
  Made app = make(options);
  EXPECT_EQ(*app.top("kvx.keepWorkingDirectory"), plist::Value::boolean(true));
  EXPECT_EQ(app.top("kvx.appDir"), nullptr) << "a bundle's root is its input";
  for (const char* key : {"kvx.allowPassthrough", "kvx.argumentsOnlyWhenNone", "kvx.requireWorkingDirectory"}) {
    EXPECT_EQ(app.top(key), nullptr) << key;
  }
  for (const char* key : {"WorkingDirectory", "SplashFile", "ArgumentArray"}) EXPECT_EQ(app.vm(key), nullptr) << key;

  // Changing only the type shows the cli layout writing kvx.appDir as lib, where the app type
  // leaves that key out.
  options.type = BundleType::Cli;
  Made cli = make(options);
  EXPECT_EQ(*cli.top("kvx.keepWorkingDirectory"), plist::Value::boolean(true));
  EXPECT_EQ(*cli.top("kvx.appDir"), plist::Value::string("lib"));
}

TEST(LaunchShapeConfiguration, EachOptionWritesItsKeys) {
  BundleOptions options;
  options.name = "Hello";
  options.type = BundleType::Cli;
  options.workingDir = "data";
  options.defaultArguments = {"--open", "${launcher:kvx.appDir}/default.txt"};
  options.allowPassthrough = true;
  options.classPath = "libs/*:conf";
  options.splash = "images/splash.png";
  Made cli = make(options);
  EXPECT_EQ(cli.top("kvx.keepWorkingDirectory"), nullptr) << "a chosen directory needs no keeping";
  EXPECT_EQ(*cli.top("kvx.requireWorkingDirectory"), plist::Value::boolean(true)) << "nor a start elsewhere";
  EXPECT_EQ(*cli.top("kvx.allowPassthrough"), plist::Value::boolean(true));
  EXPECT_EQ(*cli.top("kvx.argumentsOnlyWhenNone"), plist::Value::boolean(true));
  // The relative directory data is written below ${launcher:kvx.appDir}, the same key the default
  // arguments refer to.
  EXPECT_EQ(*cli.vm("WorkingDirectory"), plist::Value::string("${launcher:kvx.appDir}/data"));
  EXPECT_EQ(*cli.vm("ArgumentArray"), plist::Value::array({plist::Value::string("--open"),
                                                           plist::Value::string("${launcher:kvx.appDir}/default.txt")}));
  // For the cli type the splash, like the class path, sits under lib of the application root.
  EXPECT_EQ(*cli.vm("SplashFile"), plist::Value::string("${launcher:sys.appRootDir}/lib/images/splash.png"));
  // The main jar was left out of the entries: it goes first.
  EXPECT_EQ(*cli.vm("ClassPath"), plist::Value::string("${launcher:sys.appRootDir}/lib/app.jar:"
                                                       "${launcher:sys.appRootDir}/lib/libs/*:"
                                                       "${launcher:sys.appRootDir}/lib/conf"));
  // For the app type the entries sit directly under the application root. Because app.jar is named
  // among the entries, it keeps its place after conf instead of being put first.
  options.type = BundleType::App;
  options.classPath = "conf:app.jar";
  EXPECT_EQ(*make(options).vm("ClassPath"),
            plist::Value::string("${launcher:sys.appRootDir}/conf:${launcher:sys.appRootDir}/app.jar"));
}

TEST(LaunchShapeConfiguration, AWorkingDirectoryIsTakenBelowTheInputUnlessItIsAbsoluteOrAVariable) {
  struct Case {
    const char* given;
    const char* written;
  } cases[] = {
      {".", "${launcher:kvx.appDir}"},
      {"data/in", "${launcher:kvx.appDir}/data/in"},
      {"/srv/app", "/srv/app"},
      {"${launcher:sys.mainBundle}", "${launcher:sys.mainBundle}"},
      {"${HOME}/work", "${HOME}/work"},
  };
  // Only a relative path gets the prefix: "." becomes the prefix alone with no trailing slash, and
  // paths starting with / or ${ pass unchanged.
  for (const Case& c : cases) EXPECT_EQ(workingDirectoryValue(c.given), c.written) << c.given;
}

}  // namespace
}  // namespace kvx::bundle
