// -a as a user runs it: the character set and the separator it finds, the
// counting pass taken again when the input is not UTF-8 after all, and the
// archive on standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

using namespace std::string_literals;
using support::read_file;
using support::run_csvbook;
using support::write_file;

// Converts `input` with these options; the archive, or "" with the failure.
struct Converted {
  support::Result run;
  std::string archive;
};

Converted convert(const std::vector<std::string>& options, const std::string& input) {
  const support::TempDir dir;
  write_file(dir.path("in.csv"), input);
  std::vector<std::string> args = options;
  args.push_back(dir.path("in.csv"));
  args.push_back(dir.path("out.aba"));
  Converted c;
  c.run = run_csvbook(args);
  if (support::exists(dir.path("out.aba"))) c.archive = read_file(dir.path("out.aba"));
  return c;
}

std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }

const std::string kWestern =
    "First Name,Last Name,Company,City\n"
    "José,García,Café Olé,Málaga\n"
    "François,Lefèvre,Société Générale,Besançon\n"
    "Jürgen,Müller,Müller & Söhne,Düsseldorf\n"
    "Åsa,Ødegård,Fjørd AS,Tromsø\n"
    "João,Gonçalves,Pão de Açúcar,São Paulo\n";
const std::string kPolish =
    "First Name;Last Name;City;Street\n"
    "Łukasz;Wąsik;Wrocław;ul. Długa 5\n"
    "Małgorzata;Dąbrowska;Łódź;ul. Piękna 12\n"
    "Paweł;Żółkiewski;Kraków;ul. Świętokrzyska 3\n";
const std::string kCzech =
    "First Name;Last Name;City;Street\n"
    "Jiří;Dvořák;Praha;Národní 12\n"
    "Kateřina;Nováková;Brno;Údolní 5\n"
    "Vojtěch;Černý;Plzeň;Husova 3\n"
    "Růžena;Kučerová;Ostrava;Dlouhá 8\n";
const std::string kRussian =
    "First Name,Last Name,City,Phone\n"
    "Иван,Петров,Москва,+7 495 555 0101\n"
    "Ольга,Смирнова,Санкт-Петербург,+7 812 555 0102\n"
    "Дмитрий,Кузнецов,Новосибирск,+7 383 555 0103\n";
const std::string kJapanese =
    "First Name,Last Name,City,Phone\n"
    "太郎,山田,東京都渋谷区,03-5555-0101\n"
    "花子,佐藤,大阪府大阪市北区,06-5555-0102\n"
    "一郎,鈴木,京都府京都市,075-555-0103\n";

// ASCII records past the first megabyte, then one line in Windows-1252.
std::string late_western() {
  std::string list = "First Name,Last Name,City\n";
  for (int i = 0; list.size() < (1 << 20) + 1000; ++i)
    list += "Joe" + std::to_string(i) + ",Smith,London\n";
  return list + support::in_charset("José,Müller,São Paulo\n", "WINDOWS-1252");
}

