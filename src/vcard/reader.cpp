#include "vcard/reader.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "csv/columns.hpp"
#include "csv/scan.hpp"

namespace vcard {

using csv::ascii_lower;
using csv::same_ignoring_case;
using csv::trim_spaces;
namespace scan = csv::scan;

namespace {

// The length of the line break at text[i] (0 if there is none there).
std::size_t break_at(std::string_view text, std::size_t i) {
  if (i >= text.size()) return 0;
  if (text[i] == '\n') return 1;
  if (text[i] != '\r') return 0;
  return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

void upper_into(std::string_view text, std::string& s) {
  s.assign(trim_spaces(text));
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = ascii_lower(c);
  if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
  return -1;
}

}  // namespace

bool parse_property_into(std::string_view line, Property& p) {
  // The name and parameters end at the first colon outside quotes.
  std::size_t colon = std::string_view::npos;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size() && colon == std::string_view::npos; ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ':' && !quoted) colon = i;
  }
  if (colon == std::string_view::npos) return false;
  const std::string_view head = line.substr(0, colon);
  std::size_t name_end = 0;
  while (name_end < head.size() && head[name_end] != ';') ++name_end;
  std::string_view name = head.substr(0, name_end);
  p.group.clear();
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    p.group.assign(name.substr(0, dot));
    name.remove_prefix(dot + 1);
  }
  upper_into(name, p.name);
  if (p.name.empty()) return false;
  p.value.assign(line.substr(colon + 1));
  // The parameters are read into the ones the property held, their
  // storage reused from line to line.
  if (name_end < head.size())
    read_params(head.substr(name_end + 1), true, p.params);
  else
    p.params.clear();
  return true;
}

namespace {

// A part with no quote in it, split as each_outside_quotes splits one.
void read_plain_param(std::string_view part, Param& param) {
  std::size_t eq = 0;
  while (eq < part.size() && part[eq] != '=') ++eq;
  if (eq < part.size()) {
    upper_into(part.substr(0, eq), param.name);
    part.remove_prefix(eq + 1);
  } else {
    param.name.clear();
  }
  param.values.clear();
  for (std::size_t start = 0, i = 0;; ++i) {
    if (i < part.size() && part[i] != ',') continue;
    param.values.next().assign(part.substr(start, i - start));
    if (i == part.size()) break;
    start = i + 1;
  }
}

}  // namespace

void read_params(std::string_view text, bool quoted, Kept<Param>& params) {
  params.clear();
  if (!quoted) {
    // Without quotes, the parts are split at every ";" and ",".
    for (std::size_t start = 0, i = 0;; ++i) {
      if (i < text.size() && text[i] != ';') continue;
      read_plain_param(text.substr(start, i - start), params.next());
      if (i == text.size()) break;
      start = i + 1;
    }
    return;
  }
  each_outside_quotes(text, ';', [&](std::string_view part) {
    Param& param = params.next();
    param.name.clear();
    if (const std::size_t eq = part.find('='); eq != std::string_view::npos) {
      upper_into(part.substr(0, eq), param.name);
      part.remove_prefix(eq + 1);
    }
    param.values.clear();
    each_outside_quotes(part, ',', [&](std::string_view v) {
      std::string& value = param.values.next();
      value.clear();
      for (const char c : v)
        if (c != '"') value += c;
    });
  });
}

std::optional<Property> parse_property(std::string_view line) {
  Property p;
  if (!parse_property_into(line, p)) return std::nullopt;
  return p;
}

bool has_type(const Property& p, std::string_view type) {
  // A mapping asks this of a property for each type it knows: the name
  // and the parts are told apart by their sizes and first bytes first.
  constexpr std::string_view kType = "TYPE";
  for (const Param& param : p.params) {
    const std::string& name = param.name;
    if (!name.empty() &&
        (name.size() != kType.size() || std::memcmp(name.data(), kType.data(), kType.size()) != 0))
      continue;
    // A quoted value lists its types too: TYPE="work,voice".
    for (const std::string& v : param.values)
      for (std::size_t at = 0; at < v.size(); ++at) {
        std::size_t b = at;
        while (at < v.size() && v[at] != ',') ++at;
        std::size_t e = at;
        while (e > b && v[e - 1] == ' ') --e;
        while (b < e && v[b] == ' ') ++b;
        if (e - b != type.size()) continue;
        if (e > b && ascii_lower(v[b]) != ascii_lower(type[0])) continue;
        if (same_ignoring_case({v.data() + b, e - b}, type)) return true;
      }
  }
  return false;
}

