#include "csv/standard.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include "csv/bits.hpp"
#include "csv/columns.hpp"

namespace csv {

namespace {

using Partial = StdReader::Partial;

enum State : std::uint8_t { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterClose };

StdStep fail(StdReader& r, StdError error, std::uint64_t line) {
  r.error = error;
  r.error_line = line;
  return StdStep::Error;
}

// Byte-order marks: UTF-8's is skipped, UTF-16's refused. Then a first line
// "sep=X", as spreadsheets write it, is passed over and names the separator.
StdStep look_at_start(StdReader& r, std::string_view in, bool eof, std::size_t& used) {
  if (!r.mark_done) {
    if (in.size() < 3 && !eof) return StdStep::More;
    r.mark_done = true;
    if (in.starts_with("\xEF\xBB\xBF")) {
      used += 3;
      in.remove_prefix(3);
    } else if (in.starts_with("\xFF\xFE") || in.starts_with("\xFE\xFF")) {
      return fail(r, StdError::Utf16, 1);
    }
  }
  constexpr std::string_view kSepLine = "sep=";
  // "sep=X" and its line break: at most 7 bytes.
  if (!eof && in.size() < kSepLine.size() + 3 &&
      kSepLine.starts_with(in.substr(0, kSepLine.size())))
    return StdStep::More;
  r.started = true;
  const std::size_t n = kSepLine.size() + 1;
  if (in.size() < n || !in.starts_with(kSepLine) || !is_separator(in[n - 1]))
    return StdStep::Record;
  if (in.size() > n && in[n] != '\n' && in[n] != '\r') return StdStep::Record;
  if (!r.sep_fixed) r.sep = in[n - 1];
  r.sep_line = true;
  used += n;
  if (in.size() > n) {
    ++used;
    ++r.line;
    r.after_cr = in[n] == '\r';
  }
  return StdStep::Record;  // go on
}

// ---- Byte by byte: any record, any length, every error.

void begin_field(StdReader& r) {
  Partial& p = r.partial;
  p.state = FieldStart;
  p.field_empty = true;
  p.spaces = 0;
  p.name.clear();
  p.name_size = 0;
  p.keep = r.on_name || (p.cursor < r.kept.size() && r.kept[p.cursor] == p.column);
}

void begin_record(StdReader& r) {
  Partial& p = r.partial;
  p.active = true;
  p.start_line = r.line;
  p.column = 1;
  p.cursor = 0;
  p.record_empty = true;
  p.quoted_cr = false;
  p.owned.resize(r.kept.size());
  for (std::string& text : p.owned) text.clear();
  begin_field(r);
}

// Adds a byte of text to the field; false if a kept field grows too long.
bool add(StdReader& r, char c) {
  Partial& p = r.partial;
  p.field_empty = false;
  if (!p.keep) return true;
  if (r.on_name) {
    if (p.name_size++ < kMaxName) p.name += c;
    return true;
  }
  std::string& text = p.owned[p.cursor];
  if (text.size() >= kMaxField) return false;
  text += c;
  return true;
}

// Spaces inside an unquoted field are text once something follows them.
bool add_after_spaces(StdReader& r, char c) {
  Partial& p = r.partial;
  for (; p.spaces > 0; --p.spaces)
    if (!add(r, ' ')) return false;
  return add(r, c);
}

void end_field(StdReader& r) {
  Partial& p = r.partial;
  if (p.keep) {
    if (r.on_name)
      r.on_name(p.column, p.name, p.name_size);
    else
      ++p.cursor;
  }
  p.record_empty = p.record_empty && p.field_empty;
  ++p.column;
  begin_field(r);
}

// Ends the record at a line break (or the end of the input); Record, or
// End for a record that is skipped.
StdStep end_record(StdReader& r, char ending) {
  Partial& p = r.partial;
  end_field(r);
  p.active = false;
  if (ending == '\r') r.after_cr = true;
  if (ending != '\0') ++r.line;
  if (p.record_empty) {
    ++r.skipped;
    return StdStep::End;
  }
  r.record_line = p.start_line;
  r.texts.resize(r.kept.size());
  for (std::size_t i = 0; i < r.kept.size(); ++i) r.texts[i] = p.owned[i];
  return StdStep::Record;
}

// Reads on in the record begun, byte by byte. End means a skipped record.
StdStep read_bytes(StdReader& r, std::string_view in, bool eof, std::size_t& used) {
  Partial& p = r.partial;
  if (!p.active) begin_record(r);
  const char sep = r.sep;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '\0') return fail(r, StdError::ZeroByte, p.start_line);
    const bool line_break = c == '\r' || c == '\n';
    switch (p.state) {
      case FieldStart:
        if (c == ' ') break;
        if (c == '"') {
          p.state = Quoted;
          break;
        }
        p.state = Unquoted;
        [[fallthrough]];
      case Unquoted:
        if (c == sep) {
          end_field(r);
        } else if (line_break) {
          used = i + 1;
          return end_record(r, c);
        } else if (c == ' ') {
          ++p.spaces;
        } else if (!add_after_spaces(r, c)) {
          return fail(r, StdError::FieldTooLong, p.start_line);
        }
        break;
      case Quoted:
        if (c == '"') {
          p.state = QuoteInQuoted;
          p.quoted_cr = false;
          break;
        }
        // Line breaks inside quotes are text, and lines of the input.
        if (c == '\n' && !p.quoted_cr) ++r.line;
        if (c == '\r') ++r.line;
        p.quoted_cr = c == '\r';
        if (!add(r, c)) return fail(r, StdError::FieldTooLong, p.start_line);
        break;
      case QuoteInQuoted:
        if (c == '"') {  // "" inside quotes is one quote
          p.state = Quoted;
          if (!add(r, c)) return fail(r, StdError::FieldTooLong, p.start_line);
          break;
        }
        p.state = AfterClose;
        [[fallthrough]];
      case AfterClose:
        if (c == ' ') break;
        if (c == sep) {
          end_field(r);
          break;
        }
        if (line_break) {
          used = i + 1;
          return end_record(r, c);
        }
        return fail(r, StdError::TextAfterQuote, p.start_line);
    }
  }
  used = in.size();
  if (!eof) return StdStep::More;
  if (p.state == Quoted) return fail(r, StdError::Unterminated, p.start_line);
  return end_record(r, '\0');
}

