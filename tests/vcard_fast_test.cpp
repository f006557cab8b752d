// The run's card reader against the general one: on the fixtures, the fuzz
// seeds and findings, and generated cards cut anywhere, the same cards,
// properties, errors and line counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "card_reads.hpp"
#include "vcard/fast.hpp"

namespace {

namespace fs = std::filesystem;
using card_reads::Options;
using card_reads::read_all;

// Opened as binary so that line breaks reach the readers byte for byte, since CRLF, LF and a lone
// CR are among what is compared. A file that can't be opened gives an empty string.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Both readers on `file` in every mode, fed at the same `cuts`.
// The cards read, and of them those the fast reader read in one go.
struct Tally {
  // Added up over the five option sets that expect_same runs, as `whole` is too, so the two can be
  // set against each other.
  std::uint64_t cards = 0;
  std::uint64_t whole = 0;
};

// Adds to `tally` without clearing it, so one Tally can gather many files. A mismatch is a
// non-fatal failure: the remaining option sets still run.
void expect_same(const std::string& file, const std::vector<std::size_t>& cuts,
                 const std::string& what, Tally& tally) {
  // `o` is a copy for each round, because its `whole` pointer is set halfway through the body.
  for (Options o : {Options{}, Options{true}, Options{false, true}, Options{true, true},
                    Options{false, false, true}}) {
    const std::string general = read_all<vcard::CardReader>(file, cuts, o);
    // Set only after the general reader has run, so that just the fast reader's run can add to the
    // count.
    o.whole = &tally.whole;
    // Counts the places where the general reader's output has the text "card". The ++at steps off
    // the match just found; without it find would return the same place forever.
    for (std::size_t at = 0; (at = general.find("card", at)) != std::string::npos; ++at)
      ++tally.cards;
    const std::string fast = read_all<vcard::FastCardReader>(file, cuts, o);
    EXPECT_EQ(general, fast) << what << " count " << o.count << " middle " << o.middle
                             << " no card " << o.no_card << " cut first at "
                             << (cuts.empty() ? 0 : cuts[0]);
  }
}

TEST(FastCards, ReadTheFixturesAsTheGeneralReader) {
  std::vector<fs::path> files;
  const fs::path source = CSVBOOK_SOURCE_DIR;
  for (const fs::path& dir :
       {source / "examples/cards", source / "fuzz/corpus/vcard", source / "tests/fuzz/vcard"})
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
  // With empty directories the loops below would compare nothing and still pass, so too few files
  // end the test here.
  ASSERT_GE(files.size(), 15u);
  // `exporters` takes only the uncut runs over examples/cards. Every other run goes to `cut`,
  // whose numbers are not checked, as a cut may keep a card from being read in one go.
  Tally cut, exporters;
  for (const fs::path& path : files) {
    const std::string file = file_text(path);
    const bool exported = path.parent_path().filename() == "cards";
    expect_same(file, {}, path.filename().string(), exported ? exporters : cut);
    for (const std::vector<std::size_t>& cuts :
         std::vector<std::vector<std::size_t>>{{1}, {2, 5}, {63}, {64, 1}, {700}})
      expect_same(file, cuts, path.filename().string(), cut);
  }
  // Every exporter's card is read in one go where no refill cuts it.
  EXPECT_EQ(exporters.whole, exporters.cards);
  // Keeps the equality above from holding merely as 0 == 0.
  EXPECT_GT(exporters.cards, 30u);
}

// ---- Generated cards: the bytes each rule turns on, in every place.

struct Gen {
  // The one source of chance for files and cuts alike: a draw added or removed anywhere changes
  // everything generated after it.
  std::mt19937 rng;
  // Gives 0 to n - 1, so n must be at least 1: at 0, n - 1 would wrap round to the largest size.
  // Callers that pass a size add 1 to it.
  std::size_t below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  }
  bool chance(unsigned percent) { return below(100) < percent; }
  // A rare thing, rarer still in a tame file.
  bool tame = false;
  // The division drops the remainder: in a tame file odd(5) is a chance of 1 in 100, but odd(3)
  // and odd(2) become 0. So a tame file never gets a NUL put in, a line stripped of its colon here
  // or a card without its END line.
  bool odd(unsigned percent) { return chance(tame ? percent / 4 : percent); }
  template <std::size_t N>
  std::string_view pick(const std::string_view (&items)[N]) {
    // Each entry is equally likely, so an entry is made more frequent by listing it again.
    return items[below(N)];
  }

