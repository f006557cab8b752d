// Cutting input lines into columns, and assigning columns to contact fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contact.hpp"

namespace csv {

// The longest read: a line is delivered in pieces of at most this many bytes,
// and each piece counts as a line of its own.
inline constexpr std::size_t kMaxRead = 1022;

inline constexpr int kContactFields = contact::kFields;
using contact::ColumnMap;
using contact::identity_map;
using contact::keyword;

// A read of kMaxRead bytes holds at most kMaxRead columns, so this many slots
// (slot 0 always empty) can hold every column of any line.
inline constexpr std::size_t kSlotCount = kMaxRead + 1;

// Column texts of the current line, indexed by column number; views into it.
using Slots = std::array<std::string_view, kSlotCount>;

// A byte in ASCII lower case; any other byte as it is.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether two texts are the same but for ASCII case.
constexpr bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// The text in ASCII lower case.
inline std::string ascii_lowered(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = ascii_lower(c);
  return s;
}

// Whether a byte can separate columns: it cannot be mistaken for part of a
// field's text or its quotes.
constexpr bool is_separator(char c) {
  return c != '"' && c != ' ' && c != '\r' && c != '\n' && c != '\0';
}

// Length of the next read at the front of `pending`: up to and including the
// first line feed, at most kMaxRead bytes. Returns 0 when `pending` holds no
// complete read yet; at the end of the input (`eof`) whatever is left is one.
std::size_t read_length(std::string_view pending, bool eof);

// Counts reads over a stream given block by block, exactly as read_length
// would cut it, without cutting it read by read.
struct ReadCounter {
  std::uint64_t reads = 0;
  std::size_t run = 0;  // bytes since the last read ended
};
void count_reads(ReadCounter& counter, std::string_view block);
// The count once the stream has ended.
std::uint64_t reads_counted(const ReadCounter& counter);

// A read without its trailing line feed (a carriage return before it stays).
std::string_view without_line_feed(std::string_view read);

// How many slots a line needs so that every column the map names is stored.
std::size_t slots_needed(const ColumnMap& cols);

// Splits `rec` (a line without its line feed) into columns and stores column
// k, trimmed of spaces, in flds[k] for every k below flds.size(). Slots whose
// column does not occur are left as they were. A zero byte ends the line.
// Columns are separated by `sep`, a comma unless the user chose another byte
// (never a quote, a space, a carriage return or a line feed).
// Returns how many columns were stored.
std::size_t anal_record(std::string_view rec, std::span<std::string_view> flds, char sep = ',');

// A framed line lies in a buffer that may be read one byte before it and
// kLinePadding bytes past its end, whatever those bytes are: it is then read
// in whole blocks and a little past any of its columns.
inline constexpr std::size_t kLinePadding = 64;

// anal_record for a framed line, which is faster. The columns are the same.
std::size_t anal_framed_record(std::string_view rec, std::span<std::string_view> flds,
                               char sep = ',');

// Most lines quote a column only as a whole: each quote opens a column or
// closes one just before a separator or the end of the line (or a carriage
// return that ends it). Such a line's columns lie between its separators
// outside quotes, and are cut by where they end.
struct Cuts {
  const char* line = nullptr;
  std::size_t columns = 0;
  std::array<std::uint16_t, kSlotCount> end;  // column k ends at end[k - 1]
};

// Cuts the first max_columns columns of a framed line (without its line feed),
// if its quotes are whole columns; otherwise returns false.
bool cut_whole_columns(std::string_view line, std::size_t max_columns, Cuts& cuts, char sep = ',');

// Stores the columns cut as anal_record would: column k in flds[k], for
// cuts.columns below flds.size(). Returns how many were stored.
std::size_t store_columns(const Cuts& cuts, std::span<std::string_view> flds);

// The read at the front of a framed stretch of input (see kLinePadding), found
// and, if its quotes are whole columns, cut in one pass over its bytes.
struct NextRead {
  std::size_t length = 0;  // as read_length gives it: 0 if there is no read yet
  std::string_view line;   // the read without its line feed
  bool cut = false;        // the line's columns are in the cuts
};
NextRead cut_next_read(std::string_view pending, bool eof, std::size_t max_columns, Cuts& cuts,
                       char sep = ',');

// The text without the spaces at both ends.
std::string_view trim_spaces(std::string_view text);

// Column k (from 1 to cuts.columns): without its quotes, then trimmed of
// spaces. The edge bytes are tested without a branch for an empty column:
// its first "byte" is the separator after it, which is neither quote nor space;
// its last is the byte before it, in the frame, and if that is a space the
// trimming of an empty text costs a little and changes nothing.
[[gnu::always_inline]] inline std::string_view column_text(const Cuts& cuts, std::size_t k) {
  const char* s = cuts.line;
  const char* before = s - 1;  // in the frame; before[e] is the byte before e, also for e = 0
  std::size_t b = k == 1 ? 0 : cuts.end[k - 2] + std::size_t{1};
  std::size_t e = cuts.end[k - 1];
  const bool quoted = s[b] == '"';
  b += quoted;
  e -= quoted;
  if ((s[b] == ' ') | (before[e] == ' ')) [[unlikely]]
    return trim_spaces({s + b, e - b});
  return {s + b, e - b};
}

// The names of a header line's columns, cut as anal_header cuts them.
std::vector<std::string_view> header_columns(std::string_view rec, char sep = ',');

// Builds the column map from a header line: contact field k gets the number of
// the last column whose name is exactly its keyword, or 0 if there is none.
void anal_header(std::string_view rec, ColumnMap& cols, char sep = ',');

// A header line of the default dialect read as it comes, whatever its
// length: its columns are cut as anal_header cuts them, each as soon as it
// is whole, so that only the one being read is held.
struct HeaderLine {
  char sep = ',';
  std::size_t kept = 0;            // names kept: those of the first `kept` columns
  ColumnMap cols{};                // as anal_header builds it
  std::vector<std::string> names;  // of the first `kept` columns
  std::size_t columns = 0;
  bool any = false;    // a byte of it came
  bool ended = false;  // its line feed, or the input's end
  // Internal: the text not yet cut, and whether a zero byte ended the text.
  std::string rest;
  bool zero = false;
};

// Takes the next bytes of a header line, up to and with its line feed
// (`ends`: they end the line, with a line feed or with the input).
void read_header_piece(HeaderLine& h, std::string_view bytes, bool ends);

}  // namespace csv
