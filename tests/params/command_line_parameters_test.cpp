/*
 * Checks appendCommandLineParameters, which splits a start's argument list between runtime options
 * and application arguments. Both output lists are prefilled, so each check also shows that
 * entries are appended after what was already there and nothing is cleared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/java_parameters.h"

namespace kvx {
namespace {

using List = std::vector<std::string>;

TEST(CommandLineParameters, HandsArgumentsOn) {
  struct Case {
    const char* name;
    List arguments;
    // When false, arguments starting with -J stay application arguments untouched.
    bool allow;
    List options;
    List args;
  };
  // No case hands element 0, the program path, on. With allow set, the prefix -J is cut off and
  // the rest goes to the options byte for byte, so "-J ${HOME}" gives " ${HOME}". Lower-case -j
  // does not count. A -psn_ argument is dropped only when it comes directly after the path.
  const Case cases[] = {
      {"program path only", {"/opt/foo"}, true, {}, {}},
      {"no arguments at all", {}, true, {}, {}},
      {"passthrough allowed",
       {"/opt/foo", "-J-Xmx2g", "-J", "-j-Xmx2g", "-J-jvm=/r", "-jvm=/s", "file"},
       true,
       // A bare -J names no option: nothing reaches the runtime, nor the application.
       {"-Xmx2g", "-jvm=/r"},
       {"-j-Xmx2g", "-jvm=/s", "file"}},
      {"passthrough not allowed",
       {"/opt/foo", "-J-Xmx2g", "-J"},
       false,
       {},
       {"-J-Xmx2g", "-J"}},
      {"serial number first is dropped", {"/opt/foo", "-psn_0_12345", "a"}, true, {}, {"a"}},
      {"serial number later is an argument",
       {"/opt/foo", "a", "-psn_0_12345", "-psn_0_1"},
       true,
       {},
       {"a", "-psn_0_12345", "-psn_0_1"}},
      {"program path that looks like a serial number", {"-psn_0_1", "-psn_0_2"}, true, {}, {}},
      {"handed on byte for byte",
       {"/opt/foo", "${HOME}", " \"quoted\" ", "", "caf\xE9", "-J ${HOME}"},
       true,
       {" ${HOME}"},
       {"${HOME}", " \"quoted\" ", "", "caf\xE9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For example, "passthrough allowed" expects options {"-Dexisting", "-Xmx2g", "-jvm=/r"}.
    List options = {"-Dexisting"};
    List args = {"existing"};
    appendCommandLineParameters(c.arguments, c.allow, options, args);
    List expectedOptions = {"-Dexisting"};
    expectedOptions.insert(expectedOptions.end(), c.options.begin(), c.options.end());
    List expectedArgs = {"existing"};
    expectedArgs.insert(expectedArgs.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(options, expectedOptions);
    EXPECT_EQ(args, expectedArgs);
  }
}

}  // namespace
}  // namespace kvx