  std::string line_break() {
    // By repetition: CRLF half the time, LF a third, a lone CR a sixth.
    static constexpr std::string_view kBreaks[] = {"\r\n", "\r\n", "\r\n", "\n", "\n", "\r"};
    return std::string(pick(kBreaks));
  }

  std::string value(bool quoted_printable) {
    static constexpr std::string_view kBits[] = {
        "Anna", " ",    ";",      ",",           "\\,",       "\\n", "\\", ":",
        "=",    "=41",  "=C3=A9", "=4",          "\"",        "x",   "\t", "\xC3\xA9",
        "\x80", "work", "=\r\n",  "BEGIN:VCARD", "END:VCARD", "."};
    std::string v;
    // Usually a target of 0 to 11 bytes, in 3 of 100 values 2000 to 4999. Whole bits are appended
    // until it is reached, so the value may end a little longer.
    const std::size_t n = chance(3) ? 2000 + below(3000) : below(12);
    while (v.size() < n) v += pick(kBits);
    if (odd(2)) v.insert(below(v.size() + 1), 1, '\0');
    // In quoted-printable a "=" at the end of a line is a soft break, so this value runs on into
    // whatever line comes next.
    if (quoted_printable && chance(30)) v += "=";
    return v;
  }

  // A content line as written, before it is folded.
  std::string content_line(bool& quoted_printable) {
    static constexpr std::string_view kNames[] = {
        "N", "FN", "ORG", "TEL", "EMAIL", "ADR", "NOTE", "CATEGORIES", "VERSION", "PHOTO", "UID",
        "X-ABLABEL", "TITLE", "X-CSVBOOK-CUSTOM1", "x-other", "tel", " N ", "", "BEGIN", "END",
        "item1.TEL", "a.b.NOTE", ".N", "LABEL",
        // Names read eight bytes at a time: either side of eight bytes, a
        // group or a ";" past the first eight, the bytes around the letters.
        "X-ABCDEF", "x-abcdefg", "Categories", "item12345678.tel", "itemitem.Note", "@[`{azAZ",
        "\xC3\xA9t\xC3\xA9", "nOtE"};
    static constexpr std::string_view kParams[] = {"TYPE=WORK",
                                                   "TYPE=work,voice",
                                                   "WORK",
                                                   "CHARSET=UTF-8",
                                                   "ENCODING=QUOTED-PRINTABLE",
                                                   "QUOTED-PRINTABLE",
                                                   "ENCODING=b",
                                                   "TYPE=\"a,b\"",
                                                   "X-Y=\"q:r\"",
                                                   "",
                                                   "=x",
                                                   "type=cell",
                                                   "PREF=1",
                                                   " TYPE = HOME ",
                                                   "encoding=quoted-printable",
                                                   "Encoding=Base64",
                                                   "BASE64",
                                                   "X-A-LONGER-PARAMETER=dd66",
                                                   "TYPE=HOME;TYPE=VOICE",
                                                   "x.y"};
    static constexpr std::string_view kOdd[] = {
        "garbage", "   ", "", ":value", "END:VCARD", "  end:vcard  ", "BEGIN:VCARD", "x;y"};
    // Cleared before the early return below, so the caller never sees a flag left from elsewhere.
    quoted_printable = false;
    if (odd(5)) return std::string(pick(kOdd));
    std::string line(pick(kNames));
    for (std::size_t k = below(4); k > 0; --k) {
      const std::string_view param = pick(kParams);
      if (tame && param.find('"') != std::string_view::npos) continue;
      // Stays set once a parameter has set it, whatever parameters follow. It only steers where
      // the generator puts "=" at line ends.
      quoted_printable = quoted_printable || param.find("QUOTED") != std::string_view::npos;
      line += ";";
      line += param;
    }
    if (odd(3)) return line;  // no colon
    return line + ":" + value(quoted_printable);
  }

  // The line written with folds and soft breaks at random places.
  std::string written(const std::string& line, bool quoted_printable) {
    std::string out;
    // The first colon, which in a wild file may be one inside a quoted parameter such as
    // X-Y="q:r".
    const std::size_t colon = line.find(':');
    for (std::size_t i = 0; i < line.size(); ++i) {
      out += line[i];
      // The colon itself is not in the head, so even a tame line may be folded right after it.
      const bool in_head = colon == std::string::npos || i < colon;
      // The fold goes in after any byte, so it may split a UTF-8 character or follow the last
      // byte, leaving a line of one blank.
      if (chance(4) && !(tame && in_head)) out += line_break() + (chance(70) ? " " : "\t");
      if (quoted_printable && colon != std::string::npos && i > colon && chance(6))
        out += "=" + line_break();
    }
    return out + line_break();
  }

