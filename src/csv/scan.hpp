// The one scanner of quotes that every reader of lists uses: it looks at 64
// bytes at a time, classifies them, follows which lie inside quotes, and
// keeps what carries over from one block to the next.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "csv/bits.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace csv::scan {

// The bytes of a block that quotes and fields depend on. Left uninitialised
// by default: readers keep arrays of them for a line's words.
struct Bytes {
  std::uint64_t quote;
  std::uint64_t sep;
  std::uint64_t cr;
  std::uint64_t lf;
  std::uint64_t zero;
};

// The plain body, which any processor runs.
inline Bytes classify_portable(const char* block, char sep) {
  Bytes b{};
  for (unsigned i = 0; i < 64; ++i) {
    const char c = block[i];
    b.quote |= std::uint64_t{c == '"'} << i;
    b.sep |= std::uint64_t{c == sep} << i;
    b.cr |= std::uint64_t{c == '\r'} << i;
    b.lf |= std::uint64_t{c == '\n'} << i;
    b.zero |= std::uint64_t{c == '\0'} << i;
  }
  return b;
}

inline std::uint64_t equal_portable(const char* block, char c) {
  std::uint64_t found = 0;
  for (unsigned i = 0; i < 64; ++i) found |= std::uint64_t{block[i] == c} << i;
  return found;
}

#if defined(__SSE2__)
[[gnu::always_inline]] inline std::uint64_t movemask(__m128i eq, int part) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(eq))) << (16 * part);
}

// The SSE2 body: sixteen bytes at a compare.
[[gnu::always_inline]] inline Bytes classify_sse2(const char* block, char sep) {
  Bytes b{};
  const __m128i s = _mm_set1_epi8(sep);
  const __m128i q = _mm_set1_epi8('"');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  __m128i v[4];
  __m128i least = _mm_set1_epi8(-1);
  for (int part = 0; part < 4; ++part) {
    v[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    b.sep |= movemask(_mm_cmpeq_epi8(v[part], s), part);
    b.quote |= movemask(_mm_cmpeq_epi8(v[part], q), part);
    b.cr |= movemask(_mm_cmpeq_epi8(v[part], cr), part);
    b.lf |= movemask(_mm_cmpeq_epi8(v[part], lf), part);
    least = _mm_min_epu8(least, v[part]);
  }
  // Zero bytes hardly ever come: their places only where there are some.
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) != 0) [[unlikely]]
    for (int part = 0; part < 4; ++part) b.zero |= movemask(_mm_cmpeq_epi8(v[part], zero), part);
  return b;
}

[[gnu::always_inline]] inline std::uint64_t equal_sse2(const char* block, char c) {
  const __m128i want = _mm_set1_epi8(c);
  std::uint64_t found = 0;
  for (int part = 0; part < 4; ++part)
    found |= movemask(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part)), want),
        part);
  return found;
}
#endif

// The 64 bytes at `block` (all of which may be read).
[[gnu::always_inline]] inline Bytes classify(const char* block, char sep) {
#if defined(CSVBOOK_SSE2)
  return classify_sse2(block, sep);
#else
  return classify_portable(block, sep);
#endif
}

// Which of the 64 bytes at `block` are `c`.
[[gnu::always_inline]] inline std::uint64_t equal(const char* block, char c) {
#if defined(CSVBOOK_SSE2)
  return equal_sse2(block, c);
#else
  return equal_portable(block, c);
#endif
}

// Which line breaks end a record outside quotes.
enum class Ends : std::uint8_t {
  None,       // the text given is one line (the default dialect)
  LineBreak,  // a line feed, a carriage return or both (standard CSV)
};

// One block as the scanner sees it; the bits of bytes past the valid ones are clear.
struct Masks {
  std::uint64_t quote = 0;        // every quote
  std::uint64_t inside = 0;       // inside quotes, the opening quote included, the closing not
  std::uint64_t opens = 0;        // quotes that open (or, doubled, go on) a quoted text
  std::uint64_t closes = 0;       // quotes that close one
  std::uint64_t after_close = 0;  // the byte after each closing quote
  std::uint64_t sep = 0;          // separators outside quotes
  std::uint64_t ends = 0;         // line breaks outside quotes that end a record
  std::uint64_t starts = 0;       // the first byte of each field: after a separator or an end
  std::uint64_t cr = 0;           // every carriage return
  std::uint64_t lf = 0;           // every line feed
  std::uint64_t lf_after_cr = 0;  // the line feeds of CRLF pairs
  std::uint64_t zero = 0;         // zero bytes
};

// Follows the quotes of a text given 64 bytes at a time, from the start of
// a record outside quotes.
class QuoteScanner {
 public:
  explicit QuoteScanner(char sep, Ends ends = Ends::LineBreak) : sep_(sep), ends_(ends) {}
  // From inside a quoted field.
  static QuoteScanner in_quotes(char sep) {
    QuoteScanner s(sep);
    s.odd_ = ~std::uint64_t{0};
    s.start_carry_ = 0;
    return s;
  }

  // The next 64 bytes at `block`, of which the first bits::below(n) count.
  [[gnu::always_inline]] Masks next(const char* block, std::uint64_t valid = ~std::uint64_t{0}) {
    return next(classify(block, sep_), valid);
  }
  [[gnu::always_inline]] Masks next(const Bytes& b, std::uint64_t valid = ~std::uint64_t{0}) {
    Masks m;
    m.quote = b.quote & valid;
    m.cr = b.cr & valid;
    m.lf = b.lf & valid;
    m.zero = b.zero & valid;
    m.inside = bits::prefix_parity(m.quote) ^ odd_;
    odd_ = bits::spread_top(m.inside);
    m.inside &= valid;
    m.opens = m.quote & m.inside;
    m.closes = m.quote & ~m.inside;
    m.after_close = ((m.closes << 1) | close_carry_) & valid;
    close_carry_ = m.closes >> 63;
    m.sep = b.sep & ~m.inside & valid;
    m.ends = ends_ == Ends::None ? 0 : (m.cr | m.lf) & ~m.inside;
    const std::uint64_t before_field = m.sep | m.ends;
    m.starts = ((before_field << 1) | start_carry_) & valid;
    start_carry_ = before_field >> 63;
    m.lf_after_cr = m.lf & ((m.cr << 1) | cr_carry_);
    cr_carry_ = m.cr >> 63;
    return m;
  }

  // Whether the last block ended inside quotes.
  bool in_quotes() const { return odd_ != 0; }

 private:
  char sep_;
  Ends ends_;
  std::uint64_t odd_ = 0;          // all ones while a quote is open
  std::uint64_t start_carry_ = 1;  // a field starts at the first byte
  std::uint64_t close_carry_ = 0;
  std::uint64_t cr_carry_ = 0;
};

// Calls at(e) for the place e of each bit set in `marks` (word w standing
// for bytes 64w to 64w + 63), in order, over the first `words` words, while
// it returns true; returns false if it stopped.
template <class At>
[[gnu::always_inline]] inline bool each_mark(const std::uint64_t* marks, std::size_t words,
                                             const At& at) {
  for (std::size_t w = 0; w < words; ++w)
    for (std::uint64_t m = marks[w]; m != 0; m &= m - 1)
      if (!at(64 * w + static_cast<std::size_t>(std::countr_zero(m)))) return false;
  return true;
}

}  // namespace csv::scan
