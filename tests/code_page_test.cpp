// The archive's texts in the code page of the user's Windows (-t): the bytes
// of records and category names, cuts between characters, abadump -t
// giving the texts back, and the hint that names a code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contact.hpp"
#include "reference.hpp"
#include "support.hpp"
#include "vcard3_check.hpp"

namespace {

using support::hex;
using support::read_file;
using support::run_abadump;
using support::run_csvbook;
using support::TempDir;
using support::write_file;

// One record's name and first name, and the run's category, as the
// archive must hold them: bytes taken from the code pages' charts.
struct Bytes {
  std::string name;
  std::string first;
  std::string category;
  std::string short_name;
};

std::string archive_of(const Bytes& b) {
  reference::Archive a;
  reference::header(a, {b.category}, 1, {b.short_name});
  reference::record(a, 1, {b.name, b.first}, reference::identity());
  return a.bytes;
}

TEST(CodePages, RecordAndCategoryBytes) {
  struct Case {
    std::vector<std::string> args;  // before -c, the input and the output
    std::string input;
    std::string category;
    Bytes expected;
  };
  const std::string cyrillic =
      "name,first\n\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2,"
      "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\n";  // Иванов,Иван
  const std::string friends = "\xD0\x94\xD1\x80\xD1\x83\xD0\xB7\xD1\x8C\xD1\x8F";  // Друзья
  const Bytes russian = {hex("C8 E2 E0 ED EE E2"), hex("C8 E2 E0 ED"), hex("C4 F0 F3 E7 FC FF"),
                         hex("C4 F0 F3 E7 FC FF")};
  // 山田,ソ表: each second byte of ソ and 表 is a backslash.
  const std::string japanese = "name,first\n\xE5\xB1\xB1\xE7\x94\xB0,\xE3\x82\xBD\xE8\xA1\xA8\n";
  // ｱのの家族: one byte, then four of two; the eighth byte is the first of 族.
  const std::string family = "\xEF\xBD\xB1\xE3\x81\xAE\xE3\x81\xAE\xE5\xAE\xB6\xE6\x97\x8F";
  const Bytes shift_jis = {hex("8E 52 93 63"), hex("83 5C 95 5C"),
                           hex("B1 82 CC 82 CC 89 C6 91 B0"), hex("B1 82 CC 82 CC 89 C6")};
  const std::vector<Case> cases = {
      {{"-s", "-h", "-e", "UTF-8", "-t", "Windows-1251"}, cyrillic, friends, russian},
      {{"-a", "-t", "cp1251"}, cyrillic, friends, russian},
      {{"-s", "-h", "-e", "UTF-8", "-t", "Shift_JIS"}, japanese, family, shift_jis},
      {{"-a", "-t", "932"}, japanese, family, shift_jis},
      // Not decoded: the bytes are taken to be in the code page already, the
      // category too, and the short name is still cut between characters.
      {{"-s", "-h", "-t", "Shift_JIS"},
       "name,first\n" + hex("8E 52 93 63") + "," + hex("83 5C 95 5C") + "\n",
       hex("B1 82 CC 82 CC 89 C6 91 B0"),
       shift_jis},
      // Big5's and UHC's second bytes: 許功蓋 end in backslashes; 똠방 is
      // one of UHC's own characters.
      {{"-s", "-h", "-e", "UTF-8", "-t", "Big5"},
       "name,first\n\xE8\xA8\xB1\xE5\x8A\x9F\xE8\x93\x8B,x\n",
       "\xE8\xA8\xB1\xE5\x8A\x9F\xE8\x93\x8B\xE8\xA8\xB1",
       {hex("B3 5C A5 5C BB 5C"), "x", hex("B3 5C A5 5C BB 5C B3 5C"),
        hex("B3 5C A5 5C BB 5C B3 5C")}},
      {{"-s", "-h", "-e", "UTF-8", "-t", "UHC"},
       "name,first\n\xEB\x98\xA0\xEB\xB0\xA9,x\n",
       "\xEB\x98\xA0",
       {hex("8C 63 B9 E6"), "x", hex("8C 63"), hex("8C 63")}},
      // The default stays Windows-1252, and naming it changes nothing.
      {{"-s", "-h", "-e", "UTF-8"},
       "name,first\nM\xC3\xBCller,J\xC3\xB6rg\n",
       "Caf\xC3\xA9",
       {"M\xFCller", "J\xF6rg", "Caf\xE9", "Caf\xE9"}},
      {{"-s", "-h", "-e", "UTF-8", "-t", "Windows-1252"},
       "name,first\nM\xC3\xBCller,J\xC3\xB6rg\n",
       "Caf\xC3\xA9",
       {"M\xFCller", "J\xF6rg", "Caf\xE9", "Caf\xE9"}},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    write_file(dir.path("in.csv"), c.input);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-c", c.category, dir.path("in.csv"), dir.path("out.aba")});
    const support::Result r = run_csvbook(args);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 0) << shown << r.out;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")), archive_of(c.expected)))
        << shown;
  }
}

