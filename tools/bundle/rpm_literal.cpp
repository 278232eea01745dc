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
// matches; in brackets each matches only itself. Such a name is split into
// words before it is matched, as a shell would, so its blanks and single
// quotes take a backslash; a name without them is read as it is. A
// backslash would escape in a glob but be kept in a plain name, and a
// double quote cannot stand inside the quotes, so neither is written
// (rpmFileListCanName); nor is "%": rpm 4.18 expands a file's name twice
// more after reading the list, and no count of escapes is sure to hold in
// another version. In a glob "{" begins alternatives that no escape undoes.
std::string rpmFileListEntry(std::string_view path) {
  if (path.find_first_of("*?[") == std::string_view::npos) return "\"" + std::string(path) + "\"";
  std::string out = "\"";
  for (char c : path) {
    if (c == '*' || c == '?' || c == '[') {
      out += std::string("[") + c + "]";
    } else if (c == ' ' || c == '\'') {
      out += std::string("\\") + c;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

bool rpmFileListCanName(std::string_view path) {
  bool glob = path.find_first_of("*?[") != std::string_view::npos;
  return path.find_first_of("%\"\\") == std::string_view::npos && !(glob && path.find('{') != std::string_view::npos);
}

}  // namespace kvx::bundle
