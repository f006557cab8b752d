// abadump as a process: archives built byte by byte into exact CSV text, a
// table of broken archives with their messages and offsets, and the round
// trip through csvbook.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "reference.hpp"
#include "support.hpp"
#include "vcard3_check.hpp"

namespace {

using support::read_file;
using support::TempDir;
using support::write_file;

struct Dumped {
  int status = -1;
  std::string out;
  std::string err;
};

Dumped run_abadump(const std::vector<std::string>& args) {
  const TempDir dir;
  std::string command = ABADUMP_EXE;
  for (const std::string& a : args) command += " '" + a + "'";
  command += " > " + dir.path("out") + " 2> " + dir.path("err");
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir.path("out")),
          read_file(dir.path("err"))};
}

// Every card abadump writes here is read by the tests' own vCard 3.0 reader
// and set against the CSV of the same archive.
void expect_valid_cards(const std::vector<std::string>& args, const std::string& cards) {
  std::vector<std::string> csv_args;
  std::string page = "Windows-1252";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-t" && i + 1 < args.size()) page = args[i + 1];
    if (args[i] != "-V") csv_args.push_back(args[i]);
  }
  const Dumped csv = run_abadump(csv_args);
  ASSERT_EQ(csv.status, 0) << csv.err;
  for (const std::string& problem : vcard3::check(cards, csv.out, page)) ADD_FAILURE() << problem;
}

Dumped abadump(const std::vector<std::string>& args) {
  Dumped d = run_abadump(args);
  if (d.status == 0 && std::find(args.begin(), args.end(), "-V") != args.end())
    expect_valid_cards(args, d.out);
  return d;
}

const std::string kKeywords =
    "name,first,title,company,phone1,phone2,phone3,phone4,phone5,address,city,state,zip,country,"
    "note,private,custom1,custom2,custom3,custom4";

// An archive of one category, its records' columns in field order.
std::string archive_of(const std::vector<std::vector<std::string>>& records,
                       const std::string& category) {
  reference::Archive a;
  reference::header(a, &category, records.size());
  unsigned long number = 1;
  for (const auto& columns : records)
    reference::record(a, number++, columns, reference::identity());
  return a.bytes;
}

// The same with two categories, records filed under the second.
std::string two_categories() {
  reference::Archive a;
  for (unsigned b : {0x00u, 0x01u, 0x42u, 0x41u}) a.byte(b);
  a.str("C:\\PalmAddress.aba");
  a.str("labels");
  a.lng(0x81);
  a.lng(2);
  for (unsigned long i : {1ul, 2ul}) {
    a.lng(i);
    a.lng(i);
    a.lng(0);
    a.str(i == 1 ? "Unfiled" : "Business partners");
    a.str(i == 1 ? "Unfiled" : "Business");
  }
  for (unsigned long v : {0x4Aul, 30ul, 0ul, 1ul, 2ul}) a.lng(v);
  const unsigned types[30] = {1, 1, 1, 5, 5, 5, 5, 1, 5, 1, 5, 1, 5, 1, 5,
                              1, 5, 5, 5, 5, 5, 5, 5, 6, 1, 5, 5, 5, 5, 1};
  a.shrt(30);
  for (unsigned t : types) a.shrt(t);
  reference::Archive records;
  reference::record(records, 1, {"Doe", "John"}, reference::identity());
  reference::record(records, 2, {"Roe"}, reference::identity());
  // Field 24 names the category: the second record is filed under index 2.
  std::string r = records.bytes;
  const std::size_t second = r.size() / 2;
  const std::size_t field24 = r.find(std::string("\x06\0\0\0", 4), second) + 8;
  r[field24 + 4] = 2;
  a.lng(60);
  return a.bytes + r;
}

TEST(Abadump, ArchivesAsCsv) {
  const TempDir dir;
  struct Case {
    const char* what;
    std::string archive;
    std::vector<std::string> options;
    std::string csv;
  };
  const std::string long_text(300, 'L');
  const std::vector<Case> cases = {
      {"empty", archive_of({}, "Unfiled"), {}, kKeywords + "\n"},
      {"quoting",
       archive_of({{"Doe, J.", " padded ", "say \"hi\"", "two\r\nlines", "", "", "", "", "", "", "",
                    "", "", "", "", "t", "plain"},
                   {long_text}},
                  "Friends"),
       {},
       kKeywords +
           "\n\"Doe, J.\",\" padded \",\"say "
           "\"\"hi\"\"\",\"two\r\nlines\",,,,,,,,,,,,1,plain,,,\n" +
           long_text + ",,,,,,,,,,,,,,,0,,,,\n"},
      {"several categories",
       two_categories(),
       {},
       kKeywords + ",category\nDoe,John,,,,,,,,,,,,,,0,,,,,Unfiled\nRoe,,,,,,,,,,,,,,,0,,,,,"
                   "Business partners\n"},
      {"in UTF-8",
       archive_of({{"Jos\xE9", "\x80 5"}}, "Caf\xE9"),
       {"-e", "UTF-8"},
       kKeywords + "\nJos\xC3\xA9,\xE2\x82\xAC 5,,,,,,,,,,,,,,0,,,,\n"},
      {"info",
       two_categories(),
       {"-i"},
       "category: Unfiled (short name Unfiled)\ncategory: Business partners (short name "
       "Business)\nrecords: 2\nsize: " +
           std::to_string(two_categories().size()) + " bytes\n"},
  };
  for (const Case& c : cases) {
    write_file(dir.path("in.aba"), c.archive);
    std::vector<std::string> args = c.options;
    args.push_back(dir.path("in.aba"));
    const Dumped d = abadump(args);
    EXPECT_EQ(d.status, 0) << c.what << ": " << d.err;
    EXPECT_EQ(d.out, c.csv) << c.what;
    EXPECT_EQ(d.err, "") << c.what;
  }
}

