/*
 * Turns the command line into BundleOptions. Each argument is looked up in the kOptions table and
 * checked for repetition, control characters, UTF-8 and fixed value sets; then the row's apply
 * function writes it into one field. parseBundleOptions runs readOption over every argument with
 * one shared set of names seen. It returns at once for --help or --version, and lets the menu
 * actions stand only beside --verbose. Otherwise it runs the required-option, runtime, package,
 * launch-shape, module, document-and-launcher and build checks in that order, stopping at the
 * first failure. bundleOptionNames exposes the same table for the help text.
 */
#include "bundle_options.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "base/utf.h"
#include "build_options_check.h"
#include "documents_and_launchers.h"
#include "launch_shape.h"
#include "module_options.h"
#include "package_relations.h"
#include "refusal.h"
#include "shown_bytes.h"

namespace kvx::bundle {
namespace {

// Flag takes no value; Once refuses a second occurrence; Repeated may appear any number of times,
// and each value is applied in turn.
enum class Kind { Flag, Once, Repeated };

// One row of the option table: the exact name matched, how its value is taken, and a captureless
// function that stores the value into the options.
struct OptionForm {
  std::string_view name;
  Kind kind;
  // Receives the value as an rvalue so that setters can move it; flags receive an empty string
  // that they ignore.
  void (*apply)(BundleOptions&, std::string&&);
};

// Only "cli" gives BundleType::Cli. "deb" and "rpm" keep BundleType::App and also choose the
// package format, so --type deb means an app tree packaged as a deb. Other values never arrive
// here, because readOption refuses them first.
void setType(BundleOptions& o, std::string&& v) {
  o.type = v == "cli" ? BundleType::Cli : BundleType::App;
  if (v == "deb") o.package.format = PackageFormat::Deb;
  if (v == "rpm") o.package.format = PackageFormat::Rpm;
}

// Dependencies and relations, each option a comma-separated list of clauses.
void addDepends(BundleOptions& o, std::string&& v) { addClauses(o.package.extraDepends, v); }

// Module names, each option a comma-separated list.
void addModules(BundleOptions& o, std::string&& v) {
  // Splits at commas and skips empty pieces: "a,,b," yields a and b, and an empty value adds
  // nothing. Once no comma is left, find gives npos, which min clamps to size(), so the last piece
  // runs to the end.
  size_t start = 0;
  while (start <= v.size()) {
    size_t comma = std::min(v.find(',', start), v.size());
    if (comma > start) o.addModules.push_back(v.substr(start, comma - start));
    start = comma + 1;
  }
}

// Paths, each option a comma-separated list, as jpackage takes them.
void addAppContent(BundleOptions& o, std::string&& v) {
  // The same comma split as addModules: leading, doubled or trailing commas, as in ",x" or "x,,y",
  // add no empty path.
  size_t start = 0;
  while (start <= v.size()) {
    size_t comma = std::min(v.find(',', start), v.size());
    if (comma > start) o.appContent.push_back(v.substr(start, comma - start));
    start = comma + 1;
  }
}

// jlink's options, each option of kvx-bundle a list separated by blanks.
void addJlinkOptions(BundleOptions& o, std::string&& v) {
  // Engaged even when the value yields no piece, so the option's presence, not the number of its
  // pieces, marks it as given; a value of only blanks leaves an empty list.
  if (!o.jlinkOptions) o.jlinkOptions.emplace();
  size_t start = 0;
  // Splits at single spaces only, and runs of spaces give no empty entries: "--a  --b" yields two.
  // Tabs never arrive, because readOption refuses control characters.
  while (start < v.size()) {
    size_t blank = std::min(v.find(' ', start), v.size());
    if (blank > start) o.jlinkOptions->push_back(v.substr(start, blank - start));
    start = blank + 1;
  }
}

// Searched linearly by findOption and listed in this order by bundleOptionNames; findOption
// returns the first row whose name matches.
constexpr OptionForm kOptions[] = {
    {"--name", Kind::Once, [](BundleOptions& o, std::string&& v) { o.name = std::move(v); }},
    {"--input", Kind::Once, [](BundleOptions& o, std::string&& v) { o.input = std::move(v); }},
    {"--dest", Kind::Once, [](BundleOptions& o, std::string&& v) { o.dest = std::move(v); }},
    {"--type", Kind::Once, setType},
    {"--main-class", Kind::Once, [](BundleOptions& o, std::string&& v) { o.mainClass = std::move(v); }},
    {"--main-jar", Kind::Once, [](BundleOptions& o, std::string&& v) { o.mainJar = std::move(v); }},
    {"--java-options", Kind::Repeated,
     [](BundleOptions& o, std::string&& v) { o.javaOptions.push_back(std::move(v)); }},
    {"--arguments", Kind::Repeated,
     [](BundleOptions& o, std::string&& v) { o.arguments.push_back(std::move(v)); }},
    {"--jdk", Kind::Once, [](BundleOptions& o, std::string&& v) { o.jdk = std::move(v); }},
    {"--add-modules", Kind::Repeated, addModules},
    {"--runtime-image", Kind::Once, [](BundleOptions& o, std::string&& v) { o.runtimeImage = std::move(v); }},
    {"--no-runtime", Kind::Flag, [](BundleOptions& o, std::string&&) { o.runtime = RuntimeSource::None; }},
    {"--no-startup-cache", Kind::Flag, [](BundleOptions& o, std::string&&) { o.startupCache = false; }},
    {"--min-java", Kind::Once, [](BundleOptions& o, std::string&& v) { o.minJava = std::move(v); }},
    {"--max-java", Kind::Once, [](BundleOptions& o, std::string&& v) { o.maxJava = std::move(v); }},
    {"--app-version", Kind::Once, [](BundleOptions& o, std::string&& v) { o.appVersion = std::move(v); }},
    {"--identifier", Kind::Once, [](BundleOptions& o, std::string&& v) { o.identifier = std::move(v); }},
    {"--description", Kind::Once, [](BundleOptions& o, std::string&& v) { o.description = std::move(v); }},
    {"--vendor", Kind::Once, [](BundleOptions& o, std::string&& v) { o.vendor = std::move(v); }},
    {"--icon", Kind::Once, [](BundleOptions& o, std::string&& v) { o.icon = std::move(v); }},
    {"--messages", Kind::Once, [](BundleOptions& o, std::string&& v) { o.messages = std::move(v); }},
    {"--stub", Kind::Once, [](BundleOptions& o, std::string&& v) { o.stub = std::move(v); }},
    {"--package-tree", Kind::Once, [](BundleOptions& o, std::string&& v) { o.package.cliTree = v == "cli"; }},
    {"--install-dir", Kind::Once, [](BundleOptions& o, std::string&& v) { o.package.installDir = std::move(v); }},
    {"--linux-package-name", Kind::Once,
     [](BundleOptions& o, std::string&& v) { o.package.packageName = std::move(v); }},
    {"--linux-app-release", Kind::Once, [](BundleOptions& o, std::string&& v) { o.package.release = std::move(v); }},
    {"--linux-deb-maintainer", Kind::Once,
     [](BundleOptions& o, std::string&& v) { o.package.maintainer = std::move(v); }},
    {"--copyright", Kind::Once, [](BundleOptions& o, std::string&& v) { o.package.copyright = std::move(v); }},
    {"--license-file", Kind::Once, [](BundleOptions& o, std::string&& v) { o.package.licenseFile = std::move(v); }},
    {"--linux-rpm-license-type", Kind::Once,
     [](BundleOptions& o, std::string&& v) { o.package.licenseType = std::move(v); }},
    {"--about-url", Kind::Once, [](BundleOptions& o, std::string&& v) { o.package.aboutUrl = std::move(v); }},
    {"--linux-package-deps", Kind::Repeated, addDepends},
    {"--linux-menu-group", Kind::Once, [](BundleOptions& o, std::string&& v) { o.package.menuGroup = std::move(v); }},
    {"--linux-app-category", Kind::Once,
     [](BundleOptions& o, std::string&& v) { o.package.appCategory = std::move(v); }},
    {"--linux-shortcut", Kind::Flag, [](BundleOptions& o, std::string&&) { o.package.shortcut = true; }},
    {"--linux-command", Kind::Once, [](BundleOptions& o, std::string&& v) { o.package.command = std::move(v); }},
    {"--linux-no-command", Kind::Flag, [](BundleOptions& o, std::string&&) { o.package.noCommand = true; }},
    {"--linux-deb-conflicts", Kind::Repeated,
     [](BundleOptions& o, std::string&& v) { addClauses(o.package.debConflicts, v); }},
    {"--linux-deb-replaces", Kind::Repeated,
     [](BundleOptions& o, std::string&& v) { addClauses(o.package.debReplaces, v); }},
    {"--linux-deb-provides", Kind::Repeated,
     [](BundleOptions& o, std::string&& v) { addClauses(o.package.debProvides, v); }},
    {"--linux-rpm-conflicts", Kind::Repeated,
     [](BundleOptions& o, std::string&& v) { addClauses(o.package.rpmConflicts, v); }},
    {"--linux-rpm-obsoletes", Kind::Repeated,
     [](BundleOptions& o, std::string&& v) { addClauses(o.package.rpmObsoletes, v); }},
    {"--linux-rpm-provides", Kind::Repeated,
     [](BundleOptions& o, std::string&& v) { addClauses(o.package.rpmProvides, v); }},
    {"--linux-package-compression", Kind::Once,
     [](BundleOptions& o, std::string&& v) { o.package.compression = packageCompressionNamed(v); }},
    {"--verbose", Kind::Flag, [](BundleOptions& o, std::string&&) { o.verbose = true; }},
    {"--help", Kind::Flag, [](BundleOptions& o, std::string&&) { o.help = true; }},
    {"--add-to-menu", Kind::Once, [](BundleOptions& o, std::string&& v) { o.addToMenu = std::move(v); }},
    {"--remove-from-menu", Kind::Once,
     [](BundleOptions& o, std::string&& v) { o.removeFromMenu = std::move(v); }},
    {"--version", Kind::Flag, [](BundleOptions& o, std::string&&) { o.version = true; }},
    // How the application meets its user's command line and its own files.
    {"--working-dir", Kind::Once, [](BundleOptions& o, std::string&& v) { o.workingDir = std::move(v); }},
    {"--default-arguments", Kind::Repeated,
     [](BundleOptions& o, std::string&& v) { o.defaultArguments.push_back(std::move(v)); }},
    {"--allow-passthrough", Kind::Flag, [](BundleOptions& o, std::string&&) { o.allowPassthrough = true; }},
    {"--class-path", Kind::Once, [](BundleOptions& o, std::string&& v) { o.classPath = std::move(v); }},
    {"--splash", Kind::Once, [](BundleOptions& o, std::string&& v) { o.splash = std::move(v); }},
    {"--default-modules", Kind::Flag, [](BundleOptions& o, std::string&&) { o.defaultModules = true; }},
    {"--check-run", Kind::Once, [](BundleOptions& o, std::string&& v) { o.checkRun = std::move(v); }},
    {"--module", Kind::Once, [](BundleOptions& o, std::string&& v) { o.module = std::move(v); }},
    {"--module-path", Kind::Repeated,
     [](BundleOptions& o, std::string&& v) { o.modulePath.push_back(std::move(v)); }},
    // Documents and further launchers.
    {"--file-associations", Kind::Repeated,
     [](BundleOptions& o, std::string&& v) { o.fileAssociationFiles.push_back(std::move(v)); }},
    {"--add-launcher", Kind::Repeated,
     [](BundleOptions& o, std::string&& v) { o.addLauncherOptions.push_back(std::move(v)); }},
    // Services and the build's own workings.
    {"--launcher-as-service", Kind::Flag, [](BundleOptions& o, std::string&&) { o.launcherAsService = true; }},
    {"--service-arguments", Kind::Repeated,
     [](BundleOptions& o, std::string&& v) { o.serviceArguments.push_back(std::move(v)); }},
    {"--service-user", Kind::Once, [](BundleOptions& o, std::string&& v) { o.serviceUser = std::move(v); }},
    {"--app-content", Kind::Repeated, addAppContent},
    {"--jlink-options", Kind::Repeated, addJlinkOptions},
    {"--temp", Kind::Once, [](BundleOptions& o, std::string&& v) { o.temp = std::move(v); }},
    {"--resource-dir", Kind::Once, [](BundleOptions& o, std::string&& v) { o.resourceDir = std::move(v); }},
};

// Options whose values are only paths kvx-bundle reads or writes, never
// written into the configuration; every other value is.
constexpr std::string_view kPathOnlyOptions[] = {"--input", "--dest",    "--jdk",  "--runtime-image",
                                                 "--icon",  "--messages", "--stub", "--install-dir", "--license-file", "--add-to-menu", "--remove-from-menu",
                                                 "--app-content", "--jlink-options", "--temp", "--resource-dir", "--check-run"};

// Files read once every option is; what they say is checked then.
constexpr std::string_view kReadLaterOptions[] = {"--file-associations", "--add-launcher"};

// True only for names in neither list: those values go into the launcher's configuration and so
// must be UTF-8, while path-only and read-later values may hold any bytes.
bool entersConfiguration(std::string_view option) {
  return std::find(std::begin(kPathOnlyOptions), std::end(kPathOnlyOptions), option) == std::end(kPathOnlyOptions) &&
         std::find(std::begin(kReadLaterOptions), std::end(kReadLaterOptions), option) == std::end(kReadLaterOptions);
}

// Exact, case-sensitive match; nullptr when no row has the name.
const OptionForm* findOption(std::string_view name) {
  for (const OptionForm& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Flags bytes 0x00 to 0x1F and DEL. The unsigned cast keeps bytes of multibyte UTF-8 text, which
// are negative where char is signed, from counting as control characters.
bool holdsControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
}

// Reads one option, and its value from the same or the next argument.
bool readOption(const std::vector<std::string>& args, size_t& i, BundleOptions& options,
                std::set<std::string_view>& seen, std::string* error) {
  // Held by reference; i may be advanced past a value taken from the next argument, and the
  // caller's loop increment then steps beyond it.
  const std::string& arg = args[i];
  size_t equals = arg.find('=');
  // With no '=', equals is npos and substr takes the whole argument, so "--name" and "--name=x"
  // both yield the name "--name".
  std::string_view name = std::string_view(arg).substr(0, equals);
  // Only "--" names are looked up, and "-h" and "-?" are aliases for --help. Anything else is
  // refused: a word without a leading "-" is reported as a stray argument, and a dash form as an
  // unknown option.
  const OptionForm* form = name.starts_with("--") ? findOption(name) : nullptr;
  if (!form && (arg == "-h" || arg == "-?")) form = findOption("--help");
  if (!form) {
    if (!arg.starts_with("-")) return fail(error, "unexpected argument \"" + arg + "\" (options begin with --)");
    return fail(error, "unknown option " + std::string(name) + " (see kvx-bundle --help)");
  }
  // Every name is inserted, repeated ones included, because parseBundleOptions later reads the set
  // to refuse options beside the menu actions. The views point at kOptions' static names, not into
  // args.
  if (!seen.insert(form->name).second && form->kind != Kind::Repeated) {
    return fail(error, std::string(form->name) + " is given twice");
  }
  std::string value;
  // Otherwise the value comes from after "=", else from the next argument, even one that begins
  // with "--": "--name --dest" names the application "--dest".
  if (form->kind == Kind::Flag) {
    if (equals != std::string::npos) return fail(error, std::string(form->name) + " takes no value");
  } else if (equals != std::string::npos) {
    value = arg.substr(equals + 1);
  } else if (i + 1 < args.size()) {
    value = args[++i];
  } else {
    return fail(error, std::string(form->name) + " needs a value");
  }
  // Applies to every option, whether its value is a path or not; a flag's empty value passes.
  if (holdsControlCharacter(value)) {
    return fail(error, std::string(form->name) + ": a value may not hold control characters");
  }
  // The message shows the offending value through shownBytes rather than raw, since the value may
  // not be UTF-8.
  if (entersConfiguration(form->name) && !isValidUtf8(value)) {
    return fail(error, std::string(form->name) + " \"" + shownBytes(value) +
                           "\": not UTF-8, which the launcher reads its configuration as");
  }
  // Fixed value sets are checked here, before apply, so setType and the --package-tree setter can
  // treat any value other than "cli" as the other choice.
  if (form->name == "--type" && value != "app" && value != "cli" && value != "deb" && value != "rpm") {
    return fail(error, "--type is app, cli, deb or rpm, not \"" + value + "\"");
  }
  if (form->name == "--linux-package-compression" && !packageCompressionNamed(value)) {
    return fail(error, "--linux-package-compression is xz, zstd or gzip, not \"" + value + "\"");
  }
  if (form->name == "--package-tree" && value != "app" && value != "cli") {
    return fail(error, "--package-tree is app or cli, not \"" + value + "\"");
  }
  // The value is moved in; nothing reads it afterwards.
  form->apply(options, std::move(value));
  return true;
}

// Refuses an empty name, any '/', and a leading '.', which also rules out "." and "..".
bool validName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.front() != '.';
}

// The launcher names the user's options file and the startup cache's folder
// after the identifier; it passes over one that is no file name ("." or
// ".."), and one beginning with "." would make them hidden.
bool validIdentifier(const std::string& identifier) {
  // Only ASCII letters, digits, '-' and '.', with '.' never first: "com.example.hello" passes,
  // while ".hidden", "a_b" and "a/b" fail.
  return !identifier.empty() && identifier.front() != '.' && std::all_of(identifier.begin(), identifier.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
  });
}

// The order of checks decides which message the user sees first: --name, then --dest, then --input
// unless --module is given, then the forms of the name and the identifier.
bool checkRequired(const BundleOptions& o, std::string* error) {
  // Pairs pointers into o with their option names. An empty string counts as not given, so --name
  // "" is refused here just like a missing --name.
  for (auto [value, name] : {std::pair{&o.name, "--name"}, {&o.dest, "--dest"}}) {
    if (value->empty()) return fail(error, std::string(name) + " is required (see kvx-bundle --help)");
  }
  // A modular application may be made of its modules alone, as jpackage
  // allows; anything else starts from the input's jars.
  if (o.input.empty() && !o.module) {
    return fail(error, "--input is required, unless --module and --module-path name a modular application's "
                       "modules (see kvx-bundle --help)");
  }
  if (!validName(o.name)) {
    return fail(error, "--name \"" + o.name + "\": a name may not hold \"/\" nor begin with \".\"");
  }
  if (o.identifier && !validIdentifier(*o.identifier)) {
    return fail(error, "--identifier \"" + *o.identifier +
                           "\": only letters, digits, \"-\" and \".\", not first (a reverse domain name such as com.example.hello)");
  }
  return true;
}

// Takes o by reference because it settles o.runtime: --runtime-image switches the default Jlink to
// Image. Both that and --no-runtime can only be weighed once every option is read.
bool checkRuntimeChoice(BundleOptions& o, std::string* error) {
  bool none = o.runtime == RuntimeSource::None;
  if (none && o.runtimeImage) return fail(error, "--no-runtime and --runtime-image exclude each other");
  if (o.runtimeImage) o.runtime = RuntimeSource::Image;
  // After the switch above, any source but Jlink refuses --jdk and --add-modules. When both are
  // given, the message names --jdk, together with the option that excludes it.
  if (o.runtime != RuntimeSource::Jlink && (o.jdk || !o.addModules.empty())) {
    return fail(error, std::string(o.jdk ? "--jdk" : "--add-modules") +
                           " is for a runtime made with jlink; it does not go with " +
                           (none ? "--no-runtime" : "--runtime-image"));
  }
  // --min-java and --max-java are accepted only with None, where installed runtimes are searched;
  // when both are given, the message names --min-java.
  if (!none && (o.minJava || o.maxJava)) {
    return fail(error, std::string(o.minJava ? "--min-java" : "--max-java") +
                           " goes only with --no-runtime: a shipped runtime is used whatever its version");
  }
  return true;
}

}  // namespace

