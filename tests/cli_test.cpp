// The program run as a process: arguments, messages, exit status, output file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "reference.hpp"
#include "support.hpp"

namespace {

using support::read_file;
using support::run_csvbook;
using support::TempDir;
using support::write_file;

// The options an expected archive was made with.
struct Options {
  // The tables fill this struct by position, as in {true, "Work"} for header and category, so a
  // new field has to come after these two or the rows change meaning.
  bool header = false;
  // No value and an empty value are different runs: without -c this stays unset, while the row
  // giving "" as the category sets it to an empty text. It is a view, so the text it names has to
  // outlive the row.
  std::optional<std::string_view> category;
  bool standard = false;
  char sep = ',';
};

// The archive the plain rules give, written byte by byte.
std::string reference(std::string_view input, const Options& opts) {
  // The reference takes a pointer to a std::string, so the view is copied into one that lives
  // until the return. An unset category also gives an empty string here; the null pointer on the
  // next line is what keeps the two apart.
  const std::string category(opts.category.value_or(""));
  const std::string* cat = opts.category ? &category : nullptr;
  if (!opts.standard) return reference::archive(input, opts.header, cat, opts.sep);
  // The header flag is not passed on in the standard branch, so a row setting both flags would be
  // compared with an archive made as if the header were a record. The expectation makes such a row
  // fail with its reason instead of a puzzling byte difference.
  EXPECT_FALSE(opts.header) << "no plain reference for exporters' names";
  return reference::std_archive(reference::std_parse(input, opts.sep).records, cat);
}

// A failed run leaves the output path as it found it: here, naming nothing.
enum class Archive { Absent, Empty, Expected };

// One run and all that is expected of it. Rows are written by position, and one that needs no
// special reference leaves out the last member, which then means plain reading, commas, no header
// and no category.
struct Case {
  int status;
  std::vector<std::string> args;  // IN and OUT stand for the two files
  // A literal turned into a std::string ends at its first zero byte, so a row that needs zero
  // bytes in the input builds the string with an explicit length.
  std::string input;
  std::string message;  // standard output; IN and OUT as above
  // Checked apart from the status, since a run can succeed and still write nothing, as --help and
  // --version do.
  Archive archive;
  Options opts = {};  // of the expected archive
};

// Puts the real paths in place of the tokens, wherever they stand: "IN:2: ..." and
// "OUT.dir/none.aba" work because the match need not be a whole word. For the same reason a text
// passed here must not hold capital IN or OUT by chance; "BEGIN" would be changed too. The inputs
// hold such words and are never passed through it.
std::string with_paths(std::string s, const std::string& in, const std::string& out) {
  using Token = std::pair<std::string_view, std::string_view>;
  // Each search resumes behind the path just put in, so a path that holds its own token cannot
  // make the loop run forever. IN is done first, and the pass for OUT then also reads the input
  // paths inserted, which therefore must not contain OUT.
  for (auto [token, path] : {Token{"IN", in}, Token{"OUT", out}})
    for (std::size_t at = s.find(token); at != std::string::npos;
         at = s.find(token, at + path.size()))
      s.replace(at, token.size(), path);
  return s;
}

// The whole output of a refused command line, but only the beginning of what --help prints, so the
// table compares the two in different ways.
const std::string kUsage = "usage: csvbook [-h] [-c category] <infile> <outfile>\n";

// Builds the expected options by name, so that a row of standard CSV need not spell out the
// members before the one it sets. Left out, the category is unset, not empty.
Options standard(char sep = ',', std::optional<std::string_view> category = {}) {
  Options o;
  o.standard = true;
  o.sep = sep;
  o.category = category;
  return o;
}

// The same for the plain dialect: standard stays false, so the reference takes its plain branch
// with this separator.
Options separated(char sep, bool header = false) {
  Options o;
  o.header = header;
  o.sep = sep;
  return o;
}

// Each row is run in a directory of its own and judged by three things: the exit status, the exact
// text on standard output, errors included, and the state of the output path.
TEST(CommandLine, Table) {
  const std::string contacts = "Doe,John\nRoe,Jane\n";
  // The longest category accepted; the row with 65536 bytes is refused. A row's options hold only
  // a view of this string, so it is declared before the table and has to live as long.
  const std::string kLongest(65535, 'c');
  // The rows pin down how arguments are read. Options end at the first argument that is none, so a
  // later -c or -h is ignored. After a single dash only the first letter counts and the value is
  // the next argument: "-cfoo", "" gives the empty category, not foo. A value is taken even if it
  // looks like an option, as in "-c", "-h", and of two categories the last one holds.
  const std::vector<Case> cases = {
      {1, {}, "", kUsage, Archive::Absent},
      {1, {"-h", "-c", "x"}, "", kUsage, Archive::Absent},
      {1, {"IN"}, "", kUsage, Archive::Absent},
      {1, {"-c", "IN", "OUT"}, "", kUsage, Archive::Absent},  // IN becomes the category
      {1, {"-c"}, "", kUsage, Archive::Absent},
      {0, {"IN", "OUT", "-c"}, contacts, "", Archive::Expected},  // never an option there
      {1, {"-x", "IN", "OUT"}, contacts, kUsage, Archive::Absent},
      {0, {"-", "OUT"}, "", "", Archive::Expected},  // standard input, here empty
      {0, {"-h", "--", "IN", "OUT"}, "name\nDoe\n", "", Archive::Expected, {true, {}}},
      {1, {"--", "-h", "OUT"}, "", "csvbook: can't open input file -h\n", Archive::Absent},
      {1, {"--helpme", "IN", "OUT"}, contacts, kUsage, Archive::Absent},
      {0, {"--help"}, "", kUsage, Archive::Absent},  // and more, below
      {0, {"--version", "IN", "OUT"}, "", "csvbook " CSVBOOK_VERSION "\n", Archive::Absent},
      {0, {"IN", "OUT"}, contacts, "", Archive::Expected},
      {0, {"IN", "OUT", "extra", "-h"}, contacts, "", Archive::Expected},
      {0, {"-c", "Friends", "IN", "OUT"}, contacts, "", Archive::Expected, {false, "Friends"}},
      {0,
       {"-c", "A", "-c", "Business partners", "IN", "OUT"},
       contacts,
       "",
       Archive::Expected,
       {false, "Business partners"}},
      {0, {"-c", "-h", "IN", "OUT"}, contacts, "", Archive::Expected, {false, "-h"}},
      {0, {"-cfoo", "", "IN", "OUT"}, contacts, "", Archive::Expected, {false, ""}},
      {0, {"-h", "IN", "OUT"}, "name\nDoe\n", "", Archive::Expected, {true, {}}},
      {0, {"-header", "-h", "IN", "OUT"}, "x,name\n1,Doe\n", "", Archive::Expected, {true, {}}},
      {0,
       {"-h", "-c", "Work", "IN", "OUT"},
       "first,name\nJohn,Doe\n",
       "",
       Archive::Expected,
       {true, "Work"}},
      {1, {"-h", "IN", "OUT"}, "", "csvbook: empty in-file\n", Archive::Absent},
      {0, {"IN", "OUT"}, "", "", Archive::Expected},
      {1,
       {"IN.missing", "OUT"},
       "",
       "csvbook: can't open input file IN.missing\n",
       Archive::Absent},
      {1,
       {"IN", "OUT.dir/none.aba"},
       contacts,
       "csvbook: can't open output file OUT.dir/none.aba\n",
       Archive::Absent},
      {1,
       {"-c", std::string(65536, 'c'), "IN", "OUT"},
       contacts,
       "csvbook: category too long\n",
       Archive::Absent},
      {0, {"-c", kLongest, "IN", "OUT"}, contacts, "", Archive::Expected, {false, kLongest}},
      // Standard CSV, and other separators.
      {0,
       {"-s", "IN", "OUT"},
       "\"Doe, J.\",\"a \"\"b\"\"\"\r\n\r\nRoe,\"x\ny\"\r\n",
       "",
       Archive::Expected,
       standard()},
      {0,
       {"-standard", "-c", "W", "IN", "OUT"},
       "a,b\rc,d",
       "",
       Archive::Expected,
       standard(',', "W")},
      {0,
       {"-s", "-d", ";", "IN", "OUT"},
       "a;b,c\n;;\n\"x;y\";z",
       "",
       Archive::Expected,
       standard(';')},
      {0, {"-d", "\t", "-s", "IN", "OUT"}, "a\tb,c\n", "", Archive::Expected, standard('\t')},
      {0, {"-d", ";", "IN", "OUT"}, "a;\"b;c\";d,e\n", "", Archive::Expected, separated(';')},
      {0,
       {"-d", "|", "-h", "IN", "OUT"},
       "x|first|name\n1|John|Doe\n",
       "",
       Archive::Expected,
       separated('|', true)},
      {0, {"-dx", ",", "IN", "OUT"}, "a,b\n", "", Archive::Expected},  // only the letter counts
      {0, {"-s", "IN", "OUT"}, "", "", Archive::Expected, standard()},
      {1, {"-s", "-h", "IN", "OUT"}, ",,\n\n", "csvbook: empty in-file\n", Archive::Absent},
      {1,
       {"-s", "IN", "OUT"},
       "a\n\"b\nc",
       "csvbook: IN:2: unterminated quoted field\n",
       Archive::Absent},
      {1,
       {"-V", "IN", "OUT"},
       "BEGIN:VCARD\nN:A\nEND:VCARD\nBEGIN:VCARD\nN:B\n",
       "csvbook: IN:4: card not ended\n",
       Archive::Absent},
      {1,
       {"-V", "IN", "OUT"},
       "\nEND:VCARD\n",
       "csvbook: IN:2: END:VCARD outside a card\n",
       Archive::Absent},
      {1,
       {"-V", "IN", "OUT"},
       "BEGIN:VCARD\nNOTE;QUOTED-PRINTABLE:=4\nEND:VCARD\n",
       "csvbook: IN:2: invalid quoted-printable text\n",
       Archive::Absent},
      {1,
       {"-V", "IN", "OUT"},
       "BEGIN:VCARD\nN:\xFF\nEND:VCARD\n",
       "csvbook: IN:2: invalid UTF-8 text\n",
       Archive::Absent},
      {1,
       {"-V", "IN", "OUT"},
       "BEGIN:VCARD\nN:A\nNOTE;QUOTED-PRINTABLE:a=00\nEND:VCARD\n",
       "csvbook: IN:3: zero byte in the text (is the file UTF-16?)\n",
       Archive::Absent},
      {1,
       {"-s", "IN", "OUT"},
       "\"a\" b",
       "csvbook: IN:1: text after a closing quote\n",
       Archive::Absent},
      {1,
       {"-s", "IN", "OUT"},
       std::string("\"a\nb\"\nc\0", 9),
       "csvbook: IN:3: zero byte in the text (is the file UTF-16?)\n",
       Archive::Absent},
      {1,
       {"-s", "IN", "OUT"},
       std::string(70000, 'x'),
       "csvbook: IN:1: field longer than 65535 bytes\n",
       Archive::Absent},
      {1,
       {"-s", "-h", "IN", "OUT"},
       "\xFF\xFEn\0",
       "csvbook: IN is UTF-16 text\n",
       Archive::Absent},
      {1, {"-d", "IN", "OUT"}, contacts, kUsage, Archive::Absent},  // IN is no separator
      {1, {"-d", ";;", "IN", "OUT"}, contacts, kUsage, Archive::Absent},
      {1, {"-d", "", "IN", "OUT"}, contacts, kUsage, Archive::Absent},
      {1, {"-d", "\"", "IN", "OUT"}, contacts, kUsage, Archive::Absent},
      {1, {"-d", " ", "IN", "OUT"}, contacts, kUsage, Archive::Absent},
      {1, {"-d", "\r", "IN", "OUT"}, contacts, kUsage, Archive::Absent},
      {1, {"-d", "\n", "IN", "OUT"}, contacts, kUsage, Archive::Absent},
      {1, {"-s", "IN"}, contacts, kUsage, Archive::Absent},
      {0, {"IN", "OUT", "-e"}, contacts, "", Archive::Expected},  // never an option there
      {1, {"-e"}, contacts, kUsage, Archive::Absent},
      // Threads: the archive is the same; the count must be 1 to 256.
      {0, {"-j", "1", "IN", "OUT"}, contacts, "", Archive::Expected},
      {0, {"-j", "256", "-s", "IN", "OUT"}, contacts, "", Archive::Expected, standard()},
      {0, {"-jobs", "007", "IN", "OUT"}, contacts, "", Archive::Expected},
      {1, {"-j", "0", "IN", "OUT"}, contacts, kUsage, Archive::Absent},
      {1, {"-j", "257", "IN", "OUT"}, contacts, kUsage, Archive::Absent},
      {1, {"-j", "-1", "IN", "OUT"}, contacts, kUsage, Archive::Absent},
      {1, {"-j", "2x", "IN", "OUT"}, contacts, kUsage, Archive::Absent},
      {1, {"-j", "", "IN", "OUT"}, contacts, kUsage, Archive::Absent},
      {1, {"-j", "IN", "OUT"}, contacts, kUsage, Archive::Absent},
      {1, {"-j"}, contacts, kUsage, Archive::Absent},
  };
  for (const Case& c : cases) {
    // New for each row: an archive left by an earlier row would make a row that expects none fail,
    // or hide that a run wrote nothing.
    const TempDir dir;
    const std::string in = dir.path("in.csv");
    const std::string out = dir.path("out.aba");
    // Written for every row, even one that never names it, so a refusal cannot be put down to a
    // missing input file.
    write_file(in, c.input);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(with_paths(a, in, out));
    // Names the row in a failure by its arguments as the table writes them, not by the temporary
    // paths. Each is cut to 20 characters, since two rows have a category of more than 65000.
    std::string label;
    for (const std::string& a : c.args) label += " " + a.substr(0, 20);

    const support::Result r = run_csvbook(args);
    EXPECT_EQ(r.status, c.status) << label;
    // The help text is known here only by its start: it has to begin with the usage line and go on
    // after it. The test of the option lists looks at the rest.
    if (c.args == std::vector<std::string>{"--help"})
      EXPECT_TRUE(r.out.starts_with(kUsage) && r.out.size() > kUsage.size()) << r.out;
    else
      EXPECT_EQ(r.out, with_paths(c.message, in, out)) << label;
    switch (c.archive) {
      // Holds for successful rows too, not just for refused ones.
      case Archive::Absent: EXPECT_FALSE(support::exists(out)) << label; break;
      case Archive::Empty:
        EXPECT_TRUE(support::exists(out)) << label;
        EXPECT_EQ(read_file(out), "") << label;
        break;
      case Archive::Expected:
        // The reference is made from the row's input and its options, never from the arguments, so
        // the two have to be kept in step by hand: a row given "-d", ";" also needs
        // separated(';'). The row that reads standard input works because its input is empty as
        // well.
        EXPECT_TRUE(support::same_bytes(read_file(out), reference(c.input, c.opts))) << label;
        break;
    }
  }
}

// The options a --help text lists, one a line after two spaces.
std::vector<std::string> options_in(const std::string& help) {
  std::vector<std::string> options;
  // The newline in the search text ties a match to the start of a line, so a dash inside a
  // description is not taken for an option. An option on the very first line of the text would not
  // be found.
  for (std::size_t at = help.find("\n  -"); at != std::string::npos;
       at = help.find("\n  -", at + 1)) {
    // Skips the newline and the two spaces, so that the name starts at its dash.
    const std::size_t from = at + 3;
    // The name runs up to the next space: from "\n  -c category" it is the two characters "-c",
    // and "--report=json" stays whole. An option needs a space after it on its own line, or the
    // name would run on into the next one.
    options.push_back(help.substr(from, help.find(' ', from) - from));
  }
  return options;
}

// A page writes a minus sign as \-.
std::string as_in_a_page(const std::string& option) {
  std::string s;
  // Each dash is escaped, not just the first, so "--help" is looked for as "\-\-help". Both arms
  // are made strings because a conditional expression needs one common type.
  for (char c : option) s += c == '-' ? std::string("\\-") : std::string(1, c);
  return s;
}

TEST(CommandLine, HelpTheReadmeAndTheManPagesListTheSameOptions) {
  const std::string readme = read_file(std::string(CSVBOOK_SOURCE_DIR) + "/README.md");
  const std::vector<std::string> options = options_in(run_csvbook({"--help"}).out);
  // Compares the order as well as the names, so an option that is added or moved in the help has
  // to be changed here too. The brackets around the vector keep the macro from splitting its
  // commas into arguments.
  EXPECT_EQ(options,
            (std::vector<std::string>{"-a", "-c", "-h", "-s", "-V", "-d", "-v", "--report=json",
                                      "-n", "-e", "-t", "-j", "--help", "--version"}));
  // The page is read as its source template, not as built, so this check does not depend on the
  // build directory.
  const std::string page = read_file(std::string(CSVBOOK_SOURCE_DIR) + "/man/csvbook.1.in");
  for (const std::string& option : options) {
    // An option has to open a row of a README table, in code quotes. No closing quote is asked
    // for, so a row may go on with the option's value.
    EXPECT_NE(readme.find("| `" + option), std::string::npos) << option << " is not in the README";
    EXPECT_NE(page.find(as_in_a_page(option)), std::string::npos)
        << option << " is not in csvbook.1";
  }
  const std::string abadump_page = read_file(std::string(CSVBOOK_SOURCE_DIR) + "/man/abadump.1.in");
  // Run through the shell by popen, which hands back standard output only; a help text written to
  // standard error would leave nothing to check.
  std::FILE* help = ::popen(ABADUMP_EXE " --help", "r");
  // Has to end the test here, since reading from a null stream is undefined.
  ASSERT_NE(help, nullptr);
  std::string text;
  // The character is kept as an int so that EOF stays distinct from a byte 0xFF; it is narrowed
  // only once the end has been ruled out. All is read before pclose, which waits for the program
  // to finish.
  for (int c; (c = std::fgetc(help)) != EOF;) text += static_cast<char>(c);
  ::pclose(help);
  for (const std::string& option : options_in(text)) {
    // Only abadump's one-letter options have to be in its page and the README; the long ones are
    // passed over.
    if (option.starts_with("--")) continue;
    EXPECT_NE(abadump_page.find(as_in_a_page(option)), std::string::npos)
        << option << " is not in abadump.1";
    // Accepts "abadump -x" or "abadump [-x" in the README. If the first is found, the expression
    // gives 0, which is not npos, so the check passes; if not, it gives the result of the second
    // search, which is npos only when both are missing.
    EXPECT_NE(readme.find("abadump " + option) == std::string::npos
                  ? readme.find("abadump [" + option)
                  : 0,
              std::string::npos)
        << option << " is not in the README";
  }
}

// The pages as built carry the project's version and day.
TEST(CommandLine, ManualPagesTakeTheVersion) {
  for (const std::string page : {"csvbook.1", "abadump.1"}) {
    const std::string text = read_file(std::string(CSVBOOK_BINARY_DIR) + "/" + page);
    // Only the first line is searched for the version, so a mention further down does not count. A
    // page without a newline is taken whole.
    const std::string first = text.substr(0, text.find('\n'));
    // The quotes are part of the text searched for, so a longer version that merely starts with
    // this one does not match. Both pages have to carry the name csvbook here, abadump's too.
    EXPECT_NE(first.find("\"csvbook " CSVBOOK_VERSION "\""), std::string::npos) << first;
    // Applies to the whole page, so a page that is meant to show an @ in its text would fail as
    // well.
    EXPECT_EQ(text.find('@'), std::string::npos) << page;
  }
}

TEST(CommandLine, ExistingOutputIsReplaced) {
  const TempDir dir;
  const std::string in = dir.path("in.csv");
  const std::string out = dir.path("out.aba");
  write_file(in, "Doe\n");
  // Much longer than an archive of one short name, so that a run which wrote over the old file
  // without cutting it off would leave z bytes at the end and differ from the reference.
  write_file(out, std::string(10000, 'z'));
  EXPECT_EQ(run_csvbook({in, out}).status, 0);
  EXPECT_TRUE(support::same_bytes(read_file(out), reference("Doe\n", {})));
}

}  // namespace

