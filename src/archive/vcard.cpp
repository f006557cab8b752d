#include "archive/vcard.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "contact.hpp"

namespace archive {

namespace {

inline constexpr std::size_t kLineBytes = 75;

// Each label as a phone's type, and whether it is an e-mail.
struct LabelType {
  std::string_view type;
  bool email = false;
};
constexpr std::array<LabelType, contact::kLabelCount> kLabelTypes = {{
    {"WORK"},   // Work
    {"HOME"},   // Home
    {"FAX"},    // Fax
    {"VOICE"},  // Other: a voice line of no kind
    {"INTERNET", true},
    {"MAIN"},
    {"PAGER"},
    {"CELL"},  // Mobile
}};

// Bytes that UTF-8 text in a line cannot carry as they are: the line
// breaks but a line feed (which is escaped), a zero, and, in Windows-1252,
// the five bytes it leaves undefined.
bool needs_bytes(std::string_view text, bool utf8) {
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\r' || b == 0) return true;
    if (!utf8 && (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)) return true;
  }
  return false;
}

// A text value's escapes: a backslash, a line feed, and the separators of
// structured and listed values.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\\' || c == ',' || c == ';') out += '\\';
    out += c;
  }
  return out;
}

// A content line folded: a line break and a space before every 74 bytes
// after the first 75, never inside a UTF-8 character.
void put_folded(std::string& out, std::string_view line) {
  std::size_t room = kLineBytes;
  while (line.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(0, cut)).append("\r\n ");
    line.remove_prefix(cut);
    room = kLineBytes - 1;
  }
  out.append(line).append("\r\n");
}

// A content line of quoted-printable bytes, its lines ended by soft line
// breaks ("=" and a line break) that never cut an "=XX".
void put_quoted_printable(std::string& out, std::string_view head, std::string_view bytes,
                          bool utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line(head);
  line += utf8 ? ";CHARSET=UTF-8" : ";CHARSET=WINDOWS-1252";
  line += ";ENCODING=QUOTED-PRINTABLE:";
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    const bool plain = b > 0x20 && b < 0x7F && b != '=';
    const std::size_t n = plain ? 1 : 3;
    if (line.size() + n + 1 > kLineBytes) {
      out.append(line).append("=\r\n");
      line.clear();
    }
    if (plain) {
      line += ch;
    } else {
      line += '=';
      line += kHex[b >> 4];
      line += kHex[b & 0xF];
    }
  }
  out.append(line).append("\r\n");
}

// A property whose value is already escaped, Windows-1252 or already UTF-8:
// UTF-8 text if it can be, else its bytes in quoted-printable.
void put_property(std::string& out, std::string_view head, std::string_view value,
                  bool utf8 = false) {
  if (needs_bytes(value, utf8)) return put_quoted_printable(out, head, value, utf8);
  put_folded(out, std::string(head) + ":" +
                      (utf8 ? std::string(value) : contact::utf8_from_windows_1252(value)));
}

void put_text(std::string& out, std::string_view name, std::string_view text, bool utf8) {
  if (!text.empty()) put_property(out, name, escaped(text), utf8);
}

// A slot's label as the reader gives it to an empty one.
bool default_label(std::size_t slot, std::uint8_t label) {
  return contact::Extras{}.labels[slot] == label;
}

void put_phones(std::string& out, const ArchiveRecord& rec, bool utf8) {
  const auto& texts = rec.texts;
  const contact::Extras& x = rec.extras;
  bool slots_said = false;  // the card must say the labels of empty slots, or the shown one
  for (std::size_t s = 0; s < contact::kSlots; ++s) {
    const std::string_view text = texts[5 + s];
    if (text.empty()) {
      slots_said = slots_said || !default_label(s, x.labels[s]) || x.shown == s + 1;
      continue;
    }
    const LabelType& t = kLabelTypes[x.labels[s] < contact::kLabelCount ? x.labels[s] : 0];
    std::string head = t.email ? "EMAIL;TYPE=INTERNET" : "TEL;TYPE=" + std::string(t.type);
    if (x.shown == s + 1) head += ",PREF";
    head += ";X-CSVBOOK-SLOT=" + std::to_string(s + 1);
    put_property(out, head, escaped(text), utf8);
  }
  if (!slots_said) return;
  std::string value;
  for (std::size_t s = 0; s < contact::kSlots; ++s)
    value.append(s > 0 ? "," : "").append(contact::kLabelNames[x.labels[s]]);
  value.append(";").append(std::to_string(x.shown));
  put_property(out, "X-CSVBOOK-SLOTS", value);
}

// The card of texts in Windows-1252 (`utf8` false) or in UTF-8.
void put_card_of(std::string& out, const ArchiveRecord& rec, std::string_view category, bool utf8) {
  const auto& t = rec.texts;
  out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  put_property(out, "N", escaped(t[1]) + ";" + escaped(t[2]) + ";;;", utf8);
  std::string full(t[2]);
  if (!t[1].empty()) full.append(full.empty() ? "" : " ").append(t[1]);
  put_property(out, "FN", escaped(full), utf8);
  put_text(out, "ORG", t[4], utf8);
  put_text(out, "TITLE", t[3], utf8);
  put_phones(out, rec, utf8);
  if (std::any_of(t.begin() + 10, t.begin() + 15, [](const std::string& s) { return !s.empty(); }))
    put_property(out, "ADR",
                 ";;" + escaped(t[10]) + ";" + escaped(t[11]) + ";" + escaped(t[12]) + ";" +
                     escaped(t[13]) + ";" + escaped(t[14]),
                 utf8);
  put_text(out, "NOTE", t[15], utf8);
  if (rec.private_flag) out += "CLASS:PRIVATE\r\n";
  for (std::size_t k = 1; k <= 4; ++k)
    put_text(out, "X-CSVBOOK-CUSTOM" + std::to_string(k), t[16 + k], utf8);
  put_text(out, "CATEGORIES", category, utf8);
  out += "END:VCARD\r\n";
}

}  // namespace

void put_card(std::string& out, const ArchiveRecord& rec, std::string_view category,
              const contact::CodePage& page) {
  if (page.iconv == contact::kWindows1252.iconv) return put_card_of(out, rec, category, false);
  // A two-byte character's second byte may be a backslash: the texts are
  // escaped once they are UTF-8.
  ArchiveRecord in_utf8 = rec;
  std::array<std::string, contact::kFields + 2> texts;
  std::move(in_utf8.texts.begin(), in_utf8.texts.end(), texts.begin());
  texts.back() = category;
  contact::utf8_from_code_page(texts, page);
  std::move(texts.begin(), texts.end() - 1, in_utf8.texts.begin());
  put_card_of(out, in_utf8, texts.back(), true);
}

}  // namespace archive
