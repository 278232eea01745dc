// What a class file names in its constant pool: the classes it uses, the
// string constants it holds, and the fields and methods it calls on other
// classes. A class named only in a string (Class.forName, a service loader)
// is invisible to jdeps but plain here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx::bundle {

struct MemberReference {
  std::string owner;  // java/nio/file/FileSystems
  std::string name;   // newFileSystem
};

struct ClassConstants {
  std::vector<std::string> classes;        // internal names (java/lang/String), array descriptors as written
  std::vector<std::string> strings;        // string constants, as the compiler wrote them (modified UTF-8)
  std::vector<MemberReference> members;    // fields, methods and interface methods referred to
};

// The constants of a class file's bytes; nullopt when they are no class
// file (no 0xCAFEBABE) or its constant pool is cut short or malformed.
std::optional<ClassConstants> readClassConstants(std::string_view bytes);

}  // namespace kvx::bundle
