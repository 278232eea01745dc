#include "rpm_literal.h"

namespace kvx::bundle {

std::string rpmLiteral(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '%' ? std::string("%%") : std::string(1, c);
  return out;
}

std::string rpmShellWord(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return rpmLiteral(quoted + "'");
}

// rpm reads a name holding "*", "?" or "[" as a glob and packs whatever it
// matches; in brackets each matches only itself. A backslash would escape
// in a glob but be kept in a plain name, and a double quote cannot stand
// inside the quotes, so neither is written (rpmFileListCanName).
std::string rpmFileListEntry(std::string_view path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '*' || c == '?' || c == '[') {
      out += std::string("[") + c + "]";
    } else {
      out += c;
    }
  }
  return rpmLiteral(out + "\"");
}

bool rpmFileListCanName(std::string_view path) { return path.find_first_of("\"\\") == std::string_view::npos; }

}  // namespace kvx::bundle
