/*
 * Turns vCard text into cards in three layers. next_line joins folded lines into one content line,
 * parse_property cuts that line into group, name, parameters and value, and CardReader::next
 * drives both, gathering properties between the BEGIN and END markers. Input may arrive in pieces:
 * a line counts as consumed only once its end is certain, while a half-read card stays in the
 * reader between calls. Quoted-printable values are decoded during reading; base64, backslash
 * escapes and structured values are left to the helpers here, which work on a finished property.
 */
#include "csv/vcard.hpp"

#include <algorithm>

#include "csv/columns.hpp"

namespace csv::vcard {

namespace {

// The length of the line break at text[i] (0 if there is none there).
std::size_t break_at(std::string_view text, std::size_t i) {
  if (i >= text.size()) return 0;
  if (text[i] == '\n') return 1;
  if (text[i] != '\r') return 0;
  return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

// Whether the part of a content line before its value asks for
// quoted-printable text.
bool names_quoted_printable(std::string_view line) {
  // Only the text before the first colon is searched, so a value that merely mentions the encoding
  // does not count.
  const std::string_view head = line.substr(0, line.find(':'));
  constexpr std::string_view kName = "QUOTED-PRINTABLE";
  for (std::size_t at = 0; at + kName.size() <= head.size(); ++at)
    if (same_ignoring_case(head.substr(at, kName.size()), kName)) return true;
  return false;
}

// Splits at `sep` outside double quotes, dropping the quotes unless `keep`.
std::vector<std::string> split_outside_quotes(std::string_view text, char sep, bool keep) {
  // Starting with one part means even an empty text yields an entry, which lets parse_property
  // read parts[0] unchecked.
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == sep && !quoted)
      parts.emplace_back();
    else if (c != '"' || keep)
      parts.back() += c;
  }
  return parts;
}

std::string upper(std::string_view text) {
  std::string s(trim_spaces(text));
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The value of a hexadecimal digit in either case, or -1 for any other byte.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = ascii_lower(c);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

}  // namespace

// Nothing is kept between calls: when the line's end is not yet certain the result is empty with
// `more` set, and the caller must offer the same bytes again with more behind them. An empty
// result without `more` means the input is over.
std::optional<Unfolded> next_line(std::string_view text, std::uint64_t line, bool eof, bool* more) {
  if (more) *more = false;
  if (text.empty()) {
    if (more) *more = !eof;
    return std::nullopt;
  }
  Unfolded u;
  u.line = line;
  std::size_t i = 0;
  const auto wait = [&]() -> std::optional<Unfolded> {
    if (more) *more = true;
    return std::nullopt;
  };
  for (;;) {
    const std::size_t start = i;
    while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
    u.text.append(text.substr(start, i - start));
    if (i == text.size()) {
      if (!eof) return wait();
      break;  // the end of the file
    }
    const std::size_t brk = break_at(text, i);
    const std::size_t next = i + brk;
    // A carriage return at the end may be half a CRLF; the byte after a
    // break tells whether the line goes on.
    if (!eof && (next >= text.size() || (brk == 1 && text[i] == '\r' && next == text.size())))
      return wait();
    const bool folded = next < text.size() && (text[next] == ' ' || text[next] == '\t');
    const bool soft = !u.text.empty() && u.text.back() == '=' && names_quoted_printable(u.text);
    // A soft break is tested before a fold, because after it a leading space or tab belongs to the
    // text and must not be dropped.
    if (soft && next < text.size()) {
      // Without the break kept here, "=" would run into the next line: "=" followed by a line
      // starting "41" would decode as the single byte "A".
      u.text.append(text.substr(i, brk));  // decode_quoted_printable drops it with the "="
      i = next;
    } else if (folded) {
      // Only the one space or tab that marks the fold is dropped; further ones are text.
      i = next + 1;
    } else {
      i = next;
      break;
    }
  }
  u.length = i;
  return u;
}

// Gives nothing for a line without a colon outside quotes or with an empty name.
// "item1.tel;type=home,work:5" gives group "item1", name "TEL", one parameter TYPE with the values
// "home" and "work", and value "5".
std::optional<Property> parse_property(std::string_view line) {
  // The name and parameters end at the first colon outside quotes.
  std::size_t colon = std::string_view::npos;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size() && colon == std::string_view::npos; ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) colon = i;
  }
  if (colon == std::string_view::npos) return std::nullopt;
  Property p;
  p.value = line.substr(colon + 1);
  // Quotes are kept in this first split so that the later split at commas can still tell a quoted
  // comma from a separating one.
  const std::vector<std::string> parts = split_outside_quotes(line.substr(0, colon), ';', true);
  std::string_view name = parts[0];
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    p.group = name.substr(0, dot);
    name.remove_prefix(dot + 1);
  }
  p.name = upper(name);
  if (p.name.empty()) return std::nullopt;
  for (std::size_t k = 1; k < parts.size(); ++k) {
    std::string_view text = parts[k];
    Param param;
    if (const std::size_t eq = text.find('='); eq != std::string_view::npos) {
      param.name = upper(text.substr(0, eq));
      text.remove_prefix(eq + 1);
    }
    param.values = split_outside_quotes(text, ',', false);
    p.params.push_back(std::move(param));
  }
  return p;
}

// A parameter without a name counts as a type too, so both "TEL;HOME" and "TEL;TYPE=home" match
// "HOME".
bool has_type(const Property& p, std::string_view type) {
  for (const Param& param : p.params) {
    if (!param.name.empty() && param.name != "TYPE") continue;
    for (const std::string& v : param.values)
      if (same_ignoring_case(trim_spaces(v), type)) return true;
  }
  return false;
}

