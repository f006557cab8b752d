#include "csv/standard.hpp"

#include <algorithm>
#include <array>
#include <bit>

#include "csv/bits.hpp"
#include "csv/columns.hpp"
#include "csv/scan.hpp"

namespace csv {

namespace {

using Partial = StdReader::Partial;

enum State : std::uint8_t { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterClose };

Step fail(StdReader& r, error::Kind error, std::uint64_t line) {
  r.error = error;
  r.error_line = line;
  return Step::Error;
}

// Byte-order marks: UTF-8's is skipped, UTF-16's refused. Then a first line
// "sep=X", as spreadsheets write it, is passed over and names the separator.
Step look_at_start(StdReader& r, std::string_view in, bool eof, std::size_t& used) {
  if (!r.mark_done) {
    if (in.size() < 3 && !eof) return Step::More;
    r.mark_done = true;
    if (in.starts_with("\xEF\xBB\xBF")) {
      used += 3;
      in.remove_prefix(3);
    } else if (in.starts_with("\xFF\xFE") || in.starts_with("\xFE\xFF")) {
      return fail(r, error::Kind::Utf16, 1);
    }
  }
  constexpr std::string_view kSepLine = "sep=";
  // "sep=X" and its line break: at most 7 bytes.
  if (!eof && in.size() < kSepLine.size() + 3 &&
      kSepLine.starts_with(in.substr(0, kSepLine.size())))
    return Step::More;
  r.started = true;
  const std::size_t n = kSepLine.size() + 1;
  if (in.size() < n || !in.starts_with(kSepLine) || !is_separator(in[n - 1])) return Step::Record;
  if (in.size() > n && in[n] != '\n' && in[n] != '\r') return Step::Record;
  if (!r.sep_fixed) r.sep = in[n - 1];
  r.sep_line = true;
  used += n;
  if (in.size() > n) {
    ++used;
    ++r.line;
    r.after_cr = in[n] == '\r';
  }
  return Step::Record;  // go on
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
  if (text.size() >= kMaxField) {
    const std::size_t most = p.cursor < r.longest.size() ? r.longest[p.cursor] : 0;
    if (most == 0) return false;
    if (text.size() >= most) return true;  // the rest is not needed
  }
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
Step end_record(StdReader& r, char ending) {
  Partial& p = r.partial;
  end_field(r);
  p.active = false;
  if (ending == '\r') r.after_cr = true;
  if (ending != '\0') ++r.line;
  if (p.record_empty) {
    ++r.skipped;
    return Step::End;
  }
  r.record_line = p.start_line;
  r.texts.resize(r.kept.size());
  for (std::size_t i = 0; i < r.kept.size(); ++i) r.texts[i] = p.owned[i];
  return Step::Record;
}

// Reads on in the record begun, byte by byte. End means a skipped record.
Step read_bytes(StdReader& r, std::string_view in, bool eof, std::size_t& used) {
  Partial& p = r.partial;
  if (!p.active) begin_record(r);
  const char sep = r.sep;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '\0') return fail(r, error::Kind::ZeroByte, p.start_line);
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
          return fail(r, error::Kind::FieldTooLong, p.start_line);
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
        if (!add(r, c)) return fail(r, error::Kind::FieldTooLong, p.start_line);
        break;
      case QuoteInQuoted:
        if (c == '"') {  // "" inside quotes is one quote
          p.state = Quoted;
          if (!add(r, c)) return fail(r, error::Kind::FieldTooLong, p.start_line);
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
        return fail(r, error::Kind::TextAfterQuote, p.start_line);
    }
  }
  used = in.size();
  if (!eof) return Step::More;
  if (p.state == Quoted) return fail(r, error::Kind::Unterminated, p.start_line);
  return end_record(r, '\0');
}

// ---- Where the record lies: a record whose quotes all enclose whole fields
// (each opens a field, closes one just before a separator or the record's
// end, or is doubled inside quotes), with no zero byte and some text that is
// neither separator, quote nor space, is cut from 64-byte masks.

// Whether a record has a byte that is neither separator, quote nor space:
// if not, it may be empty, and byte by byte tells. Nearly every record has
// one at its start.
bool has_text(const char* b, const char* e, char sep) {
  for (; b < e; ++b)
    if (*b != sep && *b != '"' && *b != ' ') return true;
  return false;
}

// The bytes where quotes break the rules of a record cut where it lies: a
// quote that opens a text anywhere but at a field's start or just after a
// closing one (a doubled quote), anything but a separator, a line break or
// a doubled quote after a closing quote, and a zero byte.
[[gnu::always_inline]] inline std::uint64_t misquoted(const scan::Masks& m) {
  return (m.opens & ~(m.starts | m.after_close)) | (m.after_close & ~(m.sep | m.opens | m.ends)) |
         m.zero;
}

using Cut = StdCut;

enum class Fast { Found, More, Slow };

Fast find_record(std::string_view in, bool eof, char sep, Cut& cut) {
  const std::size_t limit = std::min(in.size(), kFastRecord);
  scan::QuoteScanner scanner(sep);
  std::uint64_t bad = 0;
  bool ended = false;
  for (std::size_t w = 0; 64 * w < limit && !ended; ++w) {
    const scan::Masks m = scanner.next(in.data() + 64 * w, bits::below(limit - 64 * w));
    std::uint64_t in_record = ~std::uint64_t{0};
    if (m.ends != 0) {
      const auto e = static_cast<std::size_t>(std::countr_zero(m.ends));
      in_record = bits::below(e);
      cut.length = 64 * w + e;
      cut.line_break = ended = true;
    }
    bad |= misquoted(m) & in_record;
    const std::uint64_t breaks = (m.lf | m.cr) & m.inside & in_record;
    cut.breaks += bits::sparse_count(breaks & ~m.lf_after_cr);
    cut.seps[w] = m.sep & in_record;
    cut.doubled[w] = m.opens & m.after_close & in_record;
    cut.any_doubled = cut.any_doubled || cut.doubled[w] != 0;
  }
  if (!ended) {
    // The record goes on past what is here: more may come, or it is long.
    if (!eof) return in.size() < kFastRecord ? Fast::More : Fast::Slow;
    if (in.size() > kFastRecord || scanner.in_quotes()) return Fast::Slow;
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

// The bits set in x, without the library's call for a processor that may
// lack the instruction.
std::size_t count_bits(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<std::size_t>((x * 0x0101010101010101) >> 56);
}

// Where the n-th separator (from 1) of a cut record is, from word `w` on
// (n counted from there), or its length if it has fewer; whole words of
// separators are passed over by their count.
std::size_t nth_separator(const StdCut& cut, std::size_t n, std::size_t w = 0) {
  const std::size_t words = (cut.length + 63) / 64;
  for (; w < words; ++w) {
    std::uint64_t seps = cut.seps[w];
    const std::size_t here = count_bits(seps);
    if (here < n) {
      n -= here;
      continue;
    }
    for (; n > 1; --n) seps &= seps - 1;
    return 64 * w + static_cast<std::size_t>(std::countr_zero(seps));
  }
  return cut.length;
}

}  // namespace

std::string_view std_cut_field(StdReader& r, const StdCut& cut, std::size_t k) {
  if (k >= 1 && k <= cut.fields) return std_cut_text(r, cut, k);
  if (k == 0) return {cut.record, 0};
  // Field k starts after the (k - 1)th separator and ends at the next.
  std::size_t b = 0;
  std::size_t e = 0;
  if (k == 1) {
    e = nth_separator(cut, 1);
  } else {
    b = nth_separator(cut, k - 1);
    if (b == cut.length) return {cut.record, 0};  // past the last field
    ++b;
    // The next separator in the same word, or the first of a later one.
    const std::uint64_t after = b % 64 == 0 ? 0 : cut.seps[b / 64] & ~bits::below(b % 64);
    e = after != 0 ? 64 * (b / 64) + static_cast<std::size_t>(std::countr_zero(after))
                   : nth_separator(cut, 1, (b + 63) / 64);
  }
  return std_field_text(r, cut, b, e);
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
  // Where every column is kept, as a wide export's are for the note, each
  // field is taken as it comes.
  if (kept[wanted - 1] == wanted) {
    const bool all = scan::each_mark(cut.seps.data(), (cut.length + 63) / 64, [&](std::size_t e) {
      texts[cursor] = std_field_text(r, cut, b, e);
      b = e + 1;
      return ++cursor < wanted;
    });
    if (all) texts[cursor++] = std_field_text(r, cut, b, cut.length);
    for (; cursor < wanted; ++cursor) texts[cursor] = std::string_view(in.data(), 0);
    return;
  }
  const bool all = scan::each_mark(cut.seps.data(), (cut.length + 63) / 64, [&](std::size_t e) {
    if (kept[cursor] == column) {
      texts[cursor] = std_field_text(r, cut, b, e);
      if (++cursor == wanted) return false;
    }
    ++column;
    b = e + 1;
    return true;
  });
  if (!all) return;
  if (kept[cursor] == column) texts[cursor++] = std_field_text(r, cut, b, cut.length);
  // The columns the record lacks are empty; like every text, they point into the input.
  for (; cursor < wanted; ++cursor) texts[cursor] = std::string_view(in.data(), 0);
}

// The ends of a cut record's first fields.
void cut_fields(Cut& cut) {
  std::size_t n = 0;
  const bool all = scan::each_mark(cut.seps.data(), (cut.length + 63) / 64, [&](std::size_t e) {
    if (n == cut.wanted) return false;
    cut.end[n++] = static_cast<std::uint16_t>(e);
    return true;
  });
  if (all && n < cut.wanted) cut.end[n++] = static_cast<std::uint16_t>(cut.length);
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
Step next_record(StdReader& r, std::string_view pending, bool eof, std::size_t& used, Cut* cut) {
  used = 0;
  Cut local;
  for (;;) {
    const std::string_view in = pending.substr(used);
    if (!r.started) {
      const Step step = look_at_start(r, in, eof, used);
      if (step != Step::Record) return step;
      continue;
    }
    if (!r.partial.active) {
      if (in.empty()) return eof ? Step::End : Step::More;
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
        if (fast == Fast::Found) return Step::Record;
        if (fast == Fast::More) return Step::More;
      }
    }
    if (cut) cut->record = nullptr;
    std::size_t n = 0;
    const Step step = read_bytes(r, in, eof, n);
    used += n;
    if (step != Step::End) return step;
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
  scan::QuoteScanner scanner(r.sep);
  const auto stop = [&](Scan how) {
    used = rec;
    r.line = line;
    r.after_cr = rec > 0 && in[rec - 1] == '\r';
    return how;
  };
  for (std::size_t base = 0; base < in.size(); base += 64) {
    const scan::Masks m = scanner.next(in.data() + base, bits::below(in.size() - base));
    const std::uint64_t ends = m.ends;
    const std::uint64_t bad = misquoted(m);
    const std::uint64_t lf_of_crlf = m.lf_after_cr;
    const std::uint64_t line_breaks = (m.cr | m.lf) & ~lf_of_crlf;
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
  if (scanner.in_quotes() || bad_seen || !has_text(in.data() + rec, in.data() + in.size(), r.sep))
    return stop(Scan::Closer);
  ++records;
  rec = in.size();
  line += breaks;
  return stop(Scan::End);
}

}  // namespace

Step std_next(StdReader& r, std::string_view pending, bool eof, std::size_t& used) {
  return next_record(r, pending, eof, used, nullptr);
}

Step std_next_cut(StdReader& r, std::string_view pending, bool eof, std::size_t& used,
                  StdCut& cut) {
  return next_record(r, pending, eof, used, &cut);
}

Step std_read_start(StdReader& r, std::string_view pending, bool eof, std::size_t& used) {
  used = 0;
  return r.started ? Step::Record : look_at_start(r, pending, eof, used);
}

Step std_count(StdReader& r, std::string_view pending, bool eof, std::size_t& used,
               std::uint64_t& records) {
  used = 0;
  for (;;) {
    const std::string_view in = pending.substr(used);
    if (r.started && !r.after_cr && !r.partial.active && !r.on_name) {
      std::size_t n = 0;
      const Scan scan = scan_records(r, in, eof, n, records);
      used += n;
      if (scan == Scan::More) return Step::More;
      if (scan == Scan::End) return Step::End;
    }
    std::size_t n = 0;
    const Step step = std_next(r, pending.substr(used), eof, n);
    used += n;
    if (step != Step::Record) return step;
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
  if (std_read_start(r, text, eof, used) != Step::Record) return fields;
  text.remove_prefix(used);
  while (fields.size() < kSeparatorRecords) {
    columns = 0;
    const Step step = std_next(r, text, eof, used);
    // A header longer than the text counts as far as it goes.
    if (step == Step::More && fields.empty() && columns > 0) fields.push_back(columns);
    if (step != Step::Record) break;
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

char std_find_separator(std::string_view text, bool eof, bool two_byte) {
  std::array<std::vector<std::size_t>, kFoundSeparators.size()> fields;
  for (std::size_t k = 0; k < fields.size(); ++k)
    fields[k] = fields_of_records(text, eof, kFoundSeparators[k]);
  auto counts = header_fields(fields);
  for (std::size_t k = 0; k < fields.size(); ++k)
    if (two_byte && kFoundSeparators[k] >= 0x40 && kFoundSeparators[k] <= 0x7E) counts[k] = 0;
  // The first of the most wins a tie.
  return kFoundSeparators[static_cast<std::size_t>(std::max_element(counts.begin(), counts.end()) -
                                                   counts.begin())];
}

bool std_at_record_start(const StdReader& r) {
  return r.started && !r.partial.active && !r.after_cr && !r.on_name;
}

namespace {

// What a flag column writes when it is set, in the archive's character set
// (Windows-1252), in lower case.
constexpr std::string_view kTrue[] = {
    "yes", "y", "x", "on",
    // ---- Western and northern Europe.
    "wahr", "ein", "ja", "vrai", "oui", "si", "s\xED", "verdadero", "vero", "waar", "aan",
    "verdadeiro", "sim", "sant", "sandt", "sann", "tosi", "kyll\xE4", "satt", "j\xE1", "cert",
    // ---- Central and eastern Europe, Turkey: as Windows-1252 approximates
    // them, and as their own code pages (-t) write them.
    "ano", "pravda", "tak", "prawda", "\xE1no", "igen", "igaz", "da", "adevarat", "adev\xE3rat",
    "istina", "tacno", "ta\xE8no", "resnicno", "resni\xE8no", "evet", "dogru", "do\xF0ru", "jah",
    "t\xF5"
    "ene",
    "patiess", "taip", "tiesa",
    // ---- Other scripts: their words have no Windows-1252 form.
};

// A loop, not std::ranges::max: the page's libc++ (emscripten's) lacks it.
constexpr std::size_t kLongestTrue = [] {
  std::size_t longest = 0;
  for (std::string_view word : kTrue) longest = std::max(longest, word.size());
  return longest;
}();

// The letters a word of kTrue begins with, folded as value[0] | 0x20 is.
constexpr std::array<bool, 256> kTrueFirstLetters = [] {
  std::array<bool, 256> letters{};
  for (std::string_view word : kTrue) letters[static_cast<unsigned char>(word[0] | 0x20)] = true;
  return letters;
}();

}  // namespace

std::string_view std_private_text(std::string_view value) {
  if (value.empty() || value.size() > kLongestTrue) return value;
  if (!kTrueFirstLetters[static_cast<unsigned char>(value[0] | 0x20)]) return value;
  for (std::string_view word : kTrue)
    if (same_ignoring_case(value, word)) return "1";
  return value;
}

}  // namespace csv
