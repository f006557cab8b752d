// A reader of vCard 3.0 of the tests' own, strict where the program's is
// lenient: the lines of RFC 2425 (CRLF, at most 75 octets, folded with a
// blank, never inside a UTF-8 character), its content-line grammar, the text
// escapes of RFC 2426, UTF-8 with no control character but a tab, and the
// properties a card must have (VERSION:3.0, N, a non-empty FN). It also reads
// a card's fields back into an archive's bytes, X-CSVBOOK-BYTES put back, to
// set against abadump's CSV of the same archive.
#pragma once

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contact.hpp"

namespace vcard3 {

struct Param {
  std::string name;  // upper case
  std::vector<std::string> values;
};

struct ContentLine {
  std::string group, name;  // name upper case
  std::vector<Param> params;
  std::string value;  // as written, unfolded
  const Param* param(std::string_view n) const {
    for (const Param& p : params)
      if (p.name == n) return &p;
    return nullptr;
  }
};

using Card = std::vector<ContentLine>;

struct Read {
  std::vector<Card> cards;
  std::vector<std::string> problems;  // empty: every rule holds
};

inline std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// The length of the UTF-8 character at s[at], 0 if none is there (a stray
// byte, an overlong form, a surrogate, past U+10FFFF, cut short).
inline std::size_t utf8_length(std::string_view s, std::size_t at) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
  const unsigned char c = b(0);
  if (c < 0x80) return 1;
  const std::size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                        : c >= 0xE0 && c <= 0xEF ? 3
                        : c >= 0xF0 && c <= 0xF4 ? 4
                                                 : 0;
  if (n == 0 || at + n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i)
    if ((b(i) & 0xC0) != 0x80) return 0;
  if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
  if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogate
  if (c == 0xF0 && b(1) < 0x90) return 0;   // overlong
  if (c == 0xF4 && b(1) >= 0x90) return 0;  // past U+10FFFF
  return n;
}

// What is wrong with a line's text as UTF-8 that a card may hold: nothing,
// or the first fault.
inline std::string text_fault(std::string_view s) {
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t n = utf8_length(s, at);
    if (n == 0) return "not UTF-8 at byte " + std::to_string(at);
    const auto c = static_cast<unsigned char>(s[at]);
    const bool c0 = n == 1 && ((c < 0x20 && c != '\t') || c == 0x7F);
    const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(s[at + 1]) < 0xA0;
    if (c0 || c1) return "a control character at byte " + std::to_string(at);
    at += n;
  }
  return "";
}

inline bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}
// SAFE-CHAR and QSAFE-CHAR of RFC 2425 (the text is already valid UTF-8).
inline bool is_safe(char c, bool quoted) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0x80 || b == ' ' || b == '\t') return true;
  if (b < 0x21 || b == 0x7F || b == '"') return false;
  return quoted || (b != ';' && b != ':' && b != ',');
}

// contentline = [group "."] name *(";" param) ":" value, where
// param = param-name "=" param-value *("," param-value).
inline std::optional<ContentLine> parse_line(std::string_view s, std::string& fault) {
  ContentLine l;
  std::size_t at = 0;
  const auto word = [&] {
    const std::size_t from = at;
    while (at < s.size() && is_name_char(s[at])) ++at;
    return std::string(s.substr(from, at - from));
  };
  std::string first = word();
  if (at < s.size() && s[at] == '.') {
    ++at;
    l.group = first;
    first = word();
  }
  if (first.empty()) return fault = "no name", std::nullopt;
  l.name = upper(first);
  while (at < s.size() && s[at] == ';') {
    ++at;
    Param p;
    p.name = upper(word());
    if (p.name.empty() || at >= s.size() || s[at] != '=')
      return fault = "a parameter without a name and \"=\"", std::nullopt;
    do {
      ++at;
      std::string v;
      if (at < s.size() && s[at] == '"') {
        for (++at; at < s.size() && s[at] != '"'; ++at) {
          if (!is_safe(s[at], true))
            return fault = "a byte a quoted parameter can't hold", std::nullopt;
          v += s[at];
        }
        if (at == s.size()) return fault = "an unclosed quote", std::nullopt;
        ++at;
      } else {
        for (; at < s.size() && is_safe(s[at], false); ++at) v += s[at];
      }
      p.values.push_back(v);
    } while (at < s.size() && s[at] == ',');
    l.params.push_back(std::move(p));
  }
  if (at >= s.size() || s[at] != ':')
    return fault = "no \":\" after the name and parameters", std::nullopt;
  l.value = std::string(s.substr(at + 1));
  return l;
}

