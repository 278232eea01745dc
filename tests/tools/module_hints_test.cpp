// What the build sees an application reach where jdeps cannot: class files'
// constants read from their pool, each kind of clue mapped to its module
// through a JDK's catalog (or the fixed clues without one), options of the
// virtual machine, and the signs a check run reads in a failed start.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bundle/bundle_options.h"
#include "bundle/check_run.h"
#include "bundle/class_constants.h"
#include "bundle/jdk_catalog.h"
#include "bundle/module_hints.h"
#include "bundle/option_hints.h"
#include "bundle/runtime_reach.h"
#include "test_support/temp_dir.h"

namespace kvx::bundle {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// A class file's beginning: its magic, versions and constant pool, built
// entry by entry as javac would write them.
class ClassFile {
 public:
  // Appends a Utf8 entry (tag 1, a two-byte big-endian length, then the raw bytes) and returns its
  // pool index.
  uint16_t utf8(const std::string& text) {
    pool_ += '\x01';
    u2(static_cast<uint16_t>(text.size()));
    pool_ += text;
    return next();
  }
  // Writes the Utf8 entry first, then the tagged entry pointing to it. Each class or string
  // therefore takes two pool slots, and the index returned is that of the second.
  uint16_t named(char tag, const std::string& text) {
    uint16_t name = utf8(text);
    pool_ += tag;
    u2(name);
    return next();
  }
  void className(const std::string& name) { named('\x07', name); }
  void string(const std::string& text) { named('\x08', text); }
  // Lays out a method reference in the class file format's order: a class entry for the owner,
  // Utf8 entries for the name and the fixed descriptor ()V, a name-and-type entry (tag 12) joining
  // those two, and then the method reference (tag 10) joining the owner and the name-and-type.
  void method(const std::string& owner, const std::string& name) {
    uint16_t ownerIndex = named('\x07', owner);
    uint16_t nameIndex = utf8(name);
    uint16_t type = utf8("()V");
    pool_ += '\x0c';
    u2(nameIndex);
    u2(type);
    uint16_t nameAndType = next();
    pool_ += '\x0a';
    u2(ownerIndex);
    u2(nameAndType);
    next();
  }
  // A long takes two entries of the pool.
  void longConstant() {
    // Tag 5 is followed by eight arbitrary bytes. The two calls to next leave the slot after it
    // unused, as the format requires, so a reader stepping one index per entry would misnumber
    // everything after it.
    pool_ += '\x05';
    pool_ += std::string(8, '\x07');
    next();
    next();
  }
  // Magic, a zero minor version and a major version come first, then the pool count, which is the
  // number of slots plus one.
  std::string bytes() const {
    std::string file = "\xca\xfe\xba\xbe";
    file += std::string("\x00\x00\x00\x3d", 4);
    file += static_cast<char>(count_ >> 8);
    file += static_cast<char>(count_ & 0xff);
    // The eight zero bytes stand for what follows the pool in a class file: access flags, this
    // class, super class and the interface count, two bytes each.
    return file + pool_ + std::string(8, '\0');
  }

 private:
  void u2(uint16_t value) {
    pool_ += static_cast<char>(value >> 8);
    pool_ += static_cast<char>(value & 0xff);
  }
  // Returns the index of the entry just written and moves on. count_ starts at 1 because pool
  // indices start at 1, so after n slots it equals n + 1, the count the header needs.
  uint16_t next() { return count_++; }
  std::string pool_;
  uint16_t count_ = 1;
};

// Creates the jar at path, replacing any file already there. zip_source_buffer is given no
// ownership, so libzip reads the strings' bytes only when zip_close runs; entries stays alive
// until then because the function returns only after closing.
void writeJar(const std::string& path, const Entries& entries) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(archive, nullptr);
  for (const auto& [name, bytes] : entries) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(archive), 0);
}

// A JDK's catalog as its program prints it: a few modules and packages, and
// a character set of jdk.charsets.
JdkCatalog catalog(int release) {
  // In the listing, m names a module (optionally followed by what it requires), p maps a package
  // to its module, c gives a module and then a character set's names, and l gives a language. The
  // release is stored in the catalog, so the same listing serves releases before and after 22.
  return catalogOfListing(
      "m java.base\nm jdk.compiler\nm jdk.crypto.ec\nm jdk.zipfs\nm jdk.charsets\nm jdk.naming.dns\nm java.desktop\n"
      "m jdk.jdwp.agent\nm jdk.unsupported\nm java.instrument\nm jdk.localedata\n"
      "p java.lang java.base\np javax.net.ssl java.base\np com.sun.tools.javac jdk.compiler\n"
      "p java.awt java.desktop\np sun.misc jdk.unsupported\np sun.util.resources.cldr.provider jdk.localedata\n"
      "c jdk.charsets EUC-JP csEUCPkdFmtjapanese x-euc-jp\nl de\nl en\nl fr\nl pt\n",
      release);
}