// ---- Where the record lies: a record whose quotes all enclose whole fields
// (each opens a field, closes one just before a separator or the record's
// end, or is doubled inside quotes), with no zero byte and some text that is
// neither separator, quote nor space, is cut from 64-byte masks.

struct Marks {
  std::uint64_t sep = 0;
  std::uint64_t quote = 0;
  std::uint64_t cr = 0;
  std::uint64_t lf = 0;
  std::uint64_t zero = 0;
};

// Whether a record has a byte that is neither separator, quote nor space:
// if not, it may be empty, and byte by byte tells. Nearly every record has
// one at its start.
bool has_text(const char* b, const char* e, char sep) {
  for (; b < e; ++b)
    if (*b != sep && *b != '"' && *b != ' ') return true;
  return false;
}

[[gnu::always_inline]] inline Marks mark64(const char* bytes, char sep) {
  Marks m;
#if defined(CSVBOOK_SSE2)
  using bits::block_bits;
  const __m128i s = _mm_set1_epi8(sep);
  const __m128i q = _mm_set1_epi8('"');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  __m128i v[4];
  __m128i least = _mm_set1_epi8(-1);
  for (int b = 0; b < 4; ++b) {
    v[b] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * b));
    const __m128i eq_sep = _mm_cmpeq_epi8(v[b], s);
    const __m128i eq_quote = _mm_cmpeq_epi8(v[b], q);
    m.sep |= block_bits(eq_sep, b);
    m.quote |= block_bits(eq_quote, b);
    m.cr |= block_bits(_mm_cmpeq_epi8(v[b], cr), b);
    m.lf |= block_bits(_mm_cmpeq_epi8(v[b], lf), b);
    least = _mm_min_epu8(least, v[b]);
  }
  // Zero bytes hardly ever come: their places only where there are some.
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) != 0) [[unlikely]]
    for (int b = 0; b < 4; ++b) m.zero |= block_bits(_mm_cmpeq_epi8(v[b], zero), b);
#else
  for (unsigned i = 0; i < 64; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << i;
    const char c = bytes[i];
    if (c == sep) m.sep |= bit;
    if (c == '"') m.quote |= bit;
    if (c == '\r') m.cr |= bit;
    if (c == '\n') m.lf |= bit;
    if (c == '\0') m.zero |= bit;
  }
