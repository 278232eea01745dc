/*
 * Checks the options a system package needs and supplies their defaults. checkPackageOptions is
 * the entry point. Without a package format, it refuses every package-only option. Otherwise it
 * settles options.type from --package-tree and runs the checks in order: names, details, command,
 * relations, then field texts. It stops at the first refusal, which fail writes into *error. The
 * *Of helpers give the defaulted values that both the checks and the layout use, so what is
 * checked is what gets built.
 */
#include "package_options.h"

#include <algorithm>
#include <string_view>

#include "bundle_options.h"
#include "install_folder.h"
#include "platform/files.h"
#include "refusal.h"
#include "package_relations.h"
#include "rpm_literal.h"

namespace kvx::bundle {
namespace {

// Lower-case letters and digits always pass, plus whatever is in allowed. Callers add kUpper to
// admit capitals. An empty text passes.
bool onlyOf(std::string_view text, std::string_view allowed) {
  return std::all_of(text.begin(), text.end(), [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || allowed.find(c) != std::string_view::npos;
  });
}

constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Both formats take these: Debian's rules for a name are the stricter, and
// a version without "-", which both use to join the release.
bool validPackageName(const std::string& name) {
  // "a" is too short and "-x" starts badly, while "hello-world" and "2d" pass. Capitals never pass
  // here.
  return name.size() >= 2 && onlyOf(name.substr(0, 1), "") && onlyOf(name, "+.-");
}

bool validVersion(const std::string& version) {
  // Capitals are allowed after the leading digit, so "1.0~rc1" and "2.0RC" pass, while "v1" and
  // "1.0-2" fail.
  return !version.empty() && version[0] >= '0' && version[0] <= '9' &&
         onlyOf(version, std::string(kUpper) + ".+~");
}

// A path the maintainer scripts, the desktop entry's Exec line and rpm's
// file list can all name without quoting.
bool plainAbsoluteDirectory(const std::string& path) {
  // "/" alone, a relative path and "/opt/hello/" are all refused.
  if (path.size() < 2 || path[0] != '/' || path.back() == '/') return false;
  if (!onlyOf(path, std::string(kUpper) + "/._+-")) return false;
  // Refuses empty, current and parent steps anywhere in the path, e.g. "/opt//x", "/opt/./x" and
  // "/opt/..".
  return path.find("//") == std::string::npos && path.find("/./") == std::string::npos &&
         path.find("/../") == std::string::npos && !path.ends_with("/.") && !path.ends_with("/..");
}

bool looksLikeMailAddress(const std::string& address) {
  size_t at = address.find('@');
  return at != std::string::npos && at > 0 && at + 1 < address.size() && address.find('@', at + 1) == std::string::npos &&
         address.find_first_of(" <>,\"") == std::string::npos;
}

// Options that mean something only in a package, named for the refusal.
bool refuseWithoutPackage(const BundleOptions& o, std::string* error) {
  const PackageOptions& p = o.package;
  std::pair<bool, const char*> given[] = {
      {p.cliTree, "--package-tree"},         {p.installDir.has_value(), "--install-dir"},
      {p.packageName.has_value(), "--linux-package-name"}, {p.release.has_value(), "--linux-app-release"},
      {p.maintainer.has_value(), "--linux-deb-maintainer"}, {p.copyright.has_value(), "--copyright"},
      {p.licenseFile.has_value(), "--license-file"},  {p.licenseType.has_value(), "--linux-rpm-license-type"},
      {p.aboutUrl.has_value(), "--about-url"},       {!p.extraDepends.empty(), "--linux-package-deps"},
      {p.menuGroup.has_value(), "--linux-menu-group"}, {p.appCategory.has_value(), "--linux-app-category"},
      {p.shortcut, "--linux-shortcut"},       {p.command.has_value(), "--linux-command"},
      {p.noCommand, "--linux-no-command"},   {p.compression.has_value(), "--linux-package-compression"},
  };
  // Only the first option given, in the table's order, is named.
  for (auto [isGiven, name] : given) {
    if (isGiven) return fail(error, std::string(name) + " goes only with --type deb or --type rpm");
  }
  // Relation lists are checked here too. With format None, they fail as belonging to the other
  // format.
  return checkPackageRelations(p, error);
}

bool checkNames(const BundleOptions& o, std::string* error) {
  // The derived name is checked, so a --name such as "_Tool" (which becomes "-tool") is refused
  // with a hint to name the package.
  std::string name = packageNameOf(o);
  if (!validPackageName(name)) {
    return fail(error, "package name \"" + name +
                           "\": two or more of a-z, 0-9, \"+\", \"-\", \".\", beginning with a letter or digit "
                           "(give one with --linux-package-name)");
  }
  if (!validVersion(packageVersionOf(o))) {
    return fail(error, "--app-version \"" + packageVersionOf(o) +
                           "\": a package's version begins with a digit and holds only letters, digits, "
                           "\".\", \"+\" and \"~\"");
  }
  std::string release = packageReleaseOf(o);
  // The default "1" passes, so only an explicit empty release or one with other characters is
  // refused.
  if (release.empty() || !onlyOf(release, std::string(kUpper) + ".+~")) {
    return fail(error, "--linux-app-release \"" + release + "\": only letters, digits, \".\", \"+\" and \"~\"");
  }
  return true;
}

bool checkDetails(const BundleOptions& o, std::string* error) {
  const PackageOptions& p = o.package;
  // The default /opt/<package> is checked as well, since it is built from the package name.
  if (!plainAbsoluteDirectory(installDirOf(o))) {
    return fail(error, "--install-dir \"" + installDirOf(o) +
                           "\": an absolute path of letters, digits, \"/\", \".\", \"_\", \"+\" and \"-\"");
  }
  if (std::optional<std::string> refusal = installFolderRefusal(installDirOf(o))) {
    return fail(error, "--install-dir \"" + installDirOf(o) + "\": " + *refusal);
  }
  if (p.format == PackageFormat::Deb && !p.maintainer) {
    return fail(error, "--type deb needs --linux-deb-maintainer ADDRESS: a Debian package names whom to write to");
  }
  if (p.maintainer && !looksLikeMailAddress(*p.maintainer)) {
    return fail(error, "--linux-deb-maintainer \"" + *p.maintainer + "\": an e-mail address such as me@example.com");
  }
  if (p.aboutUrl && !p.aboutUrl->starts_with("https://") && !p.aboutUrl->starts_with("http://")) {
    return fail(error, "--about-url \"" + *p.aboutUrl + "\": an http:// or https:// address");
  }
  if (p.menuGroup && !onlyOf(*p.menuGroup, std::string(kUpper) + ";-")) {
    return fail(error, "--linux-menu-group \"" + *p.menuGroup + "\": menu categories such as Development;Java;");
  }
  if (p.appCategory && (p.appCategory->empty() || !onlyOf(*p.appCategory, std::string(kUpper) + "/-"))) {
    return fail(error, "--linux-app-category \"" + *p.appCategory + "\": a section such as java, utils or misc");
  }
  for (const std::string& clause : p.extraDepends) {
    if (!plainDependency(clause)) {
      return fail(error, "--linux-package-deps \"" + clause + "\": a dependency holds only letters, digits, blanks and "
                                                             ". _ + - / : ( ) < > = | ~");
    }
  }
  // The file is read with a limit of 1 << 20 bytes, and a failed read refuses it.
  if (p.licenseFile && !platform::readFile(*p.licenseFile, 1 << 20)) {
    return fail(error, "--license-file " + *p.licenseFile + ": cannot be read (a text file up to 1 MB)");
  }
  return true;
}

// A command's name in /usr/bin, plain enough for every list that names it.
bool checkCommand(const BundleOptions& o, std::string* error) {
  const PackageOptions& p = o.package;
  // With neither command option given there is nothing to check.
  if (!p.command && !p.noCommand) return true;
  const char* option = p.command ? "--linux-command" : "--linux-no-command";
  // The option is named before the exclusion check, so the refusal below names whichever of the
  // two was given.
  if (p.command && p.noCommand) return fail(error, "--linux-command and --linux-no-command exclude each other");
  if (!p.cliTree) {
    return fail(error, std::string(option) + " goes only with --package-tree cli: a window application's package puts "
                                             "no command on PATH");
  }
  // "-v" and ".hidden" are refused by their first character, "my tool" by its blank.
  if (p.command && (p.command->empty() || p.command->front() == '.' || p.command->front() == '-' ||
                    !onlyOf(*p.command, std::string(kUpper) + "._+-"))) {
    return fail(error, "--linux-command \"" + *p.command +
                           "\": a command's name holds only letters, digits, \".\", \"_\", \"+\" and \"-\", and "
                           "begins with neither \".\" nor \"-\"");
  }
  return true;
}

// A package's fields cannot be empty, and rpm's file list cannot name a
// command holding "%", a double quote, a backslash, or "{" beside a glob
// character literally.
bool checkFieldTexts(const BundleOptions& o, std::string* error) {
  for (auto [value, name] : {std::pair{&o.description, "--description"}, {&o.vendor, "--vendor"},
                             {&o.package.licenseType, "--linux-rpm-license-type"}}) {
    // An option given but empty or all blanks has no non-blank character, so it is refused.
    if (*value && value->value().find_first_not_of(' ') == std::string::npos) {
      return fail(error, std::string(name) + " \"" + value->value() + "\": a package's field cannot be blank");
    }
  }
  // True only when the command keeps --name. A renamed command was already limited by
  // checkCommand.
  bool namedCommand = !o.package.command && !o.package.noCommand;
  // Only an rpm of a command-line tree puts /usr/bin/<name> in a file list.
  if (o.package.format == PackageFormat::Rpm && o.type == BundleType::Cli && namedCommand && !rpmFileListCanName(o.name)) {
    return fail(error, "--name \"" + o.name + "\": the command /usr/bin/" + o.name +
                           " cannot be named in an rpm's file list, which takes no %, \" nor \\ in a name, "
                           "nor { beside * ? [ (give the command another name with --linux-command)");
  }
  return true;
}

}  // namespace

bool checkPackageOptions(BundleOptions& options, std::string* error) {
  // Without a format, type is left as it was and only the refusals run.
  if (options.package.format == PackageFormat::None) return refuseWithoutPackage(options, error);
  // Set before the checks because checkFieldTexts reads it, and the layout code uses it
  // afterwards.
  options.type = options.package.cliTree ? BundleType::Cli : BundleType::App;
  if (options.package.shortcut && !options.package.cliTree) {
    return fail(error, "--linux-shortcut puts a command-line tree into the menu (with --package-tree cli); a window "
                       "application's package always has its menu entry");
  }
  // The checks run left to right and stop at the first refusal, so *error holds one message.
  return checkNames(options, error) && checkDetails(options, error) && checkCommand(options, error) &&
         checkPackageRelations(options.package, error) && checkFieldTexts(options, error);
}

std::string packageNameOf(const BundleOptions& options) {
  if (options.package.packageName) return *options.package.packageName;
  std::string name = options.name;
  // "My App" becomes "my-app", and "Hello_World" becomes "hello-world".
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // After lower-casing, anything outside a-z, 0-9, "+", "." and "-" becomes "-".
    if (!onlyOf(std::string_view(&c, 1), "+.-")) c = '-';
  }
  return name;
}

std::string packageVersionOf(const BundleOptions& options) { return options.appVersion.value_or("1.0"); }

std::string packageReleaseOf(const BundleOptions& options) { return options.package.release.value_or("1"); }

PackageCompression packageCompressionOf(const BundleOptions& options) {
  return options.package.compression.value_or(PackageCompression::Xz);
}

std::string installDirOf(const BundleOptions& options) {
  // The default follows the package name, so --linux-package-name also moves it.
  return options.package.installDir.value_or("/opt/" + packageNameOf(options));
}

}  // namespace kvx::bundle
