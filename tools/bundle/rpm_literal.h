// Text written into an rpm build recipe so that rpmbuild reads it as it is.
// rpmbuild expands every "%" of a recipe, in tag values, descriptions and
// file lists alike, and "%(...)" or "%{lua:...}" runs code as it does; a
// value of the packager's must never become such code.
#pragma once

#include <string>
#include <string_view>

namespace kvx::bundle {

// Every "%" doubled: rpm's own escape, read back as one "%".
std::string rpmLiteral(std::string_view text);

// A text for the shell of a scriptlet: single-quoted, then made literal for
// rpm, which expands it before the shell sees it.
std::string rpmShellWord(std::string_view text);

// One absolute path as a line of the %files list naming exactly that file:
// quoted (a name may hold blanks), its glob characters made to match only
// themselves. rpm expands a file's name again after reading the list, so
// no escape of "%" holds there; a path holding "%", a double quote or a
// backslash, or "{" beside a glob character, is refused before
// (rpmFileListCanName).
std::string rpmFileListEntry(std::string_view path);
bool rpmFileListCanName(std::string_view path);

}  // namespace kvx::bundle
