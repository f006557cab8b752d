// Standard CSV, as mail programs, web address books and spreadsheets export
// it: records end at a line feed, a CRLF or a lone carriage return outside
// quotes; a field is quoted when its first byte after any spaces is a double
// quote, and inside quotes separators and line breaks are text and "" is one
// quote; unquoted fields are trimmed of spaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace csv {

enum class StdError : std::uint8_t {
  None,
  Unterminated,    // the input ends inside quotes
  TextAfterQuote,  // something other than spaces between a closing quote and the separator
  FieldTooLong,    // a kept field of more than kMaxField bytes
  ZeroByte,
  Utf16,           // the input starts with a UTF-16 byte-order mark
};

// The longest text a contact field can hold in the archive.
inline constexpr std::size_t kMaxField = 0xFFFF;

// Header names are passed on up to this many bytes; a longer one can name no
// contact field.
inline constexpr std::size_t kMaxName = 256;

// Records up to this long are cut where they lie, without copying; longer
// ones (and any whose quotes or bytes need a closer look) byte by byte.
inline constexpr std::size_t kFastRecord = 4096;

enum class StdStep : std::uint8_t {
  Record,  // a record was read: record_line and texts
  More,    // the bytes given are used up (or too few to tell): give more
  End,     // the input has no record left
  Error,   // error and error_line say what is wrong where
};

// Reads standard CSV record by record. Records with no bytes, or whose
// fields are all empty, are skipped.
struct StdReader {
  // Set by the caller before the first record.
  char sep = ',';
  std::vector<std::size_t> kept;  // columns (from 1, ascending) whose texts a record keeps
  // If set, the next record is a header: each of its names is passed here,
  // with its column and whether it is whole (at most kMaxName bytes), instead
  // of keeping texts.
  std::function<void(std::size_t column, std::string_view name, bool whole)> on_name;

  // The record just read: the line it starts on (from 1) and the texts of
  // the kept columns, in the order of `kept` (empty where it lacks one). They
  // stay valid until the next call.
  std::uint64_t record_line = 0;
  std::vector<std::string_view> texts;

  StdError error = StdError::None;
  std::uint64_t error_line = 0;  // the line on which the faulty record starts

  // The counting pass needs no texts: the checks are the same without them.
  bool texts_wanted = true;

  // Where the reader is.
  std::uint64_t line = 1;
  bool started = false;   // the byte-order mark has been looked at
  bool after_cr = false;  // the last record ended in a carriage return

  // A record read byte by byte, maybe across calls.
  struct Partial {
    bool active = false;
    std::uint8_t state = 0;
    std::uint64_t start_line = 0;
    std::size_t column = 1;
    std::size_t cursor = 0;        // the next entry of `kept`
    bool keep = false;             // the field's text is kept
    bool field_empty = true;       // so far, after unquoting and trimming
    bool record_empty = true;      // every field so far
    bool quoted_cr = false;        // a carriage return inside quotes just before
    std::size_t spaces = 0;        // spaces not yet known to be trailing
    std::size_t name_size = 0;     // a header name's length, also past kMaxName
    std::vector<std::string> owned;  // the kept texts, in the order of `kept`
    std::string name;
  } partial;
  std::string unescaped;  // texts of quoted fields that held ""
};

// Reads the next record from the front of `pending`, which lies in a frame
// (see kLinePadding) and is followed by more input unless `eof`. `used` is
// set to the bytes consumed, which the caller drops before the next call.
StdStep std_next(StdReader& r, std::string_view pending, bool eof, std::size_t& used);

// The private flag of standard CSV: as the archive sets it from the first
// character, and also for a whole value that spreadsheets write for TRUE in
// their own language (yes, wahr, vrai, ...). Returns "1" for those, else the
// value itself.
std::string_view std_private_text(std::string_view value);

}  // namespace csv
