#include "csv/columns.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "csv/bits.hpp"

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

// The bytes of a line that matter to its columns, bit i%64 of word i/64.
constexpr std::size_t kWords = (kMaxRead + 63) / 64;

struct Marks {
  std::array<std::uint64_t, kWords> comma;
  std::array<std::uint64_t, kWords> quote;
  std::array<std::uint64_t, kWords> zero;
};

struct Word {
  std::uint64_t comma = 0;
  std::uint64_t quote = 0;
  std::uint64_t zero = 0;
  std::uint64_t line_feed = 0;
};

// The separator's marks are called commas, whatever byte it is.
[[gnu::always_inline]] inline Word mark64(const char* bytes, char sep) {
  Word m;
#if defined(CSVBOOK_SSE2)
  const __m128i comma = _mm_set1_epi8(sep);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i zero = _mm_setzero_si128();
  const __m128i line_feed = _mm_set1_epi8('\n');
  using bits::block_bits;
  for (int b = 0; b < 4; ++b) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * b));
    m.comma |= block_bits(_mm_cmpeq_epi8(v, comma), b);
    m.quote |= block_bits(_mm_cmpeq_epi8(v, quote), b);
    m.zero |= block_bits(_mm_cmpeq_epi8(v, zero), b);
    m.line_feed |= block_bits(_mm_cmpeq_epi8(v, line_feed), b);
  }
#else
  for (unsigned i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (bytes[i] == sep) m.comma |= bit;
    if (bytes[i] == '"') m.quote |= bit;
    if (bytes[i] == '\0') m.zero |= bit;
    if (bytes[i] == '\n') m.line_feed |= bit;
  }
#endif
  return m;
}

void keep(Marks& m, std::size_t w, const Word& x) {
  m.comma[w] = x.comma;
  m.quote[w] = x.quote;
  m.zero[w] = x.zero;
}

// Clears the marks of the bytes past a line of len bytes, whose words are
// marked; false if the line holds a zero byte.
bool end_line(Marks& m, std::size_t len) {
  const std::size_t words = (len + 63) / 64;
  if (len % 64 != 0) {
    const std::uint64_t in_line = (std::uint64_t{1} << (len % 64)) - 1;
    m.comma[words - 1] &= in_line;
    m.quote[words - 1] &= in_line;
    m.zero[words - 1] &= in_line;
  }
  std::uint64_t zero = 0;
  for (std::size_t w = 0; w < words; ++w) zero |= m.zero[w];
  return zero == 0;
}

// Marks a framed line; false if it holds a zero byte.
bool mark_line(std::string_view line, Marks& m, char sep) {
  const std::size_t words = (line.size() + 63) / 64;
  for (std::size_t w = 0; w < words; ++w) keep(m, w, mark64(line.data() + 64 * w, sep));
  return end_line(m, line.size());
}

// Most lines quote a column only as a whole: every quote opens a column or
// closes one just before a comma or the end of the line. Their columns lie
// between the commas outside the quotes, as in common CSV, and the rules of
// cut_column give the same columns. A line that ends in a carriage return
// may close its last column just before it: the rules skip the carriage
// return as the byte after the closing quote. Keeps in m.comma only the
// commas outside quotes.
enum class Whole { No, Yes, BeforeCarriageReturn };

