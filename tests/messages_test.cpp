// The programs' table of messages: a row for every kind of failure, in the
// kinds' order; no two kinds worded alike; and each message built from the
// context its kind carries. The words themselves are pinned by the
// command-line tables (cli_test.cpp, abadump_test.cpp).
#include "messages.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>

#include "error.hpp"

namespace {

using error::Kind;

Kind kind_at(std::size_t k) { return static_cast<Kind>(k); }

// Every field of the context set, each to a value of its own.
error::Error full_context(Kind kind) {
  return {.kind = kind,
          .path = "in.csv",
          .breaks = 6,
          .byte = 11,
          .record = 3,
          .field = 4,
          .value = 5,
          .expected = 9,
          .charset = "Windows-1250",
          .reason = "no room"};
}

bool starts_with(const std::string& s, const std::string& front) {
  return s.compare(0, front.size(), front) == 0;
}

bool ends_with(const std::string& s, const std::string& back) {
  return s.size() >= back.size() && s.compare(s.size() - back.size(), back.size(), back) == 0;
}

TEST(Messages, EveryKindHasARowOfItsOwnInOrder) {
  ASSERT_EQ(messages::kWordings.size(), error::kKinds);
  for (std::size_t k = 0; k < error::kKinds; ++k) {
    EXPECT_EQ(messages::kWordings[k].kind, kind_at(k)) << "row " << k;
    ASSERT_NE(messages::kWordings[k].words, nullptr) << "row " << k;
  }
}

TEST(Messages, NoTwoKindsAreWordedAlike) {
  std::map<std::string, std::size_t> seen;
  for (std::size_t k = 0; k < error::kKinds; ++k) {
    const std::string text = messages::message(full_context(kind_at(k)));
    EXPECT_FALSE(text.empty()) << "kind " << k;
    const auto [at, fresh] = seen.emplace(text, k);
    EXPECT_TRUE(fresh) << "kinds " << at->second << " and " << k << ": " << text;
  }
}

// A list's failure names the line after the line breaks before it; an
// archive's names its file first and its byte last.
TEST(Messages, EachKindSaysWhereItsContextPutsIt) {
  const auto in_range = [](Kind k, Kind first, Kind last) { return k >= first && k <= last; };
  for (std::size_t k = 0; k < error::kKinds; ++k) {
    const Kind kind = kind_at(k);
    const std::string text = messages::message(full_context(kind));
    if (in_range(kind, Kind::InvalidText, Kind::BadQuotedPrintable) && kind != Kind::Utf16) {
      EXPECT_TRUE(starts_with(text, "in.csv:7: ")) << text;
      error::Error first = full_context(kind);
      first.breaks = 0;
      EXPECT_TRUE(starts_with(messages::message(first), "in.csv:1: ")) << text;
    }
    if (in_range(kind, Kind::CutShort, Kind::UnknownCategory)) {
      EXPECT_TRUE(starts_with(text, "in.csv: ")) << text;
      EXPECT_TRUE(ends_with(text, " at byte 11")) << text;
    }
  }
  // The context a message takes is the one its kind fills.
  EXPECT_EQ(messages::message(full_context(Kind::StoreInput)), "can't store input in.csv: no room");
  EXPECT_EQ(messages::message(full_context(Kind::InvalidText)),
            "in.csv:7: invalid Windows-1250 text");
  EXPECT_EQ(messages::message(full_context(Kind::FieldType)),
            "in.csv: record 3 field 4 has type 5, not 9 at byte 11");
  EXPECT_EQ(messages::message(full_context(Kind::TooFewRecords)),
            "in.csv: the entry count says 9 records, there are 5 at byte 11");
  error::Error feeds = full_context(Kind::HeaderFeedsNothing);
  EXPECT_EQ(messages::message(feeds),
            "in.csv:7: no column of the header names a contact field; -t Windows-1250 would read "
            "its names");
  feeds.charset.clear();
  EXPECT_EQ(messages::message(feeds), "in.csv:7: no column of the header names a contact field");
}

}  // namespace
