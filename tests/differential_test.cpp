// The fast paths against the plain rules, on many generated inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "archive/writer.hpp"
#include "convert/records.hpp"
#include "csv/columns.hpp"
#include "csv/names.hpp"
#include "csv/scan.hpp"
#include "csv/vocabulary.hpp"
#include "memory_run.hpp"
#include "reference.hpp"
#include "support.hpp"

namespace {

// Bytes that matter to the rules, with runs long enough to cross the 64-byte
// words and the 1022-byte reads.
std::string random_text(std::mt19937& rng, std::size_t max_length, std::string_view alphabet) {
  std::uniform_int_distribution<std::size_t> length(0, max_length);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> run(1, 40);
  std::string s;
  const std::size_t n = length(rng);
  while (s.size() < n)
    s.append(static_cast<std::size_t>(run(rng)) % 3 == 0 ? static_cast<std::size_t>(run(rng)) : 1,
             alphabet[pick(rng)]);
  s.resize(n);
  return s;
}

// The masks of a text read one byte at a time: what the quote scanner must
// give, block by block, for a text that starts a record.
std::vector<csv::scan::Masks> masks_byte_by_byte(std::string_view text, char sep,
                                                 csv::scan::Ends ends) {
  std::vector<csv::scan::Masks> all((text.size() + 63) / 64);
  bool inside = false;
  bool field_next = true;  // the next byte starts a field
  bool closed = false;     // the byte before closed a quote
  bool cr_before = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    csv::scan::Masks& m = all[i / 64];
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    const char c = text[i];
    const auto set = [bit](std::uint64_t& mask, bool on) { mask |= on ? bit : 0; };
    set(m.starts, field_next);
    set(m.after_close, closed);
    set(m.lf_after_cr, c == '\n' && cr_before);
    closed = false;
    if (c == '"') {
      set(m.quote, true);
      set(inside ? m.closes : m.opens, true);
      closed = inside;
      inside = !inside;
      set(m.inside, inside);
    } else {
      set(m.inside, inside);
    }
    const bool is_end = ends == csv::scan::Ends::LineBreak && !inside && (c == '\r' || c == '\n');
    const bool is_sep = !inside && c == sep && c != '"';
    set(m.sep, is_sep);
    set(m.ends, is_end);
    set(m.cr, c == '\r');
    set(m.lf, c == '\n');
    set(m.zero, c == '\0');
    field_next = is_sep || is_end;
    cr_before = c == '\r';
  }
  return all;
}

std::string describe(const csv::scan::Masks& m) {
  std::string s;
  for (std::uint64_t mask : {m.quote, m.inside, m.opens, m.closes, m.after_close, m.sep, m.ends,
                             m.starts, m.cr, m.lf, m.lf_after_cr, m.zero})
    s += std::to_string(mask) + " ";
  return s;
}

// Both bodies of the scanner, the plain one and SSE2's, against the reading
// one byte at a time.
TEST(Differential, QuoteScannerAgreesWithAByteAtATimeReading) {
  using namespace csv::scan;
  std::vector<Bytes (*)(const char*, char)> bodies = {classify_portable};
#if defined(__SSE2__)
  bodies.push_back([](const char* block, char sep) { return classify_sse2(block, sep); });
#endif
  std::mt19937 rng(11);
  const std::string alphabet = std::string("a \"\"\r\n,;\t", 9) + '\0';
  for (int i = 0; i < 20000; ++i) {
    const std::string text = random_text(rng, 300, alphabet);
    const char sep = ",;\t"[i % 3];
    const Ends ends = i % 2 == 0 ? Ends::LineBreak : Ends::None;
    const std::vector<Masks> expected = masks_byte_by_byte(text, sep, ends);
    std::string framed = text + std::string(64, 'x');
    for (auto* body : bodies) {
      QuoteScanner scanner(sep, ends);
      for (std::size_t w = 0; w < expected.size(); ++w) {
        const Masks m =
            scanner.next(body(framed.data() + 64 * w, sep), csv::bits::below(text.size() - 64 * w));
        ASSERT_EQ(describe(m), describe(expected[w])) << "block " << w << " of " << text;
      }
      EXPECT_EQ(scanner.in_quotes(), std::ranges::count(text, '"') % 2 == 1);
    }
    for (char c : {sep, '\n', '"'})
      for (std::size_t w = 0; w < expected.size(); ++w) {
        std::uint64_t want = 0;
        for (std::size_t b = 0; b < 64; ++b) want |= std::uint64_t{framed[64 * w + b] == c} << b;
        EXPECT_EQ(equal(framed.data() + 64 * w, c), want);
        EXPECT_EQ(equal_portable(framed.data() + 64 * w, c), want);
      }
  }
}