TEST(ClassConstants, ReadsClassesStringsAndMembersPastEntriesOfTwoSlots) {
  ClassFile file;
  file.className("java/lang/Object");
  file.longConstant();
  file.string("com.sun.tools.javac.Main");
  file.method("java/nio/file/FileSystems", "newFileSystem");
  std::optional<ClassConstants> constants = readClassConstants(file.bytes());
  ASSERT_TRUE(constants);
  // Only tag-7 entries count as classes, so the method's owner is listed and the string's text is
  // not. The Utf8 entries for newFileSystem and ()V appear in no list.
  EXPECT_EQ(constants->classes, (std::vector<std::string>{"java/lang/Object", "java/nio/file/FileSystems"}));
  EXPECT_EQ(constants->strings, std::vector<std::string>{"com.sun.tools.javac.Main"});
  ASSERT_EQ(constants->members.size(), 1u);
  EXPECT_EQ(constants->members[0].owner, "java/nio/file/FileSystems");
  EXPECT_EQ(constants->members[0].name, "newFileSystem");

  std::string bytes = file.bytes();
  // Cutting 20 bytes removes the eight tail bytes and the last twelve bytes of the pool.
  EXPECT_FALSE(readClassConstants(bytes.substr(0, bytes.size() - 20)));  // the pool cut short
  // The class file magic is swapped for a zip entry's signature, and the read must fail.
  EXPECT_FALSE(readClassConstants("PK\x03\x04" + bytes.substr(4)));
  std::string unknownTag = bytes;
  // Byte 10 is the first pool entry's tag: four bytes of magic, four of version and two of count
  // come before it.
  unknownTag[10] = '\x02';  // no such tag
  EXPECT_FALSE(readClassConstants(unknownTag));
}

TEST(JdkCatalog, MapsClassesAndCharsetsAndResolvesWhatModulesRequire) {
  JdkCatalog jdk = catalogOfListing(
      "m java.base\nm java.xml java.base\nm java.desktop java.base java.xml java.datatransfer\nm java.datatransfer java.base\n"
      "m jdk.compiler java.base java.compiler\np com.sun.tools.javac jdk.compiler\np java.lang java.base\n"
      "c jdk.charsets EUC-JP x-euc-jp\nl de\nnonsense line\n",
      25);
  EXPECT_EQ(jdk.featureRelease, 25);
  // Class names are accepted with dots or slashes, and a nested class's $ suffix is dropped before
  // the package is looked up. A name without a package, or one ending in a dot, maps to nothing.
  EXPECT_EQ(jdk.moduleOfClass("com.sun.tools.javac.Main"), "jdk.compiler");
  EXPECT_EQ(jdk.moduleOfClass("com/sun/tools/javac/Main$1"), "jdk.compiler");
  EXPECT_EQ(jdk.moduleOfClass("Main"), std::nullopt);
  EXPECT_EQ(jdk.moduleOfClass("com.sun.tools.javac."), std::nullopt);
  // Character set names match regardless of case, by any of the names the c line lists.
  EXPECT_EQ(jdk.moduleOfCharset("X-EUC-JP"), "jdk.charsets");
  EXPECT_EQ(jdk.moduleOfCharset("UTF-8"), std::nullopt);
  // withRequired follows requires transitively: java.desktop brings java.xml and
  // java.datatransfer, and both of those bring java.base.
  EXPECT_EQ(jdk.withRequired({"java.desktop"}),
            (std::set<std::string>{"java.base", "java.datatransfer", "java.desktop", "java.xml"}));
  // A module the listing names without declaring it is taken as it is.
  EXPECT_EQ(jdk.withRequired({"jdk.compiler"}), (std::set<std::string>{"java.base", "java.compiler", "jdk.compiler"}));
  // The nonsense line is passed over rather than failing the whole listing.
  EXPECT_TRUE(jdk.languages.contains("de"));
}

