// The systemd unit a package installs with --launcher-as-service: the
// command-line launcher, run in the foreground under systemd's watch, with
// the arguments the packager chose for the service and nothing else, so
// that the command on PATH stays the application's own.
#pragma once

#include <optional>
#include <string>

#include "bundle_options.h"
#include "package_layout.h"
#include "service_scripts.h"

namespace kvx::bundle {

// The unit's name: the package's name with ".service".
std::string serviceUnitName(const PackageLayout& layout);

// What the package's scripts name for its service.
ServiceNames serviceNames(const PackageLayout& layout);

// The account made for the service on installation: --service-user, unless
// that names root, which is there already.
std::optional<std::string> serviceAccount(const BundleOptions& options);

// The unit. ExecStart runs the launcher with --service-arguments, so that
// the process systemd started is the virtual machine itself (Type=simple)
// and stopping sends it SIGTERM, on which the virtual machine runs its
// shutdown hooks and ends with status 143, counted as success. It runs as
// a user of its own (one systemd makes for each start, or --service-user),
// in its state folder /var/lib/NAME, with its caches in /var/cache/NAME.
std::string serviceUnit(const BundleOptions& options, const PackageLayout& layout);

// The sysusers.d line that makes the service's account: a system user of
// its own group, at home in the state folder, with no login shell.
std::string serviceSysusers(const std::string& account, const PackageLayout& layout);

// A word of a unit's command line that systemd reads back as text: quoted,
// with its specifiers ("%"), variables ("$"), quotes and backslashes escaped.
std::string unitCommandWord(const std::string& text);

}  // namespace kvx::bundle