namespace {

TEST(CommandLine, HeaderModeEndToEnd) {
  const TempDir dir;
  // Names the columns in the order in which a file without a header gives its fields. Mapping by
  // these names therefore changes nothing, which is what lets the two archives be compared.
  const std::string header =
      "name,first,title,company,phone1,phone2,phone3,phone4,phone5,address,city,state,zip,"
      "country,note,private,custom1,custom2,custom3,custom4\n";
  // The first record stops at the sixteenth column, private, and the second after two, so columns
  // missing at the end are covered too. The quoted comma shows that the name is not split in
  // either mode.
  const std::string data =
      "Doe,John,,ACME,555 0100,,,,,Main St 1,Springfield,IL,62701,USA,,1\n"
      "\"Roe, Jr.\",Jane\n";
  write_file(dir.path("with.csv"), header + data);
  write_file(dir.path("without.csv"), data);
  write_file(dir.path("alone.csv"), header);
  EXPECT_EQ(run_csvbook({"-h", "-c", "Work", dir.path("with.csv"), dir.path("with.aba")}).status,
            0);
  EXPECT_EQ(run_csvbook({"-c", "Work", dir.path("without.csv"), dir.path("without.aba")}).status,
            0);
  EXPECT_EQ(run_csvbook({"-h", dir.path("alone.csv"), dir.path("alone.aba")}).status, 0);
  // The two runs are compared with each other and not with the reference: the header line has to
  // leave no trace, neither as a record nor in the count.
  EXPECT_TRUE(
      support::same_bytes(read_file(dir.path("with.aba")), read_file(dir.path("without.aba"))));
  // A header with no records under it is a valid input, unlike an empty file with -h, and gives an
  // archive of no contacts. The size changes if the layout of the archive's header does.
  EXPECT_EQ(read_file(dir.path("alone.aba")).size(), 196u);
}

}  // namespace