TEST(Differential, SplitAgreesWithTheRules) {
  std::mt19937 rng(7);
  const std::string alphabet = std::string("ab ,\"\r\t", 7) + '\0' + ",,  \";;";
  for (int i = 0; i < 20000; ++i) {
    const std::string line = random_text(rng, i % 10 == 0 ? 1200 : 200, alphabet);
    const char sep = ",;\t"[i % 3];
    for (std::size_t width : {std::size_t{21}, csv::kSlotCount}) {
      csv::Slots flds{};
      const std::size_t stored = csv::anal_record(line, std::span(flds).first(width), sep);
      const std::vector<std::string> expected = reference::split(line, width - 1, true, sep);
      ASSERT_EQ(stored, expected.size()) << "line " << i;
      for (std::size_t k = 0; k < expected.size(); ++k)
        ASSERT_EQ(flds[k + 1], expected[k]) << "line " << i << " column " << k + 1;
      for (std::size_t k = expected.size() + 1; k < width; ++k) ASSERT_TRUE(flds[k].empty());
    }
  }
}

// Lines as exports write them: columns bare or quoted as a whole, spaces
// around them, empty runs; now and then one byte changed to one that matters,
// which mostly makes a line whose quotes the common CSV reading gets wrong.
std::string csv_like_line(std::mt19937& rng) {
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::size_t> columns(0, 30);
  const std::string_view text_bytes = "abc  ,\"";
  std::string line;
  const std::size_t n = columns(rng);
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0) line += ',';
    const int kind = percent(rng);
    if (kind < 20) continue;  // empty
    std::string text =
        random_text(rng, kind < 25 ? 300 : 20, text_bytes.substr(0, kind < 60 ? 5 : 6));
    if (kind < 60) {
      line += '"' + text + '"';
    } else {
      std::erase(text, '"');
      line += (kind % 3 == 0 ? "  " : "") + text;
    }
  }
  if (percent(rng) < 15) line += '\r';  // Windows-made
  if (percent(rng) < 10 && !line.empty()) {
    const std::string_view flips = std::string_view("\"\0, x\r", 6);
    line[static_cast<std::size_t>(rng()) % line.size()] =
        flips[static_cast<std::size_t>(rng()) % flips.size()];
  }
  return line;
}

// A header's map: columns in another order, one of them twice, one past the
// 20th, one the lines rarely reach, and a field fed by no column.
const csv::ColumnMap kShuffled = {0,  3,  1,  2,  20, 5,  5,  0,  9,  8, 10,
                                  22, 12, 13, 14, 15, 16, 25, 18, 19, 4};

TEST(Differential, CsvLikeLinesSplitByTheRules) {
  std::mt19937 rng(23);
  int cut = 0;
  int cut_before_cr = 0;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = csv_like_line(rng);
    // The same line in a frame of bytes that would change its columns if
    // they were taken for part of it.
    const char edge = "\",\0 "[i % 4];
    const std::string framed = edge + line + std::string(csv::kLinePadding, edge);
    const std::string_view in_frame(framed.data() + 1, line.size());
    for (std::size_t width : {std::size_t{21}, csv::kSlotCount}) {
      const std::vector<std::string> expected = reference::split(line, width - 1);
      csv::Slots flds{};
      csv::Slots framed_flds{};
      ASSERT_EQ(csv::anal_record(line, std::span(flds).first(width)), expected.size()) << line;
      ASSERT_EQ(csv::anal_framed_record(in_frame, std::span(framed_flds).first(width)),
                expected.size())
          << line;
      for (std::size_t k = 0; k < expected.size(); ++k) {
        ASSERT_EQ(flds[k + 1], expected[k]) << line << "\ncolumn " << k + 1;
        ASSERT_EQ(framed_flds[k + 1], expected[k]) << line << "\ncolumn " << k + 1;
      }
    }
    // The record written from the cuts is the one the rules give, in plain
    // order and through a map that takes columns out of order, twice, or
    // past the line's end.
    csv::Cuts cuts;
    if (!csv::cut_whole_columns(in_frame, 25, cuts)) continue;
    ++cut;
    if (!line.empty() && line.back() == '\r') ++cut_before_cr;
    for (const csv::ColumnMap& cols : {csv::identity_map(), kShuffled}) {
      const std::vector<int> ref_cols(cols.begin(), cols.end());
      reference::Archive expected;
      reference::record(expected, 5, reference::split(line, 25), ref_cols);
      archive::Sink out;
      convert::record_from_cuts(out, 5, in_frame, cuts, cols);
      ASSERT_TRUE(std::ranges::equal(archive::bytes(out), support::as_bytes(expected.bytes)))
          << line;
    }
  }
  EXPECT_GT(cut, 10000);           // most lines take the cuts
  EXPECT_GT(cut_before_cr, 1000);  // also those that close a quote before a carriage return
}

