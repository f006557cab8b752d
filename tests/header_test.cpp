// Standard CSV with a header: where the header is found, a "sep=" line, the
// names shown by -v, and the messages for a header that names nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference.hpp"
#include "support.hpp"

namespace {

using support::read_file;
using support::run_csvbook;
using support::TempDir;
using support::write_file;

// The archive of a list whose columns are the contact fields in order.
std::string plain(std::string_view list, char sep = ',') {
  // The expected bytes come from the reference functions, not from a csvbook run. The separator
  // given must be the one used in this list, which need not be the one in the input under test.
  return reference::std_archive(reference::std_parse(list, sep).records, nullptr);
}

// Adds no line break of its own, so the same helper builds many records from "x\n" and one very
// long record from "first,".
std::string lines(std::size_t n, std::string_view line) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += line;
  return s;
}

// One conversion and what it must give. The sep member describes as_plain alone and is never
// passed to csvbook, which has to find the separator itself or get it through options.
struct Found {
  const char* what;
  std::vector<std::string> options;
  std::string input;
  // Goes through plain(), so it holds neither header nor dropped columns. Where "name" is the
  // header of a one-column list, the next line "first,name" is data and only "first" stays.
  std::string as_plain;  // the same records, their columns in field order
  char sep;
  // Written without its line break, which the comparison adds.
  std::string said;  // the end of -v's last line
};

TEST(Header, FoundWhereTheRulesSay) {
  // Serves also as a check that nothing was passed over: the count of passed-over records would
  // follow this text, and the output would no longer end with it.
  const std::string kSkipped = "0 empty records skipped";
  // The cases fix the limits of the search from both sides. Two known names out of four make a
  // header, two out of five do not, so there the search goes on to the third record and reports 2
  // passed over. A header is still found as the 100th record, after 99 others.
  const std::vector<Found> cases = {
      {"notes before the header",
       {},
       "Notes:\n\"When exporting, you may notice that some email addresses are missing.\"\n\n"
       "last name,first name\nDoe,John\n",
       "Doe,John\n",
       ',',
       "1 empty records skipped, 2 records before the header passed over"},
      {"a first record every name of which is known",
       {},
       "name\nfirst,name\nJohn,Doe\n",
       "first\nJohn\n",
       ',',
       kSkipped},
      {"nothing reads as a header: the first record, the rest are data",
       {},
       "x,name\n1,Doe\nfoo,bar\n",
       "Doe\nbar\n",
       ',',
       kSkipped},
      {"half the names understood",
       {},
       "Vorname,Nachname,a,b\nJohn,Doe,1,2\n",
       "Doe,John\n",
       ',',
       kSkipped},
      {"... but not fewer",
       {},
       "x\nVorname,Nachname,a,b,c\nNachname,Name,a,b\nJo,Do,1,2\n",
       "Jo,Do\n",
       ',',
       kSkipped + ", 2 records before the header passed over"},
      {"the header as the 100th record",
       {},
       lines(99, "x\n") + "first,name\nJohn,Doe\n",
       "Doe,John\n",
       ',',
       kSkipped + ", 99 records before the header passed over"},
      {"a spreadsheet's sep= line",
       {},
       "sep=;\nname;first\nDoe;John\n",
       "Doe;John\n",
       ';',
       kSkipped},
      {"... after a byte-order mark, with CRLF",
       {},
       "\xEF\xBB\xBFsep=|\r\nname|first\r\nDoe|John\r\n",
       "Doe|John\n",
       '|',
       kSkipped},
      {"... -d wins, the line is passed over",
       {"-d", ","},
       "sep=;\nname,first\nDoe,John\n",
       "Doe,John\n",
       ',',
       kSkipped},
      {"... only exactly sep=X",
       {"-d", ";"},
       "sep=;;\nname;first\nDoe;John\n",
       "Doe;John\n",
       ';',
       kSkipped + ", 1 records before the header passed over"},
  };
  for (const Found& c : cases) {
    const TempDir dir;
    write_file(dir.path("in.csv"), c.input);
    // With -n the columns that feed no field are not added to the notes. Without it, the values
    // under "a" and "b" would appear in the archive and plain() could not describe it.
    std::vector<std::string> args = {"-s", "-h", "-n", "-v"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {dir.path("in.csv"), dir.path("out.aba")});
    const support::Result r = run_csvbook(args);
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.out;
    // A byte comparison also proves which columns were chosen: in the input "first,name" the data
    // "John,Doe" must come out as "Doe,John", last name first.
    EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")), plain(c.as_plain, c.sep)))
        << c.what;
    EXPECT_TRUE(r.out.ends_with(c.said + "\n")) << c.what << ": " << r.out;
  }
}

