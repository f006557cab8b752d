#include "vcard/fast.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "csv/bits.hpp"
#include "csv/columns.hpp"
#include "csv/scan.hpp"

namespace vcard {

using csv::same_ignoring_case;
using csv::trim_spaces;
namespace scan = csv::scan;

namespace {

// The blocks of a framed stretch of input as the scanner classifies them,
// the colon for a separator. A line's colon is sought after its break, so
// that a line across two blocks has both looked at in turn: the last two
// are kept.
class Blocks {
 public:
  explicit Blocks(std::string_view text) : text_(text) {}

  // The first line break or zero byte at or after `from`, or the size.
  std::size_t next_break(std::size_t from) { return find<&Seen::breaks>(from, text_.size()); }
  // The first colon or quote at or after `from`, or `limit` if none is
  // before it.
  std::size_t next_colon_or_quote(std::size_t from, std::size_t limit) {
    return find<&Seen::colons>(from, limit);
  }

 private:
  struct Seen {
    std::size_t base = ~std::size_t{0};
    std::uint64_t breaks = 0;  // line breaks and zero bytes
    std::uint64_t colons = 0;  // colons and quotes
  };
  const Seen& block(std::size_t base) {
    if (base == last_.base) return last_;
    if (base == before_.base) return before_;
    before_ = last_;
    const scan::Bytes b = scan::classify(text_.data() + base, ':');
    std::uint64_t valid = ~std::uint64_t{0};
    if (text_.size() - base < 64) valid = csv::bits::below(text_.size() - base);
    last_ = {base, (b.cr | b.lf | b.zero) & valid, (b.sep | b.quote) & valid};
    return last_;
  }
  template <std::uint64_t Seen::*Mask>
  std::size_t find(std::size_t from, std::size_t limit) {
    while (from < limit) {
      const std::size_t base = from & ~std::size_t{63};
      const std::uint64_t m = block(base).*Mask & ~csv::bits::below(from - base);
      if (m != 0) return std::min(limit, base + static_cast<std::size_t>(std::countr_zero(m)));
      from = base + 64;
    }
    return limit;
  }