std::optional<std::string_view> param(const Property& p, std::string_view name) {
  for (const Param& param : p.params)
    if (param.name == name && !param.values.empty()) return param.values[0];
  return std::nullopt;
}

bool is_quoted_printable(const Property& p) {
  if (p.params.empty()) return false;
  const std::optional<std::string_view> e = param(p, "ENCODING");
  if (e) return same_ignoring_case(*e, "QUOTED-PRINTABLE");
  for (const Param& param : p.params)
    if (param.name.empty() && param.values.size() == 1 &&
        same_ignoring_case(param.values[0], "QUOTED-PRINTABLE"))
      return true;
  return false;
}

bool is_base64(const Property& p) {
  if (p.params.empty()) return false;
  const std::optional<std::string_view> e = param(p, "ENCODING");
  if (e) return same_ignoring_case(*e, "B") || same_ignoring_case(*e, "BASE64");
  for (const Param& param : p.params)
    if (param.name.empty() && param.values.size() == 1 &&
        same_ignoring_case(param.values[0], "BASE64"))
      return true;
  return false;
}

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
    const int hi = i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
    const int lo = hi >= 0 ? hex_digit(text[i + 2]) : -1;
    if (lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

void unescape_into(std::string_view value, std::string& out) {
  // Most values hold no backslash: they are taken whole.
  const void* first = std::memchr(value.data(), '\\', value.size());
  if (first == nullptr) {
    out.assign(value);
    return;
  }
  const auto at = static_cast<std::size_t>(static_cast<const char*>(first) - value.data());
  out.assign(value.substr(0, at));
  for (std::size_t i = at; i < value.size(); ++i) {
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
      out += c;
      continue;
    }
    ++i;
  }
}

std::string unescape(std::string_view value) {
  std::string out;
  unescape_into(value, out);
  return out;
}

void split_structured_into(std::string_view value, std::vector<std::string>& parts) {
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    // A backslash escapes what follows it; the last byte, it stays.
    if (i + 1 < value.size() && value[i] == '\\') {
      ++i;
      continue;
    }
    if (i == value.size() || value[i] == ';') {
      if (count == parts.size()) parts.emplace_back();
      unescape_into(value.substr(start, i - start), parts[count++]);
      start = i + 1;
    }
  }
  parts.resize(count);
}

std::vector<std::string> split_structured(std::string_view value) {
  std::vector<std::string> parts;
  split_structured_into(value, parts);
  return parts;
}

namespace {

// Where the first line break in `text` is, or its size: 64 bytes at a time
// by the lists' own scanner where so many remain, then byte by byte.
std::size_t find_break(std::string_view text) {
  std::size_t i = 0;
  for (; i + 64 <= text.size(); i += 64) {
    const char* block = text.data() + i;
    if (const std::uint64_t breaks = scan::equal(block, '\n') | scan::equal(block, '\r'))
      return i + static_cast<std::size_t>(std::countr_zero(breaks));
  }
  while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
  return i;
}

}  // namespace

Step CardReader::fail(error::Kind e, std::uint64_t at) {
  error = e;
  error_line = at;
  return Step::Error;
}

void CardReader::start_line() {
  joining_ = true;
  passing_ = named_ = quoted_printable_ = encoded_ = quoted_head_ = false;
  kind_ = pool_ = 0;
  last_ = '\0';
  long_ = {};
  text_.clear();
  text_line_ = line;
}

// Adds a piece of the line to its text, and learns what its name and
// parameters say once they are there.
void CardReader::take_text(std::string_view text) {
  constexpr std::size_t kNameRoom = 4096;
  if (!named_ && !passing_) {
    const std::string_view head = text.substr(0, kNameRoom);
    append(head);
    learn_name();
    text.remove_prefix(head.size());
  }
  append(text);
}

void CardReader::append(std::string_view text) {
  if (text.empty()) return;
  if (!passing_ && text_.size() + text.size() > kMaxContentLine) {
    passing_ = long_.on = true;
    scan_long(text_);
  }
  if (passing_) {
    if (long_.on) scan_long(text);
    last_ = text.back();
    return;
  }
  text_.append(text);
}