// The first value of the first parameter so named. Names were put in upper case by parse_property,
// so `name` must be given that way; the view points into `p` and lasts no longer than it does.
std::optional<std::string_view> param(const Property& p, std::string_view name) {
  for (const Param& param : p.params)
    if (param.name == name && !param.values.empty()) return param.values[0];
  return std::nullopt;
}

// An ENCODING parameter settles the matter alone; only without one is a bare parameter such as
// ";QUOTED-PRINTABLE" looked for.
bool is_quoted_printable(const Property& p) {
  const std::optional<std::string_view> e = param(p, "ENCODING");
  if (e) return same_ignoring_case(*e, "QUOTED-PRINTABLE");
  for (const Param& param : p.params)
    if (param.name.empty() && param.values.size() == 1 &&
        same_ignoring_case(param.values[0], "QUOTED-PRINTABLE"))
      return true;
  return false;
}

bool is_base64(const Property& p) {
  const std::optional<std::string_view> e = param(p, "ENCODING");
  if (e) return same_ignoring_case(*e, "B") || same_ignoring_case(*e, "BASE64");
  for (const Param& param : p.params)
    if (param.name.empty() && param.values.size() == 1 &&
        same_ignoring_case(param.values[0], "BASE64"))
      return true;
  return false;
}

// On false, `out` holds what was decoded before the faulty "=", so it should not be used.
bool decode_quoted_printable(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
      continue;
    }
    if (const std::size_t brk = break_at(text, i + 1); brk > 0) {
      i += brk;  // a soft line break
      continue;
    }
    if (i + 1 == text.size()) continue;  // a soft break at the end of the value
    // Both digits must lie inside the text. For "=4A", hi is 4 and lo is 10, giving byte 74, "J".
    const int hi = i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
    const int lo = hi >= 0 ? hex_digit(text[i + 2]) : -1;
    if (lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

std::string unescape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c != '\\' || i + 1 == value.size()) {
      out += c;
      continue;
    }
    const char next = value[i + 1];
    if (next == 'n' || next == 'N') {
      out += '\n';
    } else if (next == ',' || next == ';' || next == ':' || next == '\\') {
      out += next;
    } else {
      // An unknown escape keeps its backslash, and the byte after it is copied by the next pass.
      out += c;
      continue;
    }
    ++i;
  }
  return out;
}

// Separators are found in the raw text and each part is unescaped afterwards; the other way round,
// an escaped semicolon would split. "a\;b;c" gives "a;b" and "c".
std::vector<std::string> split_structured(std::string_view value) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] == '\\') {
      ++i;  // whatever it escapes
      continue;
    }
    if (i == value.size() || value[i] == ';') {
      parts.push_back(unescape(value.substr(start, i - start)));
      start = i + 1;
    }
  }
  return parts;
}

namespace {

// The line breaks among the first n bytes of `text`, a CRLF being one.
std::uint64_t breaks_in(std::string_view text, std::size_t n) {
  std::uint64_t breaks = 0;
  // A carriage return counts only when no line feed follows, so CRLF adds one, for its line feed.
  // The byte after the first n may be looked at for this.
  for (std::size_t i = 0; i < n; ++i)
    breaks += text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'));
  return breaks;
}

bool is_marker(std::string_view line, std::string_view marker) {
  return same_ignoring_case(trim_spaces(line), marker);
}

}  // namespace

Step CardReader::fail(ListError e, std::uint64_t at) {
  error = e;
  error_line = at;
  return Step::Error;
}

// Whatever the result, `used` covers the lines already taken in, and the next call must start
// after them. With a null `card` the same lines are checked and the same errors found, but no
// properties are stored.
Step CardReader::next(std::string_view pending, bool eof, std::size_t& used, Card* card) {
  used = 0;
  if (!mark_done_) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    // Fewer than three bytes that could still begin the mark, or none at all, decide nothing, so
    // more input is awaited.
    if (!eof && pending.size() < kMark.size() && kMark.starts_with(pending)) return Step::More;
    mark_done_ = true;
    if (pending.starts_with(kMark)) used = kMark.size();
  }
  for (;;) {
    bool more = false;
    const std::optional<Unfolded> u = next_line(pending.substr(used), line, eof, &more);
    if (!u) {
      if (more) return Step::More;
      // Input that ends inside a card is reported at the line of its BEGIN, not at the end.
      if (in_card_) return fail(ListError::CardNotEnded, current_.line);
      return Step::End;
    }
    used += u->length;
    // Breaks inside folds count too, so a content line folded over three lines moves `line` on by
    // three.
    line += breaks_in(pending.substr(used - u->length), u->length);
    if (trim_spaces(u->text).empty()) continue;
    if (!in_card_) {
      if (is_marker(u->text, "BEGIN:VCARD")) {
        in_card_ = true;
        current_ = Card{};
        current_.line = u->line;
      } else if (is_marker(u->text, "END:VCARD")) {
        return fail(ListError::EndOutsideCard, u->line);
      } else {
        ++lines_outside;
      }
      continue;
    }
    if (is_marker(u->text, "END:VCARD")) {
      in_card_ = false;
      if (card) *card = std::move(current_);
      return Step::Record;
    }
    std::optional<Property> p = parse_property(u->text);
    if (!p) {
      // A line that cannot be parsed is counted and passed over, whereas bad quoted-printable text
      // below ends in an error.
      ++current_.skipped;
      continue;
    }
    if (is_quoted_printable(*p)) {
      std::string decoded;
      if (!decode_quoted_printable(p->value, decoded))
        return fail(ListError::BadQuotedPrintable, u->line);
      p->value = std::move(decoded);
    }
    if (card) current_.properties.push_back(std::move(*p));
  }
}

}  // namespace csv::vcard