// Without -h there is no header to look for, yet with -s the sep= line is still consumed and sets
// the separator, as no -d is given here.
TEST(Header, SepLineWithoutAHeader) {
  const TempDir dir;
  struct Case {
    std::string list;
    std::string records;  // without the sep= line
  };
  // The line may end in LF, CR, CRLF or at the end of the input, and leaves an empty list if
  // nothing follows. In "a;b,c" the comma is plain text, so the record has two fields, "a" and
  // "b,c". The empty line before "x;y" must leave no trace.
  for (const Case& c : {Case{"sep=;\na;b,c\n", "a;b,c\n"}, Case{"sep=;", ""}, Case{"sep=;\r", ""},
                        Case{"sep=;\r\n\r\nx;y", "x;y"}}) {
    write_file(dir.path("in.csv"), c.list);
    const support::Result r = run_csvbook({"-s", dir.path("in.csv"), dir.path("out.aba")});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")), plain(c.records, ';')))
        << c.list;
  }
  // In the default dialect it is a line like any other.
  write_file(dir.path("in.csv"), "sep=;\na;b\n");
  ASSERT_EQ(run_csvbook({dir.path("in.csv"), dir.path("out.aba")}).status, 0);
  // Here the sep= line is part of the expected list, and the separator stays a comma.
  EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")),
                                  reference::archive("sep=;\na;b\n", false, nullptr, ',')));
}

// The same useless header is an error with -s -h, status 1 and no output file, but only a warning
// with -h alone, where the conversion goes on with status 0.
TEST(Header, ThatNamesNothing) {
  struct Case {
    std::vector<std::string> options;
    std::string input;
    int status;
    // IN and OUT stand for the paths, which are known only once the case has its temporary
    // directory.
    std::string out;
    std::string err;
  };
  const std::string kWarning =
      "csvbook: warning: no column of the header names a contact field (for an export, try -s "
      "-h)\n";
  // The line number in the message is that of the record taken as the header: 3 after two empty
  // lines, and 1 when the search gives up. With 100 lines of "x" the real header is the 101st
  // record, one past the last place where it would be found.
  const std::vector<Case> cases = {
      {{"-s", "-h"},
       "a,b\n1,2\n",
       1,
       "csvbook: IN:1: no column of the header names a contact field\n",
       ""},
      {{"-s", "-h"},
       "Notes:\nBirthday,Nickname\n1990,Bob\n",
       1,
       "csvbook: IN:2: no column of the header names a contact field\n",
       ""},
      {{"-s", "-h"},
       lines(100, "x\n") + "first,name\nJohn,Doe\n",
       1,
       "csvbook: IN:1: no column of the header names a contact field\n",
       ""},
      // The search reads at most 2^20 names after the first record.
      {{"-s", "-h"},
       "x\n" + lines((1 << 20) + 1, "first,") + "\nname\n",
       1,
       "csvbook: IN:1: no column of the header names a contact field\n",
       ""},
      {{"-s", "-h"},
       "\n\nPhone 1 - Type\nMobile\n",
       1,
       "csvbook: IN:3: no column of the header names a contact field\n",
       ""},
      {{"-h"}, "a,b\n1,2\n", 0, "", kWarning},
      {{"-h", "-v"},
       "First Name\nJohn\n",
       0,
       "csvbook: these columns feed nothing: \"First Name\"\ncsvbook: 1 contacts written to OUT "
       "(category Unfiled)\n",
       kWarning},
      {{"-h"}, "first\nJohn\n", 0, "", ""},
      {{"-s", "-h"}, "first\nJohn\n", 0, "", ""},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    const std::string in = dir.path("in.csv");
    const std::string out = dir.path("out.aba");
    write_file(in, c.input);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {in, out});
    const support::Result r = run_csvbook(args);
    std::string expected = c.out;
    for (const auto& [token, path] :
         {std::pair<std::string_view, std::string>{"IN", in}, {"OUT", out}})
      if (const std::size_t at = expected.find(token); at != std::string::npos)
        expected.replace(at, token.size(), path);
    EXPECT_EQ(r.status, c.status) << c.input;
    EXPECT_EQ(r.out, expected) << c.input;
    EXPECT_EQ(r.err, c.err) << c.input;
    if (c.status != 0) {
      // The directory is new for each case, so a file here could only come from the failed run
      // itself.
      EXPECT_FALSE(support::exists(out)) << c.input;
    }
  }
}

