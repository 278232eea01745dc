#include "service_unit.h"

#include "package_documents.h"

namespace kvx::bundle {
namespace {

// Free text of a unit, where only "%" starts a specifier.
std::string unitText(const std::string& text) {
  std::string escaped;
  for (char c : text) escaped += c == '%' ? std::string("%%") : std::string(1, c);
  return escaped;
}

// Who the service runs as. By default a user systemd makes for each start
// and forgets after it: the application can then write only its own state
// and cache folders, and a flaw in it reaches nothing else of the system.
std::string userLines(const BundleOptions& options) {
  if (!options.serviceUser) return "DynamicUser=yes\n";
  if (*options.serviceUser == "root") return "";
  return "User=" + *options.serviceUser + "\n";
}

}  // namespace

std::string serviceUnitName(const PackageLayout& layout) { return layout.name + ".service"; }

ServiceNames serviceNames(const PackageLayout& layout) {
  return {serviceUnitName(layout), layout.name, layout.sysusers.empty() ? "" : "/" + layout.sysusers};
}

std::optional<std::string> serviceAccount(const BundleOptions& options) {
  if (!options.serviceUser || *options.serviceUser == "root") return std::nullopt;
  return options.serviceUser;
}

std::string unitCommandWord(const std::string& text) {
  std::string word = "\"";
  for (char c : text) {
    if (c == '%') word += "%%";
    else if (c == '$') word += "$$";
    else if (c == '"' || c == '\\') word += std::string("\\") + c;
    else word += c;
  }
  return word + "\"";
}

std::string serviceUnit(const BundleOptions& options, const PackageLayout& layout) {
  std::string documentation = options.package.aboutUrl.value_or("file:/" + layout.docDir + "/copyright");
  std::string command = unitCommandWord(layout.executable);
  for (const std::string& argument : options.serviceArguments) command += " " + unitCommandWord(argument);
  // The package's name holds only a-z, 0-9, "." and "-" here: a folder
  // name as it is.
  const std::string& name = layout.name;
  std::string unit;
  unit += "[Unit]\n";
  unit += "Description=" + unitText(summaryOf(options)) + "\n";
  unit += "Documentation=" + unitText(documentation) + "\n";
  unit += "\n[Service]\n";
  // systemd watches the process it started, which must be the application,
  // not a parent that ends at once. Type=simple rather than exec: systemd
  // before 240 knows no exec.
  unit += "Type=simple\n";
  unit += "ExecStart=" + command + "\n";
  // The virtual machine ends on SIGTERM with 128 + 15.
  unit += "SuccessExitStatus=143\n";
  unit += userLines(options);
  // systemd makes both folders, owned by the service's user; the launcher
  // keeps its startup cache under XDG_CACHE_HOME, and a service's user has
  // no home of its own to keep it in.
  unit += "StateDirectory=" + name + "\n";
  unit += "CacheDirectory=" + name + "\n";
  unit += "WorkingDirectory=/var/lib/" + name + "\n";
  unit += "Environment=XDG_CACHE_HOME=/var/cache/" + name + "\n";
  // A Java application never needs to gain privileges through a
  // set-user-ID program, and lintian asks a service for one such setting.
  unit += "NoNewPrivileges=yes\n";
  unit += "\n[Install]\n";
  unit += "WantedBy=multi-user.target\n";
  return unit;
}

std::string serviceSysusers(const std::string& account, const PackageLayout& layout) {
  return "# The account the " + layout.name + " service runs as.\n"
         "u " + account + " - \"" + layout.name + " service\" /var/lib/" + layout.name + "\n";
}

}  // namespace kvx::bundle
