// vCard 2.1, 3.0 and 4.0, as phones and address books export contacts: the
// rules of its content lines. A card is "BEGIN:VCARD", content lines, then
// "END:VCARD"; a content line is [group "."] name *(";" parameter) ":" value,
// and may be folded over several lines of the file.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "csv/columns.hpp"  // trim_spaces, same_ignoring_case: the line rules below
#include "csv/step.hpp"
#include "error.hpp"

namespace vcard {

// A card's content lines are read with the lists' own steps and errors.
using csv::Step;

// A vector whose items past its size are kept, their storage with them,
// for the next line's: once the lines before have grown it, reading a
// line's parameters into it allocates nothing.
template <class T>
class Kept {
 public:
  // The next item, as a line before left it: the reader overwrites it.
  T& next() {
    if (size_ == items_.size()) items_.emplace_back();
    return items_[size_++];
  }
  void clear() { size_ = 0; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return items_[i]; }
  const T& operator[](std::size_t i) const { return items_[i]; }
  T* begin() { return items_.data(); }
  T* end() { return items_.data() + size_; }
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + size_; }
  std::span<const T> taken() const { return {items_.data(), size_}; }

 private:
  std::vector<T> items_;
  std::size_t size_ = 0;
};

struct Param {
  std::string name;          // upper case; empty for 2.1's bare value ("TEL;WORK;FAX:")
  Kept<std::string> values;  // split at commas outside quotes, without the quotes
};

struct Property {
  std::string group;  // as written ("item1"), or empty
  std::string name;   // upper case
  Kept<Param> params;
  std::string value;       // as written: not yet unescaped nor decoded
  std::uint64_t line = 0;  // of the file, where it starts
  bool decoded = false;    // quoted-printable: `value` holds its bytes
  std::uint8_t kind = 0;   // what the reader's Classify said of its name (0: not asked)
};

// The property of an unfolded content line, or nothing for a line with no
// colon (or no name before it).
std::optional<Property> parse_property(std::string_view line);
// The same into `p`, whose storage is reused: false for no property.
bool parse_property_into(std::string_view line, Property& p);
// The parameters between a property's name and its colon, read into
// `params` (their storage reused); a value's quotes are taken out where
// `quoted` says the text may hold one.
void read_params(std::string_view text, bool quoted, Kept<Param>& params);

// Whether the property's parameters name `type` (upper case), in any of
// the forms: TYPE=WORK, TYPE=work,voice, TYPE="work,voice", TYPE=WORK;TYPE=CELL,
// or 2.1's bare WORK.
bool has_type(const Property& p, std::string_view type);

// The first value of the parameter `name` (upper case), if it is there.
std::optional<std::string_view> param(const Property& p, std::string_view name);

// Whether the value is quoted-printable (ENCODING=QUOTED-PRINTABLE, or 2.1's
// bare QUOTED-PRINTABLE), or base64 (ENCODING=b or BASE64).
bool is_quoted_printable(const Property& p);
bool is_base64(const Property& p);

// Quoted-printable text decoded: "=XX" is the byte XX (either case of hex
// digits), "=" before a line break is no byte and no break. False for an
// "=" followed by anything else.
bool decode_quoted_printable(std::string_view text, std::string& out);

// A text value unescaped: "\n" and "\N" become a line feed; "\,", "\;",
// "\:" and "\\" the character after the backslash; any other backslash stays.
std::string unescape(std::string_view value);
// The same into `out`, whose storage is reused.
void unescape_into(std::string_view value, std::string& out);

// A structured value (N, ADR, ORG) split at its semicolons that no
// backslash escapes, each part unescaped.
std::vector<std::string> split_structured(std::string_view value);
// The same into `parts`, whose strings are reused.
void split_structured_into(std::string_view value, std::vector<std::string>& parts);

// The line rules both card readers apply: a line of spaces only; a line
// that is `marker` (upper case) in any case, with spaces around it; text
// that holds `word` (upper case) in any case.
// Inline: the fast reader asks them of every line.
inline bool is_blank(std::string_view line) {
  for (const char c : line)
    if (c != ' ') return false;
  return true;
}
inline bool is_marker(std::string_view line, std::string_view marker) {
  // Most lines are shorter than a marker; blanks around one may be many.
  if (line.size() < marker.size()) return false;
  const std::string_view trimmed = csv::trim_spaces(line);
  return trimmed.size() == marker.size() && csv::same_ignoring_case(trimmed, marker);
}
inline bool holds_word(std::string_view text, std::string_view word) {
  const char first = word[0];
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at)
    if ((text[at] & ~0x20) == first && csv::same_ignoring_case(text.substr(at, word.size()), word))
      return true;
  return false;
}

// Whether a file's first bytes are those of a file of cards: its first line
// that is not blank is BEGIN:VCARD, in any case, after a byte-order mark if
// there is one.
bool looks_like_cards(std::string_view first_bytes);

// Where the first line after the start of `text` that begins with
// BEGIN:VCARD (in any case) starts just past a line feed, if there is one.
std::optional<std::size_t> next_card_start(std::string_view text);

// The longest content line kept, unfolded: a value of the longest text a
// field holds, written as quoted-printable, with room for its parameters.
inline constexpr std::size_t kMaxContentLine = 3 * 0xFFFF + 4096;

// A card keeps the first property of each kind, and of the others only as
// many lines as a note can hold: they share a pool of their caller's
// choosing (see CardReader::Kind), and once a pool's lines make kPoolBytes,
// its later lines go unread. A line counts its bytes, unfolded, and
// kLineCost for the property that keeps it, so that a card's memory stays
// bounded whatever its length, however short its lines.
inline constexpr std::size_t kPools = 8;
inline constexpr std::size_t kPoolBytes = 0xFFFF;
inline constexpr std::size_t kLineCost = 64;