TEST(Header, ALaterFieldTooLongCountsOnlyWhereItIsData) {
  const TempDir dir;
  const std::string in = dir.path("in.csv");
  const std::string out = dir.path("out.aba");
  // Above the limit of 65535 bytes, so whether a run fails depends only on where this field
  // stands.
  const std::string long_text(70000, 'a');
  // The first record is the header; the second is data, its kept field too long.
  write_file(in, "x,name\n1," + long_text + "\n");
  // The long field is under "name", which is kept; the next run moves it under "x", which feeds
  // nothing.
  support::Result r = run_csvbook({"-s", "-h", "-n", in, out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "csvbook: " + in + ":2: field longer than 65535 bytes\n");
  // Not kept: no error.
  write_file(in, "x,name\n" + long_text + ",Doe\n");
  r = run_csvbook({"-s", "-h", "-n", in, out});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(support::same_bytes(read_file(out), plain("Doe\n")));
  // Before the header that is found: passed over.
  write_file(in, long_text + "\nname,first\nDoe,John\n");
  // The long record comes first and is read while looking for the header, so the limit must not be
  // applied before the header is settled.
  r = run_csvbook({"-s", "-h", "-n", in, out});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(support::same_bytes(read_file(out), plain("Doe,John\n")));
}

// The preamble, the header and the separator must be settled once for the whole list, whatever the
// number of threads that then share the records.
TEST(Header, PassedOverInEveryThreadCount) {
  // Enough records for many stretches, after a preamble and a sep= line.
  std::string list = "sep=;\nExported contacts\n\nNachname;Vorname;Ort\n";
  std::string as_plain;
  for (int i = 0; i < 100000; ++i) {
    const std::string n = std::to_string(i);
    // Each record spans two lines through a quoted line break, so a thread that starts at an
    // arbitrary line may start inside a field. Splitting the work at line breaks alone would give
    // wrong records.
    list += "Doe" + n + ";John;\"Town\n" + n + "\"\n";
    // The empty fields move the town from the third column to its place in field order.
    as_plain += "Doe" + n + ";John;;;;;;;;;\"Town\n" + n + "\"\n";
  }
  const TempDir dir;
  write_file(dir.path("in.csv"), list);
  const std::string expected = plain(as_plain, ';');
  for (const char* threads : {"1", "3", "8"}) {
    const support::Result r =
        run_csvbook({"-s", "-h", "-j", threads, dir.path("in.csv"), dir.path("out.aba")});
    // Must stop the test on failure: the output path is reused, and a file left by an earlier run
    // could otherwise pass the comparison.
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")), expected)) << threads;
    // Into a pipe: counted first.
    const support::Result piped = run_csvbook(
        {"-s", "-h", "-j", threads, "-", dir.path("out.aba")},
        support::RunOptions{list, {}, 0, {}, false, false, {}, {}, false, {}, {}, {}, {}});
    ASSERT_EQ(piped.status, 0) << piped.out;
    EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")), expected)) << threads;
  }
}

TEST(Header, VerboseShowsTheNamesInUtf8AndHowTheyRead) {
  // The literals below are broken after \xDF because a hex escape takes in all the hex digits that
  // follow, and the "e" of the next word is one.
  const TempDir dir;
  // Windows-1252 without -e, and the same decoded with -e.
  write_file(dir.path("in.csv"),
             "Stra\xDF"
             "e privat;Vorname;Gr\xF6\xDF"
             "e\r\nHauptstr. 1;Jo;x\r\n");
  // The lines follow the order of the contact fields, not of the columns: "Vorname" is the second
  // column but is shown first. Unused columns come last.
  const std::string expected =
      "csvbook: first <- \"Vorname\" (given name)\n"
      "csvbook: address <- \"Straße privat\" (street, home)\n"
      "csvbook: these columns feed nothing: \"Größe\"\n";
  for (const std::vector<std::string>& more :
       {std::vector<std::string>{}, {"-e", "WINDOWS-1252"}}) {
    std::vector<std::string> args = {"-s", "-h", "-n", "-v", "-d", ";"};
    args.insert(args.end(), more.begin(), more.end());
    args.insert(args.end(), {dir.path("in.csv"), dir.path("out.aba")});
    const support::Result r = run_csvbook(args);
    ASSERT_EQ(r.status, 0) << r.out;
    // Only the start is compared, since -v goes on to print other lines after the names.
    EXPECT_TRUE(r.out.starts_with(expected)) << r.out;
  }
  // A UTF-8 header is shown as it is.
  write_file(dir.path("in.csv"), "Téléphone (bureau),Prénom\n1,Jo\n");
  const support::Result r =
      run_csvbook({"-s", "-h", "-n", "-v", dir.path("in.csv"), dir.path("out.aba")});
  EXPECT_TRUE(r.out.starts_with(
      "csvbook: first <- \"Prénom\" (given name)\n"
      "csvbook: phone1 to phone5, by their kind <- \"Téléphone (bureau)\" (phone, work)\n"))
      << r.out;
}

}  // namespace

