/*
 * Converts contact lists in memory and checks the resulting archive, mostly by parsing the bytes
 * back into records. Most tests go through convert(), which sets the options, runs the conversion
 * and, if there was no error, fills in the parsed archive that text(), number() and private_flag()
 * then look into. The cases run from plain lists through over-long lines to header mode, where the
 * first line maps columns to fields. Where whole outputs are compared instead, the yardstick is a
 * run without a header or a reference converter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aba_reader.hpp"
#include "memory_run.hpp"
#include "reference.hpp"
#include "support.hpp"

namespace {

// The order of the members matters, since convert() fills them by position. After an error the
// archive stays empty and only error and bytes mean anything.
struct Converted {
  std::optional<run::Error> error;
  std::string bytes;
  aba_reader::Archive archive;
};

// The default dialect's run, with -h and -c CATEGORY if given.
Converted convert(std::string_view input, bool header = false,
                  std::optional<std::string> category = {}) {
  memory_run::Options opts;
  opts.header = header;
  opts.category = std::move(category);
  memory_run::Converted run = memory_run::convert(input, opts);
  Converted c{run.error, std::move(run.bytes), {}};
  if (!c.error) {
    // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function returning
    // void. A parse failure is therefore reported here while the calling test goes on.
    EXPECT_EQ(
        aba_reader::read_archive(
            {reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()}, c.archive),
        "");
    // A record is made of 30 entries and the count covers entries, not records: three records give
    // 90.
    EXPECT_EQ(c.archive.entry_count, 30 * c.archive.records.size());
  }
  return c;
}

// The text of contact field `field` (1 to 20) in record `r`, by its place.
std::string text(const Converted& c, std::size_t r, int field) {
  // at() throws on a missing record, so a wrong index fails the test instead of reading out of
  // bounds.
  return aba_reader::contact_text(c.archive.records.at(r), field);
}

std::uint32_t number(const Converted& c, std::size_t r) { return c.archive.records.at(r)[0].value; }
std::uint32_t private_flag(const Converted& c, std::size_t r) {
  return c.archive.records.at(r)[23].value;
}

TEST(Convert, EmptyListIsAHeaderAndAZeroCount) {
  const Converted c = convert("");
  // 192 bytes of header and a 4-byte count, which is zero here.
  EXPECT_EQ(c.bytes.size(), 196u);
  EXPECT_EQ(c.bytes.substr(192), std::string(4, '\0'));
  EXPECT_EQ(c.archive.category, "Unfiled");
}

TEST(Convert, RecordsAreNumberedInInputOrder) {
  const Converted c = convert("Doe,John\nRoe,Jane\nPoe,Edgar");
  ASSERT_EQ(c.archive.records.size(), 3u);
  EXPECT_EQ(c.archive.entry_count, 90u);
  for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(number(c, r), r + 1);
  EXPECT_EQ(text(c, 2, 1), "Poe");
  EXPECT_EQ(text(c, 2, 2), "Edgar");
}

TEST(Convert, BlankLineIsAnEmptyRecord) {
  const Converted c = convert("Doe,John\n\nRoe,Jane\n");
  ASSERT_EQ(c.archive.records.size(), 3u);
  // Each record takes 259 bytes plus its text: Doe, John, Roe and Jane add 3 + 4 + 3 + 4, and the
  // blank line adds none.
  EXPECT_EQ(c.bytes.size(), 196u + 3 * 259 + 3 + 4 + 3 + 4);
  EXPECT_EQ(text(c, 1, 1), "");
  EXPECT_EQ(text(c, 2, 1), "Roe");
  EXPECT_EQ(number(c, 2), 3u);
}

TEST(Convert, LongLinesAreCutIntoReads) {
  struct Case {
    std::size_t length;  // of the line before its line feed
    std::vector<std::size_t> pieces;
  };
  // A read holds at most 1022 bytes, line feed included. At 1021 the line feed still fits; at 1022
  // it is left over and becomes a read of its own, hence the empty last piece. The same happens
  // after two full reads at 2044.
  const std::vector<Case> cases = {
      {1021, {1021}},
      {1022, {1022, 0}},
      {1500, {1022, 478}},
      {2044, {1022, 1022, 0}},
  };
  for (const Case& k : cases) {
    const Converted c = convert(std::string(k.length, 'a') + "\nnext\n");
    ASSERT_EQ(c.archive.records.size(), k.pieces.size() + 1) << k.length;
    for (std::size_t r = 0; r < k.pieces.size(); ++r)
      EXPECT_EQ(text(c, r, 1).size(), k.pieces[r]) << k.length << " piece " << r;
    // The line after a cut one must start a fresh record, not join the last piece.
    EXPECT_EQ(text(c, k.pieces.size(), 1), "next");
  }
}

TEST(Convert, CategoryNamesTheRecords) {
  const Converted c = convert("a\n", false, "Customers");
  EXPECT_EQ(c.archive.category, "Customers");
  // The short name keeps the first eight of the nine characters.
  EXPECT_EQ(c.archive.short_name, "Customer");
}

TEST(Convert, HeaderAloneGivesNoRecords) {
  const Converted c = convert("name,first\n", true);
  EXPECT_EQ(c.bytes.size(), 196u);
  EXPECT_TRUE(c.archive.records.empty());
}

// Without header mode the same empty input converts to a valid archive with no records.
TEST(Convert, HeaderModeRefusesAnEmptyList) {
  const Converted c = convert("", true);
  ASSERT_TRUE(c.error.has_value());
  EXPECT_EQ(c.error->kind, run::ErrorKind::EmptyInput);
  EXPECT_EQ(c.bytes, "");
}

TEST(Convert, HeaderInFieldOrderMatchesPlainMode) {
  const std::string header =
      "name,first,title,company,phone1,phone2,phone3,phone4,phone5,address,city,state,zip,"
      "country,note,private,custom1,custom2,custom3,custom4\n";
  const std::string data =
      "Doe,John,,ACME,1,2,3,4,5,Main St,Springfield,IL,62701,USA,hi,1,a,b,c,d\n"
      "\"Roe, Jr.\", Jane \n";
  // A header in field order maps each column to itself, so it must change nothing. The second row
  // also checks this for a quoted comma, trimmed spaces and missing columns.
  EXPECT_TRUE(support::same_bytes(convert(header + data, true, "Work").bytes,
                                  convert(data, false, "Work").bytes));
}

TEST(Convert, HeaderMapsColumnsByName) {
  const Converted c = convert("id,x,name,private\n7,y,Doe,1\n8,z,Roe\n", true);
  ASSERT_EQ(c.archive.records.size(), 2u);
  EXPECT_EQ(number(c, 0), 1u);  // the header line is not numbered
  EXPECT_EQ(text(c, 0, 1), "Doe");
  EXPECT_EQ(private_flag(c, 0), 1u);
  // This row ends at its third column, so its private column is missing and the flag below must be
  // 0.
  EXPECT_EQ(text(c, 1, 1), "Roe");
  EXPECT_EQ(private_flag(c, 1), 0u);
  for (int field = 2; field <= 20; ++field) {
    // Field 16 is the private flag, checked above as a number. The other fields must stay empty,
    // which shows that the unnamed columns id and x leak nowhere.
    if (field == 16) continue;
    EXPECT_EQ(text(c, 0, field), "") << field;
  }
}

TEST(Convert, HeaderColumnsBeyondTheTwentieth) {
  std::string header, row;
  for (int k = 1; k <= 30; ++k) {
    header += "h" + std::to_string(k) + ",";
    row += "v" + std::to_string(k) + ",";
  }
  // Note and city land in columns 31 and 32, past the twenty that a plain list can fill.
  const Converted c = convert(header + "note,city\n" + row + "the note,Paris\n", true);
  ASSERT_EQ(c.archive.records.size(), 1u);
  EXPECT_EQ(text(c, 0, 15), "the note");
  EXPECT_EQ(text(c, 0, 11), "Paris");
}

// The header is the whole first line, however long, and converts to nothing;
// the records after it are still cut into reads of at most 1022 bytes.
TEST(Convert, AHeaderIsReadWholeWhateverItsLength) {
  std::string filler;  // 256 columns named x0 to x255, before the header's last two
  for (int k = 0; k < 256; ++k) filler += "x" + std::to_string(k) + ",";
  const std::string header =
      "name," + filler + std::string(1293 - 5 - filler.size() - 13, 'y') + ",phone1,note\n";
  // Guards the sum above: 5 + 1170 + 105 + 13. The last two names must lie past byte 1022, or the
  // test would pass even with a header cut into reads.
  ASSERT_EQ(header.size(), 1293u);
  // A record puts its phone and note in the header's columns 259 and 260.
  const std::string record = "Doe" + std::string(257, ',') + ",555 0100,the note\n";
  const Converted c = convert(header + record, true);
  ASSERT_EQ(c.archive.records.size(), 1u);
  EXPECT_EQ(text(c, 0, 1), "Doe");
  EXPECT_EQ(text(c, 0, 5), "555 0100");
  EXPECT_EQ(text(c, 0, 15), "the note");

  // Against the reference, which takes the first line whole, with one thread
  // and with several taking up the list at checkpoints.
  const std::string long_read = "Roe," + std::string(1500, 'r') + ",Rest\n";
  const std::string huge_name = std::string(300000, 'h');  // past the input buffer
  const struct {
    std::string what;
    std::string input;
  } cases[] = {
      {"1,293 bytes, then a 1,500-byte line in two reads", header + long_read + record},
      {"a name past the input buffer, then phone1", "x," + huge_name + ",phone1\nDoe,a,555\n"},
      {"a quoted name over the 1022nd byte", "\"" + std::string(1030, ',') + "\"x,name\nab,Doe\n"},
      {"a zero byte past the 1022nd: the rest is no name",
       std::string(1100, ',') + std::string(1, '\0') + ",name\nDoe\n"},
      {"CRLF after 2000 bytes", std::string(2000, ' ') + ",name\r\n a ,Doe\r\n"},
      {"no line feed at all", std::string(3000, ',') + "name"},
      {"only the header's line feed", "\n"},
  };
  std::string tail;  // records enough for several stretches
  for (int i = 0; i < 200; ++i) tail += "Poe" + std::to_string(i) + ",Edgar\n";
  for (const auto& k : cases) {
    // Without a final line feed the tail would run on into the header line and spoil the case that
    // has none.
    const std::string input = k.input.back() == '\n' ? k.input + tail : k.input;
    // The output must not depend on the number of threads, so both runs are held to the same
    // reference bytes.
    for (const std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
      memory_run::Options opts;
      opts.header = true;
      opts.threads = threads;
      opts.spacing = 64;  // checkpoints inside the header, and between records
      const memory_run::Converted got = memory_run::convert(input, opts);
      EXPECT_TRUE(got.ok()) << k.what;
      EXPECT_TRUE(support::same_bytes(got.bytes, reference::archive(input, true, nullptr)))
          << k.what << ", " << threads << " threads";
    }
  }
}

}  // namespace
