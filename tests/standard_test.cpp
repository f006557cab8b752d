// The standard CSV reader: record endings, quotes, trimming, skipped
// records, every error with its line, and input given in pieces.
#include "csv/standard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "csv/columns.hpp"
#include "reference.hpp"

namespace {

struct Read {
  std::vector<std::uint64_t> lines;             // where each record starts
  std::vector<std::vector<std::string>> texts;  // its kept columns, empty ones dropped at the end
  error::Kind error = error::Kind::None;
  std::uint64_t error_line = 0;
};

// Reads `input` given `piece` bytes at a time (all at once for 0), each
// stretch in a frame of bytes that would change the records if they were
// read as part of them.
Read read(std::string_view input, char sep = ',', std::size_t piece = 0,
          std::vector<std::size_t> kept = {1, 2, 3, 4, 21}) {
  csv::StdReader r;
  r.sep = sep;
  r.kept = kept;
  Read out;
  std::string pending;
  std::size_t fed = 0;
  for (int guard = 0; guard < 1'000'000; ++guard) {
    const bool eof = fed == input.size();
    const std::string frame = "\"" + pending + std::string(csv::kLinePadding, '\r');
    std::size_t used = 0;
    const csv::Step step = csv::std_next(r, {frame.data() + 1, pending.size()}, eof, used);
    pending.erase(0, used);
    if (step == csv::Step::Record) {
      out.lines.push_back(r.record_line);
      std::vector<std::string>& texts = out.texts.emplace_back(r.texts.begin(), r.texts.end());
      while (!texts.empty() && texts.back().empty()) texts.pop_back();
    } else if (step == csv::Step::More) {
      const std::size_t n = piece == 0 ? input.size() - fed : std::min(piece, input.size() - fed);
      pending.append(input.substr(fed, n));
      fed += n;
    } else {
      out.error = r.error;
      out.error_line = r.error_line;
      return out;
    }
  }
  ADD_FAILURE() << "the reader made no progress";
  return out;
}

using Texts = std::vector<std::vector<std::string>>;
using Lines = std::vector<std::uint64_t>;

struct Case {
  std::string input;
  Texts texts;
  Lines lines;
  char sep = ',';
};

TEST(Standard, Records) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::vector<Case> cases = {
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}},
      {"a,b\nc", {{"a", "b"}, {"c"}}, {1, 2}},          // no ending on the last
      {"a\rb\r\rc", {{"a"}, {"b"}, {"c"}}, {1, 2, 4}},  // lone carriage returns
      {"\"x\"\"y\",\"\"\"\"", {{"x\"y", "\""}}, {1}},   // "" is one quote
      {"\"two\r\nlines\",x\nnext", {{"two\r\nlines", "x"}, {"next"}}, {1, 3}},
      {"\"a\rb\nc\r\n\"\nz", {{"a\rb\nc\r\n"}, {"z"}}, {1, 5}},  // each break a line
      {"  \"q, r\"  ,  s  ,t", {{"q, r", "s", "t"}}, {1}},       // spaces around quotes
      {"\" padded \",x", {{" padded ", "x"}}, {1}},              // kept inside quotes
      {"ab\"c,d\"", {{"ab\"c", "d\""}}, {1}},                    // a quote inside is text
      {bom + "name,x", {{"name", "x"}}, {1}},                    // the byte-order mark
      {"x," + bom, {{"x", bom}}, {1}},                           // ... only at the start
      {"a;b,c", {{"a", "b,c"}}, {1}, ';'},
      {"a\tb c\t\"d\te\"", {{"a", "b c", "d\te"}}, {1}, '\t'},
      {"\n\n,,\n\"\",\"\"\n  ,  \nx\n", {{"x"}}, {6}},  // empty records skipped
      {"\"  \"\n", {{"  "}}, {1}},                      // spaces in quotes are text
      {",,,,,,,,,,,,,,,,,,,,far", {{"", "", "", "", "far"}}, {1}},
      {",,,,,,,,,,x", {{}}, {1}},  // not empty, not kept
      {"a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u", {{"a", "b", "c", "d", "u"}}, {1}},
      {"", {}, {}},
      {"\r\n", {}, {}},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {0u, 1u, 2u, 3u, 7u}) {
      const Read r = read(c.input, c.sep, piece);
      EXPECT_EQ(r.error, error::Kind::None) << c.input;
      EXPECT_EQ(r.texts, c.texts) << c.input << "\nin pieces of " << piece;
      EXPECT_EQ(r.lines, c.lines) << c.input << "\nin pieces of " << piece;
    }
  }
}

