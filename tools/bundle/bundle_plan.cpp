/*
 * Checks parsed BundleOptions against the file system and fills a BundlePlan with what the build
 * needs: the launcher stub, the input's jars, the target path, the main class, the runtime source
 * and the main classes of further launchers. planBundle runs the steps in a fixed order and stops
 * at the first failure, each step leaving its reason in *error. The stub comes first because
 * planTarget derives the package file name from it. planMain precedes planRuntime and
 * planDocumentsAndLaunchers, because both compare runtime versions with the main class's minimum
 * Java.
 */
#include "bundle_plan.h"

#include <algorithm>

#include "app_format/app_layout.h"
#include "base/utf.h"
#include "icon_file.h"
#include "java_version.h"
#include "launch_shape.h"
#include "messages_bundle.h"
#include "package_build.h"
#include "platform/file_tree.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "refusal.h"
#include "shared/embed_command.h"
#include "shared/stub_location.h"
#include "shown_bytes.h"

namespace kvx::bundle {
namespace {

// findStub receives --stub, which may be absent; the stub it yields must also pass checkPlainStub.
bool planStub(const BundleOptions& options, BundlePlan& plan, std::string* error) {
  std::optional<std::string> stub = tools::findStub(options.stub, error);
  if (!stub) return false;
  plan.stub = *stub;
  return embed::checkPlainStub(plan.stub, error);
}

// The launcher replaces "${…}" in class path entries by variables, and has
// no way to write the two characters themselves.
bool checkClassPathJar(const std::string& input, const std::string& jar, std::string* error) {
  // Only the two-character sequence "${" is refused; a lone "$" or "{" passes.
  if (jar.find("${") == std::string::npos) return true;
  return fail(error, platform::joinPath(input, jar) +
                         ": a jar whose path holds \"${\" cannot stand on a class path: the launcher would read it "
                         "as a variable");
}

bool planInput(const BundleOptions& options, BundlePlan& plan, std::string* error) {
  if (options.input.empty()) return true;  // modules alone: no jars, no files of its own
  // The files are listed relative to the input, as joinPath in the messages shows, so plan.jars
  // holds paths such as lib/a.jar.
  if (!platform::isDirectory(options.input)) return fail(error, "--input " + options.input + ": no such directory");
  std::optional<std::vector<std::string>> files = platform::listFilesInTree(options.input, error);
  if (!files) return false;
  for (const std::string& file : *files) {
    // The launcher reads the application's paths as UTF-8.
    if (!isValidUtf8(file)) {
      return fail(error, shownBytes(platform::joinPath(options.input, file)) +
                             ": a file name that is not UTF-8; the application could not name it");
    }
    // Every .jar anywhere in the tree counts, nested ones included. inputHasMessages marks any
    // file under the messages bundle folder, which planExtras uses to refuse --messages for an
    // app.
    if (file.ends_with(".jar")) plan.jars.push_back(file);
    if (file.starts_with(std::string(app_layout::kMessagesBundle) + "/")) plan.inputHasMessages = true;
  }
  // Without --class-path every jar goes on it.
  if (!options.classPath) {
    for (const std::string& jar : plan.jars) {
      if (!checkClassPathJar(options.input, jar, error)) return false;
    }
  }
  // The ':' check covers every jar whether or not --class-path is given, while the "${" check
  // above covers all jars only when --class-path is absent.
  auto withColon = std::find_if(plan.jars.begin(), plan.jars.end(),
                                [](const std::string& jar) { return jar.find(':') != std::string::npos; });
  if (withColon != plan.jars.end()) {
    return fail(error, platform::joinPath(options.input, *withColon) +
                           ": a jar whose path holds \":\" cannot stand on a class path");
  }
  return true;
}

// The absolute path with every link resolved, as far as the path exists.
std::string resolvedAsFarAsItExists(const std::string& path) {
  // Falls back to "/" when the current directory cannot be resolved.
  std::string cwd = platform::resolveSymlinks(".").value_or("/");
  std::string existing = platform::isAbsolutePath(path) ? path : platform::joinPath(cwd, path);
  std::vector<std::string> missing;
  std::optional<std::string> resolved;
  // Walks up from the full path until a prefix resolves, collecting the missing tail. For /a/b/c
  // where only /a exists, missing gathers c and then b, and the tail is rejoined in order onto the
  // real path of /a. If nothing resolves, the walk ends at "/".
  while (!(resolved = platform::resolveSymlinks(existing)) && existing != "/" && !existing.empty()) {
    missing.push_back(platform::lastPathComponent(existing));
    existing = platform::deletingLastPathComponent(existing);
  }
  std::string result = resolved.value_or(existing);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) result = platform::joinPath(result, *it);
  return platform::standardizePath(result);
}

bool planTarget(const BundleOptions& options, BundlePlan& plan, std::string* error) {
  // By default the target is the tree's top folder in DEST; for a package, the package file's name
  // in DEST replaces it.
  plan.target = platform::joinPath(options.dest, plan.layout.top);
  if (options.package.format != PackageFormat::None) {
    std::optional<std::string> file = packageFileName(options, plan.stub, error);
    if (!file) return false;
    plan.target = platform::joinPath(options.dest, *file);
  }
  // Refused for any existing entry, file or folder, so an earlier application is never
  // overwritten.
  if (platform::entryExists(plan.target)) {
    return fail(error, plan.target + " exists already; kvx-bundle never replaces an application");
  }
  // Without an input nothing is copied, so the overlap checks do not apply.
  if (options.input.empty()) return true;
  std::string input = resolvedAsFarAsItExists(options.input);
  std::string dest = resolvedAsFarAsItExists(options.dest);
  // Compares resolved paths, so links and relative paths cannot hide the nesting; the "/" suffix
  // keeps /out/app2 from counting as inside /out/app.
  if (dest == input || dest.starts_with(input + "/")) {
    return fail(error, "--dest " + options.dest + " lies inside --input " + options.input +
                           ": each application would be copied into the next");
  }
  // A link in the input to DEST, or to a directory above it, would have the
  // copy of the input reach the application being made, and copy it into itself.
  std::string reached = dest;
  while (!platform::isDirectory(reached) && reached != "/" && !reached.empty()) reached = platform::deletingLastPathComponent(reached);
  // reached is the nearest existing directory at or above DEST, since DEST itself may not exist
  // yet. pathIntoDirectory reports an input entry leading there, and its relative path goes into
  // the message.
  if (std::optional<std::string> link = platform::pathIntoDirectory(options.input, reached)) {
    return fail(error, "--input " + options.input + ": " + platform::joinPath(options.input, *link) +
                           " leads to --dest " + options.dest + " or above it: the application would be copied into itself");
  }
  return true;
}

// Equal or beneath. "/" contains every path, and the separator keeps /tmp/ab from counting as
// inside /tmp/a.
bool inside(const std::string& path, const std::string& folder) {
  return path == folder || path.starts_with(folder == "/" ? folder : folder + "/");
}

// The work folder must lie apart from what is read and what is made: in the
// input it would be copied into itself, and DEST (or the package's own
// path) would have the finished package meet the one being made.
bool planTemp(const BundleOptions& options, const BundlePlan& plan, std::string* error) {
  // An absent or empty --temp needs no check.
  if (!options.temp || options.temp->empty()) return true;
  std::string temp = resolvedAsFarAsItExists(*options.temp);
  std::string dest = resolvedAsFarAsItExists(options.dest);
  const std::string shown = "--temp " + *options.temp;
  std::string input = options.input.empty() ? "" : resolvedAsFarAsItExists(options.input);
  // Either nesting is refused: the work folder inside the input, or the input inside the work
  // folder.
  if (!input.empty() && (inside(temp, input) || inside(input, temp))) {
    return fail(error, shown + ": the work folder and --input " + options.input +
                           " may not lie one inside the other: the input would be copied into itself");
  }
  // The work folder may not be DEST, lie above DEST, or be or lie inside the target. A folder
  // below DEST but apart from the target passes: DEST/work with a target of DEST/app.deb.
  if (temp == dest || inside(dest, temp) || inside(temp, resolvedAsFarAsItExists(plan.target))) {
    return fail(error, shown + ": the work folder may not be --dest " + options.dest +
                           ", lie above it or be the package " + plan.target + " itself");
  }
  if (input.empty()) return true;
  // The same walk up to an existing directory as in planTarget, now for the work folder.
  std::string reached = temp;
  while (!platform::isDirectory(reached) && reached != "/" && !reached.empty()) {
    reached = platform::deletingLastPathComponent(reached);
  }
  if (std::optional<std::string> link = platform::pathIntoDirectory(options.input, reached)) {
    return fail(error, "--input " + options.input + ": " + platform::joinPath(options.input, *link) + " leads to " +
                           shown + " or above it: the input would be copied into itself");
  }
  return true;
}

// A runtime older than the release the main class needs would refuse to load it.
bool checkRuntimeRelease(const std::string& version, const std::string& whose, const BundlePlan& plan,
                         std::string* error) {
  // Only feature releases are compared, through featureRelease; an equal release passes.
  if (featureRelease(version) >= featureRelease(plan.main.minimumJava)) return true;
  return fail(error, whose + " is Java " + version + ", but the main class " + plan.main.mainClass +
                         " needs Java " + plan.main.minimumJava + " or later");
}

bool planRuntime(const BundleOptions& options, BundlePlan& plan, const StepLog& log, std::string* error) {
  switch (options.runtime) {
    case RuntimeSource::Jlink:
      plan.jdk = findJdk(options.jdk, error);
      if (!plan.jdk) return false;
      // Its tools run in the directory the application is made in.
      plan.jdk->home = platform::absolutePath(plan.jdk->home).value_or(plan.jdk->home);
      log.note("JDK: " + plan.jdk->home + " (" + plan.jdk->version + ")");
      return checkRuntimeRelease(plan.jdk->version, "the JDK at " + plan.jdk->home, plan, error);
    case RuntimeSource::Image:
      // runtimeImage is engaged here, because checkRuntimeChoice chooses Image only when
      // --runtime-image is given.
      plan.image = inspectRuntimeImage(*options.runtimeImage, plan.stub, error);
      if (!plan.image) return false;
      return checkRuntimeRelease(plan.image->description.version, "--runtime-image " + plan.image->directory,
                                 plan, error);
    case RuntimeSource::None:
      // No runtime is shipped, so only an upper bound can conflict. Without --max-java any
      // installed runtime may serve; with it, the bound must reach the main class's release.
      // --min-java is not compared here.
      if (!options.maxJava || featureRelease(*options.maxJava) >= featureRelease(plan.main.minimumJava)) {
        return true;
      }
      return fail(error, "--max-java " + *options.maxJava + " is below Java " + plan.main.minimumJava +
                             ", which the main class " + plan.main.mainClass + " needs");
  }
  // Reached only for a value outside the three enumerators.
  return true;
}

bool planExtras(const BundleOptions& options, const BundlePlan& plan, std::string* error) {
  // The icon is checked first, even when --messages is absent.
  if (options.icon && !checkPngIcon(*options.icon, error)) return false;
  if (!options.messages) return true;
  // Only an app tree refuses --messages beside the input's own messages bundle; a cli tree accepts
  // both.
  if (plan.inputHasMessages && options.type == BundleType::App) {
    return fail(error, "--messages " + *options.messages + ": the input brings its own " + app_layout::kMessagesBundle);
  }
  return checkMessagesBundle(*options.messages, error);
}

// The main class in its jar, or with --module the main module on its path.
bool planMain(const BundleOptions& options, BundlePlan& plan, const StepLog& log, std::string* error) {
  // With --module, the main class and the minimum Java come from the module plan, and mainJar is
  // left empty.
  if (options.module) {
    plan.modules = planModules(options, plan.jars, error);
    if (!plan.modules) return false;
    plan.main = MainClassChoice{plan.modules->mainClass, "", plan.modules->minimumJava};
    log.note("main module " + plan.modules->mainModule + ", main class " + plan.main.mainClass + ", for Java " +
             plan.main.minimumJava + " or later; its modules " +
             (plan.modules->linked ? "go into the runtime" : "stay on the module path"));
    if (plan.modules->javafx) log.note("JavaFX's native libraries from " + plan.modules->javafx->directory);
    return true;
  }
  // Picks from the input's jars, guided by --main-jar and --main-class when they are given.
  std::optional<MainClassChoice> main =
      chooseMainClass({options.input, plan.jars, options.mainJar, options.mainClass}, error);
  // The main jar goes on the class path even when --class-path leaves it out.
  if (!main || !checkClassPathJar(options.input, main->mainJar, error)) return false;
  plan.main = *main;
  log.note("main class " + plan.main.mainClass + " in " + plan.main.mainJar + ", for Java " +
           plan.main.minimumJava + " or later");
  return true;
}

// An icon a properties file names, with the option that read it.
bool checkOtherIcon(const std::string& path, const std::string& option, std::string* error) {
  if (checkPngIcon(path, error)) return true;
  // checkPngIcon words its message for --icon. That 7-character prefix is cut so that the message
  // names the option whose file gave the icon, as in "--add-launcher x=f: icon …".
  if (error->starts_with("--icon ")) error->erase(0, 7);
  return fail(error, option + ": icon " + *error);
}

// A further launcher's main class, from its own main-class and main-jar,
// else the application's; it must load on the same runtime.
bool planAddedLauncher(const BundleOptions& options, const AddedLauncher& launcher, BundlePlan& plan,
                       const StepLog& log, std::string* error) {
  // Starts from the application's main class. Either key in the launcher's file makes a fresh
  // choice from the same jars, and the reason is kept locally so it can be prefixed with the
  // launcher's option.
  MainClassChoice main = plan.main;
  if (launcher.mainClass || launcher.mainJar) {
    std::string reason;
    std::optional<MainClassChoice> chosen =
        chooseMainClass({options.input, plan.jars, launcher.mainJar, launcher.mainClass}, &reason);
    if (!chosen) return fail(error, "--add-launcher " + launcher.name + "=" + launcher.file + ": " + reason);
    main = *chosen;
  }
  log.note("launcher " + launcher.name + ": main class " + main.mainClass + " in " + main.mainJar);
  // The runtime is shared: it must load this class too.
  std::optional<std::string> runtime;
  // The version tested is the JDK's, the image's, or under None the --max-java bound; with None
  // and no --max-java nothing is checked. planRuntime fills at most one of jdk and image.
  if (plan.jdk) runtime = plan.jdk->version;
  if (plan.image) runtime = plan.image->description.version;
  if (options.runtime == RuntimeSource::None) runtime = options.maxJava;
  if (runtime && featureRelease(*runtime) < featureRelease(main.minimumJava)) {
    return fail(error, "--add-launcher " + launcher.name + ": the main class " + main.mainClass + " needs Java " +
                           main.minimumJava + ", but the application's runtime is Java " + *runtime);
  }
  // addedMains follows options.addedLaunchers in order, one entry each.
  plan.addedMains.push_back(main);
  return true;
}

bool planDocumentsAndLaunchers(const BundleOptions& options, BundlePlan& plan, const StepLog& log,
                               std::string* error) {
  // Every association icon is checked before any launcher, so a fault in an association's icon is
  // reported first.
  for (const FileAssociation& association : options.fileAssociations) {
    if (association.icon && !checkOtherIcon(*association.icon, "--file-associations " + association.file, error)) {
      return false;
    }
  }
  for (const AddedLauncher& launcher : options.addedLaunchers) {
    if (launcher.icon && !checkOtherIcon(*launcher.icon, "--add-launcher " + launcher.name + "=" + launcher.file, error)) {
      return false;
    }
    if (!planAddedLauncher(options, launcher, plan, log, error)) return false;
  }
  return true;
}

}  // namespace

// Any step's failure yields nullopt with that step's reason in *error, and the partly filled plan
// is dropped.
std::optional<BundlePlan> planBundle(const BundleOptions& options, const StepLog& log, std::string* error) {
  BundlePlan plan;
  // The layout from type and name gives the top folder that planTarget joins to DEST.
  plan.layout = layoutFor(options.type, options.name);
  if (!planStub(options, plan, error) || !planInput(options, plan, error) || !planTarget(options, plan, error) ||
      !planTemp(options, plan, error)) {
    return std::nullopt;
  }
  if (!planMain(options, plan, log, error)) return std::nullopt;
  if (!planRuntime(options, plan, log, error) || !planExtras(options, plan, error) ||
      !checkLaunchShapeInput(options, error) || !planDocumentsAndLaunchers(options, plan, log, error)) {
    return std::nullopt;
  }
  return plan;
}

}  // namespace kvx::bundle