// Expects @FILE arguments already expanded: each argument is an option or the value of the one
// before it.
std::optional<BundleOptions> parseBundleOptions(const std::vector<std::string>& args, std::string* error) {
  BundleOptions options;
  std::set<std::string_view> seen;
  // readOption may advance i over a value; the loop's ++i then moves on to the next option.
  for (size_t i = 0; i < args.size(); ++i) {
    if (!readOption(args, i, options, seen, error)) return std::nullopt;
  }
  // --help or --version skips every later check, so an otherwise incomplete command line still
  // succeeds; only readOption's errors on single arguments can stop it.
  if (options.help || options.version) return options;
  // The menu actions work on an existing application, so any other name in seen, even a flag, is
  // refused. The set is ordered, so the offender reported is the lexicographically smallest one.
  if (options.addToMenu || options.removeFromMenu) {
    std::set<std::string_view> alone = {"--add-to-menu", "--remove-from-menu", "--verbose"};
    for (std::string_view name : seen) {
      if (alone.contains(name)) continue;
      // The result of fail is dropped; it is called only to put the message into *error before
      // nullopt is returned.
      fail(error, std::string(name) + " does not go with --add-to-menu or --remove-from-menu");
      return std::nullopt;
    }
    if (options.addToMenu && options.removeFromMenu) {
      fail(error, "--add-to-menu and --remove-from-menu exclude each other");
      return std::nullopt;
    }
    return options;
  }
  // checkRuntimeChoice runs before the checks after it and rewrites o.runtime, so those see Image
  // where --runtime-image was given. The files named by --file-associations and --add-launcher are
  // read only once every earlier check has passed.
  if (!checkRequired(options, error) || !checkRuntimeChoice(options, error) ||
      !checkPackageOptions(options, error) || !checkLaunchShapeOptions(options, error) ||
      !checkModuleOptions(options, error) || !readDocumentsAndLaunchers(options, error) ||
      !checkBuildOptions(options, error)) {
    return std::nullopt;
  }
  return options;
}

// Lists names in table order; the aliases -h and -? are not in the table and so are not listed.
std::vector<std::string_view> bundleOptionNames() {
  std::vector<std::string_view> names;
  for (const OptionForm& option : kOptions) names.push_back(option.name);
  return names;
}

}  // namespace kvx::bundle