#endif
  return m;
}

using Cut = StdCut;

enum class Fast { Found, More, Slow };

Fast find_record(std::string_view in, bool eof, char sep, Cut& cut) {
  const std::size_t limit = std::min(in.size(), kFastRecord);
  std::uint64_t odd = 0;          // all ones while a quote is open
  std::uint64_t start_carry = 1;  // a field starts at position 0
  std::uint64_t close_carry = 0;
  std::uint64_t cr_carry = 0;
  std::uint64_t bad = 0;
  bool ended = false;
  for (std::size_t w = 0; 64 * w < limit && !ended; ++w) {
    const Marks m = mark64(in.data() + 64 * w, sep);
    std::uint64_t in_record = bits::below(limit - 64 * w);
    const std::uint64_t quotes = m.quote & in_record;
    const std::uint64_t inside = bits::prefix_parity(quotes) ^ odd;  // opening quote included
    odd = bits::spread_top(inside);
    const std::uint64_t ends = (m.cr | m.lf) & ~inside & in_record;
    if (ends != 0) {
      const auto e = static_cast<std::size_t>(std::countr_zero(ends));
      in_record = bits::below(e);
      cut.length = 64 * w + e;
      cut.line_break = ended = true;
    }
    const std::uint64_t seps = m.sep & ~inside & in_record;
    const std::uint64_t starts = (seps << 1) | start_carry;
    start_carry = seps >> 63;
    const std::uint64_t opens = quotes & inside & in_record;
    const std::uint64_t closes = quotes & ~inside & in_record;
    const std::uint64_t after_close = (closes << 1) | close_carry;
    close_carry = closes >> 63;
    bad |= (opens & ~(starts | after_close)) | (after_close & in_record & ~(seps | opens)) |
           (m.zero & in_record);
    const std::uint64_t lfs = m.lf & inside & in_record;
    const std::uint64_t crs = m.cr & inside & in_record;
    const std::uint64_t crlf = ((crs << 1) | cr_carry) & lfs;
    cr_carry = crs >> 63;
    cut.breaks += bits::sparse_count((lfs | crs) & ~crlf);
    cut.seps[w] = seps;
    cut.doubled[w] = opens & after_close;
    cut.any_doubled = cut.any_doubled || cut.doubled[w] != 0;
  }
  if (!ended) {
    // The record goes on past what is here: more may come, or it is long.
    if (!eof) return in.size() < kFastRecord ? Fast::More : Fast::Slow;
    if (in.size() > kFastRecord || odd != 0) return Fast::Slow;
    cut.length = in.size();
    cut.line_break = false;
  }
  return bad == 0 && has_text(in.data(), in.data() + cut.length, sep) ? Fast::Found : Fast::Slow;
}

}  // namespace

std::string_view std_unescaped(StdReader& r, const StdCut& cut, std::size_t b, std::size_t e) {
  const char* const s = cut.record;
  bool doubled = false;
  for (std::size_t w = b / 64; w <= (e - 1) / 64 && b < e; ++w) {
    std::uint64_t d = cut.doubled[w];
    if (w == b / 64) d &= ~bits::below(b % 64);
    if (w == (e - 1) / 64) d &= bits::below((e - 1) % 64 + 1);
    doubled = doubled || d != 0;
  }
  if (!doubled) return {s + b, e - b};
  // The runs between the second quotes of each "".
  const std::size_t from = r.unescaped.size();
  std::size_t run = b;
  for (std::size_t w = b / 64; 64 * w < e; ++w) {
    for (std::uint64_t d = cut.doubled[w]; d != 0; d &= d - 1) {
      const std::size_t q = 64 * w + static_cast<std::size_t>(std::countr_zero(d));
      if (q < run || q >= e) continue;
      r.unescaped.append(s + run, q - run);
      run = q + 1;
    }
  }
  r.unescaped.append(s + run, e - run);
  return std::string_view(r.unescaped).substr(from);
}