// -i shows a category's names, and the messages their paths, with every
// byte that could act on a terminal escaped: the controls, and the five
// bytes Windows-1252 leaves undefined (elsewhere C1 controls); its other
// bytes are characters, shown as they are or converted by -e.
TEST(Abadump, InfoAndMessagesShowWhatTheyQuoteEscaped) {
  const TempDir dir;
  const std::string archive = archive_of({}, "\x1b[2JW\x81\x9b\xdc\x7f\x90");
  const std::string size = std::to_string(archive.size());
  write_file(dir.path("in.aba"), archive);
  const struct {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  } cases[] = {
      {{"-i", dir.path("in.aba")},
       "category: \\x1b[2JW\\x81\x9b\xdc\\x7f\\x90 (short name \\x1b[2JW\\x81\x9b\xdc)\nrecords: "
       "0\nsize: " +
           size + " bytes\n",
       ""},
      {{"-i", "-e", "UTF-8", dir.path("in.aba")},
       "category: \\x1b[2JW\\x81\xe2\x80\xba\xc3\x9c\\x7f\\x90 (short name "
       "\\x1b[2JW\\x81\xe2\x80\xba\xc3\x9c)\nrecords: 0\nsize: " +
           size + " bytes\n",
       ""},
      {{dir.path("no\x1b[2J")}, "", "abadump: can't open archive " + dir.path("no\\x1b[2J") + "\n"},
      {{"-e", "X\x07", dir.path("in.aba")}, "", "abadump: unknown encoding X\\x07\n"},
  };
  for (const auto& c : cases) {
    const Dumped d = abadump(c.args);
    EXPECT_EQ(d.out, c.out) << c.args[0];
    EXPECT_EQ(d.err, c.err) << c.args[0];
  }
}

TEST(Abadump, BrokenArchives) {
  const TempDir dir;
  const std::string path = dir.path("in.aba");
  const std::string good = archive_of({{"Doe", "John"}, {"Roe"}}, "Friends");
  const auto expect_fault = [&](const std::string& bytes, const std::string& what) {
    write_file(path, bytes);
    const Dumped d = abadump({path});
    EXPECT_EQ(d.status, 1) << what;
    EXPECT_EQ(d.out, "") << what;
    if (!what.empty()) {
      EXPECT_EQ(d.err, "abadump: " + path + ": " + what + "\n");
    }
    return d.err;
  };
  // Every truncation: cut short, or a string past the end, never a crash,
  // always at a byte within what is there.
  for (std::size_t n = 0; n < good.size(); ++n) {
    const std::string err = expect_fault(good.substr(0, n), "");
    const std::size_t at = err.rfind(" at byte ");
    ASSERT_NE(at, std::string::npos) << n << ": " << err;
    EXPECT_LE(std::stoul(err.substr(at + 9)), n) << err;
  }
  std::string bad = good;
  bad[2] = 'X';
  expect_fault(bad, "no address archive: its signature is wrong at byte 0");
  bad = good;
  bad[204] = 2;  // record 1 field 1's type
  expect_fault(bad, "record 1 field 1 has type 2, not 1 at byte 204");
  bad = good;
  bad[192] = 90;  // three records said, two there
  expect_fault(
      bad, "the entry count says 3 records, there are 2 at byte " + std::to_string(good.size()));
  bad = good;
  bad[192] = 31;
  expect_fault(bad, "the entry count 31 is no multiple of 30 at byte 192");
  expect_fault(good + "x", "bytes follow the last record at byte " + std::to_string(good.size()));
  bad = good;
  bad[good.size() - 9] = 100;  // custom4 of the last record, longer than what is left
  expect_fault(bad,
               "a string runs past the end of the file at byte " + std::to_string(good.size() - 9));
  // A wrong byte of each part of the head, and of a record.
  const struct {
    std::size_t at;
    char byte;
    const char* what;
  } kWrongBytes[] = {
      {74, '\x82', "the value before the categories is 130, not 129 at byte 74"},
      {78, '\0', "the category count is 0, not 1 to 256 at byte 78"},
      {110, 'K', "the value after the categories is 75, not 74 at byte 110"},
      {114, '\x1f', "the number of fields per record is 31, not 30 at byte 114"},
      {118, '\x01', "the first value after it is 1, not 0 at byte 118"},
      {122, '\x02', "the second value after it is 2, not 1 at byte 122"},
      {126, '\x03', "the third value after it is 3, not 2 at byte 126"},
      {130, '\x1d', "the field type count is 29, not 30 at byte 130"},
      {138, '\x01', "the field type list has 1 where 5 belongs at byte 138"},
      {224, '\x01', "record 1 field 3 has no zero before its text at byte 224"},
  };
  for (const auto& w : kWrongBytes) {
    bad = good;
    bad[w.at] = w.byte;
    expect_fault(bad, w.what);
  }
  bad = two_categories();
  bad[66] = 1;  // the second entry's index
  expect_fault(bad, "category index 1 comes twice at byte 66");
  EXPECT_EQ(abadump({dir.path("none.aba")}).err,
            "abadump: can't open archive " + dir.path("none.aba") + "\n");
  EXPECT_EQ(abadump({"-e", "KLINGON", path}).err, "abadump: unknown encoding KLINGON\n");
  EXPECT_EQ(abadump({}).status, 1);
}