// The bytes of a line too long to keep, as they pass: where its name ends
// and whether a colon outside quotes follows, as parse_property_into reads.
void CardReader::scan_long(std::string_view text) {
  LongLine& l = long_;
  for (const char c : text) {
    if (l.colon) return;
    l.blank = l.blank && c == ' ';
    if (c == '"') l.quoted = !l.quoted;
    if (c == ':' && !l.quoted) {
      l.colon = true;
      l.in_name = false;
    } else if (!l.in_name) {
      continue;
    } else if (c == ';') {
      l.in_name = false;
    } else if (c == '.' && !l.dot) {
      l.dot = true;
    } else if (c != ' ') {
      l.named = true;
      l.named_after_dot = l.dot;
    }
  }
}

// Once the name and the parameters are there: how the value is encoded,
// and whether the line is passed over.
void CardReader::learn_name() {
  if (passing_) return;
  const std::string_view text = text_;
  std::size_t end = 0;  // of the name: the first ";" or ":"
  while (end < text.size() && text[end] != ';' && text[end] != ':') ++end;
  if (end == text.size()) return;
  const bool params = text[end] == ';';
  const std::size_t colon = params ? text.find(':', end) : end;
  if (colon == std::string_view::npos) return;
  named_ = true;
  quoted_head_ = std::memchr(text.data(), '"', colon) != nullptr;
  // Only parameters say how a value is encoded.
  if (params) {
    const std::string_view head = text.substr(end, colon - end);
    quoted_printable_ = holds_word(head, "QUOTED-PRINTABLE");
    encoded_ = quoted_printable_ || holds_word(head, "ENCODING") || holds_word(head, "BASE64");
  }
  std::string_view name = text.substr(0, end);
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos)
    name.remove_prefix(dot + 1);
  upper_into(name, name_);
  const Kind k = classify_ ? classify_(name_) : Kind{};
  kind_ = k.kind;
  pool_ = k.pool;
  if (in_card_ && k.pass_over) {
    passing_ = true;
    last_ = text_.back();
    text_.clear();
  }
}

// Whether the card keeps a property line of this kind: the first of its
// kind always, the others while their pool has room.
bool CardReader::room_for(std::uint8_t kind, std::uint8_t pool) {
  Card& c = current_;
  const bool first = !c.kinds[kind];
  c.kinds[kind] = true;
  if (pool == 0 || pool >= kPools) return true;
  if (!first && c.pooled[pool] >= kPoolBytes) {
    ++c.dropped;
    return false;
  }
  c.pooled[pool] += text_.size() + kLineCost;
  return true;
}

// A line too long to keep: a property's value is too long for any field,
// and a line that holds none is passed over, in a card or outside.
std::optional<Step> CardReader::end_long_line() {
  const LongLine& l = long_;
  const bool property = l.colon && (l.dot ? l.named_after_dot : l.named);
  if (l.blank) return std::nullopt;  // as a short one is
  if (!in_card_) {
    ++lines_outside;
    return std::nullopt;
  }
  if (property) return fail(error::Kind::FieldTooLong, text_line_);
  ++current_.skipped;
  return std::nullopt;
}

// A content line is whole: Record, Error, or nothing to go on.
std::optional<Step> CardReader::end_line(Card* card) {
  joining_ = false;
  if (passing_) return long_.on ? end_long_line() : std::nullopt;
  if (is_blank(text_)) return std::nullopt;
  if (!in_card_) {
    if (is_marker(text_, "BEGIN:VCARD")) {
      in_card_ = true;
      current_.line = text_line_;
      current_.size = 0;
      current_.skipped = 0;
      current_.dropped = 0;
      current_.pooled.fill(0);
      current_.kinds.reset();
    } else if (is_marker(text_, "END:VCARD")) {
      return fail(error::Kind::EndOutsideCard, text_line_);
    } else {
      ++lines_outside;
    }
    return std::nullopt;
  }
  if (is_marker(text_, "END:VCARD")) {
    in_card_ = false;
    if (card) std::swap(*card, current_);
    return Step::Record;
  }
  std::vector<Property>& props = current_.properties;
  if (current_.size == props.size()) props.emplace_back();
  Property& p = props[current_.size];
  // Where no quote comes before the colon, the name read with the line is
  // the property's.
  const bool known = named_ && !quoted_head_ && !name_.empty();
  const auto has_zero = [&] { return std::memchr(text_.data(), '\0', text_.size()) != nullptr; };
  if (keeps_ && known && !encoded_ && text_.size() <= kLightLine && !keeps_(kind_)) {
    if (!room_for(kind_, pool_)) return std::nullopt;
    if (has_zero()) return fail(error::Kind::ZeroByte, text_line_);
    // Only its name counts: no parameters to read, no value to keep.
    p.group.clear();
    p.name = name_;
    p.params.clear();
    p.value.clear();
    p.line = text_line_;
    p.decoded = false;
    p.kind = kind_;
    ++current_.size;
    return std::nullopt;
  }
  if (!parse_property_into(text_, p)) {
    ++current_.skipped;
    return std::nullopt;
  }
  const Kind k = known ? Kind{kind_, false, pool_} : classify_ ? classify_(p.name) : Kind{};
  if (!room_for(k.kind, k.pool)) return std::nullopt;
  if (has_zero()) return fail(error::Kind::ZeroByte, text_line_);
  p.line = text_line_;
  p.decoded = false;
  p.kind = k.kind;
  if (is_quoted_printable(p)) {
    if (!decode_quoted_printable(p.value, decoded_))
      return fail(error::Kind::BadQuotedPrintable, p.line);
    std::swap(p.value, decoded_);
    p.decoded = true;
  }
  ++current_.size;
  return std::nullopt;
}

