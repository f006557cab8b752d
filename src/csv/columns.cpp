#include "csv/columns.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "csv/bits.hpp"
#include "csv/scan.hpp"

namespace csv {

namespace {

// A line's text ends at its first zero byte, as a C string would.
std::string_view up_to_zero(std::string_view line) {
  const void* zero = std::memchr(line.data(), '\0', line.size());
  if (zero == nullptr) return line;
  return line.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - line.data()));
}

// Cuts the column that starts at p and moves p past its terminator. A quote
// opens a column only as its first byte; a quoted column ends at the next
// quote, and the byte after that quote is skipped whatever it is.
std::string_view cut_column(std::string_view line, std::size_t& p, char sep) {
  const bool inStr = line[p] == '"';
  if (inStr) ++p;
  const std::size_t start = p;
  std::size_t stop = line.find(inStr ? '"' : sep, start);
  if (stop == std::string_view::npos) stop = line.size();
  p = stop + (inStr ? 2 : 1);
  return line.substr(start, stop - start);
}

// The bytes of a line that matter to its columns, word by word.
constexpr std::size_t kWords = (kMaxRead + 63) / 64;
using Marks = std::array<scan::Bytes, kWords>;

// Marks a framed line.
void mark_line(std::string_view line, Marks& m, char sep) {
  for (std::size_t w = 0; 64 * w < line.size(); ++w)
    m[w] = scan::classify(line.data() + 64 * w, sep);
}

// Most lines quote a column only as a whole: every quote opens a column or
// closes one just before a separator or the end of the line. Their columns
// lie between the separators outside the quotes, as in common CSV, and the
// rules of cut_column give the same columns. A line that ends in a carriage
// return may close its last column just before it: the rules skip the
// carriage return as the byte after the closing quote. A zero byte ends
// the line's text, so a line with one is not cut either. `seps` gets the
// separators outside quotes.
enum class Whole { No, Yes, BeforeCarriageReturn };

[[gnu::always_inline]] inline Whole quotes_are_whole_columns(
    const Marks& m, std::string_view line, char sep, std::array<std::uint64_t, kWords>& seps) {
  const std::size_t len = line.size();
  const std::size_t words = (len + 63) / 64;
  const std::uint64_t last_cr =
      len != 0 && line[len - 1] == '\r' ? std::uint64_t{1} << ((len - 1) % 64) : 0;
  scan::QuoteScanner scanner(sep, scan::Ends::None);
  std::uint64_t bad = 0;
  std::uint64_t before_cr = 0;
  for (std::size_t w = 0; w < words; ++w) {
    const scan::Masks x = scanner.next(m[w], bits::below(len - 64 * w));
    const std::uint64_t cr = w == words - 1 ? last_cr : 0;
    bad |= (x.opens & ~x.starts) | (x.after_close & ~(x.sep | cr)) | x.zero;
    before_cr |= x.after_close & cr;
    seps[w] = x.sep;
  }
  if (bad != 0 || scanner.in_quotes()) return Whole::No;
  return before_cr != 0 ? Whole::BeforeCarriageReturn : Whole::Yes;
}

// The column rules, applied column by column.
std::size_t split_by_rules(std::string_view rec, std::span<std::string_view> flds, char sep) {
  rec = up_to_zero(rec);
  std::size_t p = 0;
  std::size_t i = 1;
  for (; p < rec.size() && i < flds.size(); ++i) flds[i] = trim_spaces(cut_column(rec, p, sep));
  return i - 1;
}

int field_named(std::string_view name) {
  for (int k = 1; k <= kContactFields; ++k)
    if (keyword(k) == name) return k;
  return 0;
}

}  // namespace

std::size_t read_length(std::string_view pending, bool eof) {
  const std::size_t limit = std::min(pending.size(), kMaxRead);
  const void* lf = std::memchr(pending.data(), '\n', limit);
  if (lf != nullptr)
    return static_cast<std::size_t>(static_cast<const char*>(lf) - pending.data()) + 1;
  if (pending.size() >= kMaxRead) return kMaxRead;
  return eof ? pending.size() : 0;
}