TEST(Differential, NextReadIsFoundAndCutAsTheRulesSay) {
  // Lists of CSV-like lines, some of them past the read limit, some with a
  // carriage return, some without a final line feed; each read found at the
  // front of the rest of the list, as the conversion finds them.
  std::mt19937 rng(31);
  for (int i = 0; i < 300; ++i) {
    std::string input;
    for (int n = 0; n < 40; ++n) {
      std::string line = csv_like_line(rng);
      if (n % 7 == 3) line += std::string(1100, 'x');
      if (n % 7 == 5)
        line.resize(1018 + static_cast<std::size_t>(i + n) % 8, ',');  // about the limit
      if (n % 5 == 1) line += '\r';
      input += line + (n < 39 || i % 2 ? "\n" : "");
    }
    // Line feeds in the padding must not end the last read.
    const std::string frame = " " + input + std::string(csv::kLinePadding, i % 2 ? '"' : '\n');
    std::string_view pending(frame.data() + 1, input.size());
    for (const std::string& read : reference::reads(input)) {
      // Short of the read's end, the front is no read yet unless input ends.
      csv::Cuts cuts;
      if (read.back() == '\n' && read.size() > 1) {
        ASSERT_EQ(csv::cut_next_read(pending.substr(0, read.size() - 1), false, 20, cuts).length,
                  0u);
      }
      const csv::NextRead next = csv::cut_next_read(pending, true, csv::kContactFields, cuts);
      ASSERT_EQ(next.length, read.size()) << "list " << i;
      const std::string line = reference::without_line_feed(read);
      ASSERT_EQ(next.line, line);
      if (next.cut) {
        const std::vector<std::string> expected = reference::split(line, csv::kContactFields);
        ASSERT_EQ(cuts.columns, expected.size()) << line;
        for (std::size_t k = 1; k <= cuts.columns; ++k)
          ASSERT_EQ(csv::column_text(cuts, k), expected[k - 1]) << line << "\ncolumn " << k;
      } else {
        csv::Cuts unused;
        ASSERT_FALSE(csv::cut_whole_columns(next.line, csv::kContactFields, unused)) << line;
      }
      pending.remove_prefix(next.length);
    }
    csv::Cuts cuts;
    EXPECT_EQ(csv::cut_next_read(pending, true, csv::kContactFields, cuts).length, 0u);
  }
}

TEST(Differential, BlockCountAgreesWithTheReads) {
  std::mt19937 rng(11);
  for (int i = 0; i < 3000; ++i) {
    const std::string input = random_text(rng, i % 5 == 0 ? 6000 : 400, i % 2 ? "a\n" : "aaaa\n\r");
    const std::size_t expected = reference::reads(input).size();

    std::size_t cut = 0;
    for (std::string_view rest = input; !rest.empty(); ++cut)
      rest.remove_prefix(csv::read_length(rest, true));
    ASSERT_EQ(cut, expected) << "input " << i;

    // The same count however the input is cut into blocks.
    csv::ReadCounter counter;
    std::uniform_int_distribution<std::size_t> block(0, 300);
    for (std::size_t at = 0; at < input.size();) {
      const std::size_t n = std::min(block(rng), input.size() - at);
      csv::count_reads(counter, std::string_view(input).substr(at, n));
      at += n;
    }
    ASSERT_EQ(csv::reads_counted(counter), expected) << "input " << i;
  }
}

TEST(Differential, BlockCountAtTheReadLimit) {
  for (std::size_t n : {1021u, 1022u, 1023u, 2043u, 2044u, 2045u, 64u * 16, 64u * 16 - 2}) {
    for (const std::string& input :
         {std::string(n, 'a'), std::string(n, 'a') + "\n", "\n" + std::string(n, 'a') + "\n\n"}) {
      csv::ReadCounter counter;
      csv::count_reads(counter, input);
      EXPECT_EQ(csv::reads_counted(counter), reference::reads(input).size()) << n;
    }
  }
}

}  // namespace

#include "convert/records.hpp"
#include "support.hpp"

namespace {

// A few megabytes of everything at once: quoted and trimmed columns, CRLF,
// empty and over-long lines, zero bytes, wide lines; enough to cross every
// buffer the program reads and writes through.
std::string varied_list() {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> kind(0, 9);
  std::string s =
      "name,first,\"title\",company,x,phone1,phone2,phone3,phone4,phone5,address,city,state,zip,"
      "country,note,private,custom1,custom2,custom3,custom4\r\n";
  const std::string row =
      " Doe , John ,\"Head, of things\",ACME,?,555 0100,,,,\"\",\"1 Main St, Apt "
      "2\",Springfield,IL,"
      "62701,USA,\"note \"\"quoted\"\"\",t,a,b,c,d";
  for (int i = 0; s.size() < 3'000'000; ++i) {
    switch (kind(rng)) {
      case 0: s += "\n"; break;
      case 1: s += row + "\r\n"; break;
      case 2:
        s += std::string(1022 + static_cast<std::size_t>(i % 1500), i % 2 ? 'x' : ',') + "\n";
        break;
      case 3:
        s += row.substr(0, static_cast<std::size_t>(i) % row.size()) + std::string(1, '\0') + row +
             "\n";
        break;
      case 4: s += std::string(static_cast<std::size_t>(i) % 900, '"') + "\n"; break;
      default: s += row + "\n"; break;
    }
  }
  return s + row;  // no line feed at the end
}

TEST(Differential, RunProducesTheArchiveOfThePlainRules) {
  const std::string input = varied_list();
  const support::TempDir dir;
  support::write_file(dir.path("in.csv"), input);
  const std::string category = "Business partners";
  struct Case {
    bool header;
    const std::string* category;
  };
  for (const Case& c : {Case{false, nullptr}, Case{true, nullptr}, Case{true, &category}}) {
    std::vector<std::string> args;
    if (c.header) args.push_back("-h");
    if (c.category) args.insert(args.end(), {"-c", *c.category});
    args.insert(args.end(), {dir.path("in.csv"), dir.path("out.aba")});
    const std::string expected = reference::archive(input, c.header, c.category);

    ASSERT_EQ(support::run_csvbook(args).status, 0);
    EXPECT_TRUE(support::same_bytes(support::read_file(dir.path("out.aba")), expected))
        << "header " << c.header;

    memory_run::Options opts;
    opts.header = c.header;
    if (c.category) opts.category = *c.category;
    const memory_run::Converted run = memory_run::convert(input, opts);
    ASSERT_TRUE(run.ok());
    EXPECT_TRUE(support::same_bytes(run.bytes, expected));
  }
}

}  // namespace

