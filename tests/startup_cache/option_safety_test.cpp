/*
 * Tests the startup cache's option checks: unknownOption(options, runtime variables, major)
 * returns the first option it does not know to be harmless, or nullopt, and
 * archiveShapingOptions(options, major) picks out the options handed to the cache's build. The
 * table shows the same option can change verdict with the major: -javaagent and
 * StartFlightRecording pass on 17 and are refused on 25. Options that take a value are read as
 * pairs, so a value is never judged as an option, and an option whose value is missing is refused.
 * The runtime variables get a stricter list than the command's own options.
 */
#include "startup_cache/option_safety.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

using Options = std::vector<std::string>;

// Each case gives an option list, a major and whether the cache is allowed. -Xmx1k passes because
// heap size is not refused on 25. -Xlog passes only with selectors that leave class loading and
// cds out, and -verbose passes for gc but not for class.
TEST(OptionSafety, OnlyOptionsKnownToBeHarmlessAllowTheCache) {
  const struct {
    Options options;
    int major;
    bool allowed;
  } cases[] = {
      {{"-Dapp.home=/opt/app", "-Xss2m", "-Xms64m", "-ea", "-da:com.x...", "-splash:/s.png"}, 17, true},
      {{"-Xmx1k"}, 25, true},
      {{"-Xlog:gc*:file=gc.log", "-Xlog:safepoint=info", "-Xlog:disable", "-verbose:gc"}, 25, true},
      {{"--add-opens", "java.base/java.lang=ALL-UNNAMED", "--add-exports=java.base/sun.nio.ch=ALL-UNNAMED"}, 25, true},
      {{"-cp", "/a.jar", "-Djava.class.path=/b.jar", "--class-path=/c.jar"}, 17, true},
      {{"-javaagent:/agent.jar", "-XX:StartFlightRecording:filename=r.jfr"}, 17, true},
      {{"-javaagent:/agent.jar"}, 25, false},
      {{"-XX:StartFlightRecording:filename=r.jfr"}, 25, false},
      {{"--patch-module=java.base=/patch"}, 17, false},
      {{"-XX:-UseCompressedClassPointers"}, 17, false},
      {{"-XX:MaxMetaspaceSize=8m"}, 17, false},
      {{"-Xbootclasspath/a:/x.jar"}, 17, false},
      {{"-Djava.system.class.loader=app.Loader"}, 17, false},
      {{"-Djdk.module.addmods=java.sql"}, 17, false},
      {{"-Xlog"}, 17, false},
      {{"-Xlog:class+load"}, 17, false},
      {{"-Xlog:gc,cds=info"}, 25, false},
      {{"-Xlog:all=warning:stderr"}, 25, false},
      {{"-verbose:class"}, 17, false},
      {{"-XX:+UseZGC"}, 17, false},
      {{"-p", "/mods", "--module-path", "/more", "--module-path=/eq"}, 17, true},
      {{"-p"}, 17, false},
      {{"--add-opens"}, 17, false},
      {{"-XX:+IgnoreUnrecognizedVMOptions"}, 17, false},
  };
  for (const auto& c : cases) {
    // The runtime variables are empty here, so only the case's own options are judged; on a
    // mismatch the message names just the first option of the list and the major.
    std::optional<std::string> unknown = unknownOption(c.options, {}, c.major);
    EXPECT_EQ(!unknown.has_value(), c.allowed) << c.options.front() << " on " << c.major;
  }
}

// In the runtime variables -D and -Xss still pass, but -Xmx2g and -cp are refused. The result is
// the option itself: for "-cp /a.jar" it is "-cp", not its value.
TEST(OptionSafety, TheRuntimesVariablesMayHoldOnlyWhatTheBuildNeedNotSee) {
  EXPECT_EQ(unknownOption({}, {"-Dx=1", "-Xss1m"}, 17), std::nullopt);
  EXPECT_EQ(unknownOption({}, {"-Xmx2g"}, 17), "-Xmx2g");
  EXPECT_EQ(unknownOption({}, {"-cp", "/a.jar"}, 17), "-cp");
}

TEST(OptionSafety, TheBuildGetsWhatShapesTheArchiveAndNothingElse) {
  Options options{"-Dx=1", "-Xmx2g", "--add-opens", "java.base/java.lang=ALL-UNNAMED", "-cp", "/a.jar", "-p", "/mods",
                  "-XX:+UseSerialGC", "-Xlog:gc:file=gc.log", "--enable-native-access=ALL-UNNAMED",
                  "-XX:StartFlightRecording"};
  // Of the twelve options, only the heap size, --add-opens with its value, the collector choice
  // and --enable-native-access are kept, in their given order. System properties, class path,
  // module path, logging and flight recording are dropped, and each kept option that takes a value
  // keeps its value right after it.
  EXPECT_EQ(archiveShapingOptions(options, 17),
            (Options{"-Xmx2g", "--add-opens", "java.base/java.lang=ALL-UNNAMED", "-XX:+UseSerialGC",
                     "--enable-native-access=ALL-UNNAMED"}));
}

}  // namespace
}  // namespace kvx