// The contract of -a: for each input, what -v says it found, and the options
// spelt out that give the same archive.
TEST(Finding, CharsetsAndSeparatorsFound) {
  const struct {
    const char* what;
    std::string input;
    std::vector<std::string> also;  // given with -a
    std::string found;
    std::vector<std::string> spelt_out;
  } cases[] = {
      {"UTF-8 mark",
       "\xEF\xBB\xBF" + kWestern,
       {},
       "utf-8 (byte-order mark), separator ','",
       {"-e", "UTF-8"}},
      {"UTF-16LE mark",
       "\xFF\xFE" + support::in_charset(kWestern, "UTF-16LE"),
       {},
       "utf-16le (byte-order mark), separator ','",
       {"-e", "UTF-16"}},
      {"UTF-16BE mark",
       "\xFE\xFF" + support::in_charset(kWestern, "UTF-16BE"),
       {},
       "utf-16be (byte-order mark), separator ','",
       {"-e", "UTF-16"}},
      {"UTF-32LE mark",
       "\xFF\xFE\0\0"s + support::in_charset(kPolish, "UTF-32LE"),
       {},
       "utf-32le (byte-order mark), separator ';'",
       {"-e", "UTF-32", "-d", ";"}},
      {"UTF-32BE mark",
       "\0\0\xFE\xFF"s + support::in_charset(kWestern, "UTF-32BE"),
       {},
       "utf-32be (byte-order mark), separator ','",
       {"-e", "UTF-32"}},
      {"ASCII",
       "First Name,Last Name\nJoe,Smith\n",
       {},
       "utf-8 (valid UTF-8), separator ','",
       {"-e", "UTF-8"}},
      {"UTF-8", kWestern, {}, "utf-8 (valid UTF-8), separator ','", {"-e", "UTF-8"}},
      {"Windows-1252, few accents",
       support::in_charset("First Name,Last Name,City\nJosé,Müller,São Paulo\nZoë,Smith,London\n",
                           "WINDOWS-1252"),
       {},
       "windows-1252 (detected), separator ','",
       {"-e", "WINDOWS-1252"}},
      {"Windows-1252, many accents",
       support::in_charset(kWestern, "WINDOWS-1252"),
       {},
       "windows-1252 (detected), separator ','",
       {"-e", "WINDOWS-1252"}},
      {"Polish in Windows-1250",
       support::in_charset(kPolish, "WINDOWS-1250"),
       {},
       "windows-1250 (detected), separator ';'",
       {"-e", "WINDOWS-1250", "-d", ";"}},
      {"Czech in Windows-1250",
       support::in_charset(kCzech, "WINDOWS-1250"),
       {},
       "windows-1250 (detected), separator ';'",
       {"-e", "WINDOWS-1250", "-d", ";"}},
      {"Polish in ISO-8859-2",
       support::in_charset(kPolish, "ISO-8859-2"),
       {},
       "iso-8859-2 (detected), separator ';'",
       {"-e", "ISO-8859-2", "-d", ";"}},
      {"Russian in Windows-1251",
       support::in_charset(kRussian, "WINDOWS-1251"),
       {},
       "windows-1251 (detected), separator ','",
       {"-e", "WINDOWS-1251"}},
      {"Japanese in Shift_JIS",
       support::in_charset(kJapanese, "SHIFT_JIS"),
       {},
       "shift_jis (detected), separator ','",
       {"-e", "SHIFT_JIS"}},
      {"Russian in Windows-1251, a guillemet against letters",
       support::in_charset("Name,Company\nИван,ООО«Весна»\n", "WINDOWS-1251"),
       {},
       "windows-1251 (detected), separator ','",
       {"-e", "WINDOWS-1251"}},
      // libuchardet takes this for IBM852, whose "│" comes close to "|".
      {"Polish in Windows-1250, one column",
       support::in_charset("Name\nźle\nżółw\nłódka\n", "WINDOWS-1250"),
       {},
       "windows-1250 (detected), separator ','",
       {"-e", "WINDOWS-1250"}},
      {"Polish in Windows-1250 read as IBM852",
       support::in_charset("Name\nźle\nżółw\nłódka\n", "WINDOWS-1250"),
       {"-e", "IBM852"},
       "ibm852 (given), separator ','",
       {"-e", "IBM852"}},
      {"first invalid byte past 1 MiB",
       late_western(),
       {},
       "windows-1252 (detected), separator ','",
       {"-e", "WINDOWS-1252"}},
      {"sep=;",
       "sep=;\nFirst Name;Last Name\nJoe;Smith\n",
       {},
       "utf-8 (valid UTF-8), separator ';' (from the sep= line)",
       {"-e", "UTF-8"}},
      {"TAB",
       "First Name\tLast Name\tCity\nJoe\tSmith\tBath\n",
       {},
       "utf-8 (valid UTF-8), separator '\\t'",
       {"-e", "UTF-8", "-d", "\t"}},
      {"|",
       "First Name|Last Name|City\nJoe|Smith|Bath\n",
       {},
       "utf-8 (valid UTF-8), separator '|'",
       {"-e", "UTF-8", "-d", "|"}},
      {"quoted ; in a comma header",
       "\"Name; Given; Family; Other\",First Name\nSmith; Joe,Joe\n",
       {},
       "utf-8 (valid UTF-8), separator ','",
       {"-e", "UTF-8"}},
      {"one column",
       "First Name\nJoe\nAnn Marie\n",
       {},
       "utf-8 (valid UTF-8), separator ','",
       {"-e", "UTF-8"}},
      {"-e and -d given",
       support::in_charset(kPolish, "ISO-8859-2"),
       {"-e", "ISO-8859-2", "-d", ";"},
       "iso-8859-2 (given), separator ';' (given)",
       {"-e", "ISO-8859-2", "-d", ";"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> options = {"-a", "-v"};
    options.insert(options.end(), c.also.begin(), c.also.end());
    const Converted found = convert(options, c.input);
    ASSERT_EQ(found.run.status, 0) << c.what << ": " << found.run.out;
    std::string expected = "csvbook: read as " + c.found;
    if (c.found.back() != ')') expected += " (from the header)";
    EXPECT_EQ(first_line(found.run.out), expected) << c.what;

    std::vector<std::string> spelt_out = {"-s", "-h"};
    spelt_out.insert(spelt_out.end(), c.spelt_out.begin(), c.spelt_out.end());
    const Converted plain = convert(spelt_out, c.input);
    ASSERT_EQ(plain.run.status, 0) << c.what << ": " << plain.run.out;
    EXPECT_TRUE(support::same_bytes(found.archive, plain.archive)) << c.what;
    EXPECT_GT(found.archive.size(), 416u) << c.what;  // more than a header: some records
  }
}

// A list that turns out not to be UTF-8 past what the counting pass has read
// is counted again, from the start, in the set found, whichever way the
// input comes and the archive goes; nothing of the first try is written.
TEST(Finding, TheCountingPassStartsAgainInTheSetFound) {
  const std::string list = late_western();
  const Converted spelt_out = convert({"-s", "-h", "-e", "WINDOWS-1252"}, list);
  ASSERT_EQ(spelt_out.run.status, 0);
  const std::string found =
      "csvbook: read as windows-1252 (detected), separator ',' (from the header)";

  const Converted one_thread = convert({"-a", "-v", "-j", "1"}, list);  // the file read again
  EXPECT_EQ(first_line(one_thread.run.out), found);
  EXPECT_TRUE(support::same_bytes(one_thread.archive, spelt_out.archive));

  const support::TempDir dir;
  support::RunOptions piped;
  piped.input = list;
  const support::Result from_pipe = run_csvbook({"-a", "-v", "-", dir.path("out.aba")}, piped);
  EXPECT_EQ(first_line(from_pipe.out), found);  // its copy read again
  EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")), spelt_out.archive));

  piped.out_pipe = true;
  const support::Result pipe_to_pipe = run_csvbook({"-a", "-v", "-", "-"}, piped);
  EXPECT_EQ(pipe_to_pipe.status, 0);
  EXPECT_EQ(first_line(pipe_to_pipe.err), found);
  EXPECT_TRUE(support::same_bytes(pipe_to_pipe.out, spelt_out.archive));

  // The header itself is not UTF-8.
  const std::string header =
      support::in_charset("First Name,Straße\nJosé,Hauptstraße 1\n", "WINDOWS-1252");
  const Converted at_once = convert({"-a", "-v"}, header);
  EXPECT_EQ(first_line(at_once.run.out), found);
  EXPECT_TRUE(support::same_bytes(at_once.archive,
                                  convert({"-s", "-h", "-e", "WINDOWS-1252"}, header).archive));
}

// A list larger than two stretches, UTF-8 but for a line near its end, is
// counted in chunks by several threads, and counted again in the set found
// before any record is written.
TEST(Finding, ALargeFileIsCountedAgainBeforeAnyRecordIsWritten) {
  std::string list = "First Name,Last Name,City\n";
  while (list.size() < (5 << 20)) list += "José,García,Málaga\n";
  const std::string late = list + support::in_charset("Zoë,Müller,Köln\n", "WINDOWS-1252");
  for (const std::string& threads : {"1"s, "4"s}) {
    const Converted utf8 = convert({"-a", "-v", "-j", threads}, list);
    EXPECT_EQ(first_line(utf8.run.out),
              "csvbook: read as utf-8 (valid UTF-8), separator ',' (from the header)");
    EXPECT_TRUE(
        support::same_bytes(utf8.archive, convert({"-s", "-h", "-e", "UTF-8"}, list).archive));
    // UTF-8 but for three bytes of Windows-1252 in its last line: those
    // are read as Windows-1252, and said to be; with -e UTF-8, refused.
    const Converted mixed = convert({"-a", "-j", threads}, late);
    EXPECT_EQ(mixed.run.status, 0);
    const std::size_t lines = static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n'));
    EXPECT_TRUE(mixed.run.err.ends_with(
        ": 3 bytes that are not UTF-8 were read as Windows-1252 (the first on line " +
        std::to_string(lines + 1) + ")\n"))
        << mixed.run.err;
    EXPECT_TRUE(support::same_bytes(
        mixed.archive, convert({"-s", "-h", "-e", "UTF-8"}, list + "Zoë,Müller,Köln\n").archive));
    const Converted strict = convert({"-a", "-e", "UTF-8", "-j", threads}, late);
    EXPECT_EQ(strict.run.status, 1);
    EXPECT_TRUE(
        strict.run.out.ends_with(":" + std::to_string(lines + 1) + ": invalid UTF-8 text\n"))
        << strict.run.out;
  }
  // ASCII but for its last line: counted again, and written, in Windows-1252.
  std::string ascii = "First Name,Last Name,City\n";
  while (ascii.size() < (5 << 20)) ascii += "Jose,Garcia,Malaga\n";
  ascii += support::in_charset("Zoë,Müller,Köln\n", "WINDOWS-1252");
  const Converted western = convert({"-a", "-v", "-j", "4"}, ascii);
  EXPECT_EQ(first_line(western.run.out),
            "csvbook: read as windows-1252 (detected), separator ',' (from the header)");
  EXPECT_TRUE(support::same_bytes(western.archive,
                                  convert({"-s", "-h", "-e", "WINDOWS-1252"}, ascii).archive));
}

// A UTF-8 export with a few bytes of another program's Windows-1252: each
// is read as that set's character, and the run says how many and where the
// first was; the same file with -e UTF-8 stays refused.
TEST(Finding, StrayBytesInUtf8AreReadAsWindows1252) {
  const std::string head = "First Name,Last Name,Notes\r\nJörg,Müller,Café\r\n";
  const struct {
    std::string input;
    std::string read_as;  // the same list in UTF-8
    std::string message;
  } cases[] = {
      {head + "Ana,Ruiz,Mo\x96"
              "Fr\r\n",
       head + "Ana,Ruiz,Mo–Fr\r\n", "1 byte that is not UTF-8 was read as Windows-1252 (line 3)"},
      {head + "Ana,Ruiz,x\r\nZoe,\xDCnal,\x93hi\x94\r\n", head + "Ana,Ruiz,x\r\nZoe,Ünal,“hi”\r\n",
       "3 bytes that are not UTF-8 were read as Windows-1252 (the first on line 4)"},
      // A lead byte with no continuation, before ASCII and at the end.
      {head + "Ana,Ruiz,\xC3(\r\nBo,Li,caf\xC3", head + "Ana,Ruiz,Ã(\r\nBo,Li,cafÃ",
       "2 bytes that are not UTF-8 were read as Windows-1252 (the first on line 3)"},
      // Continuation bytes alone, and a sequence cut by a quote.
      {head + "Ana,\"Ru\xE2\x82\",\xA9\r\n", head + "Ana,\"Ruâ‚\",©\r\n",
       "3 bytes that are not UTF-8 were read as Windows-1252 (the first on line 3)"},
      // Marked as UTF-8, still found rather than given.
      {"\xEF\xBB\xBF" + head + "Ana,Ruiz,\xB0\r\n", "\xEF\xBB\xBF" + head + "Ana,Ruiz,°\r\n",
       "1 byte that is not UTF-8 was read as Windows-1252 (line 3)"},
  };
  for (const auto& c : cases) {
    for (const std::string threads : {"1", "3"}) {
      const Converted lenient = convert({"-a", "-j", threads}, c.input);
      EXPECT_EQ(lenient.run.status, 0) << c.input;
      EXPECT_EQ(lenient.run.out, "");
      EXPECT_TRUE(lenient.run.err.ends_with(": " + c.message + "\n")) << lenient.run.err;
      EXPECT_EQ(std::count(lenient.run.err.begin(), lenient.run.err.end(), '\n'), 1);
      EXPECT_TRUE(support::same_bytes(lenient.archive,
                                      convert({"-s", "-h", "-e", "UTF-8"}, c.read_as).archive))
          << c.input;
      const Converted strict = convert({"-a", "-e", "UTF-8", "-j", threads}, c.input);
      EXPECT_EQ(strict.run.status, 1);
      EXPECT_TRUE(strict.run.out.ends_with(": invalid UTF-8 text\n")) << strict.run.out;
      EXPECT_EQ(strict.archive, "");
    }
  }
  // Valid UTF-8 says nothing of the kind.
  EXPECT_EQ(convert({"-a"}, head).run.err, "");
}

// Each shipped export, converted with -a alone, gives the archive of the
// options that describe it.
TEST(Finding, TheExamplesConvertWithTheOneOption) {
  const struct {
    const char* file;
    std::vector<std::string> options;
  } exports[] = {
      {"outlook.csv", {"-e", "UTF-8"}},
      {"outlook-de.csv", {"-e", "WINDOWS-1252"}},
      {"outlook-fr.csv", {"-e", "WINDOWS-1252"}},
      {"google.csv", {"-e", "UTF-8"}},
      {"webmail.csv", {"-e", "UTF-8"}},
      {"connections.csv", {"-e", "UTF-8"}},
      {"crm.csv", {"-e", "UTF-8"}},
      {"spreadsheet.csv", {"-e", "UTF-8", "-d", ";"}},
      {"sheet.csv", {"-e", "UTF-8"}},
      {"mailing-list.csv", {"-e", "UTF-8"}},
      {"crm-report.csv", {"-e", "UTF-8"}},
  };
  for (const auto& e : exports) {
    const std::string input =
        read_file(std::string(CSVBOOK_SOURCE_DIR) + "/examples/exports/" + e.file);
    const Converted found = convert({"-a"}, input);
    ASSERT_EQ(found.run.status, 0) << e.file << ": " << found.run.out;
    EXPECT_EQ(found.run.out, "") << e.file;
    std::vector<std::string> spelt_out = {"-s", "-h"};
    spelt_out.insert(spelt_out.end(), e.options.begin(), e.options.end());
    EXPECT_TRUE(support::same_bytes(found.archive, convert(spelt_out, input).archive)) << e.file;
  }
}

// "-" as the output: the archive alone on standard output, every message on
// standard error.
TEST(Finding, TheArchiveToStandardOutput) {
  const std::string golden_input =
      read_file(std::string(CSVBOOK_SOURCE_DIR) + "/examples/contacts.csv");
  const std::string golden =
      read_file(std::string(CSVBOOK_SOURCE_DIR) + "/tests/golden/contacts.aba");
  const support::TempDir dir;
  const std::string in = dir.path("in.csv");
  write_file(in, golden_input);
  support::RunOptions to_pipe;
  to_pipe.out_pipe = true;

  const support::Result plain = run_csvbook({"-v", in, "-"}, to_pipe);
  EXPECT_EQ(plain.status, 0);
  EXPECT_TRUE(support::same_bytes(plain.out, golden));
  EXPECT_EQ(plain.err, "csvbook: 12 contacts written to - (category Unfiled)\n");
  EXPECT_FALSE(support::exists(dir.path("-")));

  // Written in order to a file as well, where it could have been written at an offset.
  support::RunOptions to_file;
  const std::string appended = dir.path("appended.aba");
  write_file(appended, "");
  to_file.out_path = appended;
  EXPECT_EQ(run_csvbook({"-j", "4", in, "-"}, to_file).status, 0);
  EXPECT_TRUE(support::same_bytes(read_file(appended), golden));

  write_file(in, "First Name,Notes\nAnn,\"never closed\n");
  const support::Result failed = run_csvbook({"-a", "-v", in, "-"}, to_pipe);
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "");  // the input is counted before anything is written
  EXPECT_EQ(failed.err, "csvbook: " + in + ":2: unterminated quoted field\n");

  write_file(in, golden_input);
  support::RunOptions to_full;
  to_full.out_path = "/dev/full";
  const support::Result full = run_csvbook({in, "-"}, to_full);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.out, "");
  EXPECT_EQ(full.err, "csvbook: can't write output file -\n");

  support::RunOptions to_input;
  to_input.out_path = in;
  const support::Result itself = run_csvbook({in, "-"}, to_input);
  EXPECT_EQ(itself.status, 1);
  EXPECT_EQ(itself.err, "csvbook: output file - is the input file\n");
  EXPECT_EQ(read_file(in), golden_input);
}

}  // namespace