namespace {

// Inputs laid out against the program's 256 KiB input buffer: what lies at
// its edges must be read as the rules say, in both dialects.
constexpr std::size_t kBuffer = 256 * 1024;

std::string lines_of(std::string_view line, std::size_t up_to) {
  std::string s;
  while (s.size() + line.size() <= up_to) s += line;
  return s;
}

TEST(Differential, InputBufferEdges) {
  struct Edge {
    const char* what;
    std::string input;
  };
  const std::string run(1022, 'x');
  const std::string line = "Doe,John,\"Head, of things\"," + std::string(60, 'a') + "\n";
  const std::string crlf_line = "Doe,John,\"Head, of things\"," + std::string(60, 'a') + "\r\n";
  // Lines up to `end`, then commas to reach it.
  const auto up_to = [](const std::string& l, std::size_t end) {
    const std::string s = lines_of(l, end);
    return s + std::string(end - s.size(), ',');
  };
  const std::vector<Edge> edges = {
      {"a line straddles the refill", lines_of(line, kBuffer + 5000)},
      {"a 1022-byte read ends at the buffer's end", up_to(line, kBuffer - 1022) + run + "\nnext\n"},
      {"a line feed at the buffer's end", up_to(line, kBuffer - 1) + "\n\nz\n"},
      {"a short last refill after quotes and line feeds",
       lines_of("\"q\",\"r\"\n\"\n", kBuffer) + "last,\"open"},
      {"CRLF split by the refill", up_to(crlf_line, kBuffer - 1) + "\r\nd\r\n"},
      {"a quoted CRLF split by the refill",
       "\"" + std::string(kBuffer - 2, 'q') + "\r\nq\",x\r\ny\r\n"},
      {"a record longer than the buffer", "a,b" + std::string(23, ',') + "\"" +
                                              std::string(300000, 'n') +
                                              "\r\n\"\",\"\"\",z\r\nnext\n"},
  };
  const support::TempDir dir;
  const std::string in = dir.path("in.csv");
  const std::string out = dir.path("out.aba");
  for (const Edge& e : edges) {
    support::write_file(in, e.input);
    ASSERT_EQ(support::run_csvbook({in, out}).status, 0) << e.what;
    EXPECT_TRUE(
        support::same_bytes(support::read_file(out), reference::archive(e.input, false, nullptr)))
        << e.what;
    const reference::StdParse parsed = reference::std_parse(e.input);
    const support::Result r = support::run_csvbook({"-s", in, out});
    if (!parsed.error.empty()) {
      EXPECT_EQ(r.out, "csvbook: " + in + ":" + std::to_string(parsed.error_line) + ": " +
                           parsed.error + "\n")
          << e.what;
      continue;
    }
    ASSERT_EQ(r.status, 0) << e.what << ": " << r.out;
    EXPECT_TRUE(support::same_bytes(support::read_file(out),
                                    reference::std_archive(parsed.records, nullptr)))
        << e.what << " (-s)";
  }
}

}  // namespace

