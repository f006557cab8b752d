#include "csv/detect.hpp"

#include <iconv.h>
#include <uchardet/uchardet.h>
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "csv/bits.hpp"

namespace csv {

namespace {

struct Mark {
  std::string_view bytes;
  std::string_view charset;
};

// UTF-32LE's mark begins with UTF-16LE's, so it is looked for first.
constexpr std::array<Mark, 5> kMarks = {{
    {{"\xFF\xFE\x00\x00", 4}, "UTF-32LE"},
    {{"\x00\x00\xFE\xFF", 4}, "UTF-32BE"},
    {"\xEF\xBB\xBF", "UTF-8"},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
}};

// Sets that libuchardet confuses with each other: where its answer reads a
// sample implausibly, these are tried, in this order.
struct Sibling {
  std::string_view of;
  std::string_view set;
};

constexpr std::array<Sibling, 23> kSiblings = {{
    {"WINDOWS-1250", "ISO-8859-2"},
    {"ISO-8859-2", "WINDOWS-1250"},
    {"MAC-CENTRALEUROPE", "WINDOWS-1250"},
    {"MAC-CENTRALEUROPE", "ISO-8859-2"},
    {"IBM852", "WINDOWS-1250"},
    {"IBM852", "ISO-8859-2"},
    {"WINDOWS-1251", "ISO-8859-5"},
    {"WINDOWS-1251", "KOI8-R"},
    {"ISO-8859-5", "WINDOWS-1251"},
    {"KOI8-R", "WINDOWS-1251"},
    {"IBM855", "WINDOWS-1251"},
    {"IBM866", "WINDOWS-1251"},
    {"MAC-CYRILLIC", "WINDOWS-1251"},
    {"WINDOWS-1253", "ISO-8859-7"},
    {"ISO-8859-7", "WINDOWS-1253"},
    {"WINDOWS-1254", "ISO-8859-9"},
    {"ISO-8859-9", "WINDOWS-1254"},
    {"WINDOWS-1255", "ISO-8859-8"},
    {"ISO-8859-8", "WINDOWS-1255"},
    {"WINDOWS-1256", "ISO-8859-6"},
    {"ISO-8859-6", "WINDOWS-1256"},
    {"WINDOWS-1257", "ISO-8859-13"},
    {"ISO-8859-13", "WINDOWS-1257"},
}};

constexpr std::string_view kWestern = "WINDOWS-1252";

// The symbols that 8-bit Latin sets hold, none of which stands between two
// letters in a name or an address: ranges of code points. The guillemets
// are not among them: a quote opens right after a word ("ООО«Весна»").
struct Range {
  char32_t first;
  char32_t last;
};

constexpr std::array<Range, 19> kSymbols = {{
    {0x00A1, 0x00AA},  // ¡ to ª: ¤ among them
    {0x00AC, 0x00B3},  // ¬ to ³: the soft hyphen among them
    {0x00B6, 0x00B6},  // ¶ (´ and · stand inside words: O´Neill, col·legi)
    {0x00B8, 0x00BA},  // ¸ ¹ º
    {0x00BC, 0x00BF},  // ¼ ½ ¾ ¿
    {0x00D7, 0x00D7},  // ×
    {0x00F7, 0x00F7},  // ÷
    {0x02C6, 0x02C7},  // ˆ ˇ
    {0x02D8, 0x02D9},  // ˘ ˙
    {0x02DB, 0x02DD},  // ˛ ˜ ˝
    {0x201A, 0x201A},  // ‚
    {0x201E, 0x201E},  // „
    {0x2020, 0x2022},  // † ‡ •
    {0x2026, 0x2026},  // …
    {0x2030, 0x2030},  // ‰
    {0x2039, 0x203A},  // ‹ ›
    {0x20AC, 0x20AC},  // €
    {0x2116, 0x2116},  // №
    {0x2122, 0x2122},  // ™
}};

bool in(const auto& ranges, char32_t c) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [c](const Range& r) { return r.first <= c && c <= r.last; });
}

