/*
 * Fills a staging area with an application tree. buildBundle hands one Build, holding the options,
 * plan, staging area, log, interruption guard and error slot, to a fixed list of steps run in
 * order until one fails. Each step writes under staging-relative paths resolved by Build::at. The
 * runtime step hands a shared JdkCatalog to makeRuntime when jlink makes the runtime, and the
 * locale warning and check run read it, so they must stay after shipRuntime. An interruption is
 * checked before each step and once after the last.
 */
#include "bundle_build.h"

#include <set>

#include "app_configuration.h"
#include "app_content.h"
#include "check_run.h"
#include "desktop_entry.h"
#include "java_version.h"
#include "jdk_catalog.h"
#include "module_files.h"
#include "module_hints.h"
#include "module_options.h"
#include "platform/file_creation.h"
#include "platform/file_tree.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "base/text.h"
#include "properties_file.h"
#include "refusal.h"
#include "resource_overrides.h"
#include "runtime_bundle.h"
#include "runtime_home.h"
#include "runtime_maker.h"
#include "runtime_reach.h"
#include "source_date_epoch.h"
#include "tree_extras.h"
#include "shared/embed_command.h"

namespace kvx::bundle {
namespace {

// Everything one build step needs.
struct Build {
  const BundleOptions& options;
  const BundlePlan& plan;
  const StagingArea& staging;
  const StepLog& log;
  // May be null, in which case interrupted never reports a signal.
  const platform::InterruptionGuard* interruptions;
  // Where a failing step writes its one message.
  std::string* error;
  // What the JDK said it holds, once the runtime is made with jlink: the
  // check run names a missing module from it.
  std::optional<JdkCatalog>* catalog;