[[gnu::always_inline]] inline Whole quotes_are_whole_columns(Marks& m, std::string_view line) {
  const std::size_t len = line.size();
  const std::size_t words = (len + 63) / 64;
  const std::uint64_t last_cr =
      len != 0 && line[len - 1] == '\r' ? std::uint64_t{1} << ((len - 1) % 64) : 0;
  std::uint64_t odd = 0;          // all ones while a quote is open
  std::uint64_t start_carry = 1;  // a column starts at position 0
  std::uint64_t close_carry = 0;
  std::uint64_t bad = 0;
  std::uint64_t before_cr = 0;
  for (std::size_t w = 0; w < words; ++w) {
    const std::uint64_t quotes = m.quote[w];
    const std::uint64_t inside = bits::prefix_parity(quotes) ^ odd;  // opening quote included
    odd = static_cast<std::uint64_t>(static_cast<std::int64_t>(inside) >> 63);
    const std::uint64_t commas = m.comma[w] & ~inside;
    const std::uint64_t starts = (commas << 1) | start_carry;
    start_carry = commas >> 63;
    const std::uint64_t closes = quotes & ~inside;
    const std::uint64_t after_close = (closes << 1) | close_carry;
    close_carry = closes >> 63;
    const std::uint64_t end = w == len / 64 ? std::uint64_t{1} << (len % 64) : 0;
    const std::uint64_t cr = w == words - 1 ? last_cr : 0;
    bad |= (quotes & inside & ~starts) | (after_close & ~(commas | end | cr));
    before_cr |= after_close & cr;
    m.comma[w] = commas;
  }
  if ((bad | odd) != 0) return Whole::No;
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

// The line feeds of 64 bytes, bit i for byte i.
std::uint64_t line_feeds(const char* bytes) {
#if defined(CSVBOOK_SSE2)
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t found = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
    found |= bits::block_bits(_mm_cmpeq_epi8(v, lf), i);
  }
  return found;
#else
  std::uint64_t found = 0;
  for (unsigned i = 0; i < 64; ++i) found |= static_cast<std::uint64_t>(bytes[i] == '\n') << i;
  return found;
#endif
}

// One byte of the stream: a read ends at a line feed or at its kMaxRead-th byte.
void count_byte(ReadCounter& c, char byte) {
  ++c.run;
  if (byte == '\n' || c.run == kMaxRead) {
    ++c.reads;
    c.run = 0;
  }
}

// Since c.run stays below kMaxRead, the bytes up to a chunk's first line feed
// are one read or two, and every later line feed of the chunk ends one read.
void count_chunk(ReadCounter& c, std::uint64_t lfs) {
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
  for (; i + 64 <= block.size(); i += 64) count_chunk(c, line_feeds(block.data() + i));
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

// The ends of the columns of a marked line whose quotes are whole columns.
void cut_marked(std::string_view line, const Marks& m, Whole whole, std::size_t max_columns,
                Cuts& cuts) {
  cuts.line = line.data();
  std::size_t n = 0;
  const std::size_t words = (line.size() + 63) / 64;
  for (std::size_t w = 0; w < words; ++w) {
    for (std::uint64_t commas = m.comma[w]; commas != 0; commas &= commas - 1) {
      if (n == max_columns) {
        cuts.columns = n;
        return;
      }
      cuts.end[n++] =
          static_cast<std::uint16_t>(64 * w + static_cast<std::size_t>(std::countr_zero(commas)));
    }
  }
  // A last column only if the line does not end just after a comma.
  const std::size_t last_begins = n == 0 ? 0 : cuts.end[n - 1] + std::size_t{1};
  // Closed just before a final carriage return, it ends there.
  const std::size_t last_ends = line.size() - (whole == Whole::BeforeCarriageReturn ? 1 : 0);
  if (last_begins < line.size() && n < max_columns)
    cuts.end[n++] = static_cast<std::uint16_t>(last_ends);
  cuts.columns = n;
}

}  // namespace

bool cut_whole_columns(std::string_view line, std::size_t max_columns, Cuts& cuts, char sep) {
  Marks m;
  if (line.size() > kMaxRead || !mark_line(line, m, sep)) return false;
  const Whole whole = quotes_are_whole_columns(m, line);
  if (whole == Whole::No) return false;
  cut_marked(line, m, whole, max_columns, cuts);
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
    const Word x = mark64(pending.data() + 64 * w, sep);
    keep(m, w, x);
    if (x.line_feed != 0) {  // one at or past the limit ends no read
      line_feed = 64 * w + static_cast<std::size_t>(std::countr_zero(x.line_feed));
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
  if (!end_line(m, next.line.size())) return next;
  const Whole whole = quotes_are_whole_columns(m, next.line);
  next.cut = whole != Whole::No;
  if (next.cut) cut_marked(next.line, m, whole, max_columns, cuts);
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

}  // namespace csv