// A text value's backslashes: only \\ \, \; \n \N are escapes of RFC 2426.
inline bool escapes_are_text(std::string_view v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\') continue;
    if (++i == v.size()) return false;
    if (std::string_view("\\,;nN").find(v[i]) == std::string_view::npos) return false;
  }
  return true;
}

inline void check_card(const Card& c, std::size_t number, std::vector<std::string>& problems) {
  const auto fail = [&](const std::string& what) {
    problems.push_back("card " + std::to_string(number) + ": " + what);
  };
  std::size_t versions = 0, names = 0, full_names = 0;
  for (const ContentLine& l : c) {
    if (l.name == "VERSION" && (++versions, l.value != "3.0")) fail("VERSION:" + l.value);
    if (l.name == "N") ++names;
    if (l.name == "FN" && (++full_names, l.value.empty())) fail("an empty FN");
    if (l.param("CHARSET")) fail(l.name + " has CHARSET");
    if (const Param* e = l.param("ENCODING"); e && upper(e->values[0]) != "B")
      fail(l.name + " has ENCODING=" + e->values[0]);
    if (!escapes_are_text(l.value)) fail(l.name + " has a backslash that escapes nothing");
  }
  if (versions != 1) fail(std::to_string(versions) + " VERSION lines");
  if (names != 1) fail(std::to_string(names) + " N lines");
  if (full_names != 1) fail(std::to_string(full_names) + " FN lines");
}

// The physical lines (CRLF each, at most 75 octets, each UTF-8 by itself),
// unfolded into content lines, grouped into cards.
inline Read read(std::string_view file) {
  Read r;
  std::vector<std::string> logical;
  std::size_t at = 0, number = 0;
  while (at < file.size()) {
    ++number;
    const std::size_t end = file.find("\r\n", at);
    const std::string where = "line " + std::to_string(number);
    if (end == std::string_view::npos) {
      r.problems.push_back(where + ": no CRLF at the end of the file");
      break;
    }
    const std::string_view line = file.substr(at, end - at);
    at = end + 2;
    if (line.size() > 75)
      r.problems.push_back(where + ": " + std::to_string(line.size()) + " octets");
    if (const std::string f = text_fault(line); !f.empty()) r.problems.push_back(where + ": " + f);
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      if (logical.empty())
        r.problems.push_back(where + ": a continuation first");
      else
        logical.back().append(line.substr(1));
    } else {
      logical.emplace_back(line);
    }
  }
  std::optional<Card> card;
  for (const std::string& text : logical) {
    std::string fault;
    std::optional<ContentLine> l = parse_line(text, fault);
    if (!l) {
      r.problems.push_back("\"" + text.substr(0, 40) + "\": " + fault);
      continue;
    }
    if (l->name == "BEGIN" && upper(l->value) == "VCARD") {
      if (card) r.problems.push_back("BEGIN:VCARD inside a card");
      card.emplace();
    } else if (l->name == "END" && upper(l->value) == "VCARD") {
      if (!card)
        r.problems.push_back("END:VCARD outside a card");
      else
        check_card(*card, r.cards.size() + 1, r.problems), r.cards.push_back(std::move(*card));
      card.reset();
    } else if (!card) {
      r.problems.push_back(l->name + " outside a card");
    } else {
      card->push_back(std::move(*l));
    }
  }
  if (card) r.problems.push_back("a card without END:VCARD");
  return r;
}

// ---- A card's fields as the archive's bytes.