namespace {

void keep_texts(StdReader& r, std::string_view in, const Cut& cut) {
  const std::size_t wanted = r.kept.size();
  r.texts.resize(wanted);
  std::string_view* const texts = r.texts.data();
  const std::size_t* const kept = r.kept.data();
  if (cut.any_doubled) {
    r.unescaped.clear();
    r.unescaped.reserve(kFastRecord);  // views into it stay valid
  }
  std::size_t cursor = 0;
  std::size_t column = 1;
  std::size_t b = 0;
  for (std::size_t w = 0; 64 * w < cut.length; ++w) {
    for (std::uint64_t s = cut.seps[w]; s != 0; s &= s - 1) {
      const std::size_t e = 64 * w + static_cast<std::size_t>(std::countr_zero(s));
      if (kept[cursor] == column) {
        texts[cursor] = std_field_text(r, cut, b, e);
        if (++cursor == wanted) return;
      }
      ++column;
      b = e + 1;
    }
  }
  if (kept[cursor] == column) texts[cursor++] = std_field_text(r, cut, b, cut.length);
  // The columns the record lacks are empty; like every text, they point into the input.
  for (; cursor < wanted; ++cursor) texts[cursor] = std::string_view(in.data(), 0);
}

// The ends of a cut record's first fields.
void cut_fields(Cut& cut) {
  std::size_t n = 0;
  for (std::size_t w = 0; 64 * w < cut.length; ++w) {
    for (std::uint64_t s = cut.seps[w]; s != 0; s &= s - 1) {
      if (n == cut.wanted) {
        cut.fields = n;
        return;
      }
      cut.end[n++] =
          static_cast<std::uint16_t>(64 * w + static_cast<std::size_t>(std::countr_zero(s)));
    }
  }
  if (n < cut.wanted) cut.end[n++] = static_cast<std::uint16_t>(cut.length);
  cut.fields = n;
}

// A record cut where it lies: its ends in `cut` if `keep_cut`, else its
// kept texts.
Fast fast_record(StdReader& r, std::string_view in, bool eof, std::size_t& used, Cut& cut,
                 bool keep_cut) {
  cut.any_doubled = false;
  cut.breaks = 0;
  const Fast found = find_record(in, eof, r.sep, cut);
  if (found != Fast::Found) return found;
  cut.record = in.data();
  r.record_line = r.line;
  r.line += cut.breaks + (cut.line_break ? 1 : 0);
  used = cut.length + (cut.line_break ? 1 : 0);
  if (cut.line_break && in[cut.length] == '\r') r.after_cr = true;
  if (cut.any_doubled) {
    r.unescaped.clear();
    r.unescaped.reserve(kFastRecord);  // views into it stay valid
  }
  if (keep_cut)
    cut_fields(cut);
  else if (r.texts_wanted && !r.kept.empty())
    keep_texts(r, in, cut);
  else
    r.texts.assign(r.kept.size(), {});  // not read
  return Fast::Found;
}

// std_next; with `cut`, a record cut where it lies is left there.
StdStep next_record(StdReader& r, std::string_view pending, bool eof, std::size_t& used, Cut* cut) {
  used = 0;
  Cut local;
  for (;;) {
    const std::string_view in = pending.substr(used);
    if (!r.started) {
      const StdStep step = look_at_start(r, in, eof, used);
      if (step != StdStep::Record) return step;
      continue;
    }
    if (!r.partial.active) {
      if (in.empty()) return eof ? StdStep::End : StdStep::More;
      // A line feed after a record's carriage return belongs to its ending.
      if (r.after_cr) {
        r.after_cr = false;
        if (in[0] == '\n') ++used;
        continue;
      }
      if (!r.on_name) {
        std::size_t n = 0;
        const Fast fast = fast_record(r, in, eof, n, cut ? *cut : local, cut != nullptr);
        used += n;
        if (fast == Fast::Found) return StdStep::Record;
        if (fast == Fast::More) return StdStep::More;
      }
    }
    if (cut) cut->record = nullptr;
    std::size_t n = 0;
    const StdStep step = read_bytes(r, in, eof, n);
    used += n;
    if (step != StdStep::End) return step;
    // A skipped record: on to the next.
  }
}

// ---- Counting: records found block by block over the masks, as many as a
// stretch of input holds, without cutting them. A record that needs a closer
// look (a stray quote, a zero byte, no text byte, or a great length) is left
// to std_next, and the count goes on after it.

enum class Scan { More, End, Closer };

// Counts the records from the front of `in`, which starts at a record;
// `used` is set to where it stopped, at a record's start.
Scan scan_records(StdReader& r, std::string_view in, bool eof, std::size_t& used,
                  std::uint64_t& records) {
  std::size_t rec = 0;          // where the current record starts
  std::uint64_t line = r.line;  // the line it starts on
  std::uint64_t breaks = 0;     // line breaks in it so far
  bool bad_seen = false;
  std::uint64_t odd = 0;          // all ones while a quote is open
  std::uint64_t start_carry = 1;  // a field starts at position 0
  std::uint64_t close_carry = 0;
  std::uint64_t cr_carry = 0;
  const auto stop = [&](Scan how) {
    used = rec;
    r.line = line;
    r.after_cr = rec > 0 && in[rec - 1] == '\r';
    return how;
  };
  for (std::size_t base = 0; base < in.size(); base += 64) {
    const Marks m = mark64(in.data() + base, r.sep);
    const std::uint64_t valid = bits::below(in.size() - base);
    const std::uint64_t quotes = m.quote & valid;
    const std::uint64_t inside = bits::prefix_parity(quotes) ^ odd;  // opening quote included
    odd = bits::spread_top(inside);
    const std::uint64_t ends = (m.cr | m.lf) & ~inside & valid;
    const std::uint64_t seps = m.sep & ~inside & valid;
    const std::uint64_t starts = ((seps | ends) << 1) | start_carry;
    start_carry = (seps | ends) >> 63;
    const std::uint64_t opens = quotes & inside;
    const std::uint64_t closes = quotes & ~inside;
    const std::uint64_t after_close = (closes << 1) | close_carry;
    close_carry = closes >> 63;
    const std::uint64_t bad = (opens & ~(starts | after_close)) |
                              (after_close & valid & ~(seps | opens | ends)) | (m.zero & valid);
    const std::uint64_t lf_of_crlf = m.lf & ((m.cr << 1) | cr_carry);
    cr_carry = m.cr >> 63;
    const std::uint64_t line_breaks = (m.cr | m.lf) & ~lf_of_crlf & valid;
    std::size_t from = rec > base ? rec - base : 0;  // the current record's first bit here
    for (std::uint64_t e_bits = ends; e_bits != 0; e_bits &= e_bits - 1) {
      const auto e = static_cast<std::size_t>(std::countr_zero(e_bits));
      const std::uint64_t part = bits::below(e) & ~bits::below(from);
      const std::size_t length = base + e - rec;
      if (length != 0) {
        if (bad_seen || (bad & part) != 0 || length > kMaxField ||
            !has_text(in.data() + rec, in.data() + rec + length, r.sep))
          return stop(Scan::Closer);
        ++records;
      } else if (((lf_of_crlf >> e) & 1) == 0) {
        ++r.skipped;  // a record with no bytes; the line feed of a CRLF is none
      }
      breaks += bits::sparse_count(line_breaks & (part | (std::uint64_t{1} << e)));
      line += breaks;
      breaks = 0;
      rec = base + e + 1;
      from = e + 1;
      bad_seen = false;
    }
    const std::uint64_t rest = ~bits::below(from);
    bad_seen = bad_seen || (bad & rest) != 0;
    breaks += bits::sparse_count(line_breaks & rest);
    if (bad_seen || base + 64 - rec > kMaxField) return stop(Scan::Closer);
  }
  if (rec == in.size()) return stop(eof ? Scan::End : Scan::More);
  if (!eof) return stop(Scan::More);
  // The last record ends with the input.
  if (odd != 0 || bad_seen || !has_text(in.data() + rec, in.data() + in.size(), r.sep))
    return stop(Scan::Closer);
  ++records;
  rec = in.size();
  line += breaks;
  return stop(Scan::End);
}

}  // namespace