namespace {

// One byte of the stream: a read ends at a line feed or at its kMaxRead-th byte.
void count_byte(ReadCounter& c, char byte) {
  ++c.run;
  if (byte == '\n' || c.run == kMaxRead) {
    ++c.reads;
    c.run = 0;
  }
}

// Since c.run stays below kMaxRead, the bytes up to a block's first line feed
// are one read or two, and every later line feed of the block ends one read.
void count_block(ReadCounter& c, std::uint64_t lfs) {
  if (lfs == 0) {
    c.run += 64;
    if (c.run >= kMaxRead) {
      ++c.reads;
      c.run -= kMaxRead;
    }
    return;
  }
  const std::size_t through_first = c.run + static_cast<std::size_t>(std::countr_zero(lfs)) + 1;
  c.reads += static_cast<std::uint64_t>(std::popcount(lfs)) + (through_first > kMaxRead ? 1 : 0);
  c.run = static_cast<std::size_t>(std::countl_zero(lfs));
}

}  // namespace

void count_reads(ReadCounter& c, std::string_view block) {
  std::size_t i = 0;
  for (; i + 64 <= block.size(); i += 64) count_block(c, scan::equal(block.data() + i, '\n'));
  for (; i < block.size(); ++i) count_byte(c, block[i]);
}

std::uint64_t reads_counted(const ReadCounter& c) { return c.reads + (c.run != 0 ? 1 : 0); }

std::string_view without_line_feed(std::string_view read) {
  if (!read.empty() && read.back() == '\n') read.remove_suffix(1);
  return read;
}

std::size_t slots_needed(const ColumnMap& cols) {
  const int widest = *std::max_element(cols.begin(), cols.end());
  return std::min(static_cast<std::size_t>(widest) + 1, kSlotCount);
}

std::string_view trim_spaces(std::string_view text) {
  const char* b = text.data();
  const char* e = b + text.size();
  while (e > b && e[-1] == ' ') --e;
  while (b < e && *b == ' ') ++b;
  return {b, static_cast<std::size_t>(e - b)};
}

namespace {

// The ends of the columns of a line whose quotes are whole columns, from its
// separators outside quotes.
[[gnu::always_inline]] inline void cut_marked(std::string_view line,
                                              const std::array<std::uint64_t, kWords>& seps,
                                              Whole whole, std::size_t max_columns, Cuts& cuts) {
  cuts.line = line.data();
  std::size_t n = 0;
  const bool all = scan::each_mark(seps.data(), (line.size() + 63) / 64, [&](std::size_t e) {
    if (n == max_columns) return false;
    cuts.end[n++] = static_cast<std::uint16_t>(e);
    return true;
  });
  // A last column only if the line does not end just after a separator.
  const std::size_t last_begins = n == 0 ? 0 : cuts.end[n - 1] + std::size_t{1};
  // Closed just before a final carriage return, it ends there.
  const std::size_t last_ends = line.size() - (whole == Whole::BeforeCarriageReturn ? 1 : 0);
  if (all && last_begins < line.size() && n < max_columns)
    cuts.end[n++] = static_cast<std::uint16_t>(last_ends);
  cuts.columns = n;
}

}  // namespace

bool cut_whole_columns(std::string_view line, std::size_t max_columns, Cuts& cuts, char sep) {
  Marks m;
  if (line.size() > kMaxRead) return false;
  mark_line(line, m, sep);
  std::array<std::uint64_t, kWords> seps;
  const Whole whole = quotes_are_whole_columns(m, line, sep, seps);
  if (whole == Whole::No) return false;
  cut_marked(line, seps, whole, max_columns, cuts);
  return true;
}