// Text in the character set `from` recoded into `to` (as iconv names
// them), nothing if it has no form there.
inline std::optional<std::string> recoded(const std::string& text, const std::string& from,
                                          const std::string& to) {
  const iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* put = out.data();
  std::size_t put_left = out.size();
  std::size_t r = iconv(cd, &in, &in_left, &put, &put_left);
  if (r != static_cast<std::size_t>(-1)) r = iconv(cd, nullptr, nullptr, &put, &put_left);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - put_left);
  return out;
}

// UTF-8 text in the code page `page`, nothing if it has no form there.
inline std::optional<std::string> in_page(const std::string& utf8, const std::string& page) {
  return recoded(utf8, "UTF-8", page);
}

// A value's bytes in the code page, its escapes as written but each byte
// escaped (a two-byte character's second byte may be a backslash), with
// X-CSVBOOK-BYTES put back; then split at its unescaped semicolons and
// unescaped.
struct PageText {
  std::string page;  // as iconv names it
  bool two_byte = false;
  unsigned char lead_first = 0, lead_last = 0, lead2_first = 0, lead2_last = 0;
  bool leads(unsigned char b) const {
    return two_byte &&
           ((b >= lead_first && b <= lead_last) || (b >= lead2_first && b <= lead2_last));
  }
};

inline std::optional<std::vector<std::string>> parts(const ContentLine& l, const PageText& t,
                                                     std::string& fault) {
  std::optional<std::string> bytes = in_page(l.value, t.page);
  if (!bytes) return fault = l.name + " has no form in " + t.page, std::nullopt;
  std::string v;
  for (std::size_t i = 0; i < bytes->size(); ++i) {
    v += (*bytes)[i];
    if ((*bytes)[i] == '\\' && i + 1 < bytes->size())
      v += (*bytes)[++i];  // an escape
    else if (t.leads(static_cast<unsigned char>((*bytes)[i])) && i + 1 < bytes->size()) {
      v += (*bytes)[++i];
      if ((*bytes)[i] == '\\') v += '\\';
    }
  }
  if (const Param* p = l.param("X-CSVBOOK-BYTES")) {
    std::string put;
    std::size_t from = 0;
    for (const std::string& e : p->values) {
      const std::size_t dash = e.find('-');
      const std::size_t since =
          dash == std::string::npos ? v.size() + 1 : std::stoul(e.substr(0, dash));
      if (from + since > v.size())
        return fault = l.name + ": X-CSVBOOK-BYTES past the value", std::nullopt;
      put += v.substr(from, since);
      from += since;
      for (std::size_t i = dash + 1; i + 1 < e.size(); i += 2)
        put += static_cast<char>(std::stoi(e.substr(i, 2), nullptr, 16));
    }
    v = put + v.substr(from);
  }
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == ';')
      out.emplace_back();
    else if (v[i] == '\\' && i + 1 < v.size()) {
      const char c = v[++i];
      out.back() += c == 'n' || c == 'N' ? '\n' : c;
    } else {
      out.back() += v[i];
    }
  }
  return out;
}

// A record as abadump's CSV names its columns: name ... custom4 (private
// "0" or "1"), "phoneN label", "shown phone", "category".
struct Record {
  std::vector<std::pair<std::string, std::string>> columns;
  void set(const std::string& column, std::string value) {
    for (auto& c : columns)
      if (c.first == column) return void(c.second = std::move(value));
    columns.emplace_back(column, std::move(value));
  }
  std::string get(const std::string& column) const {
    for (const auto& c : columns)
      if (c.first == column) return c.second;
    return "";
  }
};

// TEL and EMAIL types as the labels that give them.
inline std::string label_of(const ContentLine& l) {
  static const std::array<std::pair<std::string_view, std::string_view>, 8> kTypes = {
      {{"WORK", "Work"},
       {"HOME", "Home"},
       {"FAX", "Fax"},
       {"VOICE", "Other"},
       {"INTERNET", "E-mail"},
       {"MAIN", "Main"},
       {"PAGER", "Pager"},
       {"CELL", "Mobile"}}};
  if (const Param* type = l.param("TYPE"))
    for (const std::string& v : type->values)
      for (const auto& [t, label] : kTypes)
        if (upper(v) == t) return std::string(label);
  return "?";
}