namespace {

// A header whose names come down to a column map is written from the
// records where they lie; the same header with one more column that only
// the general rules can read (a numbered phone, always empty) must give the
// same archive.
// A record as exporters write standard CSV: fields bare, or quoted with ""
// and line breaks inside; now and then spaces around them, or all empty.
std::string standard_record(std::mt19937& rng) {
  std::uniform_int_distribution<int> percent(0, 99);
  std::string rec;
  const int fields = percent(rng) % 15;  // the header's fourteen columns at most
  for (int k = 0; k < fields; ++k) {
    if (k > 0) rec += ',';
    const int kind = percent(rng);
    std::string text = random_text(rng, kind < 5 ? 300 : 12, "abc  1t");
    if (kind < 15) continue;
    if (kind < 50) {
      std::string quoted;
      for (char c : text)
        quoted += c == 't'   ? std::string("\"\"")
                  : c == '1' ? std::string("\r\n")
                             : std::string(1, c);
      rec += (kind < 20 ? "  \"" : "\"") + quoted + (kind < 25 ? "\" " : "\"");
    } else {
      rec += text;
    }
  }
  return rec;
}

TEST(Differential, MappedStandardRecordsAsTheRulesPickThem) {
  // Phones of several kinds fill the free slots record by record; "x"
  // feeds nothing and, without the note, is not kept.
  struct Variant {
    std::string header;
    bool keep_rest;
  };
  const std::vector<Variant> variants = {
      {"first,Last Name,x,E-mail,city,Notes,private,Street,zip,phone1,Mobile Phone,Business Fax,"
       "Home Phone,Pager",
       false},
      {"first,Last Name,Primary Phone,E-mail,city,Notes,private,Street,zip,phone1,Mobile Phone,"
       "Business Fax,Home Phone,Pager",
       true},
  };
  for (const Variant& v : variants) {
    // The plain header comes down to a map with phones to place.
    const csv::Vocabulary words;
    csv::NameMap names = csv::header_names(&words, false, v.keep_rest);
    std::size_t column = 0;
    for (const std::string& name : reference::split(v.header, 100, false))
      csv::name_column(names, ++column, name, true);
    csv::finish_names(names);
    ASSERT_TRUE(csv::simple_map(names, csv::kCutFields + 1).has_value()) << v.header;
    ASSERT_FALSE(csv::mapped_phones(names).empty()) << v.header;

    std::mt19937 rng(41);
    std::string plain = v.header + "\r\n";
    std::string general = v.header + ",Phone 9 - Value\r\n";
    for (int i = 0; i < 5000; ++i) {
      const std::string rec = standard_record(rng);
      plain += rec + "\r\n";
      general += rec + (rec.empty() ? "\r\n" : ",\r\n");
    }
    memory_run::Options opts;
    opts.standard = true;
    opts.header = true;
    opts.keep_rest = v.keep_rest;
    const memory_run::Converted a = memory_run::convert(plain, opts);
    const memory_run::Converted b = memory_run::convert(general, opts);
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    EXPECT_GT(a.bytes.size(), 196u + 4000 * 259);
    EXPECT_EQ(a.bytes, b.bytes) << v.header;
  }
}

}  // namespace

namespace {

// UTF-16LE with its mark, for text that is ASCII but for "é".
std::string utf16le(std::string_view text) {
  std::string s = "\xFF\xFE";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "\xC3\xA9") {
      s += "\xE9";
      ++i;
    } else {
      s += text[i];
    }
    s += '\0';
  }
  return s;
}

// One list, in every mode, converted by 1, 2, 3, 7 and 16 threads. Each
// count gives the archive of the plain rules where they apply, and the
// archive of one thread where they do not (an exporter's header).
TEST(Differential, EveryThreadCountGivesTheSameArchive) {
  const std::string plain = varied_list();
  std::mt19937 rng(17);
  std::string standard;
  while (standard.size() < 2'500'000)
    standard += standard_record(rng) + (standard.size() % 3 ? "\r\n" : "\n");
  std::string accented;
  std::string latin1;
  for (std::size_t i = 0; accented.size() < 2'500'000; ++i) {
    const std::string n = std::to_string(i);
    const std::string m = std::to_string(i % 97);
    accented += "Lef\xC3\xA9vre" + n +
                ",\"Ren\xC3\xA9"
                "e\r\nand " +
                m + "\",x\r\n";
    latin1 += "Lef\xE9vre" + n +
              ",\"Ren\xE9"
              "e\r\nand " +
              m + "\",x\r\n";
  }
  const std::string exporter =
      "First Name,Last Name,Notes,Mobile Phone,E-mail Address,Home Street 2\r\n" + standard;

  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string input;
    std::string expected;  // empty: one thread's archive
  };
  const std::string plain_archive = reference::archive(plain, false, nullptr);
  const std::vector<Case> cases = {
      {"plain", {}, plain, plain_archive},
      {"-h", {"-h"}, plain, reference::archive(plain, true, nullptr)},
      {"-e UTF-8", {"-e", "UTF-8"}, plain, plain_archive},
      {"-s",
       {"-s"},
       standard,
       reference::std_archive(reference::std_parse(standard).records, nullptr)},
      {"-s -h", {"-s", "-h"}, exporter, ""},
      {"-s -e UTF-16",
       {"-s", "-e", "UTF-16"},
       utf16le(accented),
       reference::std_archive(reference::std_parse(latin1).records, nullptr)},
      {"-e ISO-8859-1", {"-e", "ISO-8859-1"}, latin1, reference::archive(latin1, false, nullptr)},
  };
  const support::TempDir dir;
  const std::string in = dir.path("in.csv");
  const std::string out = dir.path("out.aba");
  for (const Case& c : cases) {
    support::write_file(in, c.input);
    std::string expected = c.expected;
    for (const char* threads : {"1", "2", "3", "7", "16"}) {
      std::vector<std::string> args = {"-j", threads};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.insert(args.end(), {in, out});
      const support::Result r = support::run_csvbook(args);
      ASSERT_EQ(r.status, 0) << c.what << ": " << r.out;
      if (expected.empty()) expected = support::read_file(out);
      EXPECT_TRUE(support::same_bytes(support::read_file(out), expected))
          << c.what << ", -j " << threads;
    }
    // Into a pipe, which takes the bytes only in order: the records wait for their count.
    std::vector<std::string> args = {"-j", "7"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {in, "/dev/stdout"});
    const support::Result r = support::run_csvbook(args);
    ASSERT_EQ(r.status, 0) << c.what;
    EXPECT_TRUE(support::same_bytes(r.out, expected)) << c.what << ", into a pipe";
  }
}

}  // namespace

