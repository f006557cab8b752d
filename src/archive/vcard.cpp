#include "archive/vcard.hpp"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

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

// What an FN says of a record with no name of its own: it only names the
// card for readers, and csvbook leaves it out of the record.
constexpr std::string_view kNoNameParam = ";X-CSVBOOK-NAME=NONE";
// What such a card is called where nothing else of the record can name it.
constexpr std::string_view kNoName = "(no name)";

constexpr bool is_escaped(char c) { return c == '\\' || c == ',' || c == ';' || c == '\n'; }

// A control character but a tab and a line feed (which is escaped), in
// UTF-8: C0, DEL and C1.
bool is_control(std::string_view utf8) {
  const auto b0 = static_cast<unsigned char>(utf8[0]);
  if (utf8.size() == 1) return (b0 < 0x20 && b0 != '\t' && b0 != '\n') || b0 == 0x7F;
  return utf8.size() == 2 && b0 == 0xC2 && static_cast<unsigned char>(utf8[1]) < 0xA0;
}

std::size_t characters(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Whether a text shows something: a byte but a blank.
bool shows(std::string_view text) {
  return text.find_first_not_of(" \t") != std::string_view::npos;
}

// The archive's characters one at a time in UTF-8: each byte of
// Windows-1252 (the five it leaves undefined as the C1 controls of their
// numbers), else a character of the code page by iconv.
class Characters {
 public:
  explicit Characters(const contact::CodePage& page) : page_(page) {
    if (page.iconv != contact::kWindows1252.iconv)
      to_ = iconv_open("UTF-8", std::string(page.iconv).c_str());
  }
  ~Characters() {
    if (open()) iconv_close(to_);
  }
  Characters(const Characters&) = delete;
  Characters& operator=(const Characters&) = delete;

  // The bytes of the character at the front of `text`, its UTF-8 form in
  // `utf8`; 0 where none begins there (that byte has no character).
  std::size_t next(std::string_view text, std::string& utf8) {
    const auto b = static_cast<unsigned char>(text[0]);
    if (b < 0x80) return utf8.assign(1, text[0]), 1;
    if (!open()) return utf8 = contact::utf8_from_windows_1252(text.substr(0, 1)), 1;
    const std::size_t n = page_.leads(b) && text.size() > 1 ? 2 : 1;
    iconv(to_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = n;
    std::array<char, 16> out{};
    char* put = out.data();
    std::size_t put_left = out.size();
    const std::size_t r = iconv(to_, &in, &in_left, &put, &put_left);
    // Windows-1255 and 1258 hold a letter back until they know what follows.
    if (r != static_cast<std::size_t>(-1)) iconv(to_, nullptr, nullptr, &put, &put_left);
    utf8.assign(out.data(), static_cast<std::size_t>(put - out.data()));
    if (r == static_cast<std::size_t>(-1) || in_left != 0 || characters(utf8) != 1) return 0;
    return n;
  }

 private:
  bool open() const { return to_ != reinterpret_cast<iconv_t>(std::intptr_t{-1}); }
  const contact::CodePage& page_;
  iconv_t to_ = reinterpret_cast<iconv_t>(std::intptr_t{-1});
};

// A property's value as a card carries it: escaped UTF-8 text without the
// bytes that text cannot hold (a carriage return, another control but a
// tab, a byte with no character in the code page), and where those go
// back, X-CSVBOOK-BYTES: entries of the bytes of the value as csvbook reads
// it (escaped, in the archive's code page) since the last entry, "-", and
// the bytes left out there in hex.
class Value {
 public:
  explicit Value(Characters& chars) : chars_(chars) {}

  // Appends a text of the archive; `;` separates a structured value's parts.
  void add(std::string_view text) {
    std::string utf8;
    while (!text.empty()) {
      const std::size_t n = chars_.next(text, utf8);
      if (n == 0 || is_control(utf8)) {
        left_out_.push_back(text[0]);
        text.remove_prefix(1);
        continue;
      }
      end_left_out();
      for (std::size_t i = 0; i < n; ++i) since_ += is_escaped(text[i]) ? 2u : 1u;
      if (utf8.size() == 1 && is_escaped(utf8[0]))
        text_.append(1, '\\').append(1, utf8[0] == '\n' ? 'n' : utf8[0]);
      else
        text_ += utf8;
      text.remove_prefix(n);
    }
  }
  void separator() {
    end_left_out();
    text_ += ';';
    ++since_;
  }
  // The content line's head with the parameter that puts the bytes back.
  std::string head(std::string_view name) {
    end_left_out();
    std::string h(name);
    if (!entries_.empty()) h.append(";X-CSVBOOK-BYTES=").append(entries_);
    return h;
  }
  const std::string& text() const { return text_; }

 private:
  void end_left_out() {
    if (left_out_.empty()) return;
    static constexpr char kHex[] = "0123456789ABCDEF";
    entries_.append(entries_.empty() ? "" : ",").append(std::to_string(since_)).append("-");
    for (const char c : left_out_) {
      const auto b = static_cast<unsigned char>(c);
      entries_.append({kHex[b >> 4], kHex[b & 0xF]});
    }
    left_out_.clear();
    since_ = 0;
  }
  Characters& chars_;
  std::string text_;
  std::string entries_;
  std::string left_out_;
  std::size_t since_ = 0;
};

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

void put_value(std::string& out, std::string_view name, Value& v) {
  put_folded(out, v.head(name) + ":" + v.text());
}

// A structured value of the archive's texts, `;` between them.
void put_parts(std::string& out, std::string_view name,
               std::initializer_list<std::string_view> parts, Characters& chars) {
  Value v(chars);
  bool first = true;
  for (const std::string_view part : parts) {
    if (!first) v.separator();
    first = false;
    v.add(part);
  }
  put_value(out, name, v);
}

void put_text(std::string& out, std::string_view name, std::string_view text, Characters& chars) {
  if (!text.empty()) put_parts(out, name, {text}, chars);
}

// FN, which a card must have and not empty: the record's name, else,
// marked as no name of the record's, its company, its shown phone, its
// other phones or its title, the first that has a character a card can
// show.
void put_full_name(std::string& out, const ArchiveRecord& rec, Characters& chars) {
  const auto& t = rec.texts;
  Value name(chars);
  name.add(t[2]);
  if (!t[2].empty() && !t[1].empty()) name.add(" ");
  name.add(t[1]);
  if (shows(name.text())) return put_value(out, "FN", name);
  std::vector<std::string_view> others = {t[4]};
  if (rec.extras.shown >= 1 && rec.extras.shown <= contact::kSlots)
    others.push_back(t[4 + rec.extras.shown]);
  for (std::size_t s = 0; s < contact::kSlots; ++s) others.push_back(t[5 + s]);
  others.push_back(t[3]);
  for (const std::string_view other : others) {
    Value v(chars);
    v.add(other);
    if (shows(v.text())) return put_folded(out, "FN" + std::string(kNoNameParam) + ":" + v.text());
  }
  out.append("FN").append(kNoNameParam).append(":").append(kNoName).append("\r\n");
}

// A slot's label as the reader gives it to an empty one.
bool default_label(std::size_t slot, std::uint8_t label) {
  return contact::Extras{}.labels[slot] == label;
}

void put_phones(std::string& out, const ArchiveRecord& rec, Characters& chars) {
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
    put_text(out, head, text, chars);
  }
  if (!slots_said) return;
  std::string value;
  for (std::size_t s = 0; s < contact::kSlots; ++s)
    value.append(s > 0 ? "," : "").append(contact::kLabelNames[x.labels[s]]);
  value.append(";").append(std::to_string(x.shown));
  put_folded(out, "X-CSVBOOK-SLOTS:" + value);
}

}  // namespace

void put_card(std::string& out, const ArchiveRecord& rec, std::string_view category,
              const contact::CodePage& page) {
  Characters chars(page);
  const auto& t = rec.texts;
  out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
  put_parts(out, "N", {t[1], t[2], "", "", ""}, chars);
  put_full_name(out, rec, chars);
  put_text(out, "ORG", t[4], chars);
  put_text(out, "TITLE", t[3], chars);
  put_phones(out, rec, chars);
  if (std::any_of(t.begin() + 10, t.begin() + 15, [](const std::string& s) { return !s.empty(); }))
    put_parts(out, "ADR", {"", "", t[10], t[11], t[12], t[13], t[14]}, chars);
  put_text(out, "NOTE", t[15], chars);
  if (rec.private_flag) out += "CLASS:PRIVATE\r\n";
  for (std::size_t k = 1; k <= 4; ++k)
    put_text(out, "X-CSVBOOK-CUSTOM" + std::to_string(k), t[16 + k], chars);
  put_text(out, "CATEGORIES", category, chars);
  out += "END:VCARD\r\n";
}

}  // namespace archive
