#include "csv/decode.hpp"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "contact.hpp"
#include "csv/bits.hpp"

namespace csv {

namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(std::intptr_t{-1});

// What one UTF-8 sequence becomes, found by iconv the first time it comes.
struct Form {
  enum State : std::uint8_t { Unknown, Known, Invalid } state = Unknown;
  std::uint8_t size = 0;
  bool approximated = false;
  std::uint8_t line_feeds = 0;
  std::array<char, 8> bytes{};
};

constexpr std::size_t kLongestForm = 32;  // room kept for one character's form

// The bytes that cut a list into records and fields. A character that only
// comes close to one ("│" to "|", a full-width comma to ",") must not cut
// the list where its text has no such byte, nor choose its separator.
constexpr std::string_view kCutting = ",;\t|\"\r\n";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// Any character set goes to UTF-8 first (exactly: only invalid input fails),
// then UTF-8 to the code page. ASCII passes through the second step as it
// is; any other character is looked up in the forms found so far.
struct Decoder {
  iconv_t to_utf8 = kNoConversion;  // none if the input is UTF-8
  iconv_t to_1252 = kNoConversion;  // to the code page, Windows-1252 or another
  // Into Windows-1252: to each other code page, to learn which would hold
  // a character it lacks; opened when the first such character comes. Each
  // character is converted once and its form kept, so the pages are
  // narrowed then, out of the way of the characters that follow: over every
  // character the decoder has met, which all come from the same input.
  bool hinting = false;
  std::uint16_t fits = DecodeCounts::kAllPages;
  std::array<iconv_t, contact::kCodePages.size()> others = [] {
    std::array<iconv_t, contact::kCodePages.size()> none{};
    none.fill(kNoConversion);
    return none;
  }();
  locale_t locale = nullptr;  // transliteration follows the locale: always C.UTF-8
  std::vector<Form> two = std::vector<Form>(1 << 11);    // by the 11 bits of a 2-byte sequence
  std::vector<Form> three = std::vector<Form>(1 << 16);  // by the 16 bits of a 3-byte sequence
  // The first step's output not yet taken by the second: utf8[utf8_at, utf8_end).
  std::vector<char> utf8;
  std::size_t utf8_at = 0;
  std::size_t utf8_end = 0;
  bool at_start = true;
  bool stray_as_1252 = false;  // see read_stray_bytes
  DecodeCounts counts;
  // How a line feed and a byte-order mark look in the input, if it can be
  // taken up after a line feed (see line_feed_unit).
  std::string line_feed;
  std::string mark;