TEST(Standard, Errors) {
  struct ErrorCase {
    std::string input;
    error::Kind error;
    std::uint64_t line;
  };
  using E = error::Kind;
  const std::vector<ErrorCase> cases = {
      {"ok\n\"open", E::Unterminated, 2},
      {"ok\n\"open\nand on\n", E::Unterminated, 2},
      {"\"a\"b\n", E::TextAfterQuote, 1},
      {"x\n\"a\nb\" \"c\"\n", E::TextAfterQuote, 2},  // the line the record starts on
      {"x\r\n\"a\r\nb\r\nc\"\r\ny,\"z\"!", E::TextAfterQuote, 5},
      {std::string("a\n\nb\0c", 6), E::ZeroByte, 3},
      {std::string("\"a\0\"", 4), E::ZeroByte, 1},
      {"\xFF\xFE"
       "a\0",
       E::Utf16, 1},
      {"\xFE\xFF\0a", E::Utf16, 1},
      {std::string(65536, 'x'), E::FieldTooLong, 1},
      {"\"" + std::string(65536, 'x') + "\"", E::FieldTooLong, 1},
      {"a\n" + std::string(65535, 'x') + std::string(10, ' ') + "y", E::FieldTooLong, 2},
  };
  for (const ErrorCase& c : cases) {
    for (std::size_t piece : {0u, 1u, 5u}) {
      if (piece == 1 && c.input.size() > 1000) continue;
      const Read r = read(c.input, ',', piece);
      EXPECT_EQ(r.error, c.error) << c.input.substr(0, 40);
      EXPECT_EQ(r.error_line, c.line) << c.input.substr(0, 40);
    }
  }
}

TEST(Standard, LongFieldsWhereTheyAreNotKeptOrFit) {
  const std::string longest(65535, 'x');
  // Trailing spaces are not text, and column 5 is not kept.
  const std::string input = longest + "   ,b,c,d," + std::string(100000, 'y') + ",e\n";
  const Read r = read(input);
  EXPECT_EQ(r.error, error::Kind::None);
  EXPECT_EQ(r.texts, (Texts{{longest, "b", "c", "d"}}));
}

TEST(Standard, RecordsLongerThanTheCutAreReadWhole) {
  // Records about the length that is cut in place, and far longer, with a
  // quoted line break and a doubled quote in them.
  for (std::size_t length :
       {csv::kFastRecord - 1, csv::kFastRecord, csv::kFastRecord + 1, std::size_t{60000}}) {
    std::string content = std::string(length - 20, 'n') + "\r\n\"\"";
    content.resize(length - 10, 'n');
    const std::string input = "a,b,c,\"" + content + "\",z\r\nnext\r\n";
    ASSERT_EQ(input.substr(length, 3), "\r\nn");  // the record is `length` bytes long
    const Read r = read(input, ',', 0, {1, 2, 3, 4, 5});
    ASSERT_EQ(r.error, error::Kind::None) << length;
    ASSERT_EQ(r.texts.size(), 2u) << length;
    ASSERT_EQ(r.texts[0].size(), 5u) << length;
    EXPECT_EQ(r.texts[0][3].size(), length - 11) << length;  // "" as one quote
    EXPECT_EQ(r.texts[0][4], "z");
    EXPECT_EQ(r.lines, (Lines{1, 3})) << length;
  }
}

