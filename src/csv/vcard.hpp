// vCard 2.1, 3.0 and 4.0, as phones and address books export contacts: the
// rules of its content lines. A card is "BEGIN:VCARD", content lines, then
// "END:VCARD"; a content line is [group "."] name *(";" parameter) ":" value,
// and may be folded over several lines of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "csv/step.hpp"

namespace csv::vcard {

// A content line unfolded, and the line of the file it starts on (from 1).
struct Unfolded {
  std::string text;
  std::uint64_t line = 0;
  std::size_t length = 0;  // of the file's bytes it took, line breaks included
};

// The content line at the front of `text`, which holds the rest of the
// file, unfolded: a line break (CRLF, LF or CR) followed by a space or a tab
// continues the line, without the break and that one blank. A line of
// quoted-printable text that ends in "=" goes on on the next line whatever
// it starts with (2.1's soft line break), the break kept for
// decode_quoted_printable. Nothing if
// `text` is empty. `line` is the line it starts on.
// With `eof` false, `text` may be followed by more: a line that may go on
// past its end is not given (nothing, and `more` is set).
std::optional<Unfolded> next_line(std::string_view text, std::uint64_t line, bool eof = true,
                                  bool* more = nullptr);

struct Param {
  std::string name;                 // upper case; empty for 2.1's bare value ("TEL;WORK;FAX:")
  std::vector<std::string> values;  // split at commas outside quotes, without the quotes
};

struct Property {
  std::string group;  // as written ("item1"), or empty
  std::string name;   // upper case
  std::vector<Param> params;
  std::string value;  // as written: not yet unescaped nor decoded
};

// The property of an unfolded content line, or nothing for a line with no
// colon (or no name before it).
std::optional<Property> parse_property(std::string_view line);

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

// A structured value (N, ADR, ORG) split at its semicolons that no
// backslash escapes, each part unescaped.
std::vector<std::string> split_structured(std::string_view value);

// A card: the properties between its BEGIN:VCARD and END:VCARD, their
// quoted-printable values decoded.
struct Card {
  std::uint64_t line = 0;  // of its BEGIN:VCARD
  std::vector<Property> properties;
  std::uint64_t skipped = 0;  // lines in it with no colon
};

// Reads the cards of a file, one at a time, from buffers given in turn.
class CardReader {
 public:
  // Reads the next card from the front of `pending` (more input follows
  // unless `eof`): Record (into `card`, if given), More, End or Error
  // (`error` on `error_line`). `used` is set to the bytes taken. Blank lines
  // and any outside cards are passed over, and a UTF-8 byte-order mark at
  // the start.
  Step next(std::string_view pending, bool eof, std::size_t& used, Card* card);
  // Whether it stands between cards, with nothing of one read.
  bool between_cards() const { return !in_card_; }

  ListError error = ListError::None;
  std::uint64_t error_line = 0;
  std::uint64_t line = 1;           // the next line of the file
  std::uint64_t lines_outside = 0;  // lines passed over outside cards

 private:
  Step fail(ListError e, std::uint64_t at);
  bool mark_done_ = false;
  bool in_card_ = false;
  Card current_;
};

}  // namespace csv::vcard