NextRead cut_next_read(std::string_view pending, bool eof, std::size_t max_columns, Cuts& cuts,
                       char sep) {
  // The words are marked up to the one that holds the read's line feed, as
  // read_length would find it.
  const std::size_t limit = std::min(pending.size(), kMaxRead);
  Marks m;
  std::size_t line_feed = limit;
  for (std::size_t w = 0; 64 * w < limit; ++w) {
    m[w] = scan::classify(pending.data() + 64 * w, sep);
    if (m[w].lf != 0) {  // one at or past the limit ends no read
      line_feed = 64 * w + static_cast<std::size_t>(std::countr_zero(m[w].lf));
      break;
    }
  }
  NextRead next;
  if (line_feed < limit)
    next.length = line_feed + 1;
  else if (pending.size() >= kMaxRead)
    next.length = kMaxRead;
  else if (eof)
    next.length = pending.size();
  if (next.length == 0) return next;
  next.line = pending.substr(0, line_feed < limit ? line_feed : next.length);
  std::array<std::uint64_t, kWords> seps;
  const Whole whole = quotes_are_whole_columns(m, next.line, sep, seps);
  next.cut = whole != Whole::No;
  if (next.cut) cut_marked(next.line, seps, whole, max_columns, cuts);
  return next;
}

std::size_t store_columns(const Cuts& cuts, std::span<std::string_view> flds) {
  for (std::size_t k = 1; k <= cuts.columns; ++k) flds[k] = column_text(cuts, k);
  return cuts.columns;
}

std::size_t anal_framed_record(std::string_view rec, std::span<std::string_view> flds, char sep) {
  Cuts cuts;
  if (!cut_whole_columns(rec, flds.empty() ? 0 : flds.size() - 1, cuts, sep))
    return split_by_rules(rec, flds, sep);
  return store_columns(cuts, flds);
}

std::size_t anal_record(std::string_view rec, std::span<std::string_view> flds, char sep) {
  if (rec.size() > kMaxRead) return split_by_rules(rec, flds, sep);
  // Split a framed copy, then point the columns back into rec.
  std::array<char, 1 + kMaxRead + kLinePadding> frame;
  frame[0] = ',';
  std::memcpy(frame.data() + 1, rec.data(), rec.size());
  std::memset(frame.data() + 1 + rec.size(), ',', kLinePadding);
  const std::size_t stored = anal_framed_record({frame.data() + 1, rec.size()}, flds, sep);
  for (std::size_t k = 1; k <= stored; ++k)
    flds[k] = {rec.data() + (flds[k].data() - (frame.data() + 1)), flds[k].size()};
  return stored;
}

std::vector<std::string_view> header_columns(std::string_view rec, char sep) {
  std::vector<std::string_view> names;
  rec = up_to_zero(rec);
  for (std::size_t p = 0; p < rec.size();) names.push_back(cut_column(rec, p, sep));
  return names;
}

void anal_header(std::string_view rec, ColumnMap& cols, char sep) {
  cols.fill(0);
  rec = up_to_zero(rec);
  std::size_t p = 0;
  for (int column = 1; p < rec.size(); ++column) {
    const int field = field_named(cut_column(rec, p, sep));
    if (field != 0) cols[static_cast<std::size_t>(field)] = column;
  }
}

namespace {

// Whether the column at p is whole in a line that goes on past `text`: its
// separator, or its closing quote and the byte after it, have come.
bool column_is_whole(std::string_view text, std::size_t p, char sep) {
  if (text[p] != '"') return text.find(sep, p) != std::string_view::npos;
  const std::size_t close = text.find('"', p + 1);
  return close != std::string_view::npos && close + 1 < text.size();
}

}  // namespace

void read_header_piece(HeaderLine& h, std::string_view bytes, bool ends) {
  h.any = h.any || !bytes.empty();
  if (!h.zero) {
    const std::string_view text = up_to_zero(bytes);
    h.zero = text.size() < bytes.size();
    h.rest.append(text);
  }
  std::string_view text = h.rest;
  if (ends && !h.zero) text = without_line_feed(text);
  std::size_t p = 0;
  while (p < text.size() && (ends || column_is_whole(text, p, h.sep))) {
    const std::string_view name = cut_column(text, p, h.sep);
    ++h.columns;
    if (const int field = field_named(name); field != 0)
      h.cols[static_cast<std::size_t>(field)] = static_cast<int>(h.columns);
    if (h.names.size() < h.kept) h.names.emplace_back(name);
  }
  h.rest.erase(0, std::min(p, h.rest.size()));
  h.ended = ends;
}

}  // namespace csv
