// The ELF facts reader over arbitrary bytes: it must never read outside
// them, and every name it gives must be one it found inside them.
//
// Input: the bytes of a file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "image/elf_facts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<kvx::image::ElfFacts> facts = kvx::image::readElfFacts(bytes);
  if (!facts) return 0;
  auto inside = [&](const std::string& text) { return text.empty() || bytes.find(text) != std::string_view::npos; };
  for (const std::string& name : facts->sections) {
    if (!inside(name)) std::abort();
  }
  if (facts->soname && !inside(*facts->soname)) std::abort();
  for (const std::string& path : facts->searchPaths) {
    if (!inside(path)) std::abort();
  }
  return 0;
}