// A card: the properties between its BEGIN:VCARD and END:VCARD, their
// quoted-printable values decoded. The properties are reused from card to
// card: the first `size` are this card's.
struct Card {
  std::uint64_t line = 0;  // of its BEGIN:VCARD
  std::vector<Property> properties;
  std::size_t size = 0;
  std::uint64_t skipped = 0;                 // lines in it with no property (no colon, or no name)
  std::uint64_t dropped = 0;                 // property lines that went unread, their pool full
  std::array<std::size_t, kPools> pooled{};  // bytes of the lines kept in each pool
  std::bitset<256> kinds;                    // the kinds it holds
  std::span<const Property> taken() const { return {properties.data(), size}; }
};

// Reads the cards of a file, one at a time, from buffers given in turn.
// Content lines are unfolded as they come: a line break (CRLF, LF or CR)
// followed by a space or a tab continues the line, without the break and
// that one blank; a line of quoted-printable text that ends in "=" goes on
// on the next line whatever it starts with (2.1's soft line break), without
// the "=" and the break.
class CardReader {
 public:
  // What the caller knows of a property by its name (upper case): a kind of
  // its own numbering (1 to 255), kept with the property, and whether the
  // property's lines are passed over unkept, however long, for values no
  // one reads (photos, keys); and the pool (1 to kPools - 1) that its lines
  // after the first of its kind share, or 0 to keep them all. Each line's
  // name is classified once.
  struct Kind {
    std::uint8_t kind = 0;
    bool pass_over = false;
    std::uint8_t pool = 0;
  };
  using Classify = Kind (*)(std::string_view name);
  explicit CardReader(Classify classify = nullptr) : classify_(classify) {}

  // Reads the next card from the front of `pending` (more input follows
  // unless `eof`): Record (into `card`, if given; else only what a count
  // needs is looked at), More, End or Error (`error` on `error_line`).
  // `used` is set to the bytes taken. Blank lines and any outside cards are
  // passed over, and a UTF-8 byte-order mark at the start.
  Step next(std::string_view pending, bool eof, std::size_t& used, Card* card);
  // For a count: only properties of the kinds that `keep` takes, and those
  // whose parameters ask for decoding, are read whole; of the others only
  // the names and kinds are kept.
  using Keeps = bool (*)(std::uint8_t kind);
  void keep_only(Keeps keep) {
    keeps_ = keep;
    for (std::size_t k = 0; k < passed_in_count_.size(); ++k)
      passed_in_count_[k] = keep && !keep(static_cast<std::uint8_t>(k));
  }
  // Whether it stands between cards, with nothing of one read.
  bool between_cards() const { return !in_card_ && !joining_; }
  // Starts in the middle of a file, where a line starts: no mark there.
  void start_in_middle() { mark_done_ = true; }
  // Whether a byte-order mark can no longer come.
  bool past_mark() const { return mark_done_; }

  error::Kind error = error::Kind::None;
  std::uint64_t error_line = 0;
  std::uint64_t line = 1;           // the next line of the file
  std::uint64_t lines_outside = 0;  // lines passed over outside cards

 protected:
  // Lines longer than this are read whole whatever their name: their values
  // may be too long for a field.
  static constexpr std::size_t kLightLine = 0xFFFF;
  Classify classify_;
  Keeps keeps_ = nullptr;
  std::bitset<256> passed_in_count_;  // the kinds keeps_ does not take, as a count reads

 private:
  Step fail(error::Kind e, std::uint64_t at);
  void start_line();
  void take_text(std::string_view text);
  void append(std::string_view text);
  void learn_name();
  void scan_long(std::string_view text);
  bool room_for(std::uint8_t kind, std::uint8_t pool);
  std::optional<Step> end_long_line();
  std::optional<Step> end_line(Card* card);

  std::string name_;       // of the content line being unfolded, upper case
  std::uint8_t kind_ = 0;  // and its kind
  std::uint8_t pool_ = 0;  // and pool
  bool mark_done_ = false;
  bool in_card_ = false;
  // The content line being unfolded.
  bool joining_ = false;
  bool passing_ = false;  // over a property that is passed over unkept
  bool named_ = false;    // its name and parameters are read
  bool quoted_printable_ = false;
  bool encoded_ = false;      // its parameters name an encoding
  bool quoted_head_ = false;  // a quote comes before its first colon
  char last_ = '\0';          // passed over: the last byte of its text
  std::string text_;
  std::string decoded_;  // a quoted-printable value
  std::uint64_t text_line_ = 0;
  // A line too long to keep: what its bytes, read as they pass, say of
  // whether it is a property, as parse_property_into would find.
  struct LongLine {
    bool on = false;      // the line is too long
    bool quoted = false;  // inside quotes
    bool in_name = true;  // before the first ";" or the colon
    bool colon = false;   // a colon outside quotes was met
    bool dot = false;     // a "." in the name (its group's end)
    bool named = false;   // a byte but a space in the name
    bool named_after_dot = false;
    bool blank = true;  // no byte but spaces
  } long_;
  Card current_;
};

// The parameters of a content line, and a parameter's values, are parts
// split so by both card readers.
// Calls `take` with each part of `text` between the `sep`s that lie
// outside double quotes, quotes and all.
template <class Take>
void each_outside_quotes(std::string_view text, char sep, const Take& take) {
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == sep && !quoted) {
      take(text.substr(start, i - start));
      start = i + 1;
    }
  }
  take(text.substr(start));
}

}  // namespace vcard
