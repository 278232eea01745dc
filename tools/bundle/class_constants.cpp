/*
 * Reads a class file's header and constant pool into a table indexed the same way the file numbers
 * its entries. It then resolves Class and String entries to their Utf8 text, and field, method and
 * interface-method references to an owner class name and a member name. Reader is an unchecked
 * cursor, so each read must be preceded by a has() check. Any pool index that is out of range or
 * points to the wrong tag makes the whole read return nullopt.
 */
#include "class_constants.h"

#include <cstdint>

namespace kvx::bundle {
namespace {

// The tag byte that opens each constant pool entry, as javac writes it; the
// reader needs each one to know how many bytes the entry takes.
enum Tag : uint8_t {
  kUtf8 = 1,
  kInteger = 3,
  kFloat = 4,
  kLong = 5,
  kDouble = 6,
  kClass = 7,
  kString = 8,
  kFieldref = 9,
  kMethodref = 10,
  kInterfaceMethodref = 11,
  kNameAndType = 12,
  kMethodHandle = 15,
  kMethodType = 16,
  kDynamic = 17,
  kInvokeDynamic = 18,
  kModule = 19,
  kPackage = 20,
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  // True when at least n bytes remain after the cursor.
  bool has(size_t n) const { return bytes_.size() - at_ >= n; }
  uint8_t u1() { return static_cast<uint8_t>(bytes_[at_++]); }
  uint16_t u2() {
    uint16_t high = u1();
    // Big-endian: the bytes 0x01 0x02 give 258.
    return static_cast<uint16_t>((high << 8) | u1());
  }
  std::string_view take(size_t n) {
    std::string_view taken = bytes_.substr(at_, n);
    at_ += n;
    return taken;
  }
  void skip(size_t n) { at_ += n; }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

struct Entry {
  uint8_t tag = 0;
  uint16_t first = 0;   // Class, String: the name; refs: the class; NameAndType: the name
  uint16_t second = 0;  // refs: the NameAndType
  std::string_view text;  // Utf8
};

// The size of each tag's body past the tag, for those of fixed size.
std::optional<size_t> fixedSize(uint8_t tag) {
  switch (tag) {
    case kClass: case kString: case kMethodType: case kModule: case kPackage: return 2;
    case kMethodHandle: return 3;
    case kInteger: case kFloat: case kFieldref: case kMethodref: case kInterfaceMethodref:
    case kNameAndType: case kDynamic: case kInvokeDynamic: return 4;
    case kLong: case kDouble: return 8;
    default: return std::nullopt;
  }
}

std::optional<std::vector<Entry>> readPool(Reader& reader) {
  if (!reader.has(2)) return std::nullopt;
  uint16_t count = reader.u2();
  // Slot 0 stays empty (tag 0), because pool indices start at 1; a count of 5 gives slots 1 to 4.
  std::vector<Entry> pool(count);
  for (size_t i = 1; i < count; ++i) {
    if (!reader.has(1)) return std::nullopt;
    Entry& entry = pool[i];
    entry.tag = reader.u1();
    if (entry.tag == kUtf8) {
      if (!reader.has(2)) return std::nullopt;
      uint16_t length = reader.u2();
      if (!reader.has(length)) return std::nullopt;
      entry.text = reader.take(length);
      continue;
    }
    std::optional<size_t> size = fixedSize(entry.tag);
    if (!size || !reader.has(*size)) return std::nullopt;
    // Only two- and four-byte bodies are kept, as one or two indices; method handles and
    // eight-byte numbers are stepped over.
    if (*size == 2 || *size == 4) {
      entry.first = reader.u2();
      if (*size == 4) entry.second = reader.u2();
    } else {
      reader.skip(*size);
    }
    // A long or a double takes two entries.
    if (entry.tag == kLong || entry.tag == kDouble) ++i;
  }
  return pool;
}

const Entry* at(const std::vector<Entry>& pool, uint16_t index, uint8_t tag) {
  // Index 0, an index past the table and a tag mismatch all give nullptr.
  if (index == 0 || index >= pool.size() || pool[index].tag != tag) return nullptr;
  return &pool[index];
}

std::optional<std::string> utf8At(const std::vector<Entry>& pool, uint16_t index) {
  const Entry* entry = at(pool, index, kUtf8);
  if (!entry) return std::nullopt;
  return std::string(entry->text);
}

}  // namespace

std::optional<ClassConstants> readClassConstants(std::string_view bytes) {
  Reader reader(bytes);
  // The eight bytes checked cover the four magic bytes and the two versions.
  if (!reader.has(8) || reader.take(4) != "\xca\xfe\xba\xbe") return std::nullopt;
  reader.skip(4);  // the minor and major versions
  std::optional<std::vector<Entry>> pool = readPool(reader);
  if (!pool) return std::nullopt;
  ClassConstants constants;
  for (const Entry& entry : *pool) {
    if (entry.tag == kClass || entry.tag == kString) {
      std::optional<std::string> text = utf8At(*pool, entry.first);
      // An entry that names no Utf8 fails the whole file rather than being skipped.
      if (!text) return std::nullopt;
      (entry.tag == kClass ? constants.classes : constants.strings).push_back(std::move(*text));
    } else if (entry.tag == kFieldref || entry.tag == kMethodref || entry.tag == kInterfaceMethodref) {
      const Entry* owner = at(*pool, entry.first, kClass);
      const Entry* nameAndType = at(*pool, entry.second, kNameAndType);
      std::optional<std::string> ownerName = owner ? utf8At(*pool, owner->first) : std::nullopt;
      std::optional<std::string> name = nameAndType ? utf8At(*pool, nameAndType->first) : std::nullopt;
      if (!ownerName || !name) return std::nullopt;
      constants.members.push_back({std::move(*ownerName), std::move(*name)});
    }
  }
  return constants;
}

}  // namespace kvx::bundle
