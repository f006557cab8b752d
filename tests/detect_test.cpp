// What -a finds out from the bytes of a list: the byte-order mark, UTF-8
// validity, the sample of high lines, plausible readings and the separator.
#include "csv/detect.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "csv/columns.hpp"
#include "csv/decode.hpp"
#include "csv/standard.hpp"
#include "support.hpp"

namespace {

using namespace std::string_literals;

TEST(Detect, ByteOrderMarksNameTheirSets) {
  const struct {
    std::string first;
    const char* charset;  // null: none
  } cases[] = {
      {"\xEF\xBB\xBFname", "UTF-8"},
      {"\xFF\xFEn\0"s, "UTF-16LE"},
      {"\xFE\xFF\0n"s, "UTF-16BE"},
      {"\xFF\xFE\0\0"s, "UTF-32LE"},  // not UTF-16LE's mark and a zero character
      {"\0\0\xFE\xFF"s, "UTF-32BE"},
      {"\xFF\xFE", "UTF-16LE"},  // a whole input of a mark
      {"\xEF\xBB", nullptr},
      {"\0\0\xFE"s, nullptr},
      {"name", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto found = csv::charset_of_mark(c.first);
    if (c.charset == nullptr)
      EXPECT_FALSE(found) << c.first;
    else
      EXPECT_EQ(found.value_or("none"), c.charset);
  }
}

// Whether the decoder reads all of `text` as UTF-8.
bool decoder_reads_utf8(const std::string& text) {
  static const csv::DecoderPtr d = csv::open_decoder("UTF-8");
  csv::reset(*d);
  std::string out(text.size() * 4 + 64, '\0');
  const csv::Decoded r = csv::decode(*d, text, true, out.data(), out.size());
  return !r.invalid && r.used == text.size();
}

// Utf8Check given the text in pieces of `piece` bytes.
bool checks_out(const std::string& text, std::size_t piece) {
  csv::Utf8Check check;
  for (std::size_t at = 0; at < text.size(); at += piece)
    check.add(std::string_view(text).substr(at, piece));
  return check.whole();
}

TEST(Detect, Utf8CheckTakesWellFormedSequencesOnly) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain ASCII, with a zero \0 byte"s, true},
      {"Jos\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"\xC2\x80", true},          // the first 2-byte sequence
      {"\xC1\xBF", false},         // overlong
      {"\xE0\xA0\x80", true},      // the first 3-byte sequence
      {"\xE0\x9F\xBF", false},     // overlong
      {"\xED\x9F\xBF", true},      // just below the surrogates
      {"\xED\xA0\x80", false},     // a surrogate
      {"\xEF\xBF\xBF", true},      // a noncharacter is still UTF-8
      {"\xF0\x90\x80\x80", true},  // the first 4-byte sequence
      {"\xF0\x8F\xBF\xBF", false},
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"\xF4\x90\x80\x80", false},
      {"\xF5\x80\x80\x80", false},
      {"\x80", false},  // a continuation byte alone
      {"\xC3", false},  // cut by the end
      {"\xE2\x82", false},
      {"\xC3(", false},
      {"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ\xE9", false},  // past the fast blocks
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{64}})
      EXPECT_EQ(checks_out(c.text, piece), c.valid) << c.text << " in pieces of " << piece;
    EXPECT_EQ(decoder_reads_utf8(c.text), c.valid) << c.text << " (the decoder)";
  }
}

// The check stands in for a reading by the decoder: they agree on any bytes.
TEST(Detect, Utf8CheckAgreesWithTheDecoder) {
  std::mt19937 rng(12345);
  const std::string alphabet =
      "aZ\n,\0\x7F\x80\xBF\x9F\xA0\x8F\x90\xC2\xC3\xDF\xE0\xE2\xED\xEF\xF0\xF4\xF5\xFF"s;
  for (int round = 0; round < 20000; ++round) {
    std::string text(rng() % 40, 'a');
    for (char& c : text) c = alphabet[rng() % alphabet.size()];
    const std::size_t piece = 1 + rng() % 8;
    ASSERT_EQ(checks_out(text, piece), decoder_reads_utf8(text)) << testing::PrintToString(text);
  }
}

TEST(Detect, HighLinesAreTheLinesWithBytesAbove0x7F) {
  const std::string input = "ascii\nJos\xE9\n\nplain\nZo\xEB,M\xFCller\nlast \xFF";
  for (std::size_t piece = 1; piece <= input.size(); ++piece) {
    csv::HighLines lines;
    for (std::size_t at = 0; at < input.size(); at += piece) lines.add(input.substr(at, piece));
    EXPECT_EQ(lines.take(), "Jos\xE9\nZo\xEB,M\xFCller\nlast \xFF") << piece;
  }
}