TEST(ModuleHints, EachClueLeadsToItsModuleWhereTheJdkNeedsIt) {
  struct Case {
    const char* what;
    void (*fill)(ClassFile&);
    int release;
    bool withCatalog;
    std::string found;  // describeReaches, empty for none
  };
  // The TLS cases at 17 and 22 show that the elliptic-curve clue depends on the release. The cases
  // without a catalog show which clues stand on their own: ToolProvider and sun.misc.Unsafe are
  // found, java.awt.Frame is not.
  const Case cases[] = {
      {"a class named in a string", [](ClassFile& f) { f.string("com.sun.tools.javac.Main"); }, 17, true,
       "jdk.compiler (com.sun.tools.javac.Main named in a string in app.jar)"},
      {"a package or property name is no class", [](ClassFile& f) { f.string("com.sun.tools.javac"); f.string("java.awt.headless"); }, 17, true, ""},
      {"a class of java.base needs nothing", [](ClassFile& f) { f.string("java.lang.String"); }, 17, true, ""},
      {"TLS before 22", [](ClassFile& f) { f.className("javax/net/ssl/SSLContext"); }, 17, true,
       "jdk.crypto.ec (javax.net.ssl, TLS with elliptic curves in app.jar)"},
      {"TLS from 22 on", [](ClassFile& f) { f.className("javax/net/ssl/SSLContext"); }, 22, true, ""},
      {"an https address", [](ClassFile& f) { f.string("https://example.org/"); }, 21, true,
       "jdk.crypto.ec (an https: address, TLS with elliptic curves in app.jar)"},
      {"a zip file system", [](ClassFile& f) { f.method("java/nio/file/FileSystems", "newFileSystem"); }, 25, true,
       "jdk.zipfs (FileSystems.newFileSystem in app.jar)"},
      {"a method of that name elsewhere", [](ClassFile& f) { f.method("com/example/Zips", "newFileSystem"); }, 25, true, ""},
      {"a character set by an alias", [](ClassFile& f) { f.string("euc-jp"); }, 25, true,
       "jdk.charsets (the character set euc-jp named in a string in app.jar)"},
      {"every character set listed", [](ClassFile& f) { f.method("java/nio/charset/Charset", "availableCharsets"); }, 25, true,
       "jdk.charsets (Charset.availableCharsets in app.jar)"},
      {"a character set of java.base", [](ClassFile& f) { f.string("UTF-8"); }, 25, true, ""},
      {"a dns: name", [](ClassFile& f) { f.string("dns://192.0.2.1/example.org"); }, 25, true,
       "jdk.naming.dns (a dns: name for JNDI in app.jar)"},
      {"the system compiler", [](ClassFile& f) { f.className("javax/tools/ToolProvider"); }, 25, false,
       "jdk.compiler (javax.tools.ToolProvider in app.jar)"},
      {"without a catalog, the fixed clues", [](ClassFile& f) { f.string("sun.misc.Unsafe"); f.string("java.awt.Frame"); }, 17, false,
       "jdk.unsupported (sun.misc.Unsafe named in a string in app.jar)"},
      {"found once, first clue kept", [](ClassFile& f) { f.string("sun.misc.Unsafe"); f.string("sun.misc.Signal"); }, 17, true,
       "jdk.unsupported (sun.misc.Unsafe named in a string in app.jar)"},
  };
  for (const Case& c : cases) {
    // Each case gets its own temporary directory and jar, so no clue carries over from one case to
    // the next.
    test::TempDir dir;
    ClassFile file;
    c.fill(file);
    writeJar(dir / "in/app.jar", {{"a/App.class", file.bytes()}});
    JdkCatalog jdk = catalog(c.release);
    // A null catalog makes the lookup fall back to the fixed clues.
    ReachContext context{c.withCatalog ? &jdk : nullptr, c.release};
    EXPECT_EQ(describeReaches(modulesReachedByName(dir / "in", {"app.jar"}, context)), c.found) << c.what;
  }
}