  std::string_view text_;
  Seen last_, before_;
};

// Whether a line is END:VCARD with blanks around it: most lines are told
// from it by their first byte.
bool is_end(std::string_view line) {
  if (line.size() < 9 || (line[0] != ' ' && (line[0] & ~0x20) != 'E')) return false;
  return is_marker(line, "END:VCARD");
}

// What parameters say of a value's encoding, in one pass over them.
struct Asks {
  bool quoted_printable = false;
  bool encoding = false;
  bool base64 = false;
};

Asks asks_of(std::string_view params) {
  Asks a;
  for (std::size_t at = 0; at < params.size(); ++at) {
    const std::string_view rest = params.substr(at);
    switch (params[at] & ~0x20) {
      case 'Q':
        a.quoted_printable =
            a.quoted_printable || holds_word(rest.substr(0, 16), "QUOTED-PRINTABLE");
        break;
      case 'E': a.encoding = a.encoding || holds_word(rest.substr(0, 8), "ENCODING"); break;
      case 'B': a.base64 = a.base64 || holds_word(rest.substr(0, 6), "BASE64"); break;
      default: break;
    }
  }
  return a;
}

void upper_into(std::string_view text, std::string& s) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  s.assign(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

// The length of the line break at text[at], which is one.
std::size_t break_length(std::string_view text, std::size_t at) {
  return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

// Names and parameters are looked at eight bytes at a time: the frame's
// padding past a line lets a word be read past its end.
constexpr std::uint64_t kOnes = 0x0101010101010101;

// Eight bytes from `at`, byte i in bits 8i to 8i + 7, those from the `n`th
// on cleared.
std::uint64_t load_bytes(const char* at, std::size_t n) {
  std::uint64_t w = 0;
  std::memcpy(&w, at, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return n >= sizeof w ? w : w & csv::bits::below(8 * n);
}

// The top bit of each byte of `w` that is zero, and no other bit.
constexpr std::uint64_t zero_bytes(std::uint64_t w) {
  constexpr std::uint64_t kLow = 0x7F * kOnes;
  return ~(((w & kLow) + kLow) | w | kLow);
}

// The bytes of a word with the ASCII lower-case letters made upper case.
constexpr std::uint64_t upper_bytes(std::uint64_t w) {
  const std::uint64_t low = w & (0x7F * kOnes);
  const std::uint64_t from_a = low + (0x80 - 'a') * kOnes;      // top bit: at least 'a'
  const std::uint64_t past_z = low + (0x80 - 'z' - 1) * kOnes;  // top bit: past 'z'
  const std::uint64_t lower = from_a & ~past_z & ~w & (0x80 * kOnes);
  return w - (lower >> 2);
}

// Whether parameters may say anything of an encoding: each word that does
// holds a "D" (ENCODING, QUOTED-PRINTABLE) or a "6" (BASE64), which the
// parameters most lines have (TYPE=WORK,VOICE) lack.
bool may_ask(std::string_view params) {
  for (std::size_t i = 0; i < params.size(); i += 8) {
    const std::uint64_t w = load_bytes(params.data() + i, params.size() - i) | 0x20 * kOnes;
    if ((zero_bytes(w ^ 'd' * kOnes) | zero_bytes(w ^ '6' * kOnes)) != 0) return true;
  }
  return false;
}

// The name room the general reader looks for a colon in.
constexpr std::size_t kNameRoom = 4096;

// Where the content lines of a card start: past blank lines and its
// BEGIN:VCARD line, `number` (of the next line) moved on; 0 if `text`
// does not start so.
std::size_t card_start(std::string_view text, bool eof, std::uint64_t& number, Blocks& blocks) {
  for (std::size_t at = 0;;) {
    const std::size_t brk = blocks.next_break(at);
    if (brk == text.size() || text[brk] == '\0') return 0;
    if (text[brk] == '\r' && brk + 1 == text.size() && !eof) return 0;
    const std::size_t next = brk + break_length(text, brk);
    // Whether the line goes on is told by the byte after its break.
    if (next >= text.size() || text[next] == ' ' || text[next] == '\t') return 0;
    const std::string_view piece = text.substr(at, brk - at);
    ++number;
    at = next;
    if (is_marker(piece, "BEGIN:VCARD")) return at;
    if (!is_blank(piece)) return 0;
  }
}

}  // namespace

Step FastCardReader::next(std::string_view pending, bool eof, std::size_t& used, Card* card) {
  // A byte-order mark is passed over as the general reader does.
  std::size_t mark = 0;
  if (!past_mark()) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (!eof && pending.size() < kMark.size() && kMark.starts_with(pending))
      return CardReader::next(pending, eof, used, card);
    if (pending.starts_with(kMark)) mark = kMark.size();
    start_in_middle();
  }
  const std::string_view rest = pending.substr(mark);
  if (between_cards() && take_card(rest, eof, used, card)) {
    ++whole;
  } else {
    const Step step = CardReader::next(rest, eof, used, card);
    used += mark;
    return step;
  }
  used += mark;
  return Step::Record;
}

// Where the colon outside quotes is, from the first quote of a line.
std::size_t colon_outside_quotes(std::string_view text, std::size_t quote) {
  bool quoted = false;
  for (std::size_t i = quote; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

// The kind of a name, the short ones remembered: a card's names are few.
// A short name is upper-cased all at once, into the head.
[[gnu::always_inline]] inline CardReader::Kind FastCardReader::kind_of(Head& h) {
  const std::string_view name = h.name;
  if (name.size() > h.upper.size()) return learn_kind(h, 0);
  // The frame's padding lies past the line: eight bytes may be read.
  const std::uint64_t key = upper_bytes(load_bytes(name.data(), name.size()));
  std::uint64_t bytes = key;
  if constexpr (std::endian::native == std::endian::big) bytes = __builtin_bswap64(bytes);
  std::memcpy(h.upper.data(), &bytes, sizeof bytes);
  const Known& k = known_at(key);
  if (k.set && k.key == key) [[likely]]
    return k.kind;
  return learn_kind(h, key);
}

// A name's kind from classify_: a long name's each time, a short one's
// once, remembered under its `key`.
CardReader::Kind FastCardReader::learn_kind(const Head& h, std::uint64_t key) {
  if (h.name.size() > h.upper.size()) {
    upper_into(h.name, name_);
    return classify_ ? classify_(name_) : Kind{};
  }
  Known& k = known_at(key);
  k = {key, true, classify_ ? classify_(upper_name(h)) : Kind{}};
  return k.kind;
}

// What the head of a line's first piece says, as the general reader learns
// it, given where the piece's first colon or quote is; false where that
// reader would learn it otherwise (a quote in the name, no colon outside
// quotes in the piece's first bytes, no name).
bool FastCardReader::read_head(std::string_view first, std::size_t colon_or_quote, Head& h) {
  if (colon_or_quote >= first.size()) return false;
  // The name ends at the first ";", its group at the first "." in it.
  std::size_t semi = std::string_view::npos;
  std::size_t dot = std::string_view::npos;
  for (std::size_t i = 0; i < colon_or_quote; i += 8) {
    const std::uint64_t w = load_bytes(first.data() + i, colon_or_quote - i);
    const std::uint64_t semis = zero_bytes(w ^ ';' * kOnes);
    std::uint64_t dots = zero_bytes(w ^ '.' * kOnes);
    if (semis != 0) dots &= semis ^ (semis - 1);
    if (dot == std::string_view::npos && dots != 0)
      dot = i + static_cast<std::size_t>(std::countr_zero(dots)) / 8;
    if (semis != 0) {
      semi = i + static_cast<std::size_t>(std::countr_zero(semis)) / 8;
      break;
    }
  }
  h.quoted = first[colon_or_quote] == '"';
  if (h.quoted && semi == std::string_view::npos) return false;
  const std::size_t colon = h.quoted ? colon_outside_quotes(first, colon_or_quote) : colon_or_quote;
  if (colon >= kNameRoom || colon >= first.size()) return false;
  h.colon = colon;
  h.name_end = semi == std::string_view::npos ? colon : semi;
  h.dot = dot;
  std::size_t from = dot == std::string_view::npos ? 0 : dot + 1;
  std::size_t to = h.name_end;
  while (to > from && first[to - 1] == ' ') --to;
  while (from < to && first[from] == ' ') ++from;
  if (from == to) return false;
  h.name = first.substr(from, to - from);
  h.quoted_printable = h.encoded = h.decoded = false;
  if (h.name_end < colon) {
    // Soft breaks are asked for before the first colon, in quotes or not.
    const std::size_t any_colon = h.quoted ? first.find(':', h.name_end) : colon;
    const std::string_view asks = first.substr(h.name_end, any_colon - h.name_end);
    if (may_ask(asks)) {
      const Asks a = asks_of(asks);
      h.quoted_printable = a.quoted_printable;
      h.encoded = a.quoted_printable || a.encoding || a.base64;
    }
    h.decoded =
        h.quoted_printable ||
        (h.quoted && holds_word(first.substr(h.name_end, colon - h.name_end), "QUOTED-PRINTABLE"));
  }
  h.kind = kind_of(h);
  return true;
}

// The name of a head, in upper case.
[[gnu::always_inline]] inline std::string_view FastCardReader::upper_name(const Head& h) const {
  if (h.name.size() > h.upper.size()) return name_;
  return {h.upper.data(), h.name.size()};
}

[[gnu::always_inline]] inline bool FastCardReader::room_for(std::uint8_t kind, std::uint8_t pool,
                                                            std::size_t bytes) {
  Card& c = card_;
  const bool first = !c.kinds[kind];
  c.kinds[kind] = true;
  if (pool == 0 || pool >= kPools) return true;
  if (!first && c.pooled[pool] >= kPoolBytes) {
    ++c.dropped;
    return false;
  }
  c.pooled[pool] += bytes + kLineCost;
  return true;
}

// A counted property of no kind the count reads: its name only.
void FastCardReader::name_only(const Head& h, std::uint64_t at) {
  std::vector<Property>& props = card_.properties;
  if (card_.size == props.size()) props.emplace_back();
  Property& p = props[card_.size++];
  p.group.clear();
  p.name.assign(upper_name(h));
  p.params.clear();
  p.value.clear();
  p.line = at;
  p.decoded = false;
  p.kind = h.kind.kind;
}

// A whole content line read as the general reader parses one with no quote
// in its head; false for a value that is not quoted-printable, which that
// reader reports.
bool FastCardReader::take_property(std::string_view text, const Head& h, std::uint64_t at) {
  if (!room_for(h.kind.kind, h.kind.pool, text.size())) return true;
  std::vector<Property>& props = card_.properties;
  if (card_.size == props.size()) props.emplace_back();
  Property& p = props[card_.size];
  if (h.dot == std::string_view::npos)
    p.group.clear();
  else
    p.group.assign(text.substr(0, h.dot));
  p.name.assign(upper_name(h));
  p.value.assign(text.substr(h.colon + 1));
  if (h.name_end < h.colon)
    read_params(text.substr(h.name_end + 1, h.colon - h.name_end - 1), h.quoted, p.params);
  else
    p.params.clear();
  p.line = at;
  p.decoded = false;
  p.kind = h.kind.kind;
  if (h.decoded && is_quoted_printable(p)) {
    if (!decode_quoted_printable(p.value, decoded_)) return false;
    std::swap(p.value, decoded_);
    p.decoded = true;
  }
  ++card_.size;
  return true;
}

// Reads a card that starts `text` (after blank lines), lies whole in it,
// and holds nothing the general reader reads otherwise; false, with nothing
// taken, for any other text.
bool FastCardReader::take_card(std::string_view text, bool eof, std::size_t& used, Card* card) {
  std::uint64_t number = line;
  Blocks blocks(text);
  std::size_t at = card_start(text, eof, number, blocks);
  if (at == 0) return false;
  Card& c = card_;
  c.line = number - 1;
  c.size = 0;
  c.skipped = c.dropped = 0;
  c.pooled.fill(0);
  c.kinds.reset();
  Head h;
  for (;;) {
    const std::uint64_t starts = number;
    std::size_t brk = blocks.next_break(at);
    if (brk == text.size() || text[brk] == '\0') return false;
    std::string_view so_far = text.substr(at, brk - at);
    if (is_blank(so_far)) {
      // A blank line, unless the next goes on with it.
      if (text[brk] == '\r' && brk + 1 == text.size() && !eof) return false;
      const std::size_t next = brk + break_length(text, brk);
      if (next >= text.size() || text[next] == ' ' || text[next] == '\t') return false;
      ++number;
      at = next;
      continue;
    }
    if (!read_head(so_far, blocks.next_colon_or_quote(at, brk) - at, h)) return false;
    const bool passing = h.kind.pass_over;
    char last = so_far.empty() ? '\0' : so_far.back();
    bool joined = false;
    // The line's pieces, each up to a break, unfolded.
    for (;;) {
      if (text[brk] == '\r' && brk + 1 == text.size() && !eof) return false;
      const std::size_t next = brk + break_length(text, brk);
      if (!passing && is_end(so_far)) {
        line = number + 1;
        used = next;
        if (card) std::swap(*card, card_);
        return true;
      }
      if (next >= text.size()) return false;
      ++number;
      const bool ends_in_equals = passing ? last == '=' : !so_far.empty() && so_far.back() == '=';
      std::size_t from = next;
      if (h.quoted_printable && ends_in_equals) {
        if (!passing) {
          if (!joined) joined_.assign(so_far);
          joined_.pop_back();
          joined = true;
        }
      } else if (text[next] == ' ' || text[next] == '\t') {
        ++from;
      } else {
        at = next;
        break;
      }
      brk = blocks.next_break(from);
      if (brk == text.size() || text[brk] == '\0') return false;
      const std::string_view piece = text.substr(from, brk - from);
      if (!piece.empty()) last = piece.back();
      if (passing) continue;
      if (!joined) joined_.assign(so_far);
      joined_.append(piece);
      joined = true;
      if (joined_.size() > kLightLine) return false;
      so_far = joined_;
    }
    if (passing) continue;
    if (so_far.size() > kLightLine) return false;
    if (passed_in_count_[h.kind.kind] && !h.quoted && !h.encoded) {
      if (room_for(h.kind.kind, h.kind.pool, so_far.size())) name_only(h, starts);
    } else if (!take_property(so_far, h, starts)) {
      return false;
    }
  }
}

}  // namespace vcard
