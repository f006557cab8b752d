// Standard CSV, as mail programs, web address books and spreadsheets export
// it: records end at a line feed, a CRLF or a lone carriage return outside
// quotes; a field is quoted when its first byte after any spaces is a double
// quote, and inside quotes separators and line breaks are text and "" is one
// quote; unquoted fields are trimmed of spaces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "contact.hpp"
#include "csv/columns.hpp"
#include "csv/step.hpp"
#include "error.hpp"

namespace csv {

// The longest text a contact field can hold in the archive.
inline constexpr std::size_t kMaxField = 0xFFFF;

// Header names are passed on up to this many bytes; a longer one can name no
// contact field.
inline constexpr std::size_t kMaxName = 256;

// Records up to this long are cut where they lie, without copying; longer
// ones (and any whose quotes or bytes need a closer look) byte by byte.
inline constexpr std::size_t kFastRecord = 4096;

// Reads standard CSV record by record. Records with no bytes, or whose
// fields are all empty, are skipped.
struct StdReader {
  // Set by the caller before the first record.
  char sep = ',';
  std::vector<std::size_t> kept;  // columns (from 1, ascending) whose texts a record keeps
  // Of each kept column, the most bytes its text keeps, a longer one being
  // cut there; 0 (or past the end): a text longer than kMaxField is an error.
  std::vector<std::size_t> longest;
  // The user chose the separator: a first line "sep=X" is passed over but
  // does not change it.
  bool sep_fixed = false;
  // If set, the next record is a header: each of its names is passed here,
  // with its column and its length (it is whole if at most kMaxName bytes;
  // only so many are passed), instead of keeping texts.
  std::function<void(std::size_t column, std::string_view name, std::size_t size)> on_name;

  // The record just read: the line it starts on (from 1) and the texts of
  // the kept columns, in the order of `kept` (empty where it lacks one). They
  // stay valid until the next call.
  std::uint64_t record_line = 0;
  std::vector<std::string_view> texts;

  std::uint64_t skipped = 0;  // records skipped as empty so far

  error::Kind error = error::Kind::None;
  std::uint64_t error_line = 0;  // the line on which the faulty record starts

  // The counting pass needs no texts: the checks are the same without them.
  bool texts_wanted = true;

  // Where the reader is.
  std::uint64_t line = 1;
  bool mark_done = false;  // the byte-order mark has been looked at
  bool started = false;    // and the "sep=" line
  bool sep_line = false;   // there was one
  bool after_cr = false;   // the last record ended in a carriage return