// broken.jar is not a zip and t/Broken.class ends right after its magic; both are passed over
// without an error. The text file under notes is neither a class nor a service file, so the
// javax.naming name in it leads nowhere.
TEST(ModuleHints, JarsAreReadInOrderWithServiceFilesAndUnreadableOnesPassedOver) {
  test::TempDir dir;
  ClassFile compiler;
  compiler.string("com.sun.tools.javac.Main");
  writeJar(dir / "in/lib/tools.jar", {{"META-INF/services/javax.script.ScriptEngineFactory", "com.example.Engine\n"},
                                      {"t/Tools.class", compiler.bytes()},
                                      {"t/Broken.class", "\xca\xfe\xba\xbe\x00"},
                                      {"notes/javax.naming.txt", "javax.naming.InitialContext"}});
  test::writeFile(dir / "in/broken.jar", "not a zip");
  JdkCatalog jdk = catalog(17);
  std::vector<ModuleReach> reaches =
      modulesReachedByName(dir / "in", {"broken.jar", "lib/tools.jar"}, {&jdk, 17});
  // Both reaches come from lib/tools.jar, the service file's listed before the class's.
  EXPECT_EQ(describeReaches(reaches),
            "java.scripting (a javax.script service in lib/tools.jar), "
            "jdk.compiler (com.sun.tools.javac.Main named in a string in lib/tools.jar)");
  // moduleNamesOf joins the module names with commas and no spaces.
  EXPECT_EQ(moduleNamesOf(reaches), "java.scripting,jdk.compiler");
  // missingModules keeps only the reaches whose module is not in the given set, which here drops
  // java.scripting.
  EXPECT_EQ(describeReaches(missingModules(reaches, {"java.base", "java.scripting"})),
            "jdk.compiler (com.sun.tools.javac.Main named in a string in lib/tools.jar)");
  EXPECT_TRUE(modulesReachedByName(dir / "in", {}, {&jdk, 17}).empty());
}

TEST(ModuleHints, TranslatedResourcesNameTheirLanguages) {
  test::TempDir dir;
  writeJar(dir / "in/app.jar", {{"i18n/Messages.properties", ""},
                                {"i18n/Messages_en.properties", ""},
                                {"i18n/Messages_pt_BR.properties", ""},
                                {"config_db.properties", ""},
                                {"_de.properties", ""},
                                {"i18n/Messages_de.properties", ""}});
  writeJar(dir / "in/more.jar", {{"x/Labels_de_AT.properties", ""}, {"x/Labels_fr.properties", ""}});
  JdkCatalog jdk = catalog(17);
  std::string found;
  for (const Translation& t : translationsIn(dir / "in", {"app.jar", "more.jar"}, &jdk)) found += t.language + " in " + t.jar + "; ";
  EXPECT_EQ(found, "pt in app.jar; de in app.jar; fr in more.jar; ");
  // Without a catalog only two letters make a language, and db is taken for one.
  EXPECT_EQ(translationsIn(dir / "in", {"app.jar"}, nullptr).size(), 3u);
}

// -Xmx1g and -Xdebug lead nowhere. -Xrunjdwp in the debug launcher adds nothing because
// jdk.jdwp.agent was already found and its first clue is kept. --add-modules is read both as two
// words and with =, and ALL-DEFAULT is taken as no module.
TEST(OptionHints, OptionsOfTheVirtualMachineNameTheirModules) {
  std::vector<ModuleReach> reaches = modulesReachedByOptions(
      {{"--java-options", {"-Xmx1g", "-agentlib:jdwp=transport=dt_socket,server=y,suspend=n", "-javaagent:lib/agent.jar"}},
       {"the java-options of launcher debug", {"-Xdebug", "-Xrunjdwp:transport=dt_socket", "--add-modules", "java.sql,ALL-DEFAULT"}},
       {"conf/app.vmoptions", {"-XX:StartFlightRecording=duration=30s", "-Dcom.sun.management.jmxremote.port=9010",
                               "--add-modules=jdk.httpserver"}}});
  EXPECT_EQ(describeReaches(reaches),
            "jdk.jdwp.agent (-agentlib:jdwp in --java-options), java.instrument (-javaagent in --java-options), "
            "java.sql (--add-modules in the java-options of launcher debug), "
            "jdk.jfr (-XX:StartFlightRecording in conf/app.vmoptions), "
            "jdk.management.agent (-Dcom.sun.management.jmxremote.port in conf/app.vmoptions), "
            "jdk.httpserver (--add-modules in conf/app.vmoptions)");
  // Lines starting with # are dropped, options are split at runs of spaces with leading spaces
  // cut, and empty lines give nothing.
  EXPECT_EQ(optionsOfFile("# debugging\n-Xmx1g  -Xrunjdwp:server=y\n\n  -Dx=1\n"),
            (std::vector<std::string>{"-Xmx1g", "-Xrunjdwp:server=y", "-Dx=1"}));
}

