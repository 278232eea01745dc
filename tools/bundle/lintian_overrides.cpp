#include "lintian_overrides.h"

#include <regex>

namespace kvx::bundle {
namespace {

bool versionCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '-' || c == ' ';
}

}  // namespace

// lintian's pattern: (?<!4 )(?:in|de)flate \d[ \w.-]{1,20}[\w.-], over the
// file's printable strings.
bool embedsZlib(std::string_view bytes) {
  for (size_t at = bytes.find("flate "); at != std::string_view::npos; at = bytes.find("flate ", at + 1)) {
    if (at < 2 || (bytes.substr(at - 2, 2) != "in" && bytes.substr(at - 2, 2) != "de")) continue;
    if (at >= 4 && bytes.substr(at - 4, 2) == "4 ") continue;
    size_t version = at + 6;
    if (version + 2 >= bytes.size() || bytes[version] < '0' || bytes[version] > '9') continue;
    if (versionCharacter(bytes[version + 1]) && versionCharacter(bytes[version + 2]) && bytes[version + 2] != ' ') {
      return true;
    }
  }
  return false;
}

std::string commonLicensePointer(const std::string& licenseText) {
  const struct {
    const char* pattern;
    const char* name;
    const char* file;
  } licenses[] = {
      {R"(GNU Free Documentation License|\bGFDL\b)", "GNU Free Documentation License", "GFDL"},
      {R"(GNU (Lesser|Library) General Public License|\bLGPL\b)", "GNU Lesser General Public License", "LGPL"},
      {R"(GNU General Public License|\bGPL\b)", "GNU General Public License", "GPL"},
      {R"(\bApache License\s*,?\s*Version 2|\bApache-2)", "Apache License 2.0", "Apache-2.0"},
  };
  for (const auto& license : licenses) {
    if (std::regex_search(licenseText, std::regex(license.pattern, std::regex::icase))) {
      return std::string("On Debian systems, the complete text of the ") + license.name +
             " can be found in /usr/share/common-licenses/" + license.file + ".\n";
    }
  }
  return "";
}

std::string lintianOverrides(const std::string& name, bool underOpt, const std::vector<std::string>& zlibCopies) {
  std::string overrides;
  // Debian's own packages stay out of /opt; an application installed whole,
  // with its own runtime, belongs there.
  if (underOpt) overrides += name + ": dir-or-file-in-opt *\n";
  // The runtime is shipped as its JDK was built, with the zlib it was built with.
  for (const std::string& file : zlibCopies) {
    overrides.append(name).append(": embedded-library zlib [").append(file).append("]\n");
  }
  return overrides;
}

}  // namespace kvx::bundle
