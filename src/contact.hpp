// What a contact list and an address archive have in common: the twenty
// contact fields, the keywords that name them, and the map that feeds them
// from a list's columns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace contact {

// Contact fields are numbered 1 to 20: name, first, title, company, phone1 to
// phone5, address, city, state, zip, country, note, private, custom1 to custom4.
inline constexpr int kFields = 20;
inline constexpr std::size_t kPrivate = 16;  // the field that sets the private flag

// Entry k: the input column (from 1) that feeds contact field k, or 0 for none.
// Entry 0 is unused.
using ColumnMap = std::array<int, kFields + 1>;

// The text of each contact field of one record, at its field number; entry 0
// is unused.
using Texts = std::array<std::string_view, kFields + 1>;

inline constexpr std::array<std::string_view, kFields + 1> kKeywords = {
    "",        "name",   "first",   "title",   "company", "phone1",  "phone2",
    "phone3",  "phone4", "phone5",  "address", "city",    "state",   "zip",
    "country", "note",   "private", "custom1", "custom2", "custom3", "custom4",
};

// The keyword that names contact field k in a header (k from 1 to 20).
constexpr std::string_view keyword(int field) {
  if (field < 1 || field > kFields) return {};
  return kKeywords[static_cast<std::size_t>(field)];
}

// The labels the archive gives its five phone slots.
enum Label : std::uint8_t { Work, Home, Fax, Other, Email, Main, Pager, Mobile };
inline constexpr std::size_t kLabelCount = 8;
inline constexpr std::array<std::string_view, kLabelCount> kLabelNames = {
    "Work", "Home", "Fax", "Other", "E-mail", "Main", "Pager", "Mobile"};
inline constexpr std::size_t kSlots = 5;

// What a record holds besides its texts: each phone slot's label, the slot
// shown in the list (1 to 5), and its category's entry (from 1).
struct Extras {
  std::array<std::uint8_t, kSlots> labels = {Work, Home, Fax, Other, Email};
  std::uint8_t shown = 1;
  std::uint32_t category = 1;
  bool operator==(const Extras&) const = default;
};

// The map that feeds contact field k from column k.
constexpr ColumnMap identity_map() {
  ColumnMap cols{};
  for (int k = 0; k <= kFields; ++k) cols[static_cast<std::size_t>(k)] = k;
  return cols;
}

// Windows-1252, the archive's character set, in UTF-8 (the five bytes it
// leaves undefined become the control characters of the same number, as
// web browsers read them).
inline std::string utf8_from_windows_1252(std::string_view text) {
  // 0x80 to 0x9F; the rest is Latin-1.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  out.reserve(text.size() * 2);
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
      continue;
    }
    const char32_t c = b < 0xA0 ? kHigh[b - 0x80] : b;
    if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace contact