namespace {

// What a run tells of a list: its archive, or its error; its counts.
std::string outcome(const memory_run::Converted& c) {
  if (c.error)
    return "error " + std::to_string(static_cast<int>(c.error->kind)) + " line " +
           std::to_string(c.error->breaks + 1);
  return std::to_string(c.ran.count.records) + " records, " +
         std::to_string(c.ran.count.skipped.value_or(0)) + " skipped, " +
         std::to_string(c.bytes.size()) + " bytes";
}

// Lists with many short lines, in both dialects: standard records whose
// quoted fields hold line breaks and doubled quotes, quotes that are text
// inside unquoted fields, now and then a fault.
std::string chunked_list(std::mt19937& rng, bool standard) {
  std::uniform_int_distribution<int> percent(0, 99);
  std::string list;
  const int records = 50 + percent(rng) * 4;
  const int faults = percent(rng);
  for (int r = 0; r < records; ++r) {
    std::string rec = standard ? standard_record(rng) : random_text(rng, 60, "ab,\" \r");
    // Letters that Windows-1252 has, and some it has not; now and then a
    // byte that UTF-8 has not.
    if (percent(rng) < 10) rec += percent(rng) < 70 ? "\xC3\xA9t\xC3\xA9" : "\xC5\x91\xE2\x82\xAC";
    if (faults > 70 && faults < 90 && percent(rng) < 3) rec += "\xFF";
    if (faults < 10 && percent(rng) < 2) rec += percent(rng) < 50 ? "\"x\"y" : "\"open";
    // A quote inside an unquoted field is text, and opens nothing.
    if (percent(rng) < 8) rec += percent(rng) < 50 ? ",5\" wide" : ",a\"b\"c\"";
    if (faults > 90 && r == records - 1) rec += ",\"never closed";
    list += rec + (percent(rng) < 30 ? "\r\n" : "\n");
  }
  return list;
}

}  // namespace

// The count in chunks cut at line feeds, each counted at once as if a record
// started there and chained afterwards, gives what one thread's count gives:
// the same archive, the same counts, the same error on the same line, also
// where a cut falls inside quotes or inside a faulty record.
TEST(Differential, TheCountInChunksAgreesWithOneThread) {
  std::mt19937 rng(23);
  for (int i = 0; i < 200; ++i) {
    const bool standard = i % 4 != 0;
    const std::string list = chunked_list(rng, standard);
    memory_run::Options opts;
    opts.standard = standard;
    opts.header = i % 3 == 0;
    if (opts.header) opts.keep_rest = i % 2 == 0;
    // Decoded as UTF-8, as ISO-8859-15, or found (-a, with -s -h).
    if (i % 5 == 1) opts.charset = "UTF-8";
    if (i % 5 == 2) opts.charset = "ISO-8859-15";
    if (i % 5 == 3 && standard) opts.finding = opts.header = true;
    const memory_run::Converted one = memory_run::convert(list, opts);
    for (std::size_t threads : {2u, 3u, 16u}) {
      memory_run::Options chunked = opts;
      chunked.threads = threads;
      chunked.spacing = 16 + static_cast<std::uint64_t>(i % 7) * 40;
      const memory_run::Converted many = memory_run::convert(list, chunked);
      ASSERT_EQ(outcome(many), outcome(one)) << threads << " threads, case " << i << ":\n" << list;
      ASSERT_EQ(many.bytes, one.bytes) << threads << " threads, case " << i;
      if (one.ok()) {
        EXPECT_FALSE(many.ran.count.checkpoints.empty());
      }
    }
  }
}

// The same on every input of the fuzz corpus and every kept finding, read
// as a list in each dialect and character set.
TEST(Differential, TheCountInChunksAgreesOnTheFuzzCorpus) {
  std::vector<std::string> inputs;
  for (const char* dir : {"/fuzz/corpus", "/tests/fuzz"})
    for (const auto& target :
         std::filesystem::directory_iterator(std::string(CSVBOOK_SOURCE_DIR) + dir))
      for (const auto& file : std::filesystem::directory_iterator(target.path()))
        inputs.push_back(support::read_file(file.path().string()));
  ASSERT_GT(inputs.size(), 50u);
  for (const std::string& input : inputs) {
    for (int mode = 0; mode < 6; ++mode) {
      memory_run::Options opts;
      opts.standard = mode >= 2;
      opts.header = mode % 2 == 1;
      if (mode == 4) opts.charset = "UTF-8";
      if (mode == 5) opts.finding = opts.header = true;
      const memory_run::Converted one = memory_run::convert(input, opts);
      for (std::size_t threads : {2u, 3u, 16u}) {
        memory_run::Options chunked = opts;
        chunked.threads = threads;
        chunked.spacing = 16;
        const memory_run::Converted many = memory_run::convert(input, chunked);
        ASSERT_EQ(outcome(many), outcome(one)) << threads << " threads, mode " << mode;
        ASSERT_EQ(many.bytes, one.bytes) << threads << " threads, mode " << mode;
      }
    }
  }
}