  platform::FilePlace at(const std::string& relative) const { return staging.place(relative); }
  // Steps call this before writing a file whose folder may not exist yet.
  bool makeParentOf(const std::string& relative) const {
    return platform::createDirectories(at(relative).parent(), error).has_value();
  }
  bool interrupted() const {
    // A held signal of 0 means none arrived.
    if (!interruptions || interruptions->heldSignal() == 0) return false;
    *error = "interrupted by " + platform::signalName(interruptions->heldSignal());
    return true;
  }
  bool copy(const std::string& from, const std::string& relative) const {
    StepLog::Step step = log.begin("copy", from + " to " + relative);
    if (!makeParentOf(relative) || !platform::copyTree(from, at(relative), error, {interruptions})) return false;
    // done runs only after the copy succeeded.
    step.done();
    return true;
  }
  // A runtime as it is, but for links to nothing: a runtime cannot need
  // what is not there, and a distribution's own runtime has some (lib/src.zip
  // leads to a package of sources that is seldom installed).
  bool copyRuntime(const std::string& from, const std::string& relative) const {
    StepLog::Step step = log.begin("copy", from + " to " + relative);
    std::vector<std::string> skipped;
    // copyTree collects the dangling links it skips in skipped, relative to from, and each is
    // noted afterwards.
    if (!makeParentOf(relative) || !platform::copyTree(from, at(relative), error, {interruptions, &skipped})) {
      return false;
    }
    for (const std::string& link : skipped) log.note("left out " + platform::joinPath(from, link) + ": a link to nothing");
    step.done();
    return true;
  }
};

std::string iconFileName(const BundleOptions& options) { return options.name + ".png"; }

// Without an input the application's folder is there all the same, empty:
// the launcher and the application find their files through it.
bool copyInput(const Build& b) {
  // An empty input still gets its folder created.
  if (b.options.input.empty()) return platform::createDirectories(b.at(b.plan.layout.inputCopy), b.error).has_value();
  return b.copy(b.options.input, b.plan.layout.inputCopy);
}

bool copyAppContent(const Build& b) {
  for (const std::string& content : b.options.appContent) {
    std::string place = appContentPlace(b.options.type, content);
    // A folder is copied as a tree; a file is copied with copyNewFile, which is handed the
    // interruption guard directly.
    if (platform::isDirectory(content)) {
      if (!b.copy(content, place)) return false;
      continue;
    }
    std::string detail = content;
    StepLog::Step step = b.log.begin("copy", detail.append(" to ").append(place));
    if (!b.makeParentOf(place) || !platform::copyNewFile(content, b.at(place), b.error, b.interruptions)) return false;
    step.done();
  }
  return true;
}

// Without one, the launcher shows its own English texts.
bool shipMessages(const Build& b) {
  // With no messages bundle the step succeeds without copying.
  return !b.options.messages || b.copy(*b.options.messages, b.plan.layout.messagesBundle);
}

bool shipIcon(const Build& b) {
  if (!b.options.icon) return true;
  // The icon is named after the application: name "tool" gives tool.png in the resources folder.
  std::string icon = platform::joinPath(b.plan.layout.resources, iconFileName(b.options));
  return b.makeParentOf(icon) && platform::copyNewFile(*b.options.icon, b.at(icon), b.error);
}

bool writeLauncher(const Build& b) {
  const BundleLayout& layout = b.plan.layout;
  std::optional<std::string> icon;
  // The configuration names the icon by file name alone; the desktop entry is given its path in
  // resources.
  if (b.options.icon) icon = iconFileName(b.options);
  plist::Value configuration =
      applicationConfiguration({b.options, layout, b.plan.main, b.plan.jars, icon,
                                b.plan.modules ? &*b.plan.modules : nullptr});
  if (!b.makeParentOf(layout.executable)) return false;
  // A command-line tree carries its configuration inside the launcher: the stub is filled with the
  // dictionary and written with the permissions that came back.
  if (b.options.type == BundleType::Cli) {
    std::optional<embed::FilledLauncher> launcher =
        embed::launcherWithDictionary(b.plan.stub, configuration, "the configuration", b.error);
    return launcher && platform::writeNewFile(b.at(layout.executable), launcher->bytes, launcher->permissions, b.error);
  }
  // Any other tree gets the dictionary as XML in the layout's infoPlist file and the stub copied
  // as it is.
  return platform::writeNewFile(b.at(layout.infoPlist), plist::writeXml(configuration), 0644, b.error) &&
         platform::copyNewFile(b.plan.stub, b.at(layout.executable), b.error);
}

bool writeDesktopEntry(const Build& b) {
  // Only an app tree gets a desktop entry.
  if (b.options.type != BundleType::App) return true;
  std::optional<std::string> icon;
  if (b.options.icon) icon = platform::joinPath(b.plan.layout.resources, iconFileName(b.options));
  DesktopEntryParts parts{b.options.name, b.plan.layout.executable, b.options.description, icon,
                          b.plan.main.mainClass};
  parts.mimeTypes = mimeTypesOf(b.options.fileAssociations);
  std::string file = platform::joinPath(b.plan.layout.resources,
                                        desktopEntryFileName(b.options.name, b.options.identifier));
  std::optional<std::string> text =
      textOrOverride(b.options, b.options.name + ".desktop", desktopEntry(parts), b.log, b.error);
  return text && b.makeParentOf(file) && platform::writeNewFile(b.at(file), *text, 0644, b.error);
}

bool shipModules(const Build& b) {
  // Nothing is copied when there are no modules or none of their files come from outside the
  // input.
  if (!b.plan.modules || !bringsModuleFiles(*b.plan.modules)) return true;
  StepLog::Step step = b.log.begin("copy", "the modules and native libraries from outside the input");
  if (!copyModuleFiles(*b.plan.modules, b.staging, b.plan.layout.inputCopy, b.error)) return false;
  step.done();
  return true;
}

bool addExtras(const Build& b) {
  return addDocumentsAndLaunchers({b.options, b.plan, b.staging, b.error});
}

bool makeRuntimeWithJlink(const Build& b) {
  const std::vector<std::string>& classPath = b.plan.modules ? b.plan.modules->classPathJars : b.plan.jars;
  std::vector<std::string> jars;
  jars.reserve(classPath.size());
  // With modules only their class-path jars go to the maker, each joined to the input folder.
  for (const std::string& jar : classPath) jars.push_back(platform::joinPath(b.options.input, jar));
  std::optional<int64_t> epoch;
  // A failed read of the source date epoch fails the build; only whether an epoch was set goes
  // into the request.
  if (!readSourceDateEpoch(epoch, b.error)) return false;
  std::vector<std::string> modulePath;
  std::optional<std::string> linkedModule;
  if (b.plan.modules) {
    modulePath = absoluteModulePaths(*b.plan.modules);
    // A main module is handed to the maker only when the modules are linked.
    if (b.plan.modules->linked) linkedModule = moduleNameOf(b.plan.modules->mainModule);
  }
  // Given a catalog by the maker, logs the modules reached by name and returns them so they can be
  // added.
  auto reaches = [&b](const JdkCatalog& catalog) {
    std::vector<ModuleReach> reached =
        modulesReachedByApplication(b.options, b.plan.jars, {&catalog, catalog.featureRelease});
    b.log.note("modules the application reaches where jdeps cannot see: " +
               (reached.empty() ? "none" : describeReaches(reached)));
    return reached;
  };
  RuntimeRequest request{*b.plan.jdk,           jars,        b.options.addModules,    b.plan.layout.runtimeHome,
                         b.staging.directory(), epoch.has_value(), b.options.defaultModules, modulePath,
                         linkedModule,          reaches,     b.options.jlinkOptions};
  if (!b.makeParentOf(b.plan.layout.runtimeHome) ||
      !makeRuntime(request, b.log, b.interruptions, *b.catalog, b.error)) {
    return false;
  }
  // A command-line tree needs only the runtime home; any other tree completes it into a runtime
  // bundle described from the JDK's home.
  if (b.options.type == BundleType::Cli) return true;
  // jlink gives the runtime the JDK's release file and the JDK's layout.
  std::optional<RuntimeDescription> description = describeRuntime(b.plan.jdk->home, b.error);
  return description && completeRuntimeBundle(b.at(b.plan.layout.runtime), *description, b.options.identifier, b.error);
}

bool shipPreparedRuntime(const Build& b) {
  const PreparedRuntime& image = *b.plan.image;
  // A command-line tree takes the image's home; a bundle image is copied whole; otherwise the home
  // is copied and completed into a bundle.
  if (b.options.type == BundleType::Cli) return b.copyRuntime(image.home, b.plan.layout.runtimeHome);
  if (image.isBundle) return b.copyRuntime(image.directory, b.plan.layout.runtime);
  return b.copyRuntime(image.home, b.plan.layout.runtimeHome) &&
         completeRuntimeBundle(b.at(b.plan.layout.runtime), image.description, b.options.identifier, b.error);
}

bool shipRuntime(const Build& b) {
  switch (b.options.runtime) {
    case RuntimeSource::Jlink: return makeRuntimeWithJlink(b);
    case RuntimeSource::Image: return shipPreparedRuntime(b);
    case RuntimeSource::None: return true;
  }
  return true;
}

std::set<std::string> modulesOfRuntime(const Build& b) {
  std::set<std::string> modules;
  // Reads MODULES from the runtime's release file, trims its quotes and splits at blanks:
  // "\"java.base java.logging\"" gives {java.base, java.logging}; no value gives an empty set.
  std::optional<std::string> listed = releaseValue(b.at(b.plan.layout.runtimeHome).shown(), "MODULES");
  if (!listed) return modules;
  for (std::string_view name : splitAt(trimmed(*listed, "\""), ' ')) modules.emplace(name);
  return modules;
}

// A prepared runtime is shipped as it is: what the application reaches and
// it lacks is named, with the way to a runtime that has it. (A runtime made
// with jlink has had them added.)
bool warnOfModulesReachedByName(const Build& b) {
  if (b.options.runtime != RuntimeSource::Image) return true;
  // No catalog here, only the feature release of the image's version.
  ReachContext context{nullptr, featureRelease(b.plan.image->description.version)};
  std::vector<ModuleReach> reaches = modulesReachedByApplication(b.options, b.plan.jars, context);
  b.log.note("modules the application reaches where jdeps cannot see: " +
             (reaches.empty() ? "none" : describeReaches(reaches)));
  // A runtime whose release file lists no modules cannot be judged.
  std::set<std::string> inRuntime = modulesOfRuntime(b);
  if (inRuntime.empty()) return true;
  std::vector<ModuleReach> missing = missingModules(reaches, inRuntime);
  if (missing.empty()) return true;
  b.log.warn("the runtime lacks modules the application reaches where jdeps cannot see: " + describeReaches(missing) +
             "; make --runtime-image with them (jlink --add-modules " + moduleNamesOf(missing) + ")");
  // Missing modules only bring a warning; the step never fails the build.
  return true;
}

// Locale data is a fifth of a small runtime (22 MB on 17) and an application
// in English needs none, so it is not added; but an application translated
// into other languages would show their dates and numbers in English forms.
bool warnOfMissingLocaleData(const Build& b) {
  if (b.options.runtime == RuntimeSource::None) return true;
  std::set<std::string> inRuntime = modulesOfRuntime(b);
  if (inRuntime.empty() || inRuntime.contains("jdk.localedata")) return true;
  // The catalog is handed over only when one was made.
  std::vector<Translation> translations = translationsIn(b.options.input, b.plan.jars, *b.catalog ? &**b.catalog : nullptr);
  if (translations.empty()) return true;
  constexpr size_t kNamed = 8;
  std::string languages;
  for (size_t i = 0; i < translations.size() && i < kNamed; ++i) {
    languages += (i == 0 ? "" : ", ") + translations[i].language;
  }
  // With 11 translations the first 8 languages are named, then " and 3 more".
  if (translations.size() > kNamed) languages += " and " + std::to_string(translations.size() - kNamed) + " more";
  b.log.warn("the jars are translated (" + languages + ", first in " + translations.front().jar +
             "), and without the JDK's locale data the runtime shows dates and numbers in English forms; " +
             (b.options.runtime == RuntimeSource::Jlink ? "add it with --add-modules jdk.localedata"
                                                        : "make --runtime-image with jdk.localedata"));
  return true;
}

bool checkRunStep(const Build& b) {
  // Runs only when asked for and a catalog exists, that is, after a runtime made with jlink.
  if (!b.options.checkRun || !*b.catalog) return true;
  std::string reason;
  std::optional<std::vector<std::string>> arguments = splitWords(*b.options.checkRun, &reason);
  if (!arguments) return fail(b.error, "--check-run: " + reason);
  CheckRunRequest request{b.at(b.plan.layout.executable).shown(), std::move(*arguments), b.staging.directory(),
                          **b.catalog, modulesOfRuntime(b)};
  return checkRun(request, b.log, b.interruptions, b.error);
}

}  // namespace

bool buildBundle(const BundleOptions& options, const BundlePlan& plan, const StagingArea& staging,
                 const StepLog& log, const platform::InterruptionGuard* interruptions, std::string* error) {
  std::optional<JdkCatalog> catalog;
  Build b{options, plan, staging, log, interruptions, error, &catalog};
  // The runtime comes last: it takes longest, and a mistake in anything
  // else should show before it is made.
  for (bool (*step)(const Build&) :
       {&copyInput, &copyAppContent, &shipModules, &shipMessages, &shipIcon, &writeLauncher, &writeDesktopEntry,
        &addExtras, &shipRuntime, &warnOfModulesReachedByName,
        &warnOfMissingLocaleData, &checkRunStep}) {
    // An interruption is checked before each step, so a signal during one stops the build before
    // the next.
    if (b.interrupted() || !step(b)) return false;
  }
  // A signal during the last step still fails the build.
  return !b.interrupted();
}

}  // namespace kvx::bundle