StdStep std_next(StdReader& r, std::string_view pending, bool eof, std::size_t& used) {
  return next_record(r, pending, eof, used, nullptr);
}

StdStep std_next_cut(StdReader& r, std::string_view pending, bool eof, std::size_t& used,
                     StdCut& cut) {
  return next_record(r, pending, eof, used, &cut);
}

StdStep std_read_start(StdReader& r, std::string_view pending, bool eof, std::size_t& used) {
  used = 0;
  return r.started ? StdStep::Record : look_at_start(r, pending, eof, used);
}

StdStep std_count(StdReader& r, std::string_view pending, bool eof, std::size_t& used,
                  std::uint64_t& records) {
  used = 0;
  for (;;) {
    const std::string_view in = pending.substr(used);
    if (r.started && !r.after_cr && !r.partial.active && !r.on_name) {
      std::size_t n = 0;
      const Scan scan = scan_records(r, in, eof, n, records);
      used += n;
      if (scan == Scan::More) return StdStep::More;
      if (scan == Scan::End) return StdStep::End;
    }
    std::size_t n = 0;
    const StdStep step = std_next(r, pending.substr(used), eof, n);
    used += n;
    if (step != StdStep::Record) return step;
    ++records;
  }
}

namespace {

// The fields of the first records of `text` with `sep` as the separator, up
// to the first record that is cut off or faulty.
std::vector<std::size_t> fields_of_records(std::string_view text, bool eof, char sep) {
  StdReader r;
  r.sep = sep;
  r.sep_fixed = true;
  std::size_t columns = 0;
  r.on_name = [&columns](std::size_t column, std::string_view, std::size_t) { columns = column; };
  std::vector<std::size_t> fields;
  std::size_t used = 0;
  if (std_read_start(r, text, eof, used) != StdStep::Record) return fields;
  text.remove_prefix(used);
  while (fields.size() < kSeparatorRecords) {
    columns = 0;
    const StdStep step = std_next(r, text, eof, used);
    // A header longer than the text counts as far as it goes.
    if (step == StdStep::More && fields.empty() && columns > 0) fields.push_back(columns);
    if (step != StdStep::Record) break;
    text.remove_prefix(used);
    fields.push_back(columns);
  }
  return fields;
}

// The fields that each separator gives the header, or 0 where a record
// after it (up to kSeparatorFollowers of them) has more. The header is the
// first record to which some separator gives more than one field (notes or
// a title may come first), or else the first record.
std::array<std::size_t, kFoundSeparators.size()> header_fields(
    const std::array<std::vector<std::size_t>, kFoundSeparators.size()>& fields) {
  std::size_t header = 0;
  const auto several = [&](std::size_t i) {
    return std::any_of(fields.begin(), fields.end(),
                       [i](const std::vector<std::size_t>& f) { return i < f.size() && f[i] > 1; });
  };
  while (header < kSeparatorRecords && !several(header)) ++header;
  if (header == kSeparatorRecords) header = 0;
  std::array<std::size_t, kFoundSeparators.size()> counts{};
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::vector<std::size_t>& f = fields[k];
    if (header >= f.size()) continue;
    const std::size_t last = std::min(f.size(), header + kSeparatorFollowers + 1);
    const bool fewer = std::all_of(f.begin() + static_cast<std::ptrdiff_t>(header),
                                   f.begin() + static_cast<std::ptrdiff_t>(last),
                                   [&](std::size_t n) { return n <= f[header]; });
    counts[k] = fewer ? f[header] : 0;
  }
  return counts;
}

}  // namespace