// abadump A, then csvbook -s -h -c CATEGORY, gives A again; so do its cards.
void expect_round_trip(const std::string& archive, const std::string& category,
                       const std::string& what) {
  const TempDir dir;
  write_file(dir.path("a.aba"), archive);
  const Dumped d = abadump({dir.path("a.aba")});
  ASSERT_EQ(d.status, 0) << what << ": " << d.err;
  write_file(dir.path("list.csv"), d.out);
  const support::Result r =
      support::run_csvbook({"-s", "-h", "-c", category, dir.path("list.csv"), dir.path("b.aba")});
  ASSERT_EQ(r.status, 0) << what << ": " << r.out;
  EXPECT_TRUE(support::same_bytes(read_file(dir.path("b.aba")), archive)) << what;
  // The same through cards: abadump -V, then csvbook -a -c CATEGORY.
  const Dumped cards = abadump({"-V", dir.path("a.aba")});
  ASSERT_EQ(cards.status, 0) << what << ": " << cards.err;
  write_file(dir.path("cards.vcf"), cards.out);
  const support::Result back =
      support::run_csvbook({"-a", "-c", category, dir.path("cards.vcf"), dir.path("c.aba")});
  ASSERT_EQ(back.status, 0) << what << " as cards: " << back.out;
  EXPECT_TRUE(support::same_bytes(read_file(dir.path("c.aba")), archive)) << what << " as cards";
}

// A text in another character set back in UTF-8, by the C library.
std::string to_utf8(const std::string& text, const std::string& charset) {
  const iconv_t cd = iconv_open("UTF-8", charset.c_str());
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* put = out.data();
  std::size_t put_left = out.size();
  const std::size_t r = iconv(cd, &in, &in_left, &put, &put_left);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) return "(not " + charset + ")";
  out.resize(out.size() - put_left);
  return out;
}

// In a character set with a byte-order mark or a shift state, the whole
// output is one text of it, which reads back as the UTF-8 output does.
TEST(Abadump, CharsetsWithMarksAndStatesDecodeBack) {
  const TempDir dir;
  write_file(dir.path("in.csv"), "José,Müller,,Café \"Olé\"\nZoë,+,,-\n\"a\nb\",€\n");
  ASSERT_EQ(
      support::run_csvbook({"-e", "UTF-8", "-c", "Bücher", dir.path("in.csv"), dir.path("a.aba")})
          .status,
      0);
  const Dumped utf8 = abadump({"-e", "UTF-8", dir.path("a.aba")});
  ASSERT_EQ(utf8.status, 0);
  EXPECT_NE(utf8.out.find("José,Müller,,\"Café \"\"Olé\"\"\""), std::string::npos) << utf8.out;
  for (const std::string charset : {"UTF-7", "UTF-16", "UTF-16BE", "UTF-32", "UTF-8"}) {
    for (const std::string option : {"", "-i"}) {
      std::vector<std::string> args = {"-e", charset, dir.path("a.aba")};
      if (!option.empty()) args.insert(args.begin(), option);
      const Dumped d = abadump(args);
      ASSERT_EQ(d.status, 0) << charset;
      std::vector<std::string> in_utf8 = {"-e", "UTF-8", dir.path("a.aba")};
      if (!option.empty()) in_utf8.insert(in_utf8.begin(), option);
      EXPECT_EQ(to_utf8(d.out, charset), abadump(in_utf8).out) << charset << " " << option;
    }
  }
  // One mark, at the start.
  const std::string utf16 = abadump({"-e", "UTF-16", dir.path("a.aba")}).out;
  EXPECT_EQ(utf16.find("\xFF\xFE"), 0u);
  EXPECT_EQ(utf16.find("\xFF\xFE", 2), std::string::npos);
}