TEST(Detect, HighLinesStopAtTheirLimit) {
  csv::HighLines lines;
  const std::string line = "\xE9" + std::string(999, 'x') + "\n";
  while (!lines.full()) lines.add(line);
  lines.add(line);
  const std::string sample = lines.take();
  EXPECT_EQ(sample.size(), csv::HighLines::kMost);
  EXPECT_EQ(sample.substr(0, line.size()), line);

  csv::HighLines one;  // one line longer than the limit, its high byte at its end
  one.add(std::string(csv::HighLines::kMost + 10, 'x') + "\xE9\n");
  EXPECT_EQ(one.take(), std::string(csv::HighLines::kMost, 'x'));
}

TEST(Detect, ImplausibleReadings) {
  const struct {
    const char* text;
    const char* charset;
    bool plausible;
  } cases[] = {
      {"Jos\xE9 M\xFCller, S\xE3o Paulo, Zo\xEB", "WINDOWS-1252", true},
      {"Fran\xE7ois Lef\xE8vre, Ren\xE9"
       "e, \xC5sa \xD8"
       "deg\xE5rd",
       "WINDOWS-1252", true},
      {"citt\xE0, pi\xF9, cos\xEC", "WINDOWS-1252", true},  // grave accents ending words
      {"Col\xB7legi, O\xB4Neill, 50 m\xB2, 2\xAA planta, n\xBA 5", "WINDOWS-1252", true},
      {"\xC9t\xE9 \xE0 l'\xEEle", "WINDOWS-1252", true},  // accented words of two letters
      {"Wroc\xB3"
       "aw",
       "WINDOWS-1252", false},              // Polish ł
      {"W\xB9sik", "WINDOWS-1252", false},  // Polish ą
      {"P\xA4t", "WINDOWS-1252", false},
      {"Vojt\xEC"
       "ch",
       "WINDOWS-1252", false},  // Czech ě
      {"R\xF9"
       "zena",
       "WINDOWS-1252", false},                                               // Czech ů
      {"\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2", "WINDOWS-1252", false},  // Cyrillic
      {"Jos\x81", "WINDOWS-1252", false},  // undefined in Windows-1252
      // Three accented letters in a word before the end of the text.
      {"\xDF\xED\xE0,Smith", "WINDOWS-1252", false},  // Cyrillic "Яна"
      {"\xDF\xED,Smith", "WINDOWS-1252", true},
      // The guillemets are quotes, which may open or close against a word;
      // the symbols around them in the set are not.
      {"\xCE\xCE\xCE\xAB\xC2\xE5\xF1\xED\xE0\xBB", "WINDOWS-1251", true},  // ООО«Весна»
      {"a\xAB"
       "b a\xBB"
       "b",
       "WINDOWS-1252", true},
      {"a\xAA"
       "b",
       "WINDOWS-1252", false},
      {"a\xAC"
       "b",
       "WINDOWS-1252", false},
      {"a\xBA"
       "b",
       "WINDOWS-1252", false},
      {"a\xBC"
       "b",
       "WINDOWS-1252", false},
      // Lines and shades of DOS screens anywhere: Windows-1250 "żół" is
      // IBM852 "┐˛│".
      {"\xBF\xF3\xB3w", "IBM852", false},
      {"\xBF\xF3\xB3w", "WINDOWS-1250", true},
      {"\xE2\x94\x80", "UTF-8", false},  // the first of them
      {"\xE2\x96\x9F", "UTF-8", false},  // the last
      {"\xE2\x93\xBF \xE2\x96\xA0", "UTF-8", true},
      {"\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2", "WINDOWS-1251", true},
      {"W\xB1sik", "ISO-8859-2", true},
      {"W\xB1sik", "WINDOWS-1250", false},  // ą of ISO-8859-2 is ± in Windows-1250
      {"\x8C"
       "wi\x9Ato",
       "ISO-8859-2", false},  // C1 controls
      {"\x8C"
       "wi\x9Ato",
       "WINDOWS-1250", true},  // Święto
      {"Wo\x9F"
       "niak",
       "ISO-8859-2", false},  // the last C1 control
      {"Wo\x9F"
       "niak",
       "WINDOWS-1250", true},         // Woźniak
      {"\x80", "ISO-8859-2", false},  // the first
      {"\x93\x8C\x8B\x9E", "SHIFT_JIS", true},
      {"\x93\x8C\x8B", "SHIFT_JIS", true},  // a character cut by the end of the sample
      {"\x93\x8C", "NO-SUCH-SET", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(csv::plausible(c.text, c.charset), c.plausible) << c.text << " as " << c.charset;
}

TEST(Detect, Windows1252ComesFirstAndSiblingsAfterLibuchardet) {
  // libuchardet alone takes this short Western list for another set.
  const std::string few = "Jos\xE9,M\xFCller,S\xE3o Paulo\nZo\xEB,Smith,London\n";
  EXPECT_NE(csv::uchardet_guess(few), "WINDOWS-1252");
  EXPECT_EQ(csv::choose_charset(few).name, "WINDOWS-1252");
  // And this Polish list in ISO-8859-2 for Windows-1250, which reads it implausibly.
  const std::string polish =
      "\xA3ukasz;W\xB1sik;Wroc\xB3"
      "aw\nMa\xB3gorzata;D\xB1"
      "browska;\xA3\xF3"
      "d\xBC\n"
      "Pawe\xB3;\xAF\xF3\xB3kiewski;\xA6wi\xEAtokrzyska\n";
  EXPECT_EQ(csv::uchardet_guess(polish), "WINDOWS-1250");
  EXPECT_EQ(csv::choose_charset(polish).name, "ISO-8859-2");
  const csv::ChosenCharset nothing = csv::choose_charset("\x81\x8D\x8F\x90\x9D");
  EXPECT_EQ(nothing.name, "WINDOWS-1252");
  EXPECT_EQ(nothing.how, csv::Chosen::Default) << csv::uchardet_guess("\x81\x8D\x8F\x90\x9D");
}

TEST(Detect, SetsChosenForSamples) {
  const struct {
    const char* what;
    std::string sample;  // UTF-8, written in `set` for the test
    const char* set;
    const char* chosen;
  } cases[] = {
      {"Western, few accents", "Jos\u00E9,M\u00FCller\n", "WINDOWS-1252", "WINDOWS-1252"},
      {"Russian", "\u0418\u0432\u0430\u043D,\u041F\u0435\u0442\u0440\u043E\u0432\n", "WINDOWS-1251",
       "WINDOWS-1251"},
      {"a guillemet against letters",
       "Name,Company\n\u0418\u0432\u0430\u043D,\u041E\u041E\u041E\u00AB\u0412\u0435\u0441"
       "\u043D\u0430\u00BB\n",
       "WINDOWS-1251", "WINDOWS-1251"},
      // KOI8-R's 0xA0 is a line of a DOS screen, the no-break space in the
      // others: the ISO set is the only sibling that can read this.
      {"no-break spaces and a guillemet",
       "Name,Company,Phone\n\u0418\u0432\u0430\u043D,\u041E\u041E\u041E\u00AB\u0412\u0435"
       "\u0441\u043D\u0430\u00BB,+7\u00A0495\u00A0555\n",
       "WINDOWS-1251", "WINDOWS-1251"},
      {"Polish that libuchardet takes for IBM852",
       "Name\n\u017Ale\n\u017C\u00F3\u0142w\n\u0142\u00F3dka\n", "WINDOWS-1250", "WINDOWS-1250"},
      {"Polish whose only byte in 0x80-0x9F is \u017A",
       "Pawe\u0142;Wo\u017Aniak;\u0141\u00F3d\u017A\nJan;Kowalski;Wroc\u0142aw\n", "WINDOWS-1250",
       "WINDOWS-1250"},
  };
  for (const auto& c : cases) {
    const std::string sample = support::in_charset(c.sample, c.set);
    EXPECT_EQ(csv::choose_charset(sample).name, c.chosen)
        << c.what << " (libuchardet: " << csv::uchardet_guess(sample) << ")";
  }
}

// The header and `records` records of three fields with ";", then `last`.
std::string after_records(int records, const std::string& last) {
  std::string text = "First Name;Last Name;Phone\n";
  for (int i = 0; i < records; ++i) text += "a;b;1\n";
  return text + last;
}

TEST(Detect, SeparatorsByTheFieldsTheyGiveTheHeader) {
  const struct {
    std::string text;
    bool eof;
    char sep;
  } cases[] = {
      // The twentieth record after the header is looked at, the
      // twenty-first is not.
      {after_records(19, "Bo;Ray;555-0199;ext 12\n"), true, ','},
      {after_records(20, "Bo;Ray;555-0199;ext 12\n"), true, ';'},
      {"Name,Phone,City\nAnn,1,Oslo\n", true, ','},
      {"Name;Phone;City\nAnn;1;Oslo\n", true, ';'},
      {"Name\tPhone\tCity\nAnn\t1\tOslo\n", true, '\t'},
      {"Name|Phone|City\nAnn|1|Oslo\n", true, '|'},
      {"\"Name; Given; Family; Other\",Phone\nAnn,1\n", true, ','},  // ; only inside quotes
      {"Name\nAnn\nBo\n", true, ','},                                // one column: a tie
      {"Name;Phone,City\nAnn;1,Oslo\n", true, ','},                  // a tie of two fields
      {"Name,Notes\nAnn,\"a;b;c;d\"\n", true, ','},
      // The records after the header have more fields with ; than it has.
      {"Name;Phone\nAnn;1;2;3\nBo;1\n", true, ','},
      // Notes before the header are passed over.
      {"Notes:\n\"One, two, three, four, five\"\n\nName;Phone;City\nAnn;1;Oslo\n", true, ';'},
      // A last record cut off by the end of what is there counts for nothing.
      {"Name;Phone;City\nAnn;1;Oslo\nBo,1,2,3,4,5,6", false, ';'},
      // A header longer than what is there counts as far as it goes.
      {"Name;Phone;City;Street", false, ';'},
  };
  for (const auto& c : cases) {
    std::string frame = c.text + std::string(csv::kLinePadding, '\0');
    EXPECT_EQ(csv::std_find_separator(std::string_view(frame.data(), c.text.size()), c.eof), c.sep)
        << c.text;
  }
}

}  // namespace