char std_find_separator(std::string_view text, bool eof) {
  std::array<std::vector<std::size_t>, kFoundSeparators.size()> fields;
  for (std::size_t k = 0; k < fields.size(); ++k)
    fields[k] = fields_of_records(text, eof, kFoundSeparators[k]);
  const auto counts = header_fields(fields);
  // The first of the most wins a tie.
  return kFoundSeparators[static_cast<std::size_t>(std::max_element(counts.begin(), counts.end()) -
                                                   counts.begin())];
}

bool std_at_record_start(const StdReader& r) {
  return r.started && !r.partial.active && !r.after_cr && !r.on_name;
}

std::string_view std_private_text(std::string_view value) {
  if (value.empty() || value.size() > 9) return value;
  // Only these letters begin a word below.
  const char first = static_cast<char>(value[0] | 0x20);
  if (std::string_view("yxowjvs").find(first) == std::string_view::npos) return value;
  static constexpr std::array<std::string_view, 13> kTrue = {
      "yes", "y",  "x",         "on",   "wahr", "ja",  "vrai",
      "oui", "si", "verdadero", "vero", "waar", "sant"};
  for (std::string_view word : kTrue) {
    if (word.size() != value.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < word.size() && same; ++i) {
      const char c = value[i];
      same = ascii_lower(c) == word[i];
    }
    if (same) return "1";
  }
  return value;
}

}  // namespace csv