// A note longer than a field holds is cut, never inside a character: its
// own 65520 bytes, "\n\nNickname: " (12) and the value leave 3 bytes.
TEST(CodePages, NoteCutBetweenCharacters) {
  struct Case {
    std::vector<std::string> args;
    std::string value;  // the Nickname column, as the input holds it
    std::string kept;   // what the note keeps of it
  };
  const std::vector<Case> cases = {
      // の の: the second is cut after its first byte, so it goes whole.
      {{"-s", "-h", "-e", "UTF-8", "-t", "Shift_JIS"}, "\xE3\x81\xAE\xE3\x81\xAE", hex("82 CC")},
      // ｱ の の: one byte, then two that end at the limit, then one past it.
      {{"-s", "-h", "-e", "UTF-8", "-t", "Shift_JIS"},
       "\xEF\xBD\xB1\xE3\x81\xAE\xE3\x81\xAE",
       hex("B1 82 CC")},
      {{"-s", "-h", "-t", "Shift_JIS"}, hex("82 CC 82 CC"), hex("82 CC")},
      {{"-s", "-h", "-e", "UTF-8", "-t", "GBK"}, "\xE5\xBC\xA0\xE4\xBC\x9F", hex("D5 C5")},
      // One byte a character: all three bytes are kept.
      {{"-s", "-h", "-e", "UTF-8", "-t", "Windows-1251"},
       "\xD0\x96\xD0\x96\xD0\x96\xD0\x96",
       hex("C6 C6 C6")},
  };
  const std::string own(65520, 'n');
  for (const Case& c : cases) {
    const TempDir dir;
    write_file(dir.path("in.csv"), "name,Notes,Nickname\nA," + own + "," + c.value + "\n");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {dir.path("in.csv"), dir.path("out.aba")});
    const support::Result r = run_csvbook(args);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.status, 0) << shown << r.out;
    EXPECT_EQ(r.err, "csvbook: 1 notes were longer than 65535 bytes and were cut\n") << shown;
    reference::Archive expected;
    reference::header(expected, static_cast<const std::string*>(nullptr), 1);
    reference::record(
        expected, 1,
        {"A", "", "", "", "", "", "", "", "", "", "", "", "", "", own + "\n\nNickname: " + c.kept},
        reference::identity());
    EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")), expected.bytes)) << shown;
  }
}

