/*
 * Writes the rpm build recipe for a filled package root as one text. The text holds header tags
 * and dependency settings, an %install that copies the root into rpm's build root, the %files
 * list, any scriptlets and one changelog entry. Every value taken from the options or the layout
 * passes through rpmLiteral, rpmShellWord or rpmFileListEntry before it enters the recipe.
 */
#include "rpm_recipe.h"

#include "package_documents.h"
#include "package_extras.h"
#include "package_relations.h"
#include "package_scripts.h"
#include "rpm_literal.h"
#include "service_scripts.h"
#include "service_unit.h"

namespace kvx::bundle {
namespace {

// A name as a regular expression matching only itself, for rpm's
// exclusion macros.
std::string patternOf(const std::string& name) {
  std::string pattern;
  for (char c : name) {
    // Two backslashes go before each "." or "+", so "libz.so.1" becomes libz\\.so\\.1.
    if (c == '.' || c == '+') pattern += "\\\\";
    pattern += c;
  }
  return pattern;
}

std::string namesPattern(const std::vector<std::string>& names) {
  std::string pattern;
  for (const std::string& name : names) pattern += (pattern.empty() ? "" : "|") + patternOf(name);
  // E.g. the names a.so and b.so give ^(a\\.so|b\\.so); "%" is doubled across the joined pattern.
  return "^(" + rpmLiteral(pattern) + ")";
}

// A tag and its value, which rpm reads as it is written.
std::string tag(const char* name, const std::string& value) { return std::string(name) + ": " + rpmLiteral(value) + "\n"; }

std::string header(const RpmRecipeParts& parts) {
  const BundleOptions& options = parts.options;
  const PackageLayout& layout = parts.layout;
  std::string recipe;
  // No debuginfo subpackage is made.
  recipe += "%global debug_package %{nil}\n";
  // The tree is installed as it was built: no stripping, no build-id links.
  recipe += "%global __os_install_post %{nil}\n";
  recipe += "%global _build_id_links none\n";
  recipe += "%global _binary_payload " + rpmBinaryPayload(packageCompressionOf(options)) + "\n";
  // No file under the install directory adds to the package's Provides.
  recipe += "%global __provides_exclude_from ^" + rpmLiteral(patternOf(layout.installDir)) + "/.*$\n";
  // Requirements that name a bundled library are left out, so the package does not depend on
  // libraries it ships itself.
  if (!parts.bundledLibraries.empty()) recipe += "%global __requires_exclude " + namesPattern(parts.bundledLibraries) + "\n";
  recipe += tag("Name", layout.name) + tag("Version", layout.version) + tag("Release", layout.release);
  recipe += tag("Summary", summaryOf(options));
  recipe += tag("License", options.package.licenseType.value_or("Unknown"));
  if (options.vendor) recipe += tag("Vendor", *options.vendor);
  if (options.package.aboutUrl) recipe += tag("URL", *options.package.aboutUrl);
  recipe += tag("Group", options.package.appCategory.value_or("Applications"));
  recipe += tag("Packager", maintainerOf(options));
  for (const std::string& clause : options.package.extraDepends) recipe += tag("Requires", clause);
  // Relation fields come in the order relationsOf gives for rpm, with each clause as a tag of its
  // own.
  for (const auto& [field, clauses] : relationsOf(options.package, PackageFormat::Rpm)) {
    for (const std::string& clause : clauses) recipe += tag(std::string(field).c_str(), clause);
  }
  // Begun with words of ours: a line that reads as a section's name once
  // rpm has expanded it ("%pre") would begin that section.
  recipe += "\n%description\nThe application " + rpmLiteral(options.name) + " " + rpmLiteral(layout.version) +
            ", installed in " + rpmLiteral(layout.installDir) + ".\n";
  return recipe;
}

std::string files(const RpmRecipeParts& parts) {
  const PackageLayout& layout = parts.layout;
  // A command is named after the application, which may hold blanks and
  // glob characters.
  std::string list = "\n%files\n%defattr(-,root,root,-)\n" + rpmFileListEntry(layout.installDir) + "\n";
  for (const std::string* path : {&layout.desktopEntry, &layout.icon, &layout.command, &layout.serviceUnit, &layout.sysusers}) {
    // Each optional file is listed only when the layout names it; layout paths are relative, hence
    // the "/" added in front.
    if (!path->empty()) list += rpmFileListEntry("/" + *path) + "\n";
  }
  for (const std::string& path : documentAndLauncherFiles(layout)) list += rpmFileListEntry("/" + path) + "\n";
  list += "%dir " + rpmFileListEntry("/" + layout.docDir) + "\n%license " +
          rpmFileListEntry("/" + layout.docDir + "/copyright") + "\n";
  return list;
}

std::string scripts(const PackageLayout& layout) {
  std::string update = desktopCacheUpdate(!layout.desktopEntry.empty(), shipsThemeIcons(layout));
  bool hasService = !layout.serviceUnit.empty();
  auto service = [&](std::string (*commands)(const ServiceNames&)) {
    return hasService ? commands(serviceNames(layout)) : "";
  };
  std::string text;
  for (auto [section, commands] : {std::pair{"%post", update + service(rpmServicePost)},
                                   {"%preun", service(rpmServicePreun)},
                                   {"%postun", update + service(rpmServicePostun)}}) {
    // %post and %postun both run the cache update, and a section with no commands is left out
    // entirely.
    if (!commands.empty()) text += "\n" + std::string(section) + "\n" + commands;
  }
  return text;
}

}  // namespace

std::string rpmChangelogDate(int64_t time) {
  // "Thu, 01 Jan 1970 …" rearranged.
  std::string full = rfc5322Date(time);
  // E.g. "Thu, 01 Jan 1970 00:00:00 +0000" gives "Thu Jan 01 1970", the order an rpm changelog
  // line takes.
  return full.substr(0, 3) + " " + full.substr(8, 3) + " " + full.substr(5, 2) + " " +
         full.substr(12, full.find(' ', 12) - 12);
}

std::string rpmRecipe(const RpmRecipeParts& parts) {
  std::string recipe = header(parts);
  // Copying root/. with cp -a takes hidden entries too and keeps modes, links and times.
  recipe += "\n%install\nmkdir -p %{buildroot}\ncp -a " + rpmShellWord(parts.root + "/.") + " %{buildroot}/\n";
  recipe += files(parts);
  recipe += scripts(parts.layout);
  // The entry line names the maintainer and version-release, e.g. "* Thu Jan 01 1970 maintainer -
  // 1.0-1".
  recipe += "\n%changelog\n* " + rpmChangelogDate(parts.date) + " " + rpmLiteral(maintainerOf(parts.options)) + " - " +
            rpmLiteral(parts.layout.version + "-" + parts.layout.release) + "\n- " + rpmLiteral(parts.options.name) +
            " packaged with its launcher.\n";
  return recipe;
}

}  // namespace kvx::bundle