namespace {

TEST(Categories, SixteenEntriesThenTheFirst) {
  // Records of categories C1 to C17 in turn, with -c Mine: entries Mine and
  // C1 to C15; C16 and C17 go to the first entry and to the note.
  std::string list = "Last Name,Categories\n";
  reference::Archive expected;
  std::vector<std::string> entries = {"Mine"};
  // With "Mine" in front this makes 16 entries, so C15 is the last category to get one.
  for (int k = 1; k <= 15; ++k) entries.push_back("C" + std::to_string(k));
  reference::header(expected, entries, 18);
  for (unsigned k = 1; k <= 18; ++k) {
    // The 18th record names the run's own category, which must be recognised as the first entry
    // even though the table is already full.
    const std::string name = k == 18 ? "Mine" : "C" + std::to_string(k);
    list += "L" + std::to_string(k) + "," + name + "\n";
    std::vector<std::string> fields(20);
    fields[0] = "L" + std::to_string(k);
    reference::RecordExtras x;
    // Entries count from 1 and "Mine" is the first, so C1 has number 2 and C15 number 16.
    x.category = k <= 15 ? k + 1 : 1;
    if (k == 16 || k == 17) fields[14] = "Categories: " + name;
    reference::record(expected, k, fields, reference::identity(), x);
  }
  const TempDir dir;
  write_file(dir.path("in.csv"), list);
  for (const char* threads : {"1", "4"}) {
    const support::Result r = run_csvbook(
        {"-s", "-h", "-v", "-j", threads, "-c", "Mine", dir.path("in.csv"), dir.path("out.aba")});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")), expected.bytes));
    // Mine counts 3 records: the 16th and 17th, which found no free entry, and the 18th, which
    // names it.
    EXPECT_NE(r.out.find("csvbook: categories: Mine (3), C1 (1), C2 (1)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("csvbook: 2 values kept in the notes, from 1 columns\n"),
              std::string::npos)
        << r.out;
  }
}

TEST(Categories, OneCategoryIsTodaysArchive) {
  // A category column whose values are all the run's own, or none, or system
  // groups: the archive of the records without it.
  const TempDir dir;
  write_file(dir.path("in.csv"), "name,Group Membership\nDoe,* myContacts\nRoe,\nPoe,Work\n");
  ASSERT_EQ(run_csvbook({"-s", "-h", "-c", "Work", dir.path("in.csv"), dir.path("out.aba")}).status,
            0);
  const std::string work = "Work";
  reference::Archive expected;
  reference::header(expected, &work, 3);
  // The expected records hold a name and nothing else: neither "* myContacts" nor "Work" may leave
  // text in the notes.
  for (unsigned k = 1; k <= 3; ++k)
    reference::record(expected, k,
                      {k == 1   ? "Doe"
                       : k == 2 ? "Roe"
                                : "Poe"},
                      reference::identity());
  EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")), expected.bytes));
}

TEST(Notes, CutNotesAreCountedOnStandardError) {
  const TempDir dir;
  // Five bytes short of the limit. The added text starts with two line breaks, so just "Nic" of
  // "Nickname" fits: 65530 + 2 + 3 = 65535. The second record's short note takes the whole
  // "Nickname: Bo" and is not counted as cut.
  const std::string own(65530, 'n');
  write_file(dir.path("in.csv"),
             "name,Notes,Nickname\nA," + own + ",Bobby\nB,short,Bo\nC," + own + ",Al\n");
  const support::Result r = run_csvbook({"-s", "-h", dir.path("in.csv"), dir.path("out.aba")});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "csvbook: 2 notes were longer than 65535 bytes and were cut\n");
  reference::Archive expected;
  // The cast gives the null pointer a type, as header is also called with a vector of names.
  reference::header(expected, static_cast<const std::string*>(nullptr), 3);
  reference::record(expected, 1,
                    {"A", "", "", "", "", "", "", "", "", "", "", "", "", "", own + "\n\nNic"},
                    reference::identity());
  reference::record(
      expected, 2,
      {"B", "", "", "", "", "", "", "", "", "", "", "", "", "", "short\n\nNickname: Bo"},
      reference::identity());
  reference::record(expected, 3,
                    {"C", "", "", "", "", "", "", "", "", "", "", "", "", "", own + "\n\nNic"},
                    reference::identity());
  EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")), expected.bytes));
  // -n: nothing is added, nothing is cut.
  const support::Result n =
      run_csvbook({"-s", "-h", "-n", dir.path("in.csv"), dir.path("out.aba")});
  // The notes of 65530 bytes fit by themselves, so without the nickname there is nothing to
  // report.
  EXPECT_EQ(n.err, "");
}

}  // namespace
