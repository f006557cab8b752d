/*
 * Pins down, byte for byte, what the archive writer appends to a Sink: single encoders first, then
 * whole headers, then whole records. The shorter cases spell out the expected bytes in hex, while
 * those with many or long texts compare against what the reference namespace builds from the same
 * input. Records are reached by two routes, CSV slots picked through a column map or
 * contact::Texts views given directly, and both must give the same layout. The expected layouts in
 * header_with and empty_record are shared by several tests, so an edit to either changes what all
 * of those tests demand.
 */
#include "archive/writer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "csv/columns.hpp"
#include "reference.hpp"
#include "support.hpp"

namespace {

using archive::Sink;
using support::hex;

// Runs the given writer on a fresh Sink and copies the result into a string. The size is passed
// along with the pointer because the output is full of zero bytes, at which a plain C string would
// end.
std::string written(const std::function<void(Sink&)>& write) {
  Sink out;
  write(out);
  const auto b = archive::bytes(out);
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

struct EncoderCase {
  const char* what;
  std::function<void(Sink&)> write;
  std::string expected;
};

TEST(Encoders, WriteLowByteFirst) {
  const std::vector<EncoderCase> cases = {
      {"char", [](Sink& s) { archive::aba_char(s, 0xAB); }, hex("AB")},
      {"short", [](Sink& s) { archive::aba_shrt(s, 0x1234); }, hex("34 12")},
      {"short keeps low 16 bits", [](Sink& s) { archive::aba_shrt(s, 0xABCDE); }, hex("DE BC")},
      {"long", [](Sink& s) { archive::aba_long(s, 0x12345678); }, hex("78 56 34 12")},
      {"long max int", [](Sink& s) { archive::aba_long(s, 0x7FFFFFFF); }, hex("FF FF FF 7F")},
      {"long all ones", [](Sink& s) { archive::aba_long(s, 0xFFFFFFFF); }, hex("FF FF FF FF")},
      {"long zero", [](Sink& s) { archive::aba_long(s, 0); }, hex("00 00 00 00")},
  };
  for (const EncoderCase& c : cases) EXPECT_EQ(written(c.write), c.expected) << c.what;
}

// Up to 254 the length is a single byte. From 255 on, an FF mark comes first and the length
// follows in two bytes, low byte first: 1022 is 0x03FE, so the prefix is FF FE 03. 254 and 255 are
// the two sides of that switch, and 65535 is the largest length two bytes can hold.
TEST(Encoders, StringPrefixByLength) {
  struct Case {
    std::size_t length;
    std::string prefix;
  };
  const std::vector<Case> cases = {
      {0, hex("00")},           {1, hex("01")},         {254, hex("FE")},
      {255, hex("FF FF 00")},   {256, hex("FF 00 01")}, {1022, hex("FF FE 03")},
      {65535, hex("FF FF FF")},
  };
  for (const Case& c : cases) {
    const std::string text(c.length, 'x');
    EXPECT_TRUE(
        support::same_bytes(written([&](Sink& s) { archive::aba_cstr(s, text); }), c.prefix + text))
        << "length " << c.length;
  }
}

// The prefix must state the length after the cut, 65535, and not the low 16 bits of 70000, which
// would be 4464 and leave a reader out of step with the text.
TEST(Encoders, StringBeyondSixteenBitsIsCutToTheLongestThatFits) {
  const std::string text(70000, 'y');
  EXPECT_TRUE(support::same_bytes(written([&](Sink& s) { archive::aba_cstr(s, text); }),
                                  hex("FF FF FF") + std::string(65535, 'y')));
}

TEST(Encoders, BytesAreCopiedUnchanged) {
  // Holds a line break, a two-byte UTF-8 character and an FF, none of which may be translated or
  // escaped. The FF is content here, not a length mark, since the prefix 06 has already given the
  // length.
  const std::string text = std::string("\r\n\xC3\xA9\xFF\x01", 6);
  EXPECT_EQ(written([&](Sink& s) { archive::aba_cstr(s, text); }), hex("06") + text);
}

TEST(Sink, DroppingTheFrontKeepsTheRestInOrder) {
  Sink out;
  for (std::uint8_t b = 0; b < 10; ++b) archive::aba_char(out, b);
  archive::drop_front(out, 7);
  archive::aba_char(out, 0xAA);
  // Assigning the whole Sink inside the callback lets written() read out a Sink that was filled
  // beforehand.
  EXPECT_EQ(written([&](Sink& s) { s = out; }), hex("07 08 09 AA"));
  archive::drop_front(out, 4);
  EXPECT_EQ(archive::bytes(out).size(), 0u);
}

// Builds the expected header around the one part that varies, the category's two length-prefixed
// names. Lengths are written by hand: 0x12 is the 18 characters of the path and 0x32 the 50
// characters of the custom label block. The closing 30 two-byte values follow the order of a
// record's 30 fields as empty_record lays them out: 1 for a number, 5 for a string, 6 for the
// private flag. A change to the record layout therefore has to be matched here.
std::string header_with(const std::string& category_strings) {
  return hex("00 01 42 41 12") + "C:\\PalmAddress.aba" + hex("32") +
         "Custom 1\nCustom 2\nCustom 3\nCustom 4\n01234\n1\n\n\n\n1\n\n" +
         hex("81000000 01000000 01000000 01000000 00000000") + category_strings +
         hex("4A000000 1E000000 00000000 01000000 02000000 1E00") +
         hex("0100 0100 0100 0500 0500 0500 0500 0100 0500 0100"
             "0500 0100 0500 0100 0500 0100 0500 0500 0500 0500"
             "0500 0500 0500 0600 0100 0500 0500 0500 0500 0100");
}

// The total adds up as 5 + 18 + 1 + 50 + 20 + 16 + 22 + 60 = 192, where 16 is "Unfiled" twice,
// each with its length byte. Passing nullopt gives that name, whereas an empty category, tested
// below, gives two empty strings.
TEST(ArchiveHeader, UnfiledIsExactly192Bytes) {
  const std::string header = written([](Sink& s) { archive::aba_header(s, std::nullopt); });
  EXPECT_EQ(header.size(), 192u);
  EXPECT_EQ(header, header_with(hex("07") + "Unfiled" + hex("07") + "Unfiled"));
}

// The second name is the first one cut to 8 bytes: "Customers" has 9, so its short form is
// "Customer" with length 08, while "Business" fits exactly.
TEST(ArchiveHeader, CategoryLongAndShortNames) {
  struct Case {
    std::string category;
    std::string strings;
  };
  const std::vector<Case> cases = {
      {"", hex("00 00")},
      {"Friends", hex("07") + "Friends" + hex("07") + "Friends"},
      {"Business", hex("08") + "Business" + hex("08") + "Business"},
      {"Customers", hex("09") + "Customers" + hex("08") + "Customer"},
      {"-x", hex("02") + "-x" + hex("02") + "-x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(written([&](Sink& s) { archive::aba_header(s, c.category); }), header_with(c.strings))
        << "category '" << c.category << "'";
  }
}

// Nine bytes: the string type 5, a zero number, and a length byte of 0. A text of up to 254 bytes
// changes that last byte and follows it.
const std::string kEmptyString = hex("05000000 00000000 00");

// The record for a line whose fields are all empty, as the format lays it out.
std::string empty_record(const std::string& number, const std::string& private_flag) {
  const std::string& s = kEmptyString;
  // Nineteen empty strings of 9 bytes, ten numbers of 8 and the 8-byte private flag make 171 + 80
  // + 8 = 259 bytes. The first string starts at offset 24, after three numbers, and each of the
  // five phones is preceded by a number, 0 to 4 by default.
  return hex("01000000") + hex(number) + hex("01000000 00000000") + hex("01000000 FFFFFF7F") + s +
         s + s + s + hex("01000000 00000000") + s + hex("01000000 01000000") + s +
         hex("01000000 02000000") + s + hex("01000000 03000000") + s + hex("01000000 04000000") +
         s + s + s + s + s + s + s + hex("06000000") + hex(private_flag) +
         hex("01000000 01000000") + s + s + s + s + hex("01000000 01000000");
}

std::string record(std::uint32_t number, const csv::Slots& flds,
                   const csv::ColumnMap& cols = csv::identity_map()) {
  return written([&](Sink& s) { archive::aba_record(s, number, flds, cols); });
}

TEST(Record, AllEmptyIs259Bytes) {
  const csv::Slots flds{};
  EXPECT_EQ(record(1, flds).size(), 259u);
  EXPECT_EQ(record(1, flds), empty_record("01000000", "00000000"));
  EXPECT_EQ(record(0x01020304, flds), empty_record("04030201", "00000000"));
}

// Slots count from 1, with slot 0 left empty: 1 is the name, 5 to 9 the phones, 15 the note, 17 to
// 20 the custom fields. Values sit at the edges of these groups, so a field shifted by one place
// shows up.
TEST(Record, ContactFieldsTakeTheirPlaces) {
  csv::Slots flds{};
  flds[1] = "Doe";
  flds[5] = "555";
  flds[9] = "999";
  flds[15] = "n";
  flds[20] = "c4";
  const std::string s = kEmptyString;
  const std::string expected =
      hex("01000000 07000000 01000000 00000000 01000000 FFFFFF7F") +  // number 7
      hex("05000000 00000000 03") + "Doe" + s + s + s +               // name first title company
      hex("01000000 00000000 05000000 00000000 03") + "555" +         // phone1
      hex("01000000 01000000") + s + hex("01000000 02000000") + s +   // phone2 phone3
      hex("01000000 03000000") + s + hex("01000000 04000000") +       // phone4
      hex("05000000 00000000 03") + "999" +                           // phone5
      s + s + s + s + s +                                             // address .. country
      hex("05000000 00000000 01") + "n" +                             // note
      hex("06000000 00000000 01000000 01000000") + s + s + s +        // private, custom1-3
      hex("05000000 00000000 02") + "c4" + hex("01000000 01000000");  // custom4
  EXPECT_EQ(record(7, flds), expected);
}

TEST(Record, LongTextTakesTheThreeByteLength) {
  csv::Slots flds{};
  const std::string name(300, 'n');
  flds[1] = name;
  const std::string rec = record(1, flds);
  EXPECT_EQ(rec.size(), 259u + 300 + 2);
  // 24 bytes of numbers and the string's own 8 come before the length. 300 is 0x012C, hence FF 2C
  // 01, and the text starts 3 bytes later. The two extra length bytes explain the + 2 in the size.
  EXPECT_EQ(rec.substr(24 + 8, 3), hex("FF 2C 01"));
  EXPECT_EQ(rec.substr(24 + 11, 300), name);
}

TEST(Record, LongTextsAtEveryPlaceInTheSink) {
  // A record's room is made once, for all its texts; start records at every
  // offset up to a tight buffer's end, with long and short texts mixed, the
  // short ones copied from the line in fixed-size blocks.
  csv::Slots flds{};
  const std::string long_text(400, 'L');
  const std::string line = "a," + long_text + ",b," + long_text + ",c," + long_text;
  csv::anal_record(line, std::span(flds).first(21));
  reference::Archive ref;
  reference::record(ref, 9, reference::split(line, 20), reference::identity());
  // One record here takes 259 + 1203 + 6 = 1468 bytes, so the starting offsets span more than a
  // full record's length.
  for (std::size_t before = 0; before < 1500; ++before) {
    Sink out;
    // Buffer and used size are set equal, so no spare room is left and the record has to make its
    // own.
    out.buf.resize(before);
    out.size = before;
    archive::aba_record(out, 9, flds, csv::identity_map(), line);
    const auto b = archive::bytes(out);
    ASSERT_TRUE(support::same_bytes(
        {reinterpret_cast<const char*>(b.data()) + before, b.size() - before}, ref.bytes))
        << "record at " << before;
  }
}

TEST(Record, TextsReadFromTheirBufferInBlocks) {
  // Texts of every length about the block size, each at the end of the
  // buffer they are read from or well inside it, against the exact bytes.
  for (const char* private_text : {"t", "0"}) {
    std::vector<std::string> texts;
    for (std::size_t k = 1; k <= 20; ++k)
      texts.push_back(k == 16 ? private_text : std::string(k % 4 == 0 ? 0 : 20 + k, char('a' + k)));
    texts[1].assign(300, 'L');
    std::string line;
    for (const std::string& t : texts) line += t + ",";
    // The views are taken only once the line is complete, because appending to it could move its
    // storage and leave them dangling.
    contact::Texts views{};
    std::size_t at = 0;
    for (std::size_t k = 1; k <= 20; ++k) {
      views[k] = std::string_view(line).substr(at, texts[k - 1].size());
      at += texts[k - 1].size() + 1;
    }
    reference::Archive ref;
    reference::record(ref, 3, texts, reference::identity());
    // The last argument varies how much of the buffer is offered as readable: nothing, the whole
    // line, or up to the start of field 20. That field is empty, so in the last case field 19's 39
    // characters end one byte, the comma, before the limit. The output must be the same each time.
    for (std::size_t readable : {std::size_t{0}, line.size(), line.size() - 1 - texts[19].size()}) {
      const std::string rec = written([&](Sink& s) {
        archive::aba_record(s, 3, views, std::string_view(line).substr(0, readable));
      });
      EXPECT_TRUE(support::same_bytes(rec, ref.bytes))
          << "private '" << private_text << "', " << readable << " bytes readable";
    }
  }
}

// Only a leading 1, t or T sets the flag, so "10" and "true" count, while " 1" does not because
// blanks are not skipped.
TEST(Record, PrivateFlagFromTheFirstCharacter) {
  struct Case {
    std::string text;
    std::string flag;
  };
  const std::vector<Case> cases = {
      {"1", "01000000"},  {"t", "01000000"}, {"T", "01000000"},  {"true", "01000000"},
      {"10", "01000000"}, {"0", "00000000"}, {"", "00000000"},   {"yes", "00000000"},
      {"f", "00000000"},  {"2", "00000000"}, {" 1", "00000000"}, {"Y", "00000000"},
  };
  for (const Case& c : cases) {
    csv::Slots flds{};
    flds[16] = c.text;
    std::string expected = empty_record("01000000", c.flag);
    // The offset is searched for in the expected record, where the first type 6 stands at byte
    // 199. Comparing 8 bytes there covers both the type and the flag.
    const std::size_t private_field = expected.find(hex("06000000"));
    const std::string rec = record(1, flds);
    EXPECT_EQ(rec.substr(private_field, 8), expected.substr(private_field, 8)) << c.text;
  }
}

TEST(Record, FieldsFollowTheColumnMap) {
  csv::Slots flds{};
  flds[3] = "Smith";
  flds[4] = "1";
  csv::ColumnMap cols{};  // every field on column 0, the empty slot
  EXPECT_EQ(record(1, flds, cols), empty_record("01000000", "00000000"));

  cols[1] = 3;    // name from column 3
  cols[16] = 4;   // private from column 4
  cols[2] = 900;  // beyond the slots given: empty
  // Only slots 0 to 4 are handed over, so columns 3 and 4 are in reach and 900 is not; it must
  // read as empty rather than past the span.
  const std::string rec =
      written([&](Sink& s) { archive::aba_record(s, 1, std::span(flds).first(5), cols); });
  std::string expected = empty_record("01000000", "01000000");
  expected.replace(24, 9, hex("05000000 00000000 05") + "Smith");
  EXPECT_EQ(rec, expected);
}

}  // namespace

namespace {

TEST(Record, LabelsShownPhoneAndCategory) {
  // Texts of every length class before and between the values, so that each
  // value is found past texts of one and of three length bytes.
  struct Case {
    std::vector<std::string> fields;  // contact fields 1 to 20
    contact::Extras extras;
  };
  const std::string long_text(300, 'x');
  std::vector<std::string> all(20, "ab");
  // Fields 4, 15 and 20 come before the phone labels, the private flag and the record's last
  // number. Each long text pushes what follows 302 bytes further, 300 for the text and 2 for the
  // longer length, so fixed offsets would miss those values.
  all[3] = long_text;
  all[14] = long_text;
  all[19] = long_text;
  const std::vector<Case> cases = {
      {std::vector<std::string>(20), {{7, 1, 4, 3, 2}, 3, 2}},
      {all, {{0, 7, 5, 6, 4}, 5, 16}},
      {all, {}},
  };
  for (const Case& c : cases) {
    contact::Texts texts;
    for (std::size_t k = 1; k <= 20; ++k) texts[k] = c.fields[k - 1];
    Sink out;
    archive::aba_record(out, 9, texts, {}, c.extras);
    reference::Archive expected;
    reference::RecordExtras x;
    x.labels.assign(c.extras.labels.begin(), c.extras.labels.end());
    x.shown = c.extras.shown;
    x.category = c.extras.category;
    reference::record(expected, 9, c.fields, reference::identity(), x);
    const auto b = archive::bytes(out);
    EXPECT_TRUE(
        support::same_bytes({reinterpret_cast<const char*>(b.data()), b.size()}, expected.bytes));
  }
}

// The output is compared with the reference, and the reference in turn with one entry written out
// as bytes, so that a mistake common to both would still show. In that entry 0x11 is the 17
// characters of the long name.
TEST(ArchiveHeader, SeveralCategories) {
  const std::vector<std::string_view> names = {"Unfiled", "Friends", "Business partners"};
  Sink out;
  archive::aba_header(out, names);
  archive::aba_long(out, 0);
  reference::Archive expected;
  reference::header(expected, std::vector<std::string>{"Unfiled", "Friends", "Business partners"},
                    0);
  const auto b = archive::bytes(out);
  EXPECT_TRUE(
      support::same_bytes({reinterpret_cast<const char*>(b.data()), b.size()}, expected.bytes));
  // Entry 3 as bytes: index 3, id 3, dirty 0, the long name, its first 8 bytes.
  EXPECT_NE(expected.bytes.find(hex("03000000 03000000 00000000 11") + "Business partners" +
                                hex("08") + "Business"),
            std::string::npos);
}

}  // namespace