namespace {

// Both the lines and their order are pinned, since the whole output is compared.
TEST(CommandLine, VerboseSaysWhatWasWritten) {
  const TempDir dir;
  const std::string in = dir.path("in.csv");
  const std::string out = dir.path("out.aba");
  // The options stand alone here; the loop adds the two paths behind them.
  struct Said {
    std::vector<std::string> options;
    std::string input;
    std::string said;  // OUT for the output's path
  };
  // Some of the counts: in "Jo,1990,Bob" and "Al,,Ace" three values are kept from two columns, as
  // Al's empty birthday is not counted. Of the categories, Mine has two records, Di's, which names
  // it, and Al's, which names none and takes the run's. With ",," before the header and a blank
  // line after it, two empty records are skipped. In the first card X-B is listed but has no
  // value, so two values come from two properties.
  const std::vector<Said> cases = {
      {{"-v"}, "Doe\nRoe\n", "csvbook: 2 contacts written to OUT (category Unfiled)\n"},
      {{"-v", "-c", "Work"}, "", "csvbook: 0 contacts written to OUT (category Work)\n"},
      {{"-v", "-h"},
       "x,name,note,first\nDoe\n",
       "csvbook: name <- \"name\"\ncsvbook: first <- \"first\"\ncsvbook: note <- \"note\"\n"
       "csvbook: these columns feed nothing: \"x\"\ncsvbook: 1 contacts written to OUT (category "
       "Unfiled)\n"},
      {{"-v", "-s", "-h"},
       ",,\nE-mail, Email ,Phone 1 - Value,Phone 1 - Type,x\n\na\n",
       "csvbook: phone1 to phone5, by their kind <- \"E-mail\", \"Email\"\n"
       "csvbook: phone1 to phone5, by their type <- \"Phone 1 - Value\" (types from \"Phone 1 - "
       "Type\")\n"
       "csvbook: the note, a line each <- \"x\"\n"
       "csvbook: 0 values kept in the notes, from 0 columns\n"
       "csvbook: 1 contacts written to OUT (category Unfiled), 2 empty records skipped\n"},
      {{"-v", "-s", "-h"},
       "name,first\n",
       "csvbook: name <- \"name\"\ncsvbook: first <- \"first\"\n"
       "csvbook: every column feeds a contact field\n"
       "csvbook: 0 values kept in the notes, from 0 columns\n"
       "csvbook: 0 contacts written to OUT (category Unfiled), 0 empty records skipped\n"},
      {{"-v", "-s", "-h"},
       "First,Birthday,Nickname\nJo,1990,Bob\nAl,,Ace\n",
       "csvbook: first <- \"First\" (given name)\n"
       "csvbook: the note, a line each <- \"Birthday\" (birthday), \"Nickname\" (nickname)\n"
       "csvbook: 3 values kept in the notes, from 2 columns\n"
       "csvbook: 2 contacts written to OUT (category Unfiled), 0 empty records skipped\n"},
      {{"-v", "-s", "-h"},
       "E-mail 1 - Type,E-mail 1 - Value\n* Work,a@x\n",
       "csvbook: phone1 to phone5, by their type <- \"E-mail 1 - Value\" (types from \"E-mail 1 - "
       "Type\")\n"
       "csvbook: every column feeds a contact field\n"
       "csvbook: 0 values kept in the notes, from 0 columns\n"
       "csvbook: 1 contacts written to OUT (category Unfiled), 0 empty records skipped\n"},
      {{"-v", "-s", "-h", "-n"},
       "First,Birthday\nJo,1990\n",
       "csvbook: first <- \"First\" (given name)\n"
       "csvbook: these columns feed nothing: \"Birthday\" (birthday)\n"
       "csvbook: 1 contacts written to OUT (category Unfiled), 0 empty records skipped\n"},
      {{"-v", "-s", "-h", "-c", "Mine"},
       "First,Categories\nJo,Friends\nAl,\nBo,Work\nCy,Friends\nDi,Mine\n",
       "csvbook: first <- \"First\" (given name)\n"
       "csvbook: category <- \"Categories\" (category)\n"
       "csvbook: every column feeds a contact field\n"
       "csvbook: 0 values kept in the notes, from 0 columns\n"
       "csvbook: categories: Mine (2), Friends (2), Work (1)\n"
       "csvbook: 5 contacts written to OUT (category Mine), 0 empty records skipped\n"},
      // A file of cards: its properties as a header's columns, its lines
      // without a property.
      {{"-v", "-V"},
       "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nTEL;CELL:1\r\nBDAY:1980-05-01\r\nX-A:b\r\n"
       "X-B:\r\nPHOTO:x\r\nCATEGORIES:Golf\r\nno colon\r\nEND:VCARD\r\nstray\r\n",
       "csvbook: name <- \"N\"\ncsvbook: first <- \"N\"\n"
       "csvbook: phone1 to phone5, by their kind <- \"TEL\"\n"
       "csvbook: category <- \"CATEGORIES\"\n"
       "csvbook: the note, a line each <- \"BDAY\", \"X-A\", \"X-B\"\n"
       "csvbook: 2 values kept in the notes, from 2 properties\n"
       "csvbook: categories: Unfiled (0), Golf (1)\n"
       "csvbook: 1 contacts written to OUT (category Unfiled), 2 lines without a property passed "
       "over\n"},
      // A line longer than any content line, with no property, is passed
      // over too.
      {{"-v", "-V"},
       std::string(200702, 'x') + "\nBEGIN:VCARD\nFN:Ann\nEND:VCARD\n",
       "csvbook: name <- \"FN\"\ncsvbook: every property feeds a contact field\n"
       "csvbook: 0 values kept in the notes, from 0 properties\n"
       "csvbook: 1 contacts written to OUT (category Unfiled), 1 lines without a property passed "
       "over\n"},
      {{"-v", "-a"},
       "\r\nbegin:vcard\nFN:Ann Lee\nend:vcard\n",
       "csvbook: read as utf-8 (valid UTF-8), a file of cards\n"
       "csvbook: name <- \"FN\"\ncsvbook: every property feeds a contact field\n"
       "csvbook: 0 values kept in the notes, from 0 properties\n"
       "csvbook: 1 contacts written to OUT (category Unfiled), 0 lines without a property passed "
       "over\n"},
  };
  for (const Said& c : cases) {
    // The files are shared by all rows and written anew each time. That does here, as no row
    // checks that the output is absent.
    write_file(in, c.input);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {in, out});
    const support::Result r = run_csvbook(args);
    EXPECT_EQ(r.status, 0) << c.input;
    EXPECT_EQ(r.out, with_paths(c.said, in, out)) << c.input;
  }
}