  std::string file() {
    tame = chance(50);
    std::string f = chance(5) ? "\xEF\xBB\xBF" : "";
    static constexpr std::string_view kBegins[] = {"BEGIN:VCARD", "BEGIN:VCARD", "begin:vcard",
                                                   "  BEGIN:VCARD ", "BEGIN:VCARDS"};
    static constexpr std::string_view kEnds[] = {"END:VCARD", "END:VCARD", "end:VCard",
                                                 "END:VCARD   ", "END:VCAR"};
    static constexpr std::string_view kBetween[] = {"", "  ", "junk", "X-A:1", "END:VCARD", " \t"};
    for (std::size_t cards = 1 + below(6); cards > 0; --cards) {
      for (std::size_t k = below(3); k > 0; --k)
        f += std::string(chance(80) ? "" : pick(kBetween)) + line_break();
      f += std::string(tame ? kBegins[0] : pick(kBegins)) + line_break();
      for (std::size_t k = below(14); k > 0; --k) {
        bool qp = false;
        const std::string line = content_line(qp);
        f += chance(80) ? line + line_break() : written(line, qp);
      }
      // Without the line break, 5 times in 100, the END line runs together with whatever the next
      // card starts with.
      if (!odd(3))
        f += std::string(tame ? kEnds[0] : pick(kEnds)) + (chance(95) ? line_break() : "");
    }
    return f;
  }

  std::vector<std::size_t> cuts() {
    std::vector<std::size_t> c;
    // One to eight cuts, none of them 0. Wild files mix scales: 30% are 1 to 8, 35% up to 200 and
    // 35% up to 5000, while tame ones range up to 20,000 so that more cards stay uncut.
    for (std::size_t k = 1 + below(8); k > 0; --k)
      c.push_back(tame         ? 1 + below(20'000)
                  : chance(30) ? 1 + below(8)
                  : chance(50) ? 1 + below(200)
                               : 1 + below(5000));
    return c;
  }
};

TEST(FastCards, ReadGeneratedCardsAsTheGeneralReader) {
  // A fixed seed, so a failing file number comes up again on the next run with the same standard
  // library; uniform_int_distribution may draw differently in another.
  Gen g{std::mt19937(32)};
  Tally tally;
  for (int i = 0; i < 3000; ++i) {
    std::string file = g.file();
    // A chunk starts just past a line feed.
    if (g.chance(10))
      if (const std::size_t lf = file.find('\n', g.below(file.size() + 1)); lf != std::string::npos)
        file.erase(0, lf + 1);
    expect_same(file, g.cuts(), "generated file " + std::to_string(i), tally);
    // Stops at the first file that differs and prints it, rather than reporting on up to 3000 of
    // them.
    if (HasFailure()) {
      ADD_FAILURE() << "the file: " << testing::PrintToString(file);
      return;
    }
  }
  // Half the files are tame: their cards are mostly read in one go.
  EXPECT_GE(tally.whole, tally.cards / 4) << tally.cards;
}

// A line longer than the general reader keeps, in a card and outside.
TEST(FastCards, ReadLongLinesAsTheGeneralReader) {
  // Used whole and in pieces: as one line, as two folded lines of 40,000 that only together pass
  // 70,000, as 140,000 of PHOTO data with an N after it, and as a property name.
  const std::string long_value(70'000, 'x');
  Tally tally;
  for (const std::string& file : {
           "BEGIN:VCARD\r\nNOTE:" + long_value + "\r\nEND:VCARD\r\n",
           "BEGIN:VCARD\r\nNOTE:" + long_value.substr(0, 40'000) + "\r\n " +
               long_value.substr(0, 40'000) + "\r\nEND:VCARD\r\n",
           "BEGIN:VCARD\r\nPHOTO;ENCODING=b:" + long_value + "\r\n " + long_value +
               "\r\nN:A\r\nEND:VCARD\r\n",
           "BEGIN:VCARD\r\n" + long_value + ":x\r\nEND:VCARD\r\n",
           "BEGIN:VCARD\r\nX-" + long_value.substr(0, 5000) + ":x\r\nEND:VCARD\r\n",
       })
    for (const std::vector<std::size_t>& cuts :
         std::vector<std::vector<std::size_t>>{{}, {4096}, {100'000}})
      expect_same(file, cuts, "a long line", tally);
}

}  // namespace