// An archive that comes through a pipe, or standard input, is copied to be
// read twice.
TEST(Abadump, ArchivesFromPipes) {
  const std::string golden = std::string(CSVBOOK_SOURCE_DIR) + "/tests/golden/header.aba";
  const Dumped from_file = abadump({golden});
  ASSERT_EQ(from_file.status, 0);
  const TempDir dir;
  const std::string out = dir.path("out");
  for (const std::string& command :
       {"cat '" + golden + "' | " + ABADUMP_EXE + " - > " + out,
        std::string(ABADUMP_EXE) + " - < '" + golden + "' > " + out,
        std::string(ABADUMP_EXE) + " <(cat '" + golden + "') > " + out}) {
    const std::string bash = "bash -c \"" + command + "\"";
    EXPECT_EQ(std::system(bash.c_str()), 0) << command;
    EXPECT_EQ(read_file(out), from_file.out) << command;
  }
  EXPECT_EQ(abadump({"-i", "/dev/null"}).err, "abadump: /dev/null: cut short at byte 0\n");
}

TEST(Abadump, RoundTrip) {
  for (const char* golden : {"contacts", "header"})
    expect_round_trip(
        read_file(std::string(CSVBOOK_SOURCE_DIR) + "/tests/golden/" + golden + ".aba"),
        golden == std::string("contacts") ? "Unfiled" : "Friends", golden);
  // Generated lists, converted by csvbook in each mode first.
  std::mt19937 rng(5);
  const std::string bytes = " ab,\"\r\n\t;x";
  std::string list;
  for (int i = 0; i < 3000; ++i) {
    std::uniform_int_distribution<std::size_t> length(0, 60);
    std::string line(length(rng), ' ');
    for (char& c : line) c = bytes[rng() % bytes.size()];
    std::erase(line, '\n');
    list += line + (i % 3 == 0 ? "\r\n" : "\n");
  }
  // The same texts as standard CSV: bare, or quoted with "" and line breaks.
  std::string standard;
  for (int i = 0; i < 3000; ++i) {
    for (int k = 0; k < 1 + i % 22; ++k) {
      std::string text(rng() % 12, 'a');
      for (char& c : text) c = "ab \",\r\n\t"[rng() % 8];
      if (k > 0) standard += ',';
      if (rng() % 2 == 0) {
        std::erase_if(text, [](char c) { return c == '"' || c == ',' || c == '\r' || c == '\n'; });
        standard += text;
      } else {
        standard += '"';
        for (char c : text) standard += c == '"' ? std::string("\"\"") : std::string(1, c);
        standard += '"';
      }
    }
    standard += "\r\n";
  }
  const TempDir dir;
  write_file(dir.path("list.csv"), list);
  write_file(dir.path("standard.csv"), standard);
  // A header must name some contact field.
  write_file(dir.path("headed.csv"),
             "note,x,name,phone3,first,private,country,custom4\r\n" + standard);
  struct Mode {
    std::vector<std::string> options;
    std::string input;
  };
  for (const Mode& m : {Mode{{}, "list.csv"}, Mode{{"-h"}, "list.csv"},
                        Mode{{"-s"}, "standard.csv"}, Mode{{"-s", "-h"}, "headed.csv"}}) {
    std::vector<std::string> args = m.options;
    args.insert(args.end(), {"-c", "Mixed", dir.path(m.input), dir.path("a.aba")});
    const support::Result r = support::run_csvbook(args);
    const std::string what = m.options.empty() ? "plain" : m.options.back();
    ASSERT_EQ(r.status, 0) << what << ": " << r.out;
    expect_round_trip(read_file(dir.path("a.aba")), "Mixed", what);
  }
}

}  // namespace

