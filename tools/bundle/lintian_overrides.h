// The lintian overrides a .deb carries: its deliberate departures from
// Debian's rules, each written only when the package holds what lintian
// would report, since lintian reports an override that matches nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvx::bundle {

// Whether lintian finds a copy of zlib in a file's bytes: the version line
// zlib compiles in ("inflate 1.3 …", "deflate 1.3 …"), as lintian looks for it.
bool embedsZlib(std::string_view bytes);

// For a licence text that is one Debian keeps in /usr/share/common-licenses
// (GNU's FDL, LGPL and GPL, Apache 2.0, told apart as lintian tells them),
// the line that points there, which Debian asks of a copyright file; else "".
std::string commonLicensePointer(const std::string& licenseText);

// The overrides of package name: living under /opt, and each file (relative
// to the root, as installed) of a runtime that carries its own zlib, as
// the JDK's builders link it. "" when there is none.
std::string lintianOverrides(const std::string& name, bool underOpt, const std::vector<std::string>& zlibCopies);

}  // namespace kvx::bundle
