#include "csv/columns.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

// CSVBOOK_PORTABLE builds the plain loops that other processors use, so that
// they can be tested here too.
#if defined(__SSE2__) && !defined(CSVBOOK_PORTABLE)
#define CSVBOOK_SSE2 1
#include <emmintrin.h>
#endif

namespace csv {

namespace {

constexpr std::array<std::string_view, kContactFields + 1> kKeywords = {
    "",        "name",    "first",   "title",   "company", "phone1",  "phone2",
    "phone3",  "phone4",  "phone5",  "address", "city",    "state",   "zip",
    "country", "note",    "private", "custom1", "custom2", "custom3", "custom4",
};

// A line's text ends at its first zero byte, as a C string would.
std::string_view up_to_zero(std::string_view line) {
  const void* zero = std::memchr(line.data(), '\0', line.size());
  if (zero == nullptr) return line;
  return line.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - line.data()));
}

// Cuts the column that starts at p and moves p past its terminator. A quote
// opens a column only as its first byte; a quoted column ends at the next
// quote, and the byte after that quote is skipped whatever it is.
std::string_view cut_column(std::string_view line, std::size_t& p) {
  const bool inStr = line[p] == '"';
  if (inStr) ++p;
  const std::size_t start = p;
  std::size_t stop = line.find(inStr ? '"' : ',', start);
  if (stop == std::string_view::npos) stop = line.size();
  p = stop + (inStr ? 2 : 1);
  return line.substr(start, stop - start);
}

// The bytes from b to e, less the spaces at both ends.
std::string_view trimmed(const char* b, const char* e) {
  while (e > b && e[-1] == ' ') --e;
  while (b < e && *b == ' ') ++b;
  return {b, static_cast<std::size_t>(e - b)};
}

std::string_view trim_spaces(std::string_view text) {
  return trimmed(text.data(), text.data() + text.size());
}

// Where a line of one read has its commas, quotes and zero bytes: bit i%64 of
// word i/64. Finding the next terminator is then a matter of a few words.
constexpr std::size_t kWords = (kMaxRead + 63) / 64;

struct Marks {
  std::array<std::uint64_t, kWords> comma;
  std::array<std::uint64_t, kWords> quote;
  std::array<std::uint64_t, kWords> zero;
};

void mark_bytes(std::string_view line, Marks& m) {
  const std::size_t words = (line.size() + 63) / 64;
  std::fill_n(m.comma.begin(), words, 0);
  std::fill_n(m.quote.begin(), words, 0);
  std::fill_n(m.zero.begin(), words, 0);

  std::size_t i = 0;
#if defined(CSVBOOK_SSE2)
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i zero = _mm_setzero_si128();
  const auto bits = [](__m128i eq) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(eq)));
  };
  const auto mark16 = [&](const char* bytes) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const unsigned shift = i % 64;
    m.comma[i / 64] |= bits(_mm_cmpeq_epi8(v, comma)) << shift;
    m.quote[i / 64] |= bits(_mm_cmpeq_epi8(v, quote)) << shift;
    m.zero[i / 64] |= bits(_mm_cmpeq_epi8(v, zero)) << shift;
  };
  for (; i + 16 <= line.size(); i += 16) mark16(line.data() + i);
  if (i < line.size()) {
    // The zeros that pad the last block lie past the end, where no search looks.
    char last[16] = {};
    std::memcpy(last, line.data() + i, line.size() - i);
    mark16(last);
    return;
  }
#endif
  for (; i < line.size(); ++i) {
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    if (line[i] == ',') m.comma[i / 64] |= bit;
    if (line[i] == '"') m.quote[i / 64] |= bit;
    if (line[i] == '\0') m.zero[i / 64] |= bit;
  }
}