namespace {

// An archive whose records have these extras, their columns in field order.
std::string archive_with(const std::vector<std::vector<std::string>>& records,
                         const std::vector<reference::RecordExtras>& extras,
                         const std::vector<std::string>& categories = {"Unfiled"}) {
  reference::Archive a;
  reference::header(a, categories, records.size());
  for (std::size_t i = 0; i < records.size(); ++i)
    reference::record(a, i + 1, records[i], reference::identity(), extras[i]);
  return a.bytes;
}

reference::RecordExtras extras(std::vector<unsigned> labels, unsigned shown,
                               unsigned category = 1) {
  reference::RecordExtras x;
  x.labels = std::move(labels);
  x.shown = shown;
  x.category = category;
  return x;
}

TEST(Abadump, LabelsAndTheShownPhoneAsColumns) {
  const TempDir dir;
  write_file(dir.path("a.aba"),
             archive_with({{"Doe", "", "", "", "m", "e"}, {"Roe"}},
                          {extras({7, 4, 2, 3, 4}, 2, 2), extras({0, 1, 2, 3, 4}, 1, 1)},
                          {"Unfiled", "Friends"}));
  const Dumped d = abadump({dir.path("a.aba")});
  ASSERT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(d.out, kKeywords +
                       ",phone1 label,phone2 label,phone3 label,phone4 label,phone5 label,shown "
                       "phone,category\n"
                       "Doe,,,,m,e,,,,,,,,,,0,,,,,Mobile,E-mail,Fax,Other,E-mail,2,Friends\n"
                       "Roe,,,,,,,,,,,,,,,0,,,,,Work,Home,Fax,Other,E-mail,1,Unfiled\n");
  // Every label by its name; the layout's own everywhere gives no columns.
  write_file(dir.path("b.aba"), archive_with({{"A"}, {"B"}}, {extras({5, 6, 7, 0, 1}, 5),
                                                              extras({0, 1, 2, 3, 4}, 1)}));
  EXPECT_EQ(abadump({dir.path("b.aba")}).out,
            kKeywords +
                ",phone1 label,phone2 label,phone3 label,phone4 label,phone5 label,shown phone\n"
                "A,,,,,,,,,,,,,,,0,,,,,Main,Pager,Mobile,Work,Home,5\n"
                "B,,,,,,,,,,,,,,,0,,,,,Work,Home,Fax,Other,E-mail,1\n");
  write_file(dir.path("c.aba"), archive_with({{"A"}}, {extras({0, 1, 2, 3, 4}, 1)}));
  EXPECT_EQ(abadump({dir.path("c.aba")}).out, kKeywords + "\nA,,,,,,,,,,,,,,,0,,,,\n");
}

TEST(Abadump, LabelsShownPhoneAndCategoryOutOfRange) {
  const TempDir dir;
  const std::vector<std::vector<std::string>> records = {{"Doe", "John"}};
  const std::string good = archive_with(records, {extras({0, 1, 2, 3, 4}, 1)});
  struct Case {
    reference::RecordExtras bad;
    std::string what;  // before " at byte N"
  };
  const std::vector<Case> cases = {
      {extras({8, 1, 2, 3, 4}, 1), "record 1 field 7 is label 8, not 0 to 7"},
      {extras({0, 1, 2, 3, 200}, 1), "record 1 field 15 is label 200, not 0 to 7"},
      {extras({0, 1, 2, 3, 4}, 0), "record 1 shows phone 0, not 1 to 5"},
      {extras({0, 1, 2, 3, 4}, 6), "record 1 shows phone 6, not 1 to 5"},
      {extras({0, 1, 2, 3, 4}, 1, 2), "record 1 names category 2, which the head lacks"},
  };
  for (const Case& c : cases) {
    const std::string bad = archive_with(records, {c.bad});
    ASSERT_EQ(bad.size(), good.size());
    const auto at = static_cast<std::size_t>(
        std::mismatch(bad.begin(), bad.end(), good.begin()).first - bad.begin());
    write_file(dir.path("a.aba"), bad);
    const Dumped d = abadump({dir.path("a.aba")});
    EXPECT_EQ(d.status, 1) << c.what;
    EXPECT_EQ(d.err, "abadump: " + dir.path("a.aba") + ": " + c.what + " at byte " +
                         std::to_string(at) + "\n");
  }
  // The highest of each is sound.
  write_file(dir.path("a.aba"), archive_with(records, {extras({7, 7, 7, 7, 7}, 5)}));
  EXPECT_EQ(abadump({dir.path("a.aba")}).status, 0);
}

TEST(Abadump, RoundTripOfExportsWithCategoriesLabelsAndNotes) {
  const std::string exports = std::string(CSVBOOK_SOURCE_DIR) + "/examples/exports/";
  struct Made {
    std::vector<std::string> options;
    std::string file;
  };
  const TempDir dir;
  // A list of many categories (past the sixteen kept), phones of every
  // kind, duplicates, notes, and -c with a comma.
  std::string list =
      "First Name,Last Name,Mobile Phone,Home Phone,Business Phone,Pager,E-mail,"
      "Categories,Birthday,Notes,Phone 1 - Type,Phone 1 - Value\n";
  std::mt19937 rng(7);
  for (int i = 0; i < 400; ++i) {
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto maybe = [&](const std::string& v) { return pick(3) == 0 ? std::string() : v; };
    list += "F" + std::to_string(i) + ",L," + maybe("m" + std::to_string(pick(5))) + "," +
            maybe("h" + std::to_string(i)) + "," + maybe("m" + std::to_string(pick(5))) + "," +
            maybe("p") + "," + maybe("e@x") + ",\"" + maybe("G" + std::to_string(pick(20))) +
            (pick(2) ? ";Friends, family" : "") + "\"," +
            maybe("1990-01-0" + std::to_string(pick(9))) + ",\"" + maybe("a note\nover lines") +
            "\"," + (pick(2) ? "* Work" : "Fax") + "," + maybe("w" + std::to_string(pick(3))) +
            "\n";
  }
  write_file(dir.path("many.csv"), list);
  const std::vector<Made> made = {
      {{}, exports + "outlook-de.csv"},
      {{"-e", "WINDOWS-1252"}, exports + "outlook-fr.csv"},
      {{"-e", "UTF-8"}, exports + "webmail.csv"},
      {{}, exports + "google.csv"},
      {{}, exports + "crm.csv"},
      {{}, dir.path("many.csv")},
  };
  for (const std::string& first : {std::string("Imported"), std::string("Friends, family")}) {
    for (const Made& m : made) {
      std::vector<std::string> args = {"-s", "-h", "-c", first};
      args.insert(args.end(), m.options.begin(), m.options.end());
      args.insert(args.end(), {m.file, dir.path("a.aba")});
      const support::Result r = support::run_csvbook(args);
      ASSERT_EQ(r.status, 0) << m.file << ": " << r.out;
      const std::string a = read_file(dir.path("a.aba"));
      expect_round_trip(a, first, m.file);
    }
  }
}

}  // namespace