bool is_symbol(char32_t c) { return in(kSymbols, c); }

// Lines, corners and shades of the DOS sets' screens: what letters of
// another set become when read in one of those (Windows-1250 "ł" is IBM852
// "│"), never part of a name or an address.
constexpr std::array<Range, 1> kDrawing = {{{0x2500, 0x259F}}};

bool is_letter(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (is_symbol(c)) return false;  // ª and º are letters to Unicode
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME: return true;
    default: return false;
  }
}

// A Latin letter with a diacritic, or one of the Latin letters beyond ASCII.
bool is_accented(char32_t c) { return (c >= 0xC0 && c <= 0x24F) || (c >= 0x1E00 && c <= 0x1EFF); }

bool is_grave_i_or_u(char32_t c) { return c == 0xEC || c == 0xF9 || c == 0xCC || c == 0xD9; }

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(std::intptr_t{-1});

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// The sample in UTF-8, or nothing if it is not text of the set.
std::optional<std::string> to_utf8(std::string_view sample, const std::string& charset) {
  const iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == kNoConversion) return std::nullopt;
  const std::unique_ptr<void, IconvCloser> owned(cd);
  std::string out(4 * sample.size() + 16, '\0');
  char* from = const_cast<char*>(sample.data());
  std::size_t left = sample.size();
  char* put = out.data();
  std::size_t room = out.size();
  if (iconv(cd, &from, &left, &put, &room) == static_cast<std::size_t>(-1) && errno != EINVAL)
    return std::nullopt;
  out.resize(out.size() - room);
  return out;
}

// The code points of a UTF-8 text, three at a time: the one before, this
// one and the next (0 beyond the ends).
class Window {
 public:
  explicit Window(std::string_view utf8)
      : p_(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data())), left_(utf8.size()) {
    next_ = read();
  }
  bool step() {
    prev_ = cur_;
    cur_ = next_;
    if (cur_ == 0 && done_) return false;
    next_ = read();
    return true;
  }
  char32_t prev() const { return prev_; }
  char32_t cur() const { return cur_; }
  char32_t next() const { return next_; }

 private:
  char32_t read() {
    if (left_ == 0) {
      done_ = true;
      return 0;
    }
    utf8proc_int32_t c = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(p_, static_cast<utf8proc_ssize_t>(left_), &c);
    if (n <= 0) {
      done_ = true;
      return 0;
    }
    p_ += n;
    left_ -= static_cast<std::size_t>(n);
    return c == 0 ? char32_t{' '} : static_cast<char32_t>(c);
  }
  const utf8proc_uint8_t* p_;
  std::size_t left_;
  bool done_ = false;
  char32_t prev_ = 0, cur_ = 0, next_ = 0;
};

bool reads_plausibly(std::string_view utf8) {
  Window w(utf8);
  std::size_t letters = 0;  // of the word so far
  bool all_accented = true;
  while (w.step()) {
    const char32_t c = w.cur();
    if (c >= 0x80 && c <= 0x9F) return false;
    if (in(kDrawing, c)) return false;
    if (is_symbol(c) && is_letter(w.prev()) && is_letter(w.next())) return false;
    if (is_grave_i_or_u(c) && is_letter(w.next())) return false;
    if (is_letter(c)) {
      ++letters;
      all_accented = all_accented && is_accented(c);
      continue;
    }
    if (letters >= 3 && all_accented) return false;
    letters = 0;
    all_accented = true;
  }
  return !(letters >= 3 && all_accented);
}

bool iconv_knows(const std::string& charset) {
  const iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == kNoConversion) return false;
  iconv_close(cd);
  return true;
}

bool has_high_byte(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

std::optional<std::string_view> charset_of_mark(std::string_view first) {
  for (const Mark& m : kMarks)
    if (first.starts_with(m.bytes)) return m.charset;
  return std::nullopt;
}

namespace {

// Skips the bytes below 0x80 from i on.
std::size_t skip_ascii(const unsigned char* p, std::size_t i, std::size_t n) {
#if defined(CSVBOOK_SSE2)
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (const int high = _mm_movemask_epi8(v); high != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(high)));
  }
#else
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, sizeof w);
    if ((w & kHigh) != 0) break;
  }