// The first marked position at or after `from`, or `len` if there is none.
std::size_t next_mark(const std::array<std::uint64_t, kWords>& mask, std::size_t from,
                      std::size_t len) {
  if (from >= len) return len;
  const std::size_t words = (len + 63) / 64;
  std::size_t w = from / 64;
  std::uint64_t bits = mask[w] & (~std::uint64_t{0} << (from % 64));
  while (bits == 0) {
    if (++w == words) return len;
    bits = mask[w];
  }
  return std::min(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)), len);
}

// The column rules of cut_column, for a line of one read. Unquoted columns
// take the commas in order, so their bits are consumed one by one.
std::size_t split_read(std::string_view rec, std::span<std::string_view> flds) {
  Marks m;
  mark_bytes(rec, m);
  const std::size_t len = next_mark(m.zero, 0, rec.size());
  const std::size_t words = (len + 63) / 64;
  std::size_t w = 0;
  std::uint64_t commas = words != 0 ? m.comma[0] : 0;  // those of word w at or after p
  std::size_t p = 0;
  std::size_t i = 1;
  for (; p < len && i < flds.size(); ++i) {
    std::size_t start = p;
    std::size_t stop = len;
    if (rec[p] == '"') {
      start = p + 1;
      stop = next_mark(m.quote, start, len);
      p = stop + 2;
      if (p < len) {
        w = p / 64;
        commas = m.comma[w] & (~std::uint64_t{0} << (p % 64));
      }
    } else {
      while (commas == 0 && ++w < words) commas = m.comma[w];
      if (commas != 0) {
        stop = std::min(w * 64 + static_cast<std::size_t>(std::countr_zero(commas)), len);
        commas &= commas - 1;
      }
      p = stop + 1;
    }
    flds[i] = trimmed(rec.data() + start, rec.data() + stop);
  }
  return i - 1;
}

int field_named(std::string_view name) {
  for (int k = 1; k <= kContactFields; ++k)
    if (kKeywords[static_cast<std::size_t>(k)] == name) return k;
  return 0;
}

}  // namespace

std::size_t read_length(std::string_view pending, bool eof) {
  const std::size_t limit = std::min(pending.size(), kMaxRead);
  const void* lf = std::memchr(pending.data(), '\n', limit);
  if (lf != nullptr) return static_cast<std::size_t>(static_cast<const char*>(lf) - pending.data()) + 1;
  if (pending.size() >= kMaxRead) return kMaxRead;
  return eof ? pending.size() : 0;
}

namespace {

// The line feeds of 64 bytes, bit i for byte i.
std::uint64_t line_feeds(const char* bytes) {
#if defined(CSVBOOK_SSE2)
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t bits = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
    bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))))
            << (16 * i);
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (unsigned i = 0; i < 64; ++i) bits |= static_cast<std::uint64_t>(bytes[i] == '\n') << i;
  return bits;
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

ColumnMap identity_map() {
  ColumnMap cols{};
  for (int k = 0; k <= kContactFields; ++k) cols[static_cast<std::size_t>(k)] = k;
  return cols;
}

std::size_t slots_needed(const ColumnMap& cols) {
  const int widest = *std::max_element(cols.begin(), cols.end());
  return std::min(static_cast<std::size_t>(widest) + 1, kSlotCount);
}

std::string_view keyword(int field) {
  if (field < 1 || field > kContactFields) return {};
  return kKeywords[static_cast<std::size_t>(field)];
}

std::size_t anal_record(std::string_view rec, std::span<std::string_view> flds) {
  if (rec.size() <= kMaxRead) return split_read(rec, flds);
  rec = up_to_zero(rec);
  std::size_t p = 0;
  std::size_t i = 1;
  for (; p < rec.size() && i < flds.size(); ++i) flds[i] = trim_spaces(cut_column(rec, p));
  return i - 1;
}

void anal_header(std::string_view rec, ColumnMap& cols) {
  cols.fill(0);
  rec = up_to_zero(rec);
  std::size_t p = 0;
  for (int column = 1; p < rec.size(); ++column) {
    const int field = field_named(cut_column(rec, p));
    if (field != 0) cols[static_cast<std::size_t>(field)] = column;
  }
}

}  // namespace csv