// The application's own options, its further launchers' and its options
// files all count; what the JDK does not have is left to the runtime to refuse.
TEST(RuntimeReach, GathersJarsAndEveryPlaceOptionsAreGivenKeepingTheJdksModules) {
  // The expected order is the class-path jar first, then the further launcher's options, then the
  // options file under the input. The -D property adds no second jdk.compiler reach.
  // --add-modules=jdk.no.such leaves no reach because the catalog has no such module.
  test::TempDir dir;
  ClassFile file;
  file.string("com.sun.tools.javac.Main");
  writeJar(dir / "in/app.jar", {{"a/App.class", file.bytes()}});
  test::writeFile(dir / "in/conf/app.vmoptions", "-javaagent:agent.jar\n--add-modules=jdk.no.such\n");
  test::writeFile(dir / "extra/debug.vmoptions", "-Xrunjdwp:transport=dt_socket\n");
  BundleOptions options;
  options.input = dir / "in";
  options.appContent = {dir / "extra"};
  options.javaOptions = {"-Dcom.sun.tools.javac.Main=x"};
  AddedLauncher debug;
  debug.name = "debug";
  debug.javaOptions = {{"-agentlib:jdwp=server=y"}};
  options.addedLaunchers = {debug};
  JdkCatalog jdk = catalog(17);
  EXPECT_EQ(describeReaches(modulesReachedByApplication(options, {"app.jar"}, {&jdk, 17})),
            "jdk.compiler (com.sun.tools.javac.Main named in a string in app.jar), "
            "jdk.jdwp.agent (-agentlib:jdwp in the java-options of launcher debug), "
            "java.instrument (-javaagent in conf/app.vmoptions)");
}

// missingModuleSign takes what a failed start printed, the catalog, and the modules the runtime
// already has. A missing class is tied to its module through the catalog's packages, and nothing
// is reported for a class whose module the runtime already holds (java.lang.Gone).
TEST(CheckRun, TheSignsOfAMissingModuleNameIt) {
  struct Case {
    std::string printed;
    std::string module;  // empty for no sign
  };
  const Case cases[] = {
      {"Exception in thread \"main\" java.lang.ClassNotFoundException: com.sun.tools.javac.Main\n\tat ...", "jdk.compiler"},
      {"java.lang.NoClassDefFoundError: com/sun/tools/javac/Main", "jdk.compiler"},
      {"java.lang.ClassNotFoundException: com.example.Missing", ""},  // not the JDK's
      {"java.lang.ClassNotFoundException: java.lang.Gone", ""},        // in the runtime already
      {"java.util.ServiceConfigurationError: java.awt.Toolkit: Provider sun.misc.Foo not found", "jdk.unsupported"},
      {"Error occurred during initialization of VM\nCould not find agent library jdwp on the library path, with error: "
       "libjdwp.so: cannot open shared object file",
       "jdk.jdwp.agent"},
      {"java.lang.module.FindException: Module java.instrument not found", "java.instrument"},
      {"Module jdk.no.such not found", ""},
      {"java.nio.charset.UnsupportedCharsetException: EUC-JP", "jdk.charsets"},
      {"java.io.UnsupportedEncodingException: x-no-such", "jdk.charsets"},
      {"java.util.MissingResourceException: Can't find bundle for base name sun.util.resources.cldr.provider.X", "jdk.localedata"},
      {"javax.net.ssl.SSLHandshakeException: Received fatal alert: handshake_failure", "jdk.crypto.ec"},
      {"error: No file system provider is available to handle this file: /opt/app/lib/app.jar", "jdk.zipfs"},
      {"java.nio.file.ProviderNotFoundException: Provider \"jar\" not found", "jdk.zipfs"},
      {"all is well\n", ""},
  };
  // At release 17 a failed TLS handshake still points to jdk.crypto.ec. An unsupported encoding
  // points to jdk.charsets even for a name the catalog does not list, while a module that is not
  // found is named only when the catalog has it.
  JdkCatalog jdk = catalog(17);
  for (const Case& c : cases) {
    std::optional<MissingModuleSign> sign = missingModuleSign(c.printed, jdk, {"java.base"});
    EXPECT_EQ(sign ? sign->module : "", c.module) << c.printed;
  }
  // From 22 on the elliptic curves are java.base's: a handshake fails for other reasons.
  JdkCatalog later = catalog(22);
  EXPECT_FALSE(missingModuleSign("Received fatal alert: handshake_failure", later, {"java.base"}));
  std::optional<MissingModuleSign> sign =
      missingModuleSign("out\n  java.lang.ClassNotFoundException: com.sun.tools.javac.Main  \n", jdk, {"java.base"});
  ASSERT_TRUE(sign);
  // The sign's line is the single line that holds it, with the surrounding spaces cut and the
  // other printed lines left out.
  EXPECT_EQ(sign->line, "java.lang.ClassNotFoundException: com.sun.tools.javac.Main");
}

}  // namespace
}  // namespace kvx::bundle