// Text from the input (or a path) that a message quotes is shown with its
// control characters and the bytes that are no UTF-8 escaped, so that a file
// cannot move the cursor, clear the line or pass for a message of its own.
TEST(CommandLine, MessagesShowWhatTheyQuoteEscaped) {
  // ESC [1A moves the cursor up a line and ESC [2K clears that line, so printed as it is this text
  // would replace the line before it with a false count.
  const std::string forged = "\x1b[1A\x1b[2Kcsvbook: 1 contacts written";
  // What has to be printed instead: each ESC byte becomes the four characters \x1b, with
  // lower-case digits, and the printable rest stays as it is.
  const std::string shown = "\\x1b[1A\\x1b[2Kcsvbook: 1 contacts written";
  const struct {
    int status;
    // Control bytes can stand here too, since a path or an encoding's name is quoted in messages
    // just as text from the file is.
    std::vector<std::string> args;  // IN and OUT stand for the files
    // A hex escape in a literal takes every hex digit that follows, so the literals are broken
    // after one where the text goes on with such a digit: "\x9b" and then "2J", "\x9c" and then
    // "ber".
    std::string input;
    std::string said;  // IN and OUT as above
  } cases[] = {
      // A header's names, in the default dialect: C0, DEL, the carriage
      // return kept in the last name, a C1 character in UTF-8 (both its
      // bytes) and a byte that is no UTF-8; valid UTF-8 stays as it is.
      {0,
       {"-v", "-h", "IN", "OUT"},
       "name,\x7f\xc2\x9b"
       "2J\xe9t\xc3\xa9," +
           forged + "\r\nDoe\n",
       "csvbook: name <- \"name\"\n"
       "csvbook: these columns feed nothing: \"\\x7f\\xc2\\x9b2J\\xe9t\xc3\xa9\", \"" +
           shown +
           "\\x0d\"\n"
           "csvbook: 1 contacts written to OUT (category Unfiled)\n"},
      // Standard CSV: the names, and the categories the records name.
      {0,
       {"-v", "-s", "-h", "IN", "OUT"},
       "First,Categories,\t" + forged +
           "\nJo,\x1b]0\x07\nAl,\xc3\x9c"
           "ber\x7f\n",
       "csvbook: first <- \"First\" (given name)\n"
       "csvbook: category <- \"Categories\" (category)\n"
       "csvbook: the note, a line each <- \"\\x09" +
           shown +
           "\"\n"
           "csvbook: 0 values kept in the notes, from 0 columns\n"
           "csvbook: categories: Unfiled (0), \\x1b]0\\x07 (1), \xc3\x9c"
           "ber\\x7f (1)\n"
           "csvbook: 2 contacts written to OUT (category Unfiled), 0 empty records skipped\n"},
      // Decoded, the categories are shown in UTF-8 as the names are.
      {0,
       {"-v", "-s", "-h", "-e", "ISO-8859-1", "IN", "OUT"},
       "First,Categories\nJo,\xdc"
       "ber\x1b\n",
       "csvbook: first <- \"First\" (given name)\n"
       "csvbook: category <- \"Categories\" (category)\n"
       "csvbook: every column feeds a contact field\n"
       "csvbook: 0 values kept in the notes, from 0 columns\n"
       "csvbook: categories: Unfiled (0), \xc3\x9c"
       "ber\\x1b (1)\n"
       "csvbook: 1 contacts written to OUT (category Unfiled), 0 empty records skipped\n"},
      // A card's properties, and the character set a card names.
      {0,
       {"-v", "-V", "IN", "OUT"},
       "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nX-A\x1b[2J:v\r\nEND:VCARD\r\n",
       "csvbook: name <- \"FN\"\n"
       "csvbook: the note, a line each <- \"X-A\\x1b[2J\"\n"
       "csvbook: 1 values kept in the notes, from 1 properties\n"
       "csvbook: 1 contacts written to OUT (category Unfiled), 0 lines without a property passed "
       "over\n"},
      {1,
       {"-V", "IN", "OUT"},
       "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=\x1b[2Jx;ENCODING=QUOTED-PRINTABLE:=C3=28\r\n"
       "END:VCARD\r\n",
       "csvbook: IN:3: invalid \\x1b[2Jx text\n"},
      // Paths and the character set given.
      {1, {"IN\x1b[2J", "OUT"}, "", "csvbook: can't open input file IN\\x1b[2J\n"},
      {1, {"-e", "X\x9b\x07", "IN", "OUT"}, "", "csvbook: unknown encoding X\\x9b\\x07\n"},
      {0,
       {"-v", "IN", "OUT\n" + forged},
       "Doe\n",
       "csvbook: 1 contacts written to OUT\\x0a" + shown + " (category Unfiled)\n"},
  };
  const TempDir dir;
  const std::string in = dir.path("in.csv");
  const std::string out = dir.path("out.aba");
  // The row type has no name, hence auto.
  for (const auto& c : cases) {
    // Written even for the row whose argument names another path, so that what is missing there is
    // only the file with the ESC in its name.
    write_file(in, c.input);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(with_paths(a, in, out));
    const support::Result r = run_csvbook(args);
    EXPECT_EQ(r.status, c.status) << c.input;
    // Compared whole, so a raw control byte printed anywhere in the output fails the row, not just
    // one in the quoted part.
    EXPECT_EQ(r.out, with_paths(c.said, in, out)) << c.input;
  }
}