TEST(Standard, PrivateWords) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"yes", "1"},
      {"Y", "1"},
      {"x", "1"},
      {"ON", "1"},
      {"Wahr", "1"},
      {"ja", "1"},
      {"vrai", "1"},
      {"OUI", "1"},
      {"si", "1"},
      {"verdadero", "1"},
      {"vero", "1"},
      {"waar", "1"},
      {"sant", "1"},
      {"TRUE", "TRUE"},
      {"no", "no"},
      {"yess", "yess"},
      {"", ""},
      {" yes", " yes"},
      // Windows-1252 bytes, as the archive holds them; the longest word
      // sets the length beyond which nothing is looked up.
      {"Verdadeiro", "1"},
      {"verdadeiros", "verdadeiros"},
      {"Sim", "1"},
      {"S\xED", "1"},
      {"Ein", "1"},
      {"aan", "1"},
      {"SANDT", "1"},
      {"sann", "1"},
      {"Tosi", "1"},
      {"Kyll\xE4", "1"},
      {"kylla", "kylla"},
      {"J\xE1", "1"},
      {"satt", "1"},
      {"Cert", "1"},
      {"Pravda", "1"},
      {"ANO", "1"},
      {"Prawda", "1"},
      {"\xC1no", "\xC1no"},  // only a small first letter folds past ASCII
      {"\xE1no", "1"},
      {"Igaz", "1"},
      {"Adevarat", "1"},
      {"Adev\xE3rat", "1"},
      {"Ta\xE8no", "1"},
      {"Evet", "1"},
      {"Do\xF0ru", "1"},
      {"T\xF5"
       "ene",
       "1"},
      {"Taip", "1"},
      {"Tiesa", "1"},
      {"Nepravda", "Nepravda"},
      {"Falskt", "Falskt"},
      {"sanna", "sanna"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(csv::std_private_text(value), text) << value;
}

// A record cut where it lies gives each field, past those whose ends it
// found at once too, as the plain reading of the rules does: quoted, with
// doubled quotes, trimmed of spaces, across 64-byte blocks, and none past
// its last.
TEST(Standard, CutRecordsGiveEveryFieldAsThePlainReading) {
  const std::string long_field(70, 'x');
  const std::vector<std::string> records = {
      "a,\"b,\"\"c\"\"\",, d ,e",
      "only",
      ",,,last",
      "\"q\"\"\"," + long_field + ",\"" + long_field + "\"," + long_field + ",z",
      "x;y,w",
  };
  // Records of many short fields over several 64-byte blocks: a block may
  // hold no separator, or end just before or after one.
  std::uint32_t seed = 12345;
  const auto below = [&](std::uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  const std::string pieces[] = {"", "a", "bc", "\"d,e\"", "\"f\"\"g\"", " h ", "x" + long_field};
  std::vector<std::string> generated(24);
  for (std::string& record : generated) {
    const std::size_t n = 1 + below(120);
    for (std::size_t k = 0; k < n; ++k)
      record += (k == 0 ? "" : ",") + pieces[below(k % 9 == 0 ? 7 : 6)];
    if (record.find_first_not_of(",\" ") == std::string::npos) record += "t";
  }
  std::vector<std::string> all = records;
  all.insert(all.end(), generated.begin(), generated.end());
  for (const std::string& record : all) {
    if (record.size() > csv::kFastRecord) continue;
    const reference::StdParse plain = reference::std_parse(record + "\n", ',', 0);
    ASSERT_EQ(plain.records.size(), 1u) << record;
    std::vector<std::string> fields = plain.records[0].fields;
    fields.resize(std::max<std::size_t>(8, fields.size() + 2));
    for (const std::size_t wanted : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 40u}) {
      const std::string frame = "\"" + record + "\n" + std::string(csv::kLinePadding, '\n');
      csv::StdReader r;
      r.kept = {1, 2, 3, 4, 5, 6, 7, 8};
      csv::StdCut cut;
      cut.wanted = wanted;
      std::size_t used = 0;
      ASSERT_EQ(csv::std_next_cut(r, {frame.data() + 1, record.size() + 1}, true, used, cut),
                csv::Step::Record)
          << record;
      ASSERT_NE(cut.record, nullptr) << record;
      for (std::size_t k = 1; k <= fields.size(); ++k)
        EXPECT_EQ(csv::std_cut_field(r, cut, k), fields[k - 1])
            << record << ", field " << k << ", " << wanted << " found at once";
    }
  }
}

}  // namespace