namespace {

// Column names as exporters write them, in several languages, from the
// headers the tests keep; with names no table knows and category columns.
std::vector<std::string> export_names() {
  std::vector<std::string> names = {"Categories",
                                    "Group Membership",
                                    "Kategorien",
                                    "Catégories",
                                    "Custom Thing",
                                    "x",
                                    "",
                                    "Phone 1 - Type",
                                    "Phone 1 - Value",
                                    "E-mail 1 - Value",
                                    "Address 1 - Street"};
  for (const char* file : {"outlook-en", "outlook-de", "outlook-fr", "outlook-es", "outlook-ru",
                           "thunderbird-en", "thunderbird-it", "thunderbird-pl"}) {
    const std::string text =
        support::read_file(std::string(CSVBOOK_SOURCE_DIR) + "/tests/headers/" + file + ".txt");
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = std::min(text.find('\n', at), text.size());
      if (end > at) names.push_back(text.substr(at, end - at));
      at = end + 1;
    }
  }
  return names;
}

// A field as a CSV writer would put it, quoted where it must be or now and
// then where it need not be.
std::string csv_field(const std::string& value, bool quote) {
  if (!quote && value.find_first_of(",\"\r\n") == std::string::npos &&
      (value.empty() || (value.front() != ' ' && value.back() != ' ')))
    return value;
  std::string out = "\"";
  for (const char c : value) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// A value of a wide export: names, phones, e-mails, groups, placeholders,
// text with separators, quotes and line breaks, and now and then a long one.
std::string export_value(std::mt19937& rng) {
  static const std::vector<std::string> kValues = {"Anna",
                                                   "Okafor",
                                                   "Lindqvist, Anna",
                                                   "+234 1 555 0102",
                                                   "555-0199",
                                                   "a@example.com",
                                                   "Work",
                                                   "Friends;Family",
                                                   "* myContacts ::: Work",
                                                   "Home",
                                                   "Mobile",
                                                   "0/0/00",
                                                   "Normal",
                                                   "False",
                                                   "True",
                                                   "Unspecified",
                                                   "12 Elm Road",
                                                   "Lagos",
                                                   "Brightwater Ltd",
                                                   "Work Fax",
                                                   "1",
                                                   "mobile",
                                                   "Anna Lindqvist",
                                                   "x ::: y"};
  std::uniform_int_distribution<int> percent(0, 99);
  const int kind = percent(rng);
  if (kind < 35) return "";
  if (kind < 75) return kValues[static_cast<std::size_t>(percent(rng)) % kValues.size()];
  if (kind < 97) return random_text(rng, 30, "ab ,\"\r\n;:1");
  return random_text(rng, 6000, "abc d,\"\n");
}

// A wide export: a header of names drawn at random (duplicates among them)
// and records of its width, or a little shorter or longer. With `padded`,
// the same list is also written there with spaces after each record's last
// field, which the reader trims: its records are too long to be cut where
// they lie, and are read byte by byte.
std::string wide_export(std::mt19937& rng, const std::vector<std::string>& names,
                        std::string* padded = nullptr) {
  std::uniform_int_distribution<int> percent(0, 99);
  const std::size_t width = 2 + static_cast<std::size_t>(percent(rng)) % 45;
  std::string list;
  for (std::size_t k = 0; k < width; ++k) {
    if (k > 0) list += ',';
    list += csv_field(
        names[static_cast<std::size_t>(percent(rng) * 7919 + percent(rng)) % names.size()], false);
  }
  list += "\r\n";
  std::size_t padded_up_to = 0;  // of the list, what is in `padded` so far
  const int records = 20 + percent(rng) * 3;
  for (int r = 0; r < records; ++r) {
    std::size_t fields = width;
    if (percent(rng) < 5) fields = static_cast<std::size_t>(percent(rng)) % (width + 3);
    for (std::size_t k = 0; k < fields; ++k) {
      if (k > 0) list += ',';
      list += csv_field(export_value(rng), percent(rng) < 10);
    }
    if (padded != nullptr) {
      padded->append(list, padded_up_to, std::string::npos).append(csv::kFastRecord, ' ');
      padded_up_to = list.size();  // the line break on, as the list has it
    }
    list += percent(rng) < 50 ? "\r\n" : "\n";
  }
  if (padded != nullptr)
    padded->append(list, std::min(padded_up_to, list.size()), std::string::npos);
  return list;
}

}  // namespace