namespace {

TEST(Abadump, CardsExactly) {
  const TempDir dir;
  // Column 16 is the private flag.
  write_file(dir.path("a.aba"),
             archive_with({{"Doe", "John", "", "Acme, Inc", "555", "", "e@x", "", "", "", "", "",
                            "", "", "a\r\nb", "1", "", "x;y"},
                           {"R\x81oe", "", "Caf\xE9", "", "", "", "", "", "", "1 Main St\nApt 2",
                            "", "", "", "", std::string(100, 'x')}},
                          {extras({7, 6, 4, 3, 4}, 3, 2), extras({0, 1, 2, 3, 4}, 2, 1)},
                          {"Unfiled", "Friends"}));
  const Dumped d = abadump({"-V", dir.path("a.aba")});
  ASSERT_EQ(d.status, 0) << d.err;
  EXPECT_EQ(d.out,
            "BEGIN:VCARD\r\nVERSION:3.0\r\n"
            "N:Doe;John;;;\r\n"
            "FN:John Doe\r\n"
            "ORG:Acme\\, Inc\r\n"
            "TEL;TYPE=CELL;X-CSVBOOK-SLOT=1:555\r\n"
            "EMAIL;TYPE=INTERNET,PREF;X-CSVBOOK-SLOT=3:e@x\r\n"
            // The empty second slot's label is not the one a reader gives it.
            "X-CSVBOOK-SLOTS:Mobile,Pager,E-mail,Other,E-mail;3\r\n"
            // A carriage return has no escape: it is put back after the
            // value's first byte.
            "NOTE;X-CSVBOOK-BYTES=1-0D:a\\nb\r\n"
            "CLASS:PRIVATE\r\n"
            "X-CSVBOOK-CUSTOM2:x\\;y\r\n"
            "CATEGORIES:Friends\r\n"
            "END:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\n"
            // A byte Windows-1252 leaves undefined has no UTF-8 form either.
            "N;X-CSVBOOK-BYTES=1-81:Roe;;;;\r\n"
            "FN;X-CSVBOOK-BYTES=1-81:Roe\r\n"
            "TITLE:Caf\xC3\xA9\r\n"
            "X-CSVBOOK-SLOTS:Work,Home,Fax,Other,E-mail;2\r\n"
            "ADR:;;1 Main St\\nApt 2;;;;\r\n"
            "NOTE:" +
                std::string(70, 'x') + "\r\n " + std::string(30, 'x') +
                "\r\n"
                "END:VCARD\r\n");
  expect_round_trip(read_file(dir.path("a.aba")), "Unfiled", "exact cards");
}

// abadump -t PAGE -V A, then csvbook -t PAGE -a, gives A again.
void expect_cards_round_trip(const std::string& archive, const std::string& page,
                             const std::string& what) {
  const TempDir dir;
  write_file(dir.path("a.aba"), archive);
  const Dumped cards = abadump({"-t", page, "-V", dir.path("a.aba")});
  ASSERT_EQ(cards.status, 0) << what << ": " << cards.err;
  write_file(dir.path("cards.vcf"), cards.out);
  const support::Result back =
      support::run_csvbook({"-a", "-t", page, dir.path("cards.vcf"), dir.path("b.aba")});
  ASSERT_EQ(back.status, 0) << what << ": " << back.out;
  EXPECT_TRUE(support::same_bytes(read_file(dir.path("b.aba")), archive)) << what;
}

// What a card's UTF-8 text cannot carry is left out of it, and
// X-CSVBOOK-BYTES says where it goes back: the count of the value's bytes as
// written (escapes and all) since the last entry, then the bytes in hex. FN
// is never empty: where the record has no name, X-CSVBOOK-NAME=NONE says it
// is only the card's.
TEST(Abadump, CardsCarryWhatTextCannot) {
  const std::vector<std::string> none(20);
  const auto with = [&](std::vector<std::pair<std::size_t, std::string>> fields) {
    std::vector<std::string> columns = none;
    for (auto& [k, text] : fields) columns[k - 1] = std::move(text);
    return columns;
  };
  const std::string slots = "X-CSVBOOK-SLOTS:Work,Home,Fax,Other,E-mail;1\r\n";
  const std::string e40 = [] {
    std::string s = "x";
    for (int i = 0; i < 40; ++i) s += "\xE9";
    return s;
  }();
  std::string e40_card = "NOTE:x";
  for (int i = 0; i < 34; ++i) e40_card += "\xC3\xA9";
  e40_card += "\r\n ";
  for (int i = 0; i < 6; ++i) e40_card += "\xC3\xA9";
  struct Case {
    const char* what;
    std::vector<std::string> columns;
    std::string page;
    std::string lines;  // between VERSION and END
    unsigned shown = 1;
    std::vector<std::string> categories = {"Unfiled"};
  };
  const std::vector<Case> cases = {
      {"a control character and a carriage return, counted past escapes",
       with({{1, "Doe"}, {15, "x,\x07y\\\r\nz"}}), "Windows-1252",
       "N:Doe;;;;\r\nFN:Doe\r\n" + slots + "NOTE;X-CSVBOOK-BYTES=3-07,3-0D:x\\,y\\\\\\nz\r\n"},
      {"a run of bytes in the second part of a structured value, DEL among them",
       with({{1, "A"},
             {2,
              "\r\x7F\x9D"
              "b"}}),
       "Windows-1252",
       "N;X-CSVBOOK-BYTES=2-0D7F9D:A;b;;;\r\nFN;X-CSVBOOK-BYTES=0-0D7F9D:b A\r\n" + slots},
      {"a company's card", with({{4, "Acme & Co"}}), "Windows-1252",
       "N:;;;;\r\nFN;X-CSVBOOK-NAME=NONE:Acme & Co\r\nORG:Acme & Co\r\n" + slots},
      {"no name and no company: the shown e-mail", with({{8, "t@x"}, {9, "e@x"}}), "Windows-1252",
       "N:;;;;\r\nFN;X-CSVBOOK-NAME=NONE:e@x\r\nTEL;TYPE=VOICE;X-CSVBOOK-SLOT=4:t@x\r\n"
       "EMAIL;TYPE=INTERNET,PREF;X-CSVBOOK-SLOT=5:e@x\r\n",
       5},
      {"a name of nothing a card can show: the title", with({{1, "\x81"}, {3, "T"}}),
       "Windows-1252",
       "N;X-CSVBOOK-BYTES=0-81:;;;;\r\nFN;X-CSVBOOK-NAME=NONE:T\r\nTITLE:T\r\n" + slots},
      {"nothing at all", none, "Windows-1252",
       "N:;;;;\r\nFN;X-CSVBOOK-NAME=NONE:(no name)\r\n" + slots},
      {"a fold before a character that would not fit", with({{1, "A"}, {15, e40}}), "Windows-1252",
       "N:A;;;;\r\nFN:A\r\n" + slots + e40_card + "\r\n"},
      {"a category's byte",
       with({{1, "A"}}),
       "Windows-1252",
       "N:A;;;;\r\nFN:A\r\n" + slots + "CATEGORIES;X-CSVBOOK-BYTES=1-7F:B\r\n",
       1,
       {"Unfiled", "B\x7F"}},
      {"a byte Windows-1253 leaves undefined", with({{1, "\xC1\xAA"}}), "Windows-1253",
       "N;X-CSVBOOK-BYTES=1-AA:\xCE\x91;;;;\r\nFN;X-CSVBOOK-BYTES=1-AA:\xCE\x91\r\n" + slots},
      // The count is of the archive's bytes, and a second byte that is a
      // backslash counts twice, as an escaped one would.
      {"Shift_JIS: a carriage return after a second byte backslash, a lead byte at the end",
       with({{1, "A"}, {15, "\x83\x5C\r\x83"}}), "Shift_JIS",
       "N:A;;;;\r\nFN:A\r\n" + slots + "NOTE;X-CSVBOOK-BYTES=3-0D83:\xE3\x82\xBD\r\n"},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    const std::string archive = archive_with(
        {c.columns}, {extras({0, 1, 2, 3, 4}, c.shown, static_cast<unsigned>(c.categories.size()))},
        c.categories);
    write_file(dir.path("a.aba"), archive);
    const Dumped d = abadump({"-t", c.page, "-V", dir.path("a.aba")});
    ASSERT_EQ(d.status, 0) << c.what << ": " << d.err;
    EXPECT_EQ(d.out, "BEGIN:VCARD\r\nVERSION:3.0\r\n" + c.lines + "END:VCARD\r\n") << c.what;
    expect_cards_round_trip(archive, c.page, c.what);
  }
}

// Whatever the value, no line of a card is longer than 75 octets, and a long
// one fills its lines to that, a character's bytes kept together: text, and
// the bytes put back of a value with many a byte its text cannot carry.
TEST(Abadump, CardLinesAreAtMost75Octets) {
  std::string accents;  // each "é" two bytes in UTF-8, at every offset from a fold
  for (int i = 0; i < 150; ++i) accents += i % 7 == 0 ? "x" : "\xE9";
  std::string put_back;  // a byte put back every few, each entry five or six bytes
  for (int i = 0; i < 200; ++i) put_back += i % 5 == 0 ? '\r' : 'y';
  const struct {
    const char* what;
    std::string note;
  } cases[] = {
      {"a plain note", std::string(300, 'x')},
      {"a plain note of a line and a byte", std::string(71, 'x')},
      {"accented letters", accents},
      {"a note with a carriage return", "\r" + std::string(200, 'x')},
      {"a note of many carriage returns", put_back},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    std::vector<std::string> columns(15);
    columns[14] = c.note;
    write_file(dir.path("a.aba"), archive_with({columns}, {extras({0, 1, 2, 3, 4}, 1)}));
    const Dumped d = abadump({"-V", dir.path("a.aba")});
    ASSERT_EQ(d.status, 0) << c.what << ": " << d.err;
    std::size_t longest = 0;
    for (std::size_t at = 0; at < d.out.size();) {
      const std::size_t end = d.out.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << c.what;
      const std::string line = d.out.substr(at, end - at);
      EXPECT_LE(line.size(), 75u) << c.what << ": " << line;
      // A continuation never begins inside a character.
      if (line.size() > 1 && line[0] == ' ') {
        EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << c.what << ": " << line;
      }
      longest = std::max(longest, line.size());
      at = end + 2;
    }
    EXPECT_EQ(longest, 75u) << c.what;
    expect_round_trip(read_file(dir.path("a.aba")), "Unfiled", c.what);
  }
}

// The longest note, its bytes put back every byte or few, the rest letters
// of two or three bytes in UTF-8, comes back through cards.
TEST(Abadump, CardsOfTheLongestNotesComeBack) {
  for (const std::string pattern : {"\xE9\r", "\x80\x80\r", "\x80,\x81", "\r\x80\x80\x80"}) {
    std::string note;
    while (note.size() < 0xFFFF) note += pattern;
    note.resize(0xFFFF);
    std::vector<std::string> columns(15);
    columns[0] = "A";
    columns[14] = note;
    expect_round_trip(archive_with({columns}, {extras({0, 1, 2, 3, 4}, 1)}), "Unfiled",
                      "a note of " + std::to_string(pattern.size()) + "-byte pieces");
  }
}

// The golden archives' cards are valid and convert back to them.
TEST(Abadump, GoldenArchivesAsCards) {
  for (const std::string name : {"header", "contacts"}) {
    const std::string path = std::string(CSVBOOK_SOURCE_DIR) + "/tests/golden/" + name + ".aba";
    const Dumped info = abadump({"-i", path});
    ASSERT_EQ(info.status, 0) << name;
    const std::size_t from = info.out.find("category: ") + 10;
    const std::string first = info.out.substr(from, info.out.find(" (short", from) - from);
    EXPECT_EQ(abadump({"-V", path}).status, 0) << name;
    expect_round_trip(read_file(path), first, name);
  }
}

// Every byte but zero in every field, and every label in every slot, shown
// or not, come back.
TEST(Abadump, CardsRoundTripEveryByteAndLabel) {
  std::string every;
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  std::vector<std::vector<std::string>> records;
  std::vector<reference::RecordExtras> x;
  for (unsigned i = 0; i < 40; ++i) {
    std::vector<std::string> columns(20);
    for (std::size_t k = 0; k < 20; ++k)
      if ((i + k) % 3 != 0 && k != 15)
        columns[k] = every.substr((i * 7 + k * 13) % 200, 1 + i % 60);
    columns[15] = i % 2 ? "1" : "";
    records.push_back(columns);
    x.push_back(
        extras({i % 8, (i + 3) % 8, (i / 8) % 8, 7 - i % 8, (i * 5) % 8}, 1 + i % 5, 1 + i % 3));
  }
  expect_round_trip(archive_with(records, x, {"Unfiled", "Friends", "Work"}), "Unfiled",
                    "every byte");
}

// Each allocation abadump makes, one at a time, fails: it writes what it
// would have written, or stops with one message and status 1, never by a
// signal.
TEST(Abadump, AnAllocationThatFailsEndsItWithOneMessage) {
  const std::string golden = std::string(CSVBOOK_SOURCE_DIR) + "/tests/golden/header.aba";
  const TempDir dir;
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, {"-i"}, {"-V"}, {"-e", "UTF-8"}}) {
    std::vector<std::string> args = options;
    args.push_back(golden);
    support::RunOptions opts;
    opts.program = ABADUMP_FAILING_NEW_EXE;
    opts.env = {{"CSVBOOK_NEW_COUNT", dir.path("count")}};
    const support::Result whole = support::run_csvbook(args, opts);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const unsigned long made = std::stoul(read_file(dir.path("count")));
    std::size_t failed = 0;
    for (unsigned long n = 1; n <= made + 2; ++n) {
      opts.env = {{"CSVBOOK_FAILING_NEW", std::to_string(n)}};
      const support::Result r = support::run_csvbook(args, opts);
      const std::string what =
          (options.empty() ? "" : options[0]) + ", allocation " + std::to_string(n);
      EXPECT_EQ(r.signal, 0) << what;
      if (r.status == 0) {
        EXPECT_EQ(r.out, whole.out) << what;
        continue;
      }
      ++failed;
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(r.err, "abadump: out of memory\n") << what;
    }
    EXPECT_GT(failed, 0u) << (options.empty() ? "" : options[0]);
  }
}

}  // namespace
