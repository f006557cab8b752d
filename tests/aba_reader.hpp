// A small reader of address archives, written apart from the writer so that
// tests can decode what the program produced and check it field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace aba_reader {

struct Field {
  std::uint32_t type = 0;
  std::uint32_t value = 0;  // integer and boolean fields
  std::string text;         // string fields
};

struct Archive {
  std::string file_name;
  std::string labels;
  std::string category;                 // the first entry's name
  std::vector<std::string> categories;  // every entry's, in order
  std::string short_name;
  std::vector<std::uint16_t> field_types;
  std::uint32_t entry_count = 0;
  std::vector<std::vector<Field>> records;
};

class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool at_end() const { return pos_ == bytes_.size(); }
  bool ok() const { return ok_; }

  std::uint32_t byte() {
    if (pos_ >= bytes_.size()) {
      ok_ = false;
      return 0;
    }
    return bytes_[pos_++];
  }
  std::uint32_t u16() {
    const std::uint32_t lo = byte();
    return lo | byte() << 8;
  }
  std::uint32_t u32() {
    const std::uint32_t lo = u16();
    return lo | u16() << 16;
  }
  std::string str() {
    std::size_t len = byte();
    if (len == 0xFF) len = u16();
    if (bytes_.size() - pos_ < len) {
      ok_ = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), len);
    pos_ += len;
    return s;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// Record position of contact field k (1 to 20).
inline constexpr std::size_t kPlace[21] = {0,  3,  4,  5,  6,  8,  10, 12, 14, 16, 17,
                                           18, 19, 20, 21, 22, 23, 25, 26, 27, 28};

// The text of contact field k of a record.
inline const std::string& contact_text(const std::vector<Field>& rec, int field) {
  return rec.at(kPlace[field]).text;
}

// Decodes `bytes`; returns what is wrong with them, or "" for a sound archive.
inline std::string read_archive(std::span<const std::uint8_t> bytes, Archive& a) {
  Cursor in(bytes);
  if (in.byte() != 0x00 || in.byte() != 0x01 || in.byte() != 'B' || in.byte() != 'A')
    return "bad signature";
  a.file_name = in.str();
  a.labels = in.str();
  if (in.u32() != 0x81) return "bad constant before the categories";
  const std::uint32_t entries = in.u32();
  if (entries < 1 || entries > 16) return "bad category count";
  for (std::uint32_t k = 1; k <= entries && in.ok(); ++k) {
    for (std::uint32_t v : {k, k, 0u})
      if (in.u32() != v) return "bad constant before category " + std::to_string(k);
    a.categories.push_back(in.str());
    const std::string short_name = in.str();
    if (k == 1) a.short_name = short_name;
    if (short_name != a.categories.back().substr(0, 8))
      return "bad short name of category " + std::to_string(k);
  }
  a.category = a.categories.empty() ? "" : a.categories[0];
  const std::uint32_t after[] = {0x4A, 30, 0, 1, 2};
  for (std::uint32_t v : after)
    if (in.u32() != v) return "bad constant after the category";
  const std::uint32_t types = in.u16();
  for (std::uint32_t i = 0; i < types && in.ok(); ++i)
    a.field_types.push_back(static_cast<std::uint16_t>(in.u16()));
  a.entry_count = in.u32();
  if (!in.ok()) return "header cut short";

  while (!in.at_end()) {
    std::vector<Field>& rec = a.records.emplace_back();
    for (std::uint32_t i = 0; i < types; ++i) {
      Field& f = rec.emplace_back();
      f.type = in.u32();
      if (f.type == 1 || f.type == 6) {
        f.value = in.u32();
      } else if (f.type == 5) {
        if (in.u32() != 0) return "string field without its zero long";
        f.text = in.str();
      } else {
        return "unknown field type " + std::to_string(f.type);
      }
      if (!in.ok()) return "record cut short";
    }
  }
  return "";
}

}  // namespace aba_reader
