/*
 * Reads section names, the shared object name and the library search paths from a 64-bit
 * little-endian ELF image held whole in memory. readElfFacts checks the file header, range-checks
 * the section header table and walks each header in file order. It names each section through the
 * section-name string table. Each dynamic section goes to readDynamic together with the string
 * section its link field names. Any range that does not fit makes the whole read return nullopt
 * rather than partial facts.
 */
#include "image/elf_facts.h"

#include "image/bytes.h"

namespace kvx::image {
namespace {

constexpr uint32_t kDynamicSection = 6;  // SHT_DYNAMIC
constexpr uint64_t kSoname = 14;         // DT_SONAME
constexpr uint64_t kRpath = 15;          // DT_RPATH
constexpr uint64_t kRunpath = 29;        // DT_RUNPATH
// The size of one ELF64 section header; the header's entry size field must equal it.
constexpr uint64_t kSectionHeaderSize = 64;
// An 8-byte tag followed by an 8-byte value.
constexpr uint64_t kDynamicEntrySize = 16;

struct Section {
  uint32_t name = 0;
  uint32_t type = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t link = 0;
};

struct Image {
  const unsigned char* bytes;
  uint64_t size;

  bool has(uint64_t offset, uint64_t length) const { return rangeFits(offset, length, size); }

  // Does no range check: the caller must already have checked the whole table and that index is
  // below the header count.
  Section section(uint64_t table, uint64_t index) const {
    const unsigned char* header = bytes + table + index * kSectionHeaderSize;
    return {load32(header), load32(header + 4), load64(header + 0x18), load64(header + 0x20), load32(header + 0x28)};
  }

  // A NUL-terminated string at offset inside a string section.
  std::optional<std::string> text(const Section& strings, uint64_t offset) const {
    // A string section of 10 bytes with offset 10 gives nullopt.
    if (!has(strings.offset, strings.size) || offset >= strings.size) return std::nullopt;
    const char* start = reinterpret_cast<const char*>(bytes + strings.offset + offset);
    std::string_view rest(start, strings.size - offset);
    size_t end = rest.find('\0');
    // A name with no NUL before its section ends is refused, so no text runs past its section.
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(rest.substr(0, end));
  }
};

bool readDynamic(const Image& image, const Section& dynamic, const Section& strings, ElfFacts& facts) {
  if (!image.has(dynamic.offset, dynamic.size)) return false;
  // A trailing partial entry is skipped: with size 40, entries at 0 and 16 are read, but not 32.
  for (uint64_t at = 0; at + kDynamicEntrySize <= dynamic.size; at += kDynamicEntrySize) {
    uint64_t tag = load64(image.bytes + dynamic.offset + at);
    uint64_t value = load64(image.bytes + dynamic.offset + at + 8);
    // Tag 0 (DT_NULL) ends the dynamic array.
    if (tag == 0) break;
    if (tag != kSoname && tag != kRpath && tag != kRunpath) continue;
    std::optional<std::string> text = image.text(strings, value);
    if (!text) return false;
    // A later DT_SONAME replaces an earlier one.
    if (tag == kSoname) facts.soname = *text;
    else facts.searchPaths.push_back(*text);
  }
  return true;
}

}  // namespace

std::optional<ElfFacts> readElfFacts(std::string_view bytes) {
  // ELFCLASS64, ELFDATA2LSB.
  if (bytes.size() < 64 || bytes.substr(0, 4) != "\x7f" "ELF" || bytes[4] != 2 || bytes[5] != 1) return std::nullopt;
  Image image{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
  uint64_t table = load64(image.bytes + 0x28);
  uint64_t count = load16(image.bytes + 0x3c);
  uint64_t namesIndex = load16(image.bytes + 0x3e);
  // With no sections there is nothing further to check.
  if (count == 0) return ElfFacts{};
  // count comes from 16 bits, so count * 64 cannot overflow.
  if (load16(image.bytes + 0x3a) != kSectionHeaderSize || !image.has(table, count * kSectionHeaderSize) ||
      namesIndex >= count) {
    return std::nullopt;
  }
  ElfFacts facts;
  Section names = image.section(table, namesIndex);
  for (uint64_t i = 0; i < count; ++i) {
    Section section = image.section(table, i);
    std::optional<std::string> name = image.text(names, section.name);
    if (!name) return std::nullopt;
    facts.sections.push_back(*name);
    if (section.type != kDynamicSection) continue;
    // The link field must name an existing header, which holds the dynamic strings.
    if (section.link >= count || !readDynamic(image, section, image.section(table, section.link), facts)) {
      return std::nullopt;
    }
  }
  return facts;
}

}  // namespace kvx::image
