// What a contact list and an address archive have in common: the twenty
// contact fields, the keywords that name them, and the map that feeds them
// from a list's columns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace contact {

// Contact fields are numbered 1 to 20: name, first, title, company, phone1 to
// phone5, address, city, state, zip, country, note, private, custom1 to custom4.
inline constexpr int kFields = 20;
inline constexpr std::size_t kName = 1;  // the family name, or the whole name
inline constexpr std::size_t kFirst = 2;
inline constexpr std::size_t kTitle = 3;
inline constexpr std::size_t kCompany = 4;
inline constexpr std::size_t kPhone1 = 5;  // to phone5, 9
inline constexpr std::size_t kAddress = 10;
inline constexpr std::size_t kCity = 11;
inline constexpr std::size_t kState = 12;
inline constexpr std::size_t kZip = 13;
inline constexpr std::size_t kCountry = 14;
inline constexpr std::size_t kNote = 15;
inline constexpr std::size_t kPrivate = 16;  // the field that sets the private flag
inline constexpr std::size_t kCustom1 = 17;  // to custom4, 20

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

// A code page the archive's texts can be written in: the desktop software
// reads them in the code page of the Windows it runs on. A two-byte page
// begins a two-byte character with a lead byte in [lead_first, lead_last] or
// [lead2_first, lead2_last]; a one-byte page has none (0, 0).
struct CodePage {
  std::string_view name;     // as messages show it
  std::string_view iconv;    // as iconv knows it
  std::string_view aliases;  // the other names it is given, upper case, without '-' or '_'
  std::uint8_t lead_first = 0;
  std::uint8_t lead_last = 0;
  std::uint8_t lead2_first = 0;
  std::uint8_t lead2_last = 0;
  constexpr bool two_byte() const { return lead_first != 0; }
  constexpr bool leads(unsigned char b) const {
    return (b >= lead_first && b <= lead_last && lead_first != 0) ||
           (b >= lead2_first && b <= lead2_last && lead2_first != 0);
  }
};

// Windows-1252 first (the default), then the others in the order a hint
// names them: the one-byte pages before the two-byte ones, which hold
// Cyrillic and Greek too.
inline constexpr std::array<CodePage, 14> kCodePages = {{
    {"Windows-1252", "CP1252", "WINDOWS1252 CP1252 1252"},
    {"Windows-1250", "CP1250", "WINDOWS1250 CP1250 1250"},
    {"Windows-1251", "CP1251", "WINDOWS1251 CP1251 1251"},
    {"Windows-1253", "CP1253", "WINDOWS1253 CP1253 1253"},
    {"Windows-1254", "CP1254", "WINDOWS1254 CP1254 1254"},
    {"Windows-1255", "CP1255", "WINDOWS1255 CP1255 1255"},
    {"Windows-1256", "CP1256", "WINDOWS1256 CP1256 1256"},
    {"Windows-1257", "CP1257", "WINDOWS1257 CP1257 1257"},
    {"Windows-1258", "CP1258", "WINDOWS1258 CP1258 1258"},
    {"Windows-874", "CP874", "WINDOWS874 CP874 874 TIS620"},
    {"Shift_JIS", "CP932", "SHIFTJIS SJIS CP932 932 WINDOWS31J MS932", 0x81, 0x9F, 0xE0, 0xFC},
    {"GBK", "CP936", "GBK CP936 936 GB2312", 0x81, 0xFE},
    {"Big5", "CP950", "BIG5 CP950 950", 0x81, 0xFE},
    {"UHC", "CP949", "UHC CP949 949 KSC5601 EUCKR", 0x81, 0xFE},
}};
inline constexpr const CodePage& kWindows1252 = kCodePages[0];

// The code page a name given to -t means ("Windows-1251", "cp1251", "1251",
// "shift_jis"), or null.
inline const CodePage* find_code_page(std::string_view given) {
  std::string plain;
  for (char c : given)
    if (c != '-' && c != '_') plain += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  for (const CodePage& page : kCodePages) {
    std::string_view names = page.aliases;
    while (!names.empty()) {
      const std::size_t space = names.find(' ');
      if (names.substr(0, space) == plain && !plain.empty()) return &page;
      names.remove_prefix(space == std::string_view::npos ? names.size() : space + 1);
    }
  }
  return nullptr;
}

// The bytes of `text` kept when it is cut to at most `limit` bytes: never
// the lead byte of a two-byte character without its second byte. Which
// byte leads is only known from the start of the text.
inline std::size_t whole_length(std::string_view text, std::size_t limit, const CodePage& page) {
  if (text.size() <= limit) return text.size();
  if (!page.two_byte()) return limit;
  std::size_t at = 0;
  while (at < limit) {
    const std::size_t next = at + (page.leads(static_cast<unsigned char>(text[at])) ? 2 : 1);
    if (next > limit) break;
    at = next;
  }
  return at;
}

// A text of the code page in UTF-8: Windows-1252 as below; in another, a
// byte that begins no character of it is read as Windows-1252 reads it.
std::string utf8_from_code_page(std::string_view text, const CodePage& from);
// The same for several texts at once, in place.
void utf8_from_code_page(std::span<std::string> texts, const CodePage& from);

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