inline bool preferred(const ContentLine& l) {
  if (const Param* type = l.param("TYPE"))
    for (const std::string& v : type->values)
      if (upper(v) == "PREF") return true;
  return false;
}

// The record a card of abadump gives, or a fault.
inline std::optional<Record> record_of(const Card& c, const PageText& t, std::string& fault) {
  static const std::array<std::string_view, 5> kLabels = {"Work", "Home", "Fax", "Other", "E-mail"};
  Record r;
  for (const char* k : {"name",   "first",   "title",   "company", "phone1",  "phone2",  "phone3",
                        "phone4", "phone5",  "address", "city",    "state",   "zip",     "country",
                        "note",   "custom1", "custom2", "custom3", "custom4", "category"})
    r.set(k, "");
  r.set("private", "0");
  std::array<std::string, 5> labels;
  for (std::size_t s = 0; s < 5; ++s) labels[s] = kLabels[s];
  std::string shown = "1", slots_line;
  std::optional<std::string> full;
  for (const ContentLine& l : c) {
    if (l.name == "VERSION") continue;
    const std::optional<std::vector<std::string>> p = parts(l, t, fault);
    if (!p) return std::nullopt;
    const std::string& whole = (*p)[0];
    if (l.name == "N") {
      r.set("name", (*p)[0]);
      r.set("first", p->size() > 1 ? (*p)[1] : "");
    } else if (l.name == "FN") {
      if (!l.param("X-CSVBOOK-NAME")) full = whole;
    } else if (l.name == "ORG") {
      r.set("company", whole);
    } else if (l.name == "TITLE") {
      r.set("title", whole);
    } else if (l.name == "NOTE") {
      r.set("note", whole);
    } else if (l.name == "CATEGORIES") {
      r.set("category", whole);
    } else if (l.name == "CLASS") {
      r.set("private", l.value == "PRIVATE" ? "1" : "0");
    } else if (l.name.starts_with("X-CSVBOOK-CUSTOM") && l.name.size() == 17) {
      r.set("custom" + l.name.substr(16), whole);
    } else if (l.name == "ADR") {
      std::vector<std::string> a = *p;
      a.resize(7);
      r.set("address", a[2]);
      r.set("city", a[3]);
      r.set("state", a[4]);
      r.set("zip", a[5]);
      r.set("country", a[6]);
    } else if (l.name == "TEL" || l.name == "EMAIL") {
      const Param* slot = l.param("X-CSVBOOK-SLOT");
      if (!slot) return fault = l.name + " without X-CSVBOOK-SLOT", std::nullopt;
      const std::size_t s = std::stoul(slot->values[0]);
      r.set("phone" + std::to_string(s), whole);
      labels[s - 1] = label_of(l);
      if (preferred(l)) shown = std::to_string(s);
    } else if (l.name == "X-CSVBOOK-SLOTS") {
      slots_line = l.value;
    } else {
      return fault = "a property abadump does not write: " + l.name, std::nullopt;
    }
  }
  if (!slots_line.empty()) {
    std::size_t at = 0;
    for (std::size_t s = 0; s < 5; ++s) {
      const std::size_t end = slots_line.find(s < 4 ? ',' : ';', at);
      labels[s] = slots_line.substr(at, end - at);
      at = end + 1;
    }
    shown = slots_line.substr(at);
  }
  for (std::size_t s = 0; s < 5; ++s) r.set("phone" + std::to_string(s + 1) + " label", labels[s]);
  r.set("shown phone", shown);
  const std::string name = r.get("name"), first = r.get("first");
  const std::string person = first + (first.empty() || name.empty() ? "" : " ") + name;
  if (full && *full != person) return fault = "FN is not the record's name", std::nullopt;
  return r;
}

