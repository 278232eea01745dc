// What package linters read of an ELF file: the names of its sections, the
// shared object name it declares, and the library search paths written into
// it. Read from a whole 64-bit little-endian image (x86_64, aarch64).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx::image {

struct ElfFacts {
  std::vector<std::string> sections;        // ".text", ".hash", … in the file's order
  std::optional<std::string> soname;        // DT_SONAME
  std::vector<std::string> searchPaths;     // DT_RPATH and DT_RUNPATH values, as written
};

// nullopt when bytes are no 64-bit little-endian ELF image, or its section
// table or dynamic section lies outside them.
std::optional<ElfFacts> readElfFacts(std::string_view bytes);

}  // namespace kvx::image