  // A record read byte by byte, maybe across calls.
  struct Partial {
    bool active = false;
    std::uint8_t state = 0;
    std::uint64_t start_line = 0;
    std::size_t column = 1;
    std::size_t cursor = 0;          // the next entry of `kept`
    bool keep = false;               // the field's text is kept
    bool field_empty = true;         // so far, after unquoting and trimming
    bool record_empty = true;        // every field so far
    bool quoted_cr = false;          // a carriage return inside quotes just before
    std::size_t spaces = 0;          // spaces not yet known to be trailing
    std::size_t name_size = 0;       // a header name's length, also past kMaxName
    std::vector<std::string> owned;  // the kept texts, in the order of `kept`
    std::string name;
  } partial;
  std::string unescaped;  // texts of quoted fields that held ""
};

// The most fields of a record that are cut where it lies.
inline constexpr std::size_t kCutFields = 512;

// A record that lies whole in the input, no longer than kFastRecord, whose
// quotes all enclose whole fields (each opens a field, closes one just
// before a separator or the record's end, or is doubled inside quotes), with
// no zero byte and some byte that is neither separator, quote nor space: it
// is cut from 64-byte masks where it lies.
struct StdCut {
  const char* record = nullptr;                         // its first byte, or null if it was not cut
  std::size_t length = 0;                               // of its text, without its line break
  std::size_t wanted = contact::kFields;                // how many ends to find, at most kCutFields
  std::size_t fields = 0;                               // ends found
  std::array<std::uint16_t, kCutFields> end;            // field k ends at end[k - 1]
  bool any_doubled = false;                             // it has "" inside quotes
  bool line_break = false;                              // it ends at one, not at the input's end
  std::uint64_t breaks = 0;                             // line breaks inside its quotes
  std::array<std::uint64_t, kFastRecord / 64> seps;     // separators outside quotes
  std::array<std::uint64_t, kFastRecord / 64> doubled;  // the second quote of each ""
};

// The quoted text [b, e) of a cut record with "" as one quote.
std::string_view std_unescaped(StdReader& r, const StdCut& cut, std::size_t b, std::size_t e);

// The field [b, e) of a cut record (its quotes included): without its quotes
// and with "" as one quote, or trimmed of spaces.
[[gnu::always_inline]] inline std::string_view std_field_text(StdReader& r, const StdCut& cut,
                                                              std::size_t b, std::size_t e) {
  const char* const s = cut.record;
  if (b == e) return {s + b, 0};
  if (s[b] != '"') {
    if (s[b] == ' ' || s[e - 1] == ' ') [[unlikely]]
      return trim_spaces({s + b, e - b});
    return {s + b, e - b};
  }
  ++b;
  --e;  // the closing quote
  if (!cut.any_doubled) return {s + b, e - b};
  return std_unescaped(r, cut, b, e);
}

// Field k (from 1 to cut.fields) of a cut record.
[[gnu::always_inline]] inline std::string_view std_cut_text(StdReader& r, const StdCut& cut,
                                                            std::size_t k) {
  const std::size_t b = k == 1 ? 0 : cut.end[k - 2] + std::size_t{1};
  return std_field_text(r, cut, b, cut.end[k - 1]);
}

// Field k (from 1) of a cut record, also past the first cut.fields, found
// from its separators; empty (at the record's start) past its last field.
std::string_view std_cut_field(StdReader& r, const StdCut& cut, std::size_t k);

// Reads the next record from the front of `pending`, which lies in a frame
// (see kLinePadding) and is followed by more input unless `eof`. `used` is
// set to the bytes consumed, which the caller drops before the next call.
Step std_next(StdReader& r, std::string_view pending, bool eof, std::size_t& used);

// std_next, but a record that can be cut where it lies is not copied: then
// cut.record is set and the ends of its first cut.wanted fields are in `cut`
// (r.texts is not filled); any other record comes as r.texts, with
// cut.record null.
Step std_next_cut(StdReader& r, std::string_view pending, bool eof, std::size_t& used, StdCut& cut);

// Reads the start of the input, before its first record: a byte-order mark
// and a spreadsheet's line "sep=X" (which sets the separator unless it is
// fixed). Record once it is read.
Step std_read_start(StdReader& r, std::string_view pending, bool eof, std::size_t& used);

// Counts the records from the front of `pending` as std_next would read them
// (adding them to `records`), block by block where it can; More, End or Error.
Step std_count(StdReader& r, std::string_view pending, bool eof, std::size_t& used,
               std::uint64_t& records);

// The separators a list is looked at for when none is given, the first
// winning a tie.
inline constexpr std::array<char, 4> kFoundSeparators = {',', ';', '\t', '|'};
// How many records are looked at, and how many after the header.
inline constexpr std::size_t kSeparatorRecords = 100;
inline constexpr std::size_t kSeparatorFollowers = 20;

// The separator of the list that `text` begins (it lies in a frame, and is
// the whole input if `eof`): of kFoundSeparators, the one that gives the
// header the most fields while the records after it have as many or fewer.
// The header is the first record to which one of them gives two fields or
// more (notes or a title may come before it), or else the first record. A
// "sep=" line is not looked at here: the reader takes it.
// With `two_byte`, the text is of a two-byte code page, where a separator
// that may be a character's second byte is no candidate.
char std_find_separator(std::string_view text, bool eof, bool two_byte = false);

// Whether the reader stands where a record starts, with nothing of one
// read so far: a reader started afresh there would read the same records.
bool std_at_record_start(const StdReader& r);

// The private flag of standard CSV: as the archive sets it from the first
// character, and also for a whole value that spreadsheets write for TRUE in
// their own language (yes, wahr, vrai, ...). Returns "1" for those, else the
// value itself.
std::string_view std_private_text(std::string_view value);

}  // namespace csv