// The header's plan, by which each step of picking looks only at the
// columns it takes, picks what looking at every column picks: the same
// fields, extras and note counts, record by record, on random headers of
// exporters' names and random records.
TEST(Differential, WideExportsPickedByThePlanAsByEveryColumn) {
  const std::vector<std::string> names = export_names();
  const csv::Vocabulary words;
  std::mt19937 rng(32);
  for (int i = 0; i < 150; ++i) {
    const std::string list = wide_export(rng, names);
    const reference::StdParse parsed = reference::std_parse(list, ',', 0);
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    ASSERT_FALSE(parsed.records.empty());
    csv::NameMap map = csv::header_names(&words, false, i % 4 != 0);
    std::size_t column = 0;
    for (const std::string& name : parsed.records[0].fields)
      csv::name_column(map, ++column, name, true);
    csv::finish_names(map);
    map.vocabulary = nullptr;
    // Now and then the run's own category changes, which changes how a
    // value splits ("Friends;Family" is one group as the run's own).
    const std::vector<std::string> usual = {"Unfiled", "Work", "Family"};
    const std::vector<std::string> other = {"Friends;Family", "Work"};
    csv::Picks planned, every;
    every.planned = false;
    csv::NoteTally planned_tally, every_tally;
    for (const reference::StdRecord& rec : std::span(parsed.records).subspan(1)) {
      std::vector<std::string_view> texts;
      for (const std::size_t c : map.columns)
        texts.push_back(c <= rec.fields.size() ? std::string_view(rec.fields[c - 1])
                                               : std::string_view());
      const std::vector<std::string>& categories = rec.line % 7 == 3 ? other : usual;
      contact::Texts a, b;
      contact::Extras ax, bx;
      csv::pick_fields(map, texts, planned, a, ax, categories, planned_tally);
      csv::pick_fields(map, texts, every, b, bx, categories, every_tally);
      ASSERT_EQ(std::vector<std::string>(a.begin() + 1, a.end()),
                std::vector<std::string>(b.begin() + 1, b.end()))
          << "case " << i << ", line " << rec.line << ":\n"
          << list;
      ASSERT_TRUE(ax == bx) << "case " << i << ", line " << rec.line;
    }
    EXPECT_EQ(planned_tally.values, every_tally.values) << "case " << i;
    EXPECT_EQ(planned_tally.cut, every_tally.cut) << "case " << i;
    EXPECT_EQ(planned_tally.columns, every_tally.columns) << "case " << i;
  }
}

// A wide export whose records are cut where they lie, the count reading
// only the fields it asks for, gives what reading its records byte by byte
// gives: the same archive, entries, records under each and counts, or the
// same error.
TEST(Differential, WideExportsCutWhereTheyLieAsReadByteByByte) {
  const std::vector<std::string> names = export_names();
  std::mt19937 rng(34);
  std::size_t with_categories = 0;
  for (int i = 0; i < 60; ++i) {
    std::string padded;
    const std::string list = wide_export(rng, names, &padded);
    memory_run::Options opts;
    opts.standard = opts.header = true;
    opts.keep_rest = i % 5 != 0;
    if (i % 7 == 3) opts.category = "Work";
    const memory_run::Converted cut = memory_run::convert(list, opts);
    const memory_run::Converted bytes = memory_run::convert(padded, opts);
    if (cut.ok() && cut.ran.count.categories.size() > 1) ++with_categories;
    ASSERT_EQ(outcome(cut), outcome(bytes)) << "case " << i << ":\n" << list;
    ASSERT_EQ(cut.bytes, bytes.bytes) << "case " << i << ":\n" << list;
    EXPECT_EQ(cut.ran.count.categories, bytes.ran.count.categories) << "case " << i;
    EXPECT_EQ(cut.ran.count.category_records, bytes.ran.count.category_records) << "case " << i;
  }
  EXPECT_GT(with_categories, 10u);
}

// A wide export counted in chunks, each chunk gathering the categories its
// records name, gives what one thread's count gives: the same archive, the
// same entries and records under each, the same counts or the same error.
TEST(Differential, WideExportsCountedInChunksAsByOneThread) {
  const std::vector<std::string> names = export_names();
  std::mt19937 rng(33);
  std::size_t with_categories = 0;
  for (int i = 0; i < 50; ++i) {
    std::string list;
    // Several exports one after the other: the later headers are data.
    for (int part = 0; part <= i % 3; ++part) list += wide_export(rng, names);
    memory_run::Options opts;
    opts.standard = opts.header = true;
    opts.keep_rest = i % 5 != 0;
    if (i % 7 == 3) opts.category = "Work";
    // Decoded, the main thread counts up to the first checkpoint and the
    // chunks start there.
    if (i % 4 == 1) opts.charset = "UTF-8";
    const memory_run::Converted one = memory_run::convert(list, opts);
    if (one.ok() && one.ran.count.categories.size() > 1) ++with_categories;
    for (std::size_t threads : {2u, 5u}) {
      memory_run::Options chunked = opts;
      chunked.threads = threads;
      chunked.spacing = 64 + static_cast<std::uint64_t>(i % 5) * 300;
      const memory_run::Converted many = memory_run::convert(list, chunked);
      ASSERT_EQ(outcome(many), outcome(one)) << threads << " threads, case " << i << ":\n" << list;
      ASSERT_EQ(many.bytes, one.bytes) << threads << " threads, case " << i;
      EXPECT_EQ(many.ran.count.categories, one.ran.count.categories)
          << threads << " threads, case " << i;
      EXPECT_EQ(many.ran.count.category_records, one.ran.count.category_records)
          << threads << " threads, case " << i;
      if (one.ok()) {
        EXPECT_FALSE(many.ran.count.checkpoints.empty()) << "case " << i;
      }
    }
  }
  EXPECT_GT(with_categories, 10u);
}