Step CardReader::next(std::string_view pending, bool eof, std::size_t& used, Card* card) {
  used = 0;
  if (!mark_done_) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (!eof && pending.size() < kMark.size() && kMark.starts_with(pending)) return Step::More;
    mark_done_ = true;
    if (pending.starts_with(kMark)) used = kMark.size();
  }
  for (;;) {
    const std::string_view rest = pending.substr(used);
    if (!joining_) {
      if (rest.empty()) {
        if (!eof) return Step::More;
        if (in_card_) return fail(error::Kind::CardNotEnded, current_.line);
        return Step::End;
      }
      start_line();
    }
    const std::size_t at = find_break(rest);
    take_text(rest.substr(0, at));
    used += at;
    std::optional<Step> step;
    if (at == rest.size()) {
      if (!eof) return Step::More;
      step = end_line(card);  // the file ends the line
    } else {
      const bool crlf = rest[at] == '\r' && at + 1 < rest.size() && rest[at + 1] == '\n';
      const std::size_t next = at + (crlf ? 2 : 1);
      // A carriage return at the end may be half a CRLF. The byte after a
      // break tells whether the line goes on, but for a card's end, which
      // so ends where its line does: a checkpoint may fall there.
      if (!eof && rest[at] == '\r' && at + 1 == rest.size()) return Step::More;
      if (!passing_ && is_marker(text_, "END:VCARD")) {
        used += next - at;
        ++line;
        if (const std::optional<Step> end = end_line(card)) return *end;
        continue;
      }
      if (!eof && next >= rest.size()) return Step::More;
      used += next - at;
      ++line;
      const bool ends_in_equals = passing_ ? last_ == '=' : !text_.empty() && text_.back() == '=';
      if (quoted_printable_ && ends_in_equals && next < rest.size()) {
        if (!passing_) text_.pop_back();
      } else if (next < rest.size() && (rest[next] == ' ' || rest[next] == '\t')) {
        ++used;
      } else {
        step = end_line(card);
      }
    }
    if (step) return *step;
  }
}

std::optional<std::size_t> next_card_start(std::string_view text) {
  constexpr std::string_view kBegin = "BEGIN:VCARD";
  // After a line feed only, where a reader may take the input up.
  for (std::size_t at = 0;;) {
    const void* lf = std::memchr(text.data() + at, '\n', text.size() - at);
    if (lf == nullptr) return std::nullopt;
    at = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) + 1;
    const std::string_view line = text.substr(at, kBegin.size());
    if (line.size() == kBegin.size() && same_ignoring_case(line, kBegin)) return at;
  }
}

bool looks_like_cards(std::string_view first_bytes) {
  std::string narrow;
  if (first_bytes.starts_with("\xFF\xFE") || first_bytes.starts_with("\xFE\xFF")) {
    for (char c : first_bytes.substr(2))
      if (c != '\0') narrow += c;
    first_bytes = narrow;
  }
  if (first_bytes.starts_with("\xEF\xBB\xBF")) first_bytes.remove_prefix(3);
  const std::size_t start = first_bytes.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  first_bytes.remove_prefix(start);
  return is_marker(first_bytes.substr(0, find_break(first_bytes)), "BEGIN:VCARD");
}

}  // namespace vcard
