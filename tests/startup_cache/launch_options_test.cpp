/*
 * Tests the helpers that read a launcher's options: which option about class sharing or the AOT
 * cache overrides the startup cache, which one names a file of further options, which class path
 * and module path take effect, which options enter the cache key, and how a variable's text splits
 * into options. Options come as vectors of strings. Several helpers take a second list or value
 * from a variable, and the tests show how it ranks against the command line.
 */
#include "startup_cache/launch_options.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

using Options = std::vector<std::string>;

TEST(DecidingOption, AnOptionAboutSharingWinsOverTheCache) {
  const char* deciding[] = {
      "-Xshare:off", "-Xshare:auto", "-Xshare:on", "-XX:SharedArchiveFile=/x.jsa",
      "-XX:ArchiveClassesAtExit=/x.jsa", "-XX:+AutoCreateSharedArchive", "-XX:-AutoCreateSharedArchive",
      "-XX:SharedClassListFile=/x.lst", "-XX:DumpLoadedClassList=/x.lst", "-XX:-UseSharedSpaces",
      "-XX:+RequireSharedSpaces", "-XX:AOTCache=/x.aot", "-XX:AOTMode=off", "-XX:AOTCacheOutput=/x.aot",
      "-XX:AOTConfiguration=/x.conf", "-XX:+AOTClassLinking",
  };
  for (const char* option : deciding) {
    // The option must be found among others on the command line and, in the second call, alone in
    // the variable's list.
    EXPECT_EQ(decidingOption({"-Xmx1g", option, "-Dx=y"}, {}), option);
    EXPECT_EQ(decidingOption({"-Xmx1g"}, {option}), option) << "from a variable: " << option;
  }
  const char* others[] = {"-Xmx1g", "-XX:+UseSerialGC", "-Dshare=off", "-XX:SharedBaseAddress=0",
                          "-XX:MaxRAM=1g", "-Xss2m", "-XshareX"};
  // Near misses: a property that mentions share, a Shared flag outside the deciding set, and
  // -XshareX without the colon, so merely containing a deciding word is not enough.
  for (const char* option : others) EXPECT_EQ(decidingOption({option}, {}), std::nullopt) << option;
}

TEST(ArgumentFileOption, AnyFileOfFurtherOptionsIsFound) {
  for (const char* option : {"@/etc/app.args", "-XX:VMOptionsFile=/etc/vm.opts", "-XX:Flags=/etc/.hotspotrc"}) {
    EXPECT_EQ(argumentFileOption({"-Xmx1g", option}), option);
  }
  // "@" counts only at the start of an option; here it sits inside a property's value.
  EXPECT_EQ(argumentFileOption({"-Xmx1g", "-Dat=@x"}), std::nullopt);
}

TEST(EffectiveClassPath, TheLastOptionWinsThenTheVariableThenTheCurrentDirectory) {
  const struct {
    Options options;
    std::optional<std::string> variable;
    std::string expected;
  } cases[] = {
      {{}, std::nullopt, "."},
      {{}, "/env.jar", "/env.jar"},
      {{"-Djava.class.path=/a.jar"}, "/env.jar", "/a.jar"},
      {{"-Djava.class.path=/a.jar", "-cp", "/b.jar"}, std::nullopt, "/b.jar"},
      {{"-classpath", "/b.jar", "-Djava.class.path=/a.jar"}, std::nullopt, "/a.jar"},
      {{"--class-path", "/c.jar"}, std::nullopt, "/c.jar"},
      {{"--class-path=/d.jar:/e.jar"}, std::nullopt, "/d.jar:/e.jar"},
      // A dangling "-cp" gives nothing.
      {{"-cp"}, std::nullopt, "."},
  };
  // Any class path option, -D form or -cp, -classpath or --class-path, overrides the ones before
  // it; the variable is used only without one, and "." only without both.
  for (const auto& c : cases) EXPECT_EQ(effectiveClassPath(c.options, c.variable), c.expected) << c.expected;
  // A main module's start has no class path unless one is given.
  EXPECT_EQ(effectiveClassPath({"-p", "/mods"}, std::nullopt, ""), "");
  EXPECT_EQ(effectiveClassPath({"-p", "/mods"}, "/env.jar", ""), "/env.jar");
}

TEST(EffectiveModulePath, TheLastOptionWinsAndThereIsNoneOtherwise) {
  const struct {
    Options options;
    std::optional<std::string> expected;
  } cases[] = {
      {{}, std::nullopt},
      {{"-cp", "/a.jar"}, std::nullopt},
      {{"-p", "/mods"}, "/mods"},
      {{"-p", "/mods", "--module-path", "/more:/x.jar"}, "/more:/x.jar"},
      {{"--module-path=/eq", "-Dx=1"}, "/eq"},
      // The value of another option is no module path, and a dangling "-p" gives none.
      {{"-cp", "-p", "/x"}, std::nullopt},
      {{"-p"}, std::nullopt},
  };
  // A -p that follows -cp is -cp's value, so no module path is found; among real module path
  // options the last wins.
  for (const auto& c : cases) EXPECT_EQ(effectiveModulePath(c.options), c.expected) << c.expected.value_or("none");
}

TEST(KeyedOptions, KeepWhatTheRuntimeChecksAndDropWhatItDoesNot) {
  Options options = {"-Dapp.theme=dark", "-Djdk.module.addmods=x", "-Djava.system.class.loader=L",
                     "-Djava.class.path=/a.jar", "-Xlog:gc", "-verbose:class", "-splash:/s.png",
                     "-cp", "/b.jar", "-p", "/mods", "--module-path=/mods2",
                     "-Xbootclasspath/a:/boot.jar", "-Xmx1g", "-XX:+UseSerialGC",
                     "--add-modules", "java.sql", "-javaagent:/agent.jar", "-ea"};
  // Kept: properties the runtime checks, heap and collector flags, --add-modules with its value,
  // agents and -ea. Dropped: other properties, class and module path options with their values,
  // logging, verbose, splash and the boot class path append.
  EXPECT_EQ(keyedOptions(options),
            (Options{"-Djdk.module.addmods=x", "-Djava.system.class.loader=L", "-Xmx1g",
                     "-XX:+UseSerialGC", "--add-modules", "java.sql", "-javaagent:/agent.jar", "-ea"}));
}

TEST(SplitVariableOptions, SplitsAtWhiteSpaceOutsideQuotes) {
  // Single and double quotes group words and are removed; tabs and runs of spaces separate
  // options, and leading or trailing space yields nothing.
  EXPECT_EQ(splitVariableOptions("  -Xshare:off\t-Dname='two words' -Dq=\"x y\"  "),
            (Options{"-Xshare:off", "-Dname=two words", "-Dq=x y"}));
  EXPECT_EQ(splitVariableOptions(""), Options{});
  // A quoted empty pair gives one empty option, while text with no options at all gives none.
  EXPECT_EQ(splitVariableOptions("''"), Options{""});
}

}  // namespace
}  // namespace kvx