// ---- abadump's CSV: a header line, then records; fields quoted with "".

inline std::vector<std::vector<std::string>> csv_rows(std::string_view csv) {
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  while (at < csv.size()) {
    std::vector<std::string> row(1);
    for (;;) {
      if (at < csv.size() && csv[at] == '"') {
        for (++at; at < csv.size(); ++at) {
          if (csv[at] == '"' && (at + 1 == csv.size() || csv[at + 1] != '"')) break;
          if (csv[at] == '"') ++at;
          row.back() += csv[at];
        }
        ++at;
      }
      while (at < csv.size() && csv[at] != ',' && csv[at] != '\n') row.back() += csv[at++];
      if (at >= csv.size() || csv[at] == '\n') break;
      ++at;
      row.emplace_back();
    }
    ++at;
    rows.push_back(std::move(row));
  }
  return rows;
}

// A text in a message, its bytes outside printable ASCII in hex.
inline std::string shown(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\')
      out += c;
    else
      out.append("\\x").append(1, kHex[b >> 4]).append(1, kHex[b & 0xF]);
  }
  return out + "\"";
}

// Each card set against the CSV's record of the same archive, field by
// field: what differs, as "record N column: card ... csv ...".
inline std::vector<std::string> differences(const Read& cards, std::string_view csv,
                                            const PageText& t) {
  std::vector<std::string> out;
  const std::vector<std::vector<std::string>> rows = csv_rows(csv);
  if (rows.empty()) return {"no CSV header"};
  if (rows.size() - 1 != cards.cards.size())
    return {std::to_string(cards.cards.size()) + " cards, " + std::to_string(rows.size() - 1) +
            " CSV records"};
  const std::vector<std::string>& header = rows[0];
  const bool slots = std::find(header.begin(), header.end(), "shown phone") != header.end();
  for (std::size_t i = 0; i < cards.cards.size(); ++i) {
    std::string fault;
    const std::optional<Record> r = record_of(cards.cards[i], t, fault);
    const std::string where = "record " + std::to_string(i + 1);
    if (!r) {
      out.push_back(where + ": " + fault);
      continue;
    }
    Record expected;
    for (std::size_t k = 0; k < header.size(); ++k)
      expected.set(header[k], k < rows[i + 1].size() ? rows[i + 1][k] : "");
    // A record of the first category, Unfiled, is filed under none.
    if (expected.get("category") == "Unfiled") expected.set("category", "");
    // Without those columns, every record has the layout's own labels.
    if (!slots) {
      for (const char* k : {"Work", "Home", "Fax", "Other", "E-mail"})
        expected.set(
            "phone" + std::to_string(expected.columns.size() - header.size() + 1) + " label", k);
      expected.set("shown phone", "1");
    }
    if (expected.columns.size() != r->columns.size() - (header.back() == "category" ? 0 : 1))
      out.push_back(where + ": " + std::to_string(expected.columns.size()) + " columns");
    for (const auto& [column, value] : expected.columns)
      if (r->get(column) != value)
        out.push_back(where + " " + column + ": card " + shown(r->get(column)) + ", CSV " +
                      shown(value));
  }
  return out;
}

// The code page's name (as -t takes it) for the cards' fields.
inline PageText page_text(std::string_view name) {
  const contact::CodePage* page = contact::find_code_page(name);
  if (!page) return {std::string(name)};
  return {std::string(page->iconv), page->two_byte(),  page->lead_first,
          page->lead_last,          page->lead2_first, page->lead2_last};
}

// Everything wrong with the cards that abadump -V wrote of an archive, set
// against the CSV it wrote of it (with the same -t, without -e): nothing if
// they are valid vCard 3.0 and agree field by field.
inline std::vector<std::string> check(std::string_view cards, std::string_view csv,
                                      std::string_view page = "Windows-1252") {
  const Read r = read(cards);
  std::vector<std::string> out = r.problems;
  for (std::string& d : differences(r, csv, page_text(page))) out.push_back(std::move(d));
  return out;
}

}  // namespace vcard3