// --report=json tells the facts of -v as one JSON object: the same columns
// with the same uses, names escaped as JSON escapes them, null for what a
// run does not have. It goes where -v's lines go.
TEST(CommandLine, ReportJsonTellsWhatVerboseTells) {
  const TempDir dir;
  const std::string in = dir.path("in.csv");
  const std::string out = dir.path("out.aba");
  struct Told {
    std::vector<std::string> options;
    std::string input;
    // Without the newline that ends the report; the loop adds it.
    std::string json;
  };
  // Kept apart from the table because it is expected twice: in the first row on standard output,
  // and at the end on standard error. The report names no path, so the same text fits both runs.
  const std::string plain =
      R"({"written":2,"category":"Unfiled","dialect":"plain","charset":null,)"
      R"("separator":{"char":",","from":"default"},"skipped":null,"header":false,)"
      R"("passed_over":0,"lines_passed_over":null,"notes":{"kept":false,"values":0,"columns":0},)"
      R"("categories":[],"columns":[]})";
  const std::vector<Told> cases = {
      {{}, "Doe\nRoe\n", plain},
      {{"-s", "-h", "-c", "Mine"},
       "First,Categories,Birthday,\"x\"\"y\\z\"\nJo,Friends,1990,\nAl,,,\n",
       R"({"written":2,"category":"Mine","dialect":"standard","charset":null,)"
       R"("separator":{"char":",","from":"default"},"skipped":0,"header":true,"passed_over":0,)"
       R"("lines_passed_over":null,"notes":{"kept":true,"values":1,"columns":1},)"
       R"("categories":[{"name":"Mine","records":1},{"name":"Friends","records":1}],"columns":[)"
       R"({"column":1,"name":"First","read":"given name","feeds":["first"]},)"
       R"({"column":2,"name":"Categories","read":"category","feeds":["category"]},)"
       R"({"column":3,"name":"Birthday","read":"birthday","feeds":["the note, a line each"]},)"
       R"({"column":4,"name":"x\"y\\z","read":null,"feeds":["the note, a line each"]}]})"},
      {{"-a"},
       "\xEF\xBB\xBFName;Phone;Mobile\r\nAnn;1;2\r\n",
       R"({"written":1,"category":"Unfiled","dialect":"standard",)"
       R"("charset":{"name":"utf-8","from":"byte-order mark"},)"
       R"("separator":{"char":";","from":"from the header"},"skipped":0,"header":true,)"
       R"("passed_over":0,"lines_passed_over":null,"notes":{"kept":true,"values":0,"columns":0},)"
       R"("categories":[],"columns":[)"
       R"({"column":1,"name":"Name","read":"full name","feeds":["name"]},)"
       R"({"column":2,"name":"Phone","read":"phone","feeds":["phone1 to phone5, by their kind"]},)"
       R"({"column":3,"name":"Mobile","read":null,"feeds":["phone1 to phone5, by their kind"]}]})"},
      {{"-s", "-h", "-n", "-d", ";"},
       "name;a\tb;Birthday\nDoe;1;2\n",
       R"({"written":1,"category":"Unfiled","dialect":"standard","charset":null,)"
       R"("separator":{"char":";","from":"given"},"skipped":0,"header":true,"passed_over":0,)"
       R"("lines_passed_over":null,"notes":{"kept":false,"values":0,"columns":0},)"
       R"("categories":[],"columns":[{"column":1,"name":"name","read":null,"feeds":["name"]},)"
       R"({"column":2,"name":"a\u0009b","read":null,"feeds":[]},)"
       R"({"column":3,"name":"Birthday","read":"birthday","feeds":[]}]})"},
      {{"-e", "ISO-8859-1", "-h"},
       "x,name\n",
       R"({"written":0,"category":"Unfiled","dialect":"plain",)"
       R"("charset":{"name":"ISO-8859-1","from":"given"},)"
       R"("separator":{"char":",","from":"default"},"skipped":null,"header":true,)"
       R"("passed_over":0,"lines_passed_over":null,"notes":{"kept":false,"values":0,"columns":0},)"
       R"("categories":[],"columns":[{"column":1,"name":"x","read":null,"feeds":[]},)"
       R"({"column":2,"name":"name","read":null,"feeds":["name"]}]})"},
      {{"-a"},
       "\r\nbegin:vcard\nFN:Ann Lee\nend:vcard\nstray\n",
       R"({"written":1,"category":"Unfiled","dialect":"vcard",)"
       R"("charset":{"name":"utf-8","from":"valid UTF-8"},"separator":null,"skipped":null,)"
       R"("header":true,"passed_over":0,"lines_passed_over":1,)"
       R"("notes":{"kept":true,"values":0,"columns":0},"categories":[],)"
       R"("columns":[{"column":1,"name":"FN","read":null,"feeds":["name"]}]})"},
  };
  for (const Told& c : cases) {
    write_file(in, c.input);
    // The report option and the row's own options go before the paths, because an option after the
    // first path is no longer read as one.
    std::vector<std::string> args = {"--report=json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {in, out});
    const support::Result r = run_csvbook(args);
    EXPECT_EQ(r.status, 0) << c.input;
    // One line and nothing more: the report replaces the lines of -v and does not add to them.
    EXPECT_EQ(r.out, c.json + "\n") << c.input;
  }
  // With the archive on standard output, the report goes to standard error.
  write_file(in, "Doe\nRoe\n");
  const support::Result r = run_csvbook({"--report=json", in, "-"});
  // The input is that of the first row, written again just above, as the last row left a card
  // there.
  EXPECT_EQ(r.err, plain + "\n");
  // Run once more to a file, since the output path still holds the archive of the table's last
  // row; the next line needs the one for this input.
  EXPECT_EQ(run_csvbook({in, out}).status, 0);
  // Standard output has to hold the archive's bytes alone, so any part of the report that got into
  // it would show as a difference.
  EXPECT_EQ(r.out, read_file(out));
}

}  // namespace