// Texts of every code page go into the archive and come back the same
// from abadump -t, as CSV in UTF-8 and as cards csvbook reads back.
TEST(CodePages, AbadumpGivesTheTextsBack) {
  struct Case {
    std::string page;
    std::string name;   // UTF-8
    std::string first;  // UTF-8, and the category
  };
  const std::vector<Case> cases = {
      {"Windows-1250", "W\xC4\x85sik", "\xC5\x81ukasz \xC4\x8C\xC3\xAD\xC5\xBE"},
      {"Windows-1251", "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2",
       "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"},
      {"Windows-1253", "\xCE\x93\xCE\xB9\xCF\x8E\xCF\x81\xCE\xB3\xCE\xBF\xCF\x82", "\xCE\xA9"},
      {"Windows-1254",
       "\xC3\x87"
       "a\xC4\x9F"
       "lar",
       "\xC4\xB0"
       "\xC5\x9F"
       "il"},
      {"Windows-1255", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\x90"},
      {"Windows-1256", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85", "\xD9\x86"},
      {"Windows-1257", "J\xC4\x81nis", "\xC4\xB6\xC4\x93ni\xC5\x86\xC5\xA1"},
      {"Windows-1258", "\xC4\x90\xC3\xB4ng", "H\xC3\xA0"},
      {"Windows-874", "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA", "\xE0\xB8\x94"},
      // ソ表 with a backslash after each: a second byte that is one, before
      // what a card would read as an escape ("\n", "\;").
      {"Shift_JIS", "\xE3\x82\xBDn\xE8\xA1\xA8;", "\xE5\xB1\xB1\xE7\x94\xB0 \xEF\xBD\xB1"},
      {"GBK", "\xE5\xBC\xA0\xE4\xBC\x9F", "\xE7\x8E\x8B"},
      {"Big5", "\xE8\xA8\xB1n\xE5\x8A\x9F,", "\xE8\x93\x8B"},
      {"UHC", "\xEB\x98\xA0\xEB\xB0\xA9", "\xEA\xB9\x80"},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    // Quoted: a name may hold the separator.
    write_file(dir.path("in.csv"), "name,first,Categories\n\"" + c.name + "\",\"" + c.first +
                                       "\",\"" + c.first + "\"\nplain,,\n");
    const support::Result r = run_csvbook(
        {"-s", "-h", "-e", "UTF-8", "-t", c.page, dir.path("in.csv"), dir.path("out.aba")});
    EXPECT_EQ(r.status, 0) << c.page;
    EXPECT_EQ(r.out, "") << c.page;  // nothing approximated

    const support::Result csv = run_abadump({"-t", c.page, "-e", "UTF-8", dir.path("out.aba")});
    EXPECT_EQ(csv.status, 0) << c.page << csv.err;
    const std::string rest = ",,,,,,,,,,,,,,0,,,,";
    const auto quoted = [](const std::string& s) {
      return s.find(',') == std::string::npos ? s : "\"" + s + "\"";
    };
    EXPECT_EQ(csv.out,
              "name,first,title,company,phone1,phone2,phone3,phone4,phone5,address,city,"
              "state,zip,country,note,private,custom1,custom2,custom3,custom4,category\n" +
                  quoted(c.name) + "," + quoted(c.first) + rest + "," + quoted(c.first) +
                  "\nplain," + rest + ",Unfiled\n")
        << c.page;

    const support::Result cards = run_abadump({"-t", c.page, "-V", dir.path("out.aba")});
    EXPECT_EQ(cards.status, 0) << c.page;
    const support::Result stored = run_abadump({"-t", c.page, dir.path("out.aba")});
    for (const std::string& problem : vcard3::check(cards.out, stored.out, c.page))
      ADD_FAILURE() << c.page << ": " << problem;
    write_file(dir.path("cards.vcf"), cards.out);
    const support::Result back =
        run_csvbook({"-a", "-t", c.page, dir.path("cards.vcf"), dir.path("back.aba")});
    EXPECT_EQ(back.status, 0) << c.page << back.out;
    EXPECT_EQ(back.out, "") << c.page;
    EXPECT_TRUE(
        support::same_bytes(read_file(dir.path("back.aba")), read_file(dir.path("out.aba"))))
        << c.page;
  }
}

// Without -t, the message of the approximations names the first code page
// that holds every character approximated, where one does.
TEST(CodePages, TheHintNamesACodePage) {
  struct Case {
    std::vector<std::string> args;
    std::string text;  // UTF-8
    std::string message;
  };
  const std::string n =
      "2 characters have no Windows-1252 form and were approximated (the first "
      "on line 2)";
  const std::vector<Case> cases = {
      {{"-e", "UTF-8"}, "\xC5\x81\xC3\xB3\xC5\xBA", n + "; -t Windows-1250 would keep them"},
      {{"-a"}, "\xD0\x98\xD0\xB2", n + "; -t Windows-1251 would keep them"},
      {{"-s", "-h", "-e", "UTF-8"}, "\xCE\x93\xCE\xB1", n + "; -t Windows-1253 would keep them"},
      {{"-e", "UTF-8"}, "\xD7\xA9\xD7\x9C", n + "; -t Windows-1255 would keep them"},
      {{"-e", "UTF-8"}, "\xE0\xB8\xAA\xE0\xB8\xA7", n + "; -t Windows-874 would keep them"},
      {{"-e", "UTF-8"}, "\xE5\xB1\xB1\xE7\x94\xB0", n + "; -t Shift_JIS would keep them"},
      // 张 is not in Shift_JIS, 김 in none but UHC.
      {{"-e", "UTF-8"}, "\xE5\xBC\xA0\xE4\xBC\x9F", n + "; -t GBK would keep them"},
      {{"-e", "UTF-8"}, "\xEA\xB9\x80\xEB\xAF\xBC", n + "; -t UHC would keep them"},
      // Cyrillic and Hebrew: no code page holds both.
      {{"-e", "UTF-8"}, "\xD0\x98\xD7\xA9", n},
      // A snowman is in none; nor are the characters of a vCard's own set.
      {{"-e", "UTF-8"}, "\xE2\x98\x83\xE2\x98\x83", n},
      // With -t, the message names it and gives no hint.
      {{"-e", "UTF-8", "-t", "Windows-1251"},
       "\xCE\x93\xCE\xB1",
       "2 characters have no Windows-1251 form and were approximated (the first on line 2)"},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    write_file(dir.path("in.csv"), "name,first\n" + c.text + ",x\n");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {dir.path("in.csv"), dir.path("out.aba")});
    support::RunOptions c_locale;
    c_locale.env = {{"LC_ALL", "C"}};
    const support::Result r = run_csvbook(args, c_locale);
    EXPECT_EQ(r.status, 0) << c.text;
    EXPECT_EQ(r.out, "csvbook: " + dir.path("in.csv") + ": " + c.message + "\n") << c.text;
  }
  // A vCard value in a set of its own counts with the rest.
  const TempDir dir;
  write_file(
      dir.path("in.vcf"),
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D0=98=D0=B2;\r\n"
      "END:VCARD\r\n");
  const support::Result r = run_csvbook({"-V", dir.path("in.vcf"), dir.path("out.aba")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "csvbook: " + dir.path("in.vcf") +
                       ": 2 characters have no Windows-1252 form and were approximated (the first "
                       "on line 3); -t Windows-1251 would keep them\n");
}

// Converted by several threads, the characters of every stretch count: the
// Cyrillic of the first and the Hebrew of the last have no code page.
TEST(CodePages, TheHintWeighsEveryStretch) {
  const TempDir dir;
  std::string list = "name,first\n\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD,x\n";
  for (int i = 0; i < 400000; ++i) list += "Ann,Berg\n";
  write_file(dir.path("in.csv"), list + "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D,x\n");
  for (const std::string threads : {"1", "4"}) {
    const support::Result r =
        run_csvbook({"-j", threads, "-e", "UTF-8", dir.path("in.csv"), dir.path("out.aba")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "csvbook: " + dir.path("in.csv") +
                         ": 8 characters have no Windows-1252 form and were approximated (the "
                         "first on line 2)\n")
        << threads;
  }
}

// A header's names are read in the code page: by the vocabulary, and by -v
// in UTF-8; é and Ж are GBK's two-byte characters.
TEST(CodePages, HeaderNamesReadInTheCodePage) {
  const TempDir dir;
  write_file(dir.path("in.csv"),
             "name,Pr\xC3\xA9nom,\xD0\x96\xD0\xB8\xD1\x80\xD0\xB0\xD1\x84\nA,B,C\n");
  const support::Result r = run_csvbook(
      {"-v", "-s", "-h", "-e", "UTF-8", "-t", "GBK", dir.path("in.csv"), dir.path("out.aba")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "csvbook: name <- \"name\"\n"
            "csvbook: first <- \"Pr\xC3\xA9nom\" (given name)\n"
            "csvbook: the note, a line each <- \"\xD0\x96\xD0\xB8\xD1\x80\xD0\xB0\xD1\x84\"\n"
            "csvbook: 1 values kept in the notes, from 1 columns\n"
            "csvbook: 1 contacts written to " +
                dir.path("out.aba") + " (category Unfiled), 0 empty records skipped\n");
  reference::Archive expected;
  reference::header(expected, static_cast<const std::string*>(nullptr), 1);
  reference::record(expected, 1,
                    {"A", "B", "", "", "", "", "", "", "", "", "", "", "", "",
                     hex("A7 A8 A7 DA A7 E2 A7 D1 A7 E6") + ": C"},
                    reference::identity());
  EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")), expected.bytes));
}

// ポ is 0x83 0x7C in Shift_JIS: -a does not take its second byte for the
// separator, though it would give the header more columns.
TEST(CodePages, TheSeparatorFoundIsNeverASecondByte) {
  const TempDir dir;
  const std::string po = "\xE3\x83\x9D";
  const std::string four = po + po + po + po;
  write_file(dir.path("in.csv"), "name," + four + "\nA," + four + "\n");
  const support::Result r =
      run_csvbook({"-v", "-a", "-t", "Shift_JIS", dir.path("in.csv"), dir.path("out.aba")});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
            "csvbook: read as utf-8 (valid UTF-8), separator ',' (from the header)");
}

TEST(CodePages, NamesAndRefusals) {
  struct Case {
    std::string given;
    std::string page;  // "" for none
  };
  const std::vector<Case> names = {
      {"Windows-1251", "Windows-1251"},
      {"windows_1251", "Windows-1251"},
      {"CP1251", "Windows-1251"},
      {"1251", "Windows-1251"},
      {"cp874", "Windows-874"},
      {"Shift_JIS", "Shift_JIS"},
      {"sjis", "Shift_JIS"},
      {"CP932", "Shift_JIS"},
      {"936", "GBK"},
      {"big5", "Big5"},
      {"949", "UHC"},
      {"Windows-1252", "Windows-1252"},
      {"UTF-8", ""},
      {"ISO-8859-5", ""},
      {"", ""},
      {"125", ""},
  };
  for (const Case& c : names) {
    const contact::CodePage* page = contact::find_code_page(c.given);
    EXPECT_EQ(page == nullptr ? std::string() : std::string(page->name), c.page) << c.given;
  }

  const TempDir dir;
  write_file(dir.path("in.csv"), "a,b\n");
  const std::string list =
      "Windows-1250 to Windows-1258, Windows-874, Shift_JIS, GBK, Big5 or UHC)\n";
  struct Refusal {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Refusal> refusals = {
      {{"-t", "UTF-8"}, "csvbook: -t UTF-8: no code page of the archive's texts (" + list},
      {{"-s", "-d", "|", "-t", "Shift_JIS"},
       "csvbook: -d |: in Shift_JIS a character's second byte may be |\n"},
      {{"-d", "@", "-t", "GBK"}, "csvbook: -d @: in GBK a character's second byte may be @\n"},
  };
  for (const Refusal& f : refusals) {
    std::vector<std::string> args = f.args;
    args.insert(args.end(), {dir.path("in.csv"), dir.path("out.aba")});
    const support::Result r = run_csvbook(args);
    EXPECT_EQ(r.status, 1) << f.message;
    EXPECT_EQ(r.out, f.message);
    EXPECT_FALSE(support::exists(dir.path("out.aba")));
  }
  // Separators that are never a second byte stay allowed.
  EXPECT_EQ(
      run_csvbook({"-d", ";", "-t", "Shift_JIS", dir.path("in.csv"), dir.path("out.aba")}).status,
      0);
  const support::Result a = run_abadump({"-t", "KOI8-R", dir.path("out.aba")});
  EXPECT_EQ(a.status, 1);
  EXPECT_EQ(a.err, "abadump: -t KOI8-R: no code page of the archive's texts (" + list);
}

}  // namespace
