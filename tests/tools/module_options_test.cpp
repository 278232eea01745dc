// A modular application's options, its declaration as kvx-bundle reads it,
// and the modules the runtime will resolve from its module path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bundle/bundle_options.h"
#include "bundle/javafx_libraries.h"
#include "bundle/module_info.h"
#include "bundle/module_path.h"
#include "test_support/bundle_arguments.h"
#include "test_support/temp_dir.h"

namespace kvx::bundle {
namespace {

using Args = std::vector<std::string>;

using test::withRequired;

// Each --module-path adds to the path. An empty entry between two colons is dropped rather than
// refused, and the three entries keep the order given.
TEST(ModuleOptions, ThePathRepeatsAndSplitsAtColons) {
  std::string error;
  std::optional<BundleOptions> o = parseBundleOptions(
      withRequired({"--module", "hello.app/hello.Main", "--module-path", "mods::/opt/fx/lib", "--module-path=more"}),
      &error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->module, "hello.app/hello.Main");
  EXPECT_EQ(modulePathEntries(o->modulePath), (Args{"mods", "/opt/fx/lib", "more"}));
}

// Each bad --module shows one rule: both sides of the slash must be present, there is at most one
// slash, no part between dots is empty, no space is allowed, and no part begins with a digit.
TEST(ModuleOptions, EachRefusalIsOneLineNamingTheOption) {
  struct Case {
    Args args;
    const char* error;
  } cases[] = {
      {withRequired({"--module", "m", "--main-jar", "app.jar"}),
       "--module and --main-jar exclude each other: a modular application starts from its module"},
      {withRequired({"--module", "m", "--main-class", "a.Main"}),
       "--module and --main-class exclude each other: name the class as --module m/CLASS"},
      {withRequired({"--module", "m", "--add-launcher", "tool=tool.properties"}),
       "--add-launcher does not go with --module yet: a further launcher starts a main class from the class path"},
      {withRequired({"--module-path", "mods"}),
       "--module-path goes only with --module, which names the module that starts"},
      {withRequired({"--module", "m/"}), "--module \"m/\": a module name, or NAME/CLASS (hello.app or hello.app/hello.Main)"},
      {withRequired({"--module", "/a.Main"}),
       "--module \"/a.Main\": a module name, or NAME/CLASS (hello.app or hello.app/hello.Main)"},
      {withRequired({"--module", "m/a/b"}),
       "--module \"m/a/b\": a module name, or NAME/CLASS (hello.app or hello.app/hello.Main)"},
      {withRequired({"--module", ""}), "--module \"\": a module name, or NAME/CLASS (hello.app or hello.app/hello.Main)"},
      // The rest of the value would reach the runtime as part of the class's name.
      {withRequired({"--module", "m.one/m.one.Main -Dx=1"}),
       "--module \"m.one/m.one.Main -Dx=1\": a module name, or NAME/CLASS (hello.app or hello.app/hello.Main)"},
      {withRequired({"--module", "m..one"}),
       "--module \"m..one\": a module name, or NAME/CLASS (hello.app or hello.app/hello.Main)"},
      {withRequired({"--module", "m/1.Main"}),
       "--module \"m/1.Main\": a module name, or NAME/CLASS (hello.app or hello.app/hello.Main)"},
      {withRequired({"--module", "m", "--module", "n"}), "--module is given twice"},
  };
  for (const Case& c : cases) test::expectRefused(c.args, c.error);
}

// As jpackage allows, the modules may be all there is; what would have to
// lie in an input is refused without one.
TEST(ModuleOptions, AModularApplicationNeedsNoInputButThenNothingMayLieInOne) {
  const Args modulesAlone = {"--name", "Hello", "--dest", "out", "--module", "m", "--module-path", "mods"};
  std::string error;
  std::optional<BundleOptions> o = parseBundleOptions(modulesAlone, &error);
  ASSERT_TRUE(o) << error;
  // An input left out reads back as an empty string.
  EXPECT_EQ(o->input, "");
  // Working directories that need no input (".", an absolute path, or one starting with ${) still
  // parse; a relative one such as data is refused below.
  for (const char* workingDir : {".", "/srv/hello", "${HOME}"}) {
    Args args = modulesAlone;
    args.insert(args.end(), {"--working-dir", workingDir});
    EXPECT_TRUE(parseBundleOptions(args, &error)) << workingDir << ": " << error;
  }
  struct Case {
    Args more;
    const char* error;
  } cases[] = {
      {{"--working-dir", "data"},
       "--working-dir \"data\": there is no --input to hold it; give \".\", an absolute path or one beginning with ${"},
      {{"--splash", "splash.png"}, "--splash splash.png: there is no --input to hold it"},
  };
  for (const Case& c : cases) {
    Args args = modulesAlone;
    args.insert(args.end(), c.more.begin(), c.more.end());
    test::expectRefused(args, c.error);
  }
  test::expectRefused({"--name", "Hello", "--dest", "out", "--module", "m"},
                      "--module m without --input needs --module-path: the modules are all the application has");
}

// Reads the compiled module declaration kept among the fixtures, found through KVX_SOURCE_DIR. A
// missing file gives an empty string, which the reading test stops at with
// ASSERT_FALSE(bytes.empty()).
std::string fixture() {
  std::ifstream in(KVX_SOURCE_DIR "/tests/fixtures/modules/module-info.class", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ModuleInfo, ReadsTheNameTheMainClassAndWhatItRequires) {
  std::string bytes = fixture();
  ASSERT_FALSE(bytes.empty());
  std::optional<ModuleInfo> info = readModuleInfo(bytes);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->name, "hello.mod");
  EXPECT_EQ(info->mainClass, "hello.mod.Main");
  // requiredModules keeps the declaration's order, java.base included.
  EXPECT_EQ(info->requiredModules, (Args{"java.base", "java.logging"}));
  // classFileMajor is the major version read from the class file's header.
  EXPECT_EQ(info->classFileMajor, 61);
}

// A file cut short anywhere is no declaration, never a read past its end.
TEST(ModuleInfo, AFileCutShortAnywhereDeclaresNothing) {
  std::string bytes = fixture();
  // Every prefix from empty up to one byte short is tried, so a cut lands inside each field in
  // turn.
  for (size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_FALSE(readModuleInfo(std::string_view(bytes).substr(0, length))) << length;
  }
  std::string ordinaryClass = bytes;
  // Zeroing the first byte breaks the class file magic.
  ordinaryClass[0] = '\0';
  EXPECT_FALSE(readModuleInfo(ordinaryClass));
}

// Without a manifest name, the file name loses .jar and everything from the first dash followed by
// a digit. Characters that are neither letters nor digits become dots, runs of them collapse to
// one, and leading or trailing ones go, so _x__y- becomes x.y. A manifest name, when given, is
// used unchanged.
TEST(ModulePath, AutomaticNamesAreTheManifestsOrTheFileNamesWithoutVersion) {
  struct Case {
    std::string file;
    std::optional<std::string> manifest;
    std::string name;
  } cases[] = {
      {"commons-lang3-3.12.0.jar", std::nullopt, "commons.lang3"},
      {"foo-bar.jar", std::nullopt, "foo.bar"},
      {"guava-31.1-jre.jar", std::nullopt, "guava"},
      {"_x__y-.jar", std::nullopt, "x.y"},
      {"anything-1.0.jar", "com.example.lib", "com.example.lib"},
  };
  for (const Case& c : cases) EXPECT_EQ(automaticModuleName(c.file, c.manifest), c.name) << c.file;
}

// Builds a module entry with no path; isExplicit false marks it as an automatic module.
ModuleFile module(std::string name, bool isExplicit, Args required = {}) {
  ModuleFile file;
  file.name = std::move(name);
  file.isExplicit = isExplicit;
  file.requiredModules = std::move(required);
  return file;
}

// Keeps the order resolvedModules returned, since the comparisons below check that order.
std::vector<std::string> namesOf(const std::vector<ModuleFile>& modules) {
  std::vector<std::string> names;
  for (const ModuleFile& m : modules) names.push_back(m.name);
  return names;
}

// What decides which of JavaFX's libraries come along: a module nobody
// requires (javafx.web) stays out, unless an automatic module is reached.
TEST(ModulePath, TheRuntimeResolvesWhatTheMainModuleRequires) {
  // java.base, java.desktop and jdk.jsobject are required but not in this list, and they do not
  // appear in any result, which holds only listed modules.
  std::vector<ModuleFile> modules = {
      module("javafx.base", true, {"java.base"}),
      module("javafx.graphics", true, {"javafx.base", "java.desktop"}),
      module("javafx.controls", true, {"javafx.graphics"}),
      module("javafx.web", true, {"javafx.controls", "jdk.jsobject"}),
      module("app", true, {"javafx.controls"}),
      module("tool", true, {"lib.auto"}),
      module("lib.auto", false),
      module("other.auto", false),
  };
  // Required modules come before the modules requiring them. javafx.web requires controls but
  // nothing requires it, so it stays out.
  EXPECT_EQ(namesOf(resolvedModules(modules, "app")), (Args{"javafx.base", "javafx.graphics", "javafx.controls", "app"}));
  // Reaching lib.auto brings other.auto too, though nothing names it: once one automatic module is
  // resolved, every automatic module in the list is.
  EXPECT_EQ(namesOf(resolvedModules(modules, "tool")), (Args{"tool", "lib.auto", "other.auto"}));
  // A root that is not in the list resolves to nothing rather than failing.
  EXPECT_EQ(namesOf(resolvedModules(modules, "absent")), Args{});
}

// JavaFX's libraries are copied into the application: one beside the jar
// that is a link out of its folder would ship whatever it names.
TEST(JavafxLibraries, ALinkOutOfTheJarsFolderIsRefusedNamingIt) {
  // libprism_es2.so links by a relative name to a file in the same folder; libglass.so links to a
  // file outside it.
  test::TempDir dir;
  std::string fx = dir / "fx";
  test::writeFile(fx + "/javafx.graphics.jar", "");
  test::writeFile(fx + "/libprism_es2.so.1", "");
  std::filesystem::create_symlink("libprism_es2.so.1", fx + "/libprism_es2.so");
  std::filesystem::create_symlink("/etc/passwd", fx + "/libglass.so");
  ModuleFile graphics;
  graphics.path = fx + "/javafx.graphics.jar";
  graphics.name = "javafx.graphics";
  std::optional<NativeLibraries> found;
  std::string error;
  // The refusal comes back through error and the libraries found through the found pointer.
  EXPECT_FALSE(findJavafxLibraries({graphics}, &found, &error));
  EXPECT_EQ(error, fx + "/libglass.so: a link that leads out of " + fx +
                       " (to /etc/passwd); JavaFX's native libraries are copied, never what a link names elsewhere");

  // A link to a file beside it is what a library's versions look like.
  std::filesystem::remove(fx + "/libglass.so");
  test::writeFile(fx + "/libglass.so", "");
  EXPECT_TRUE(findJavafxLibraries({graphics}, &found, &error)) << error;
  ASSERT_TRUE(found);
  // Only the .so names are listed, in this order, and libprism_es2.so.1, which the link leads to,
  // does not appear under its own name.
  EXPECT_EQ(found->files, (Args{"libglass.so", "libprism_es2.so"}));
}

}  // namespace
}  // namespace kvx::bundle