  ~Decoder() {
    if (to_utf8 != kNoConversion) iconv_close(to_utf8);
    if (to_1252 != kNoConversion) iconv_close(to_1252);
    if (locale != nullptr) freelocale(locale);
    for (iconv_t other : others)
      if (other != kNoConversion) iconv_close(other);
  }
};

void DecoderDeleter::operator()(Decoder* d) const { delete d; }

namespace {

// `text` (UTF-8) in the character set, ending in its initial state; nothing
// if some character has no form there.
std::optional<std::string> encoded(iconv_t to, std::string_view text) {
  iconv(to, nullptr, nullptr, nullptr, nullptr);
  std::string out(64, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* put = out.data();
  std::size_t put_left = out.size();
  if (iconv(to, &in, &in_left, &put, &put_left) == static_cast<std::size_t>(-1) ||
      iconv(to, nullptr, nullptr, &put, &put_left) == static_cast<std::size_t>(-1))
    return std::nullopt;
  out.resize(static_cast<std::size_t>(put - out.data()));
  return out;
}

// Learns how the character set writes a line feed, and whether it keeps
// state between characters, from how it writes a few texts: the same
// characters must come out the same alone, twice and beside a line feed.
void learn_line_feeds(Decoder& d, const std::string& charset) {
  const iconv_t to = iconv_open(charset.c_str(), "UTF-8");
  if (to == kNoConversion) return;
  const std::optional<std::string> one = encoded(to, "\n");
  const std::optional<std::string> two = encoded(to, "\n\n");
  if (!one || !two || two->size() <= one->size()) {
    iconv_close(to);
    return;
  }
  const std::string unit = two->substr(one->size());
  const std::string mark = one->substr(0, one->size() - std::min(unit.size(), one->size()));
  bool stateless =
      (unit.size() == 1 || unit.size() == 2 || unit.size() == 4) && *one == mark + unit;
  const auto body = [&](const std::string& text) -> std::optional<std::string> {
    std::optional<std::string> e = encoded(to, text);
    if (!e || !e->starts_with(mark)) return std::nullopt;
    return e->substr(mark.size());
  };
  for (const std::string c :
       {"A", "\u00E9", "\u20AC", "\u0416", "\u65E5", "\u4E2D", "\uD55C", "\u0E01", "\u05D0"}) {
    const std::optional<std::string> alone = body(c);
    if (!stateless || !alone) continue;
    stateless = body(c + c) == *alone + *alone && body(c + "\n") == *alone + unit &&
                body("\n" + c) == unit + *alone;
  }
  iconv_close(to);
  if (!stateless) return;
  d.line_feed = unit;
  d.mark = mark;
}

}  // namespace

bool names_utf8(std::string_view charset) {
  std::string plain;
  for (char c : charset)
    if (c != '-' && c != '_') plain += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return plain == "UTF8";
}

DecoderPtr open_decoder(const std::string& charset, const contact::CodePage& to) {
  NoDecoder why{};
  return open_decoder(charset, to, why);
}

DecoderPtr open_decoder(const std::string& charset, const contact::CodePage& to, NoDecoder& why) {
  DecoderPtr d(new Decoder);
  d->locale = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (d->locale == nullptr)
    d->locale = newlocale(LC_ALL_MASK, "C.utf8", static_cast<locale_t>(nullptr));
  if (!names_utf8(charset)) {
    d->to_utf8 = iconv_open("UTF-8", charset.c_str());
    if (d->to_utf8 == kNoConversion) {
      why = errno == EINVAL ? NoDecoder::UnknownCharset : NoDecoder::OutOfMemory;
      return nullptr;
    }
    learn_line_feeds(*d, charset);
  } else {
    d->line_feed.assign(1, '\n');
  }
  d->to_1252 = iconv_open((std::string(to.iconv) + "//TRANSLIT").c_str(), "UTF-8");
  d->hinting = to.iconv == contact::kWindows1252.iconv;
  // Both sets are always there: only the resources can lack.
  if (d->to_1252 == kNoConversion) {
    why = NoDecoder::OutOfMemory;
    return nullptr;
  }
  return d;
}

namespace {

// The code pages but Windows-1252 that hold the UTF-8 sequence as it is.
std::uint16_t pages_holding(Decoder& d, const char* seq, std::size_t n) {
  std::uint16_t fits = 0;
  for (std::size_t k = 1; k < d.others.size(); ++k) {
    if (d.others[k] == kNoConversion)
      d.others[k] = iconv_open(std::string(contact::kCodePages[k].iconv).c_str(), "UTF-8");
    if (d.others[k] == kNoConversion) continue;
    std::array<char, kLongestForm> out{};
    char* in = const_cast<char*>(seq);
    std::size_t in_left = n;
    char* put = out.data();
    std::size_t out_left = out.size();
    iconv(d.others[k], nullptr, nullptr, nullptr, nullptr);
    if (iconv(d.others[k], &in, &in_left, &put, &out_left) == 0 && in_left == 0)
      fits = static_cast<std::uint16_t>(fits | (1u << k));
  }
  return fits;
}

// Converts one whole UTF-8 sequence with iconv, under the decoder's locale.
Form convert_one(Decoder& d, const char* seq, std::size_t n, std::string& longer) {
  const locale_t before = uselocale(d.locale != nullptr ? d.locale : LC_GLOBAL_LOCALE);
  std::array<char, kLongestForm> out{};
  char* in = const_cast<char*>(seq);
  std::size_t in_left = n;
  char* put = out.data();
  std::size_t out_left = out.size();
  iconv(d.to_1252, nullptr, nullptr, nullptr, nullptr);
  const std::size_t r = iconv(d.to_1252, &in, &in_left, &put, &out_left);
  uselocale(before);
  Form f;
  if (r == static_cast<std::size_t>(-1) || in_left != 0) {
    f.state = Form::Invalid;
    return f;
  }
  f.state = Form::Known;
  f.approximated = r > 0;
  if (f.approximated &&
      std::find_first_of(out.data(), put, kCutting.begin(), kCutting.end()) != put) {
    out[0] = '?';
    put = out.data() + 1;
  }
  const auto size = static_cast<std::size_t>(put - out.data());
  f.line_feeds = static_cast<std::uint8_t>(std::count(out.data(), put, '\n'));
  if (f.approximated)
    d.fits = d.hinting ? static_cast<std::uint16_t>(d.fits & pages_holding(d, seq, n)) : 0;
  if (size <= f.bytes.size()) {
    f.size = static_cast<std::uint8_t>(size);
    std::memcpy(f.bytes.data(), out.data(), size);
  } else {
    longer.assign(out.data(), size);  // too long to keep: handed over as it is
    f.size = 0xFF;
  }
  return f;
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The form of the sequence of n bytes at s, remembered if it is a 2- or
// 3-byte one.
Form form_of(Decoder& d, const char* s, std::size_t n, std::string& longer) {
  const auto b = [&](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(s[i]));
  };
  // iconv takes code points past U+10FFFF, which UTF-8 does not have.
  if (b(0) > 0xF4 || (b(0) == 0xF4 && n > 1 && b(1) >= 0x90)) {
    Form invalid;
    invalid.state = Form::Invalid;
    return invalid;
  }
  Form* slot = nullptr;
  // Only a whole sequence has a slot: the first bytes of a longer one cut by
  // the end of the input would take another's.
  if (n == 2 && (b(0) & 0xE0) == 0xC0 && continuation(s[1]))
    slot = &d.two[((b(0) & 0x1F) << 6) | (b(1) & 0x3F)];
  if (n == 3 && (b(0) & 0xF0) == 0xE0 && continuation(s[1]) && continuation(s[2]))
    slot = &d.three[((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F)];
  if (slot == nullptr) return convert_one(d, s, n, longer);
  if (slot->state == Form::Unknown) {
    *slot = convert_one(d, s, n, longer);
    if (slot->size == 0xFF) {
      const Form f = *slot;
      slot->state = Form::Unknown;  // not kept
      return f;
    }
  }
  return *slot;
}

// The length of the UTF-8 sequence that this lead byte begins (1 for a
// byte that begins none, which iconv then refuses).
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The form of a byte that begins no UTF-8 sequence, read as Windows-1252;
// "?" for the five bytes that set leaves undefined.
Form stray_form(Decoder& d, char byte, std::string& longer) {
  const std::string utf8 = contact::utf8_from_windows_1252(std::string_view(&byte, 1));
  Form f = form_of(d, utf8.data(), utf8.size(), longer);
  if (f.state == Form::Known) return f;
  f = {};
  f.state = Form::Known;
  f.size = 1;
  f.bytes[0] = '?';
  return f;
}

// Copies the bytes below 0x80 at the front of `in`, at most n, counting the
// line feeds among them; returns how many. Up to 15 bytes past them may be
// written too.
std::size_t copy_ascii(const char* in, std::size_t n, char* out, std::uint64_t& line_feeds) {
  std::size_t i = 0;
#if defined(CSVBOOK_SSE2)
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
    if (high != 0) {
      const auto run = static_cast<unsigned>(__builtin_ctz(high));
      line_feeds += bits::sparse_count(lfs & ((1u << run) - 1));
      return i + run;
    }
    line_feeds += bits::sparse_count(lfs);
  }
#endif
  for (; i < n && static_cast<unsigned char>(in[i]) < 0x80; ++i) {
    out[i] = in[i];
    line_feeds += in[i] == '\n' ? 1 : 0;
  }
  return i;
}

// UTF-8 to Windows-1252.
Decoded from_utf8(Decoder& d, std::string_view in, bool eof, char* out, std::size_t room) {
  Decoded r;
  std::size_t i = 0;
  if (d.at_start) {
    if (in.size() < kByteOrderMark.size() && !eof && kByteOrderMark.starts_with(in)) return r;
    if (in.starts_with(kByteOrderMark)) i = kByteOrderMark.size();
    d.at_start = false;
  }
  std::size_t o = 0;
  std::string longer;
  while (i < in.size() && room - o > kLongestForm) {
    // Room for the run, the block written past it, and one character's form.
    const std::size_t most = std::min(in.size() - i, room - o - kLongestForm);
    const std::size_t run = copy_ascii(in.data() + i, most, out + o, d.counts.line_feeds);
    i += run;
    o += run;
    if (run == most) continue;
    std::size_t n = sequence_length(static_cast<unsigned char>(in[i]));
    if (i + n > in.size() && !eof) break;  // the rest comes with the next bytes
    Form f = form_of(d, in.data() + i, std::min(n, in.size() - i), longer);
    if (f.state != Form::Known && d.stray_as_1252 && d.to_utf8 == kNoConversion) {
      f = stray_form(d, in[i], longer);
      n = 1;
      if (d.counts.stray++ == 0) d.counts.stray_line = d.counts.line_feeds + 1;
    }
    if (f.state != Form::Known) {
      r.invalid = true;
      break;
    }
    if (f.size == 0xFF) {
      std::memcpy(out + o, longer.data(), longer.size());
      d.counts.line_feeds +=
          static_cast<std::uint64_t>(std::count(longer.begin(), longer.end(), '\n'));
      o += longer.size();
    } else {
      std::memcpy(out + o, f.bytes.data(), f.bytes.size());  // all of them: there is room
      o += f.size;
      d.counts.line_feeds += f.line_feeds;
    }
    i += n;
    if (f.approximated && d.counts.approximated++ == 0)
      d.counts.first_line = d.counts.line_feeds + 1;
  }
  r.used = i;
  r.made = o;
  return r;
}

// Any character set to UTF-8, into the decoder's own buffer.
bool to_utf8(Decoder& d, std::string_view in, bool eof, std::size_t& used) {
  const std::size_t had = d.utf8_end - d.utf8_at;
  if (had != 0) std::memmove(d.utf8.data(), d.utf8.data() + d.utf8_at, had);
  d.utf8_at = 0;
  // The buffer only grows, so it is filled once.
  if (d.utf8.size() < had + 4 * in.size() + 16) d.utf8.resize(had + 4 * in.size() + 16);
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* put = d.utf8.data() + had;
  std::size_t put_left = d.utf8.size() - had;
  const std::size_t r = iconv(d.to_utf8, &src, &src_left, &put, &put_left);
  const int error = errno;
  d.utf8_end = static_cast<std::size_t>(put - d.utf8.data());
  used = in.size() - src_left;
  if (r != static_cast<std::size_t>(-1)) return true;
  if (error == EINVAL) return !eof;  // a character cut by the end: more must come
  return false;
}

}  // namespace

Decoded decode(Decoder& d, std::string_view in, bool eof, char* out, std::size_t room) {
  if (d.to_utf8 == kNoConversion) return from_utf8(d, in, eof, out, room);
  // Only as much of the input as the output can surely take.
  Decoded r;
  if (d.utf8_end - d.utf8_at < room) {
    const std::string_view some = in.substr(0, room / 2);
    r.invalid = !to_utf8(d, some, eof && some.size() == in.size(), r.used);
  }
  const bool all_in = eof && r.used == in.size();
  const Decoded second = from_utf8(
      d, std::string_view(d.utf8.data() + d.utf8_at, d.utf8_end - d.utf8_at), all_in, out, room);
  d.utf8_at += second.used;
  r.made = second.made;
  // An invalid byte counts where the text before it has been given out.
  r.invalid = second.invalid || (r.invalid && d.utf8_at == d.utf8_end);
  return r;
}

DecodeCounts counts(const Decoder& d) {
  DecodeCounts c = d.counts;
  c.fits = d.fits;
  return c;
}

void read_stray_bytes(Decoder& d) { d.stray_as_1252 = true; }

void reset(Decoder& d) {
  if (d.to_utf8 != kNoConversion) iconv(d.to_utf8, nullptr, nullptr, nullptr, nullptr);
  d.utf8_at = d.utf8_end = 0;
  d.at_start = true;
  d.counts = {};
}

std::string_view line_feed_unit(const Decoder& d) { return d.line_feed; }

std::optional<std::string> resumption(const Decoder& d, std::string_view first_bytes) {
  if (d.line_feed.empty()) return std::nullopt;
  const std::string back(d.mark.rbegin(), d.mark.rend());
  if (first_bytes.starts_with(d.mark)) return d.mark;
  if (first_bytes.starts_with(back)) return back;
  return std::nullopt;
}

void take_byte_order(Decoder& d, std::string_view first_bytes) {
  if (d.line_feed.size() < 2 || d.mark.empty()) return;
  const std::string back(d.mark.rbegin(), d.mark.rend());
  if (first_bytes.starts_with(d.mark) || !first_bytes.starts_with(back)) return;
  d.mark = back;
  std::reverse(d.line_feed.begin(), d.line_feed.end());
}

void resume(Decoder& d, std::string_view lead) {
  reset(d);
  d.at_start = false;
  std::size_t used = 0;
  if (!lead.empty()) to_utf8(d, lead, false, used);
}

bool holds_nothing(const Decoder& d) { return d.utf8_at == d.utf8_end; }

const contact::CodePage* fitting_page(std::uint16_t fits) {
  for (std::size_t k = 0; k < contact::kCodePages.size(); ++k)
    if ((fits & (1u << k)) != 0) return &contact::kCodePages[k];
  return nullptr;
}

bool utf8_to_windows_1252(std::string_view text, std::string& out) {
  return utf8_to_code_page(text, contact::kWindows1252, out);
}

bool utf8_to_code_page(std::string_view text, const contact::CodePage& to, std::string& out) {
  const DecoderPtr d = open_decoder("UTF-8", to);
  if (!d) return false;
  out.assign(text.size() * 4 + kLongestForm + 1, '\0');
  const Decoded r = decode(*d, text, true, out.data(), out.size());
  out.resize(r.made);
  return !r.invalid && r.used == text.size();
}

}  // namespace csv