#endif
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

// What a lead byte begins: the continuation bytes after it and the range of
// the first of them (the others are 0x80 to 0xBF); none for a byte that
// begins no sequence.
struct Lead {
  std::uint8_t more = 0;
  std::uint8_t low = 0x80, high = 0xBF;
};

std::optional<Lead> lead_of(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return Lead{1};
  if (b == 0xE0) return Lead{2, 0xA0, 0xBF};  // no overlong form
  if (b == 0xED) return Lead{2, 0x80, 0x9F};  // no surrogate
  if (b >= 0xE1 && b <= 0xEF) return Lead{2};
  if (b == 0xF0) return Lead{3, 0x90, 0xBF};
  if (b == 0xF4) return Lead{3, 0x80, 0x8F};  // nothing above U+10FFFF
  if (b >= 0xF1 && b <= 0xF3) return Lead{3};
  return std::nullopt;
}

bool continues(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

bool Utf8Check::add(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (valid_ && i < n) {
    if (pending_ > 0) {  // a sequence cut by the end of a piece
      valid_ = p[i] >= low_ && p[i] <= high_;
      low_ = 0x80;
      high_ = 0xBF;
      --pending_;
      ++i;
      continue;
    }
    i = skip_ascii(p, i, n);
    if (i == n) break;
    const std::optional<Lead> lead = lead_of(p[i]);
    if (!lead) return valid_ = false;
    if (i + lead->more >= n) {  // the sequence goes on past this piece
      pending_ = lead->more;
      low_ = lead->low;
      high_ = lead->high;
      ++i;
      continue;
    }
    valid_ = p[i + 1] >= lead->low && p[i + 1] <= lead->high;
    for (std::size_t k = 2; k <= lead->more; ++k) valid_ = valid_ && continues(p[i + k]);
    i += std::size_t{1} + lead->more;
  }
  return valid_;
}

void HighLines::add(std::string_view bytes) {
  while (!bytes.empty() && !full()) {
    const std::size_t lf = bytes.find('\n');
    const std::string_view piece =
        bytes.substr(0, lf == std::string_view::npos ? bytes.size() : lf + 1);
    const std::size_t room = kMost - sample_.size();
    if (line_.size() < room) line_.append(piece.substr(0, room - line_.size()));
    high_ = high_ || has_high_byte(piece);
    if (lf != std::string_view::npos) end_line();
    bytes.remove_prefix(piece.size());
  }
}

void HighLines::end_line() {
  if (high_) sample_ += line_;
  line_.clear();
  high_ = false;
}

std::string HighLines::take() {
  end_line();
  return std::move(sample_);
}

bool plausible(std::string_view sample, const std::string& charset) {
  const std::optional<std::string> utf8 = to_utf8(sample, charset);
  return utf8 && reads_plausibly(*utf8);
}

std::string uchardet_guess(std::string_view sample) {
  const std::unique_ptr<uchardet, decltype(&uchardet_delete)> u(uchardet_new(), &uchardet_delete);
  if (!u) return {};
  if (uchardet_handle_data(u.get(), sample.data(), sample.size()) != 0) return {};
  uchardet_data_end(u.get());
  const char* name = uchardet_get_charset(u.get());
  return name != nullptr ? name : "";
}

ChosenCharset choose_charset(std::string_view sample) {
  if (plausible(sample, std::string(kWestern))) return {std::string(kWestern), Chosen::Detected};
  const std::string guess = uchardet_guess(sample);
  std::vector<std::string> tried = {guess};
  for (const Sibling& s : kSiblings)
    if (s.of == guess) tried.emplace_back(s.set);
  for (const std::string& set : tried)
    if (!set.empty() && plausible(sample, set)) return {set, Chosen::Detected};
  if (!guess.empty() && iconv_knows(guess)) return {guess, Chosen::Detected};
  return {std::string(kWestern), Chosen::Default};
}

}  // namespace csv
