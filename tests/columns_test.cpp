#include "csv/columns.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using csv::kMaxRead;

TEST(Reads, LengthOfTheNextRead) {
  struct Case {
    std::string pending;
    bool eof;
    std::size_t expected;
  };
  const std::string full(kMaxRead, 'x');
  const std::vector<Case> cases = {
      {"", false, 0},
      {"", true, 0},
      {"abc", false, 0},  // more may follow
      {"abc", true, 3},   // last line without a line feed
      {"abc\ndef", false, 4},
      {"\n\n", false, 1},
      {full, false, kMaxRead},
      {full + "\n", false, kMaxRead},  // the line feed is a read of its own
      {full.substr(1) + "\n", false, kMaxRead},
      {full + "yz", true, kMaxRead},
  };
  for (const Case& c : cases)
    EXPECT_EQ(csv::read_length(c.pending, c.eof), c.expected)
        << c.pending.size() << " bytes, eof " << c.eof;
}

TEST(Reads, OnlyOneLineFeedIsRemoved) {
  EXPECT_EQ(csv::without_line_feed("a\r\n"), "a\r");
  EXPECT_EQ(csv::without_line_feed("\n"), "");
  EXPECT_EQ(csv::without_line_feed("abc"), "abc");
  EXPECT_EQ(csv::without_line_feed(""), "");
}

// Columns 1.. of a split; the slots after them must stay empty.
std::vector<std::string> split(std::string_view line, std::size_t width = 21) {
  csv::Slots flds{};
  csv::anal_record(line, std::span(flds).first(width));
  std::size_t used = 0;
  for (std::size_t k = 0; k < flds.size(); ++k)
    if (!flds[k].empty()) used = k;
  EXPECT_TRUE(flds[0].empty());
  std::vector<std::string> cols;
  for (std::size_t k = 1; k <= used; ++k) cols.emplace_back(flds[k]);
  return cols;
}

using Columns = std::vector<std::string>;

TEST(Split, ColumnRules) {
  struct Case {
    std::string line;
    Columns expected;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"a, b ,c", {"a", "b", "c"}},
      {"\"x,y\",z", {"x,y", "z"}},
      {"\"  x  \",z", {"x", "z"}},          // quoted columns are trimmed too
      {" \"x,y\",z", {"\"x", "y\"", "z"}},  // a quote after a space is text
      {"a,b\r", {"a", "b\r"}},              // carriage return stays
      {"a,\"b\"\r", {"a", "b"}},            // ... or is skipped after a quote
      {"\"a\" ,b", {"a", "", "b"}},         // the space is skipped, the comma is not
      {"\"ab\"cd,ef", {"ab", "d", "ef"}},   // one byte after the quote is skipped
      {"\"a\"\"b\",c", {"a", "b\"", "c"}},  // a doubled quote ends the column
      {"a,,c", {"a", "", "c"}},
      {"a,b,", {"a", "b"}},
      {",", {}},
      {"   ,  ,x", {"", "", "x"}},
      {"\"open, never closed", {"open, never closed"}},
      {"\"", {}},
      {"a\tb ,\t", {"a\tb", "\t"}},              // only spaces are trimmed
      {std::string("a,b\0c,d", 7), {"a", "b"}},  // a zero byte ends the line
      {"x\"y\",z", {"x\"y\"", "z"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split(c.line), c.expected) << "line: " << c.line;
}

TEST(Split, TwentyColumnsAndNoMore) {
  std::string line;
  Columns expected;
  for (int k = 1; k <= 25; ++k) {
    line += (k > 1 ? "," : "") + std::to_string(k);
    if (k <= 20) expected.push_back(std::to_string(k));
  }
  EXPECT_EQ(split(line), expected);
  expected.resize(3);
  EXPECT_EQ(split(line, 4), expected);
}

TEST(Split, LongColumnsAreKeptWhole) {
  const std::string big(1000, 'q');
  EXPECT_EQ(split(big + ",z"), (Columns{big, "z"}));
}

TEST(Split, WideLinesFillTheirSlots) {
  std::string line;
  for (int k = 1; k <= 511; ++k) line += "x,";
  csv::Slots flds{};
  csv::anal_record(line, flds);
  EXPECT_EQ(flds[511], "x");
  EXPECT_TRUE(flds[512].empty());
}

using Mapping = std::vector<std::pair<int, int>>;  // contact field, column

csv::ColumnMap map_of(const Mapping& m) {
  csv::ColumnMap cols{};
  for (auto [field, column] : m) cols[static_cast<std::size_t>(field)] = column;
  return cols;
}

TEST(Header, NamesSelectColumns) {
  struct Case {
    std::string line;
    Mapping expected;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"name,first", {{1, 1}, {2, 2}}},
      {"x,y,name", {{1, 3}}},
      {"Name,CITY,city", {{11, 3}}},   // case matters
      {" name,city ,zip", {{13, 3}}},  // names are not trimmed
      {"\"name\",\"phone1\"", {{1, 1}, {5, 2}}},
      {"\"name, first\",first", {{2, 2}}},
      {"zip,name\r", {{13, 1}}},              // the carriage return spoils the name
      {"zip,\"name\"\r", {{13, 1}, {1, 2}}},  // ... unless the name is quoted
      {"note,x,note", {{15, 3}}},             // the later column wins
      {"a,b,c,d", {}},
      {",,,private", {{16, 4}}},  // empty names count as columns
      {"name_of_the_person_that_is_very_long_indeed,name", {{1, 2}}},
      {std::string("name\0,city", 10), {{1, 1}}},
  };
  for (const Case& c : cases) {
    csv::ColumnMap cols = csv::identity_map();
    csv::anal_header(c.line, cols);
    EXPECT_EQ(cols, map_of(c.expected)) << "header: " << c.line;
  }
}

TEST(Header, EveryKeywordInFieldOrderGivesTheIdentity) {
  std::string line;
  for (int k = 1; k <= csv::kContactFields; ++k)
    line += (k > 1 ? "," : "") + std::string(csv::keyword(k));
  EXPECT_EQ(line,
            "name,first,title,company,phone1,phone2,phone3,phone4,phone5,address,city,state,zip,"
            "country,note,private,custom1,custom2,custom3,custom4");
  csv::ColumnMap cols{};
  csv::anal_header(line, cols);
  EXPECT_EQ(cols, csv::identity_map());
}

TEST(Header, KeywordsBeyondTheTwentiethColumn) {
  std::string line;
  for (int k = 1; k <= 40; ++k) line += "x,";
  line += "custom4,,name";
  csv::ColumnMap cols{};
  csv::anal_header(line, cols);
  EXPECT_EQ(cols, map_of({{20, 41}, {1, 43}}));
  EXPECT_EQ(csv::slots_needed(cols), 44u);
}

TEST(Header, SlotsNeededByAMap) {
  EXPECT_EQ(csv::slots_needed(csv::identity_map()), 21u);
  EXPECT_EQ(csv::slots_needed(csv::ColumnMap{}), 1u);
  EXPECT_EQ(csv::slots_needed(map_of({{3, 1022}})), csv::kSlotCount);
}

}  // namespace
