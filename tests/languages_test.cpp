// Every language's export headers, name by name. The desktop mail program
// writes the same 92 columns in every language it exports in, in the same
// order, and the mail client its 37; tests/headers/PROGRAM-LANG.txt holds
// one language's names, one a line, as that program writes them, and the
// tables below say what each column means. A column that means nothing to
// a contact (its values go to the note under its name) is listed as such.
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "aba_reader.hpp"
#include "csv/names.hpp"
#include "csv/words.hpp"
#include "support.hpp"

namespace {

using csv::Concept;
using csv::Owner;

// What a column means: its concept as the whole header decides it ("Title"
// beside "Job Title" is the name prefix), whose it is and its number.
// Concept::None: nothing but the note.
struct Meaning {
  Concept what = Concept::None;
  Owner owner = Owner::None;
  std::uint32_t ordinal = 0;
};

constexpr Meaning kNote{};
constexpr Meaning m(Concept c, Owner o = Owner::None, std::uint32_t n = 0) { return {c, o, n}; }

// Street to country, of one owner: the desktop mail program's seven.
#define ADDRESS(o)                                                                                \
  m(Concept::Street, o), m(Concept::Street, o, 2), m(Concept::Street, o, 3), m(Concept::City, o), \
      m(Concept::State, o), m(Concept::PostalCode, o), m(Concept::Country, o)

constexpr std::array<Meaning, 92> kDesktopColumns = {
    m(Concept::NamePrefix),  // Title
    m(Concept::GivenName),
    m(Concept::MiddleName),
    m(Concept::FamilyName),
    m(Concept::NameSuffix),
    m(Concept::Company),
    m(Concept::Department),
    m(Concept::JobTitle),
    ADDRESS(Owner::Work),
    ADDRESS(Owner::Home),
    ADDRESS(Owner::Other),
    kNote,  // Assistant's Phone: somebody else's
    m(Concept::Fax, Owner::Work),
    m(Concept::Phone, Owner::Work),
    m(Concept::Phone, Owner::Work, 2),
    m(Concept::Phone),               // Callback
    m(Concept::Phone),               // Car Phone
    m(Concept::Phone, Owner::Work),  // Company Main Phone
    m(Concept::Fax, Owner::Home),
    m(Concept::Phone, Owner::Home),
    m(Concept::Phone, Owner::Home, 2),
    m(Concept::Phone),  // ISDN
    m(Concept::Mobile),
    m(Concept::Fax, Owner::Other),
    m(Concept::Phone, Owner::Other),
    m(Concept::Pager),
    m(Concept::Phone),  // Primary Phone
    m(Concept::Phone),  // Radio Phone
    m(Concept::Phone),  // TTY/TDD Phone
    kNote,              // Telex
    kNote,              // Account
    m(Concept::Anniversary),
    kNote,  // Assistant's Name
    kNote,  // Billing Information
    m(Concept::Birthday),
    kNote,  // Business Address PO Box
    m(Concept::Category),
    kNote,  // Children
    kNote,  // Directory Server
    m(Concept::Email),
    kNote,  // E-mail Type
    kNote,  // E-mail Display Name
    m(Concept::Email, Owner::None, 2),
    kNote,
    kNote,
    m(Concept::Email, Owner::None, 3),
    kNote,
    kNote,
    kNote,  // Gender
    kNote,  // Government ID Number
    kNote,  // Hobby
    kNote,  // Home Address PO Box
    kNote,  // Initials
    kNote,  // Internet Free Busy
    kNote,  // Keywords
    kNote,  // Language
    kNote,  // Location
    kNote,  // Manager's Name
    kNote,  // Mileage
    m(Concept::Note),
    kNote,                             // Office Location
    kNote,                             // Organizational ID Number
    kNote,                             // Other Address PO Box
    kNote,                             // Priority
    m(Concept::Private, Owner::Home),  // the word also says whose a phone is
    m(Concept::JobTitle),              // Profession
    kNote,                             // Referred By
    kNote,                             // Sensitivity
    kNote,                             // Spouse
    m(Concept::Custom, Owner::None, 1),
    m(Concept::Custom, Owner::None, 2),
    m(Concept::Custom, Owner::None, 3),
    m(Concept::Custom, Owner::None, 4),
    m(Concept::WebPage),
};

#undef ADDRESS

constexpr std::array<Meaning, 37> kMailClientColumns = {
    m(Concept::GivenName),
    m(Concept::FamilyName),
    m(Concept::FullName),
    m(Concept::Nickname),
    m(Concept::Email),  // Primary Email
    m(Concept::Email),  // Secondary Email
    kNote,              // Screen Name
    m(Concept::Phone, Owner::Work),
    m(Concept::Phone, Owner::Home),
    m(Concept::Fax),
    m(Concept::Pager),
    m(Concept::Mobile),
    m(Concept::Street, Owner::Home),
    m(Concept::Street, Owner::Home, 2),
    m(Concept::City, Owner::Home),
    m(Concept::State, Owner::Home),
    m(Concept::PostalCode, Owner::Home),
    m(Concept::Country, Owner::Home),
    m(Concept::Street, Owner::Work),
    m(Concept::Street, Owner::Work, 2),
    m(Concept::City, Owner::Work),
    m(Concept::State, Owner::Work),
    m(Concept::PostalCode, Owner::Work),
    m(Concept::Country, Owner::Work),
    m(Concept::JobTitle),
    m(Concept::Department),
    m(Concept::Company),
    m(Concept::WebPage, Owner::None, 1),
    m(Concept::WebPage, Owner::None, 2),
    m(Concept::Birthday),  // Birth Year
    m(Concept::Birthday),  // Birth Month
    m(Concept::Birthday),  // Birth Day
    m(Concept::Custom, Owner::None, 1),
    m(Concept::Custom, Owner::None, 2),
    m(Concept::Custom, Owner::None, 3),
    m(Concept::Custom, Owner::None, 4),
    m(Concept::Note),
};

struct Program {
  std::string prefix;  // of its fixtures' names
  std::span<const Meaning> columns;
};

// Where one language's program writes, for a column, a name that means
// something else in it, or nothing, and why.
struct Exception {
  std::string fixture;
  std::size_t column;  // from 0
  Meaning meaning;
  std::string why;
};

// The mail client's reasons, in a few of its languages.
const std::string kScreenName =
    "the mail client writes another column's name over its screen name's column";
const std::string kNoOwner =
    "the mail client writes the same name for its home and its work address, with no owner";
const std::string kHomeNoOwner = "the mail client's names of the home address carry no owner";

const std::vector<Exception> kExceptions = {
    {"thunderbird-cs.txt", 6, m(Concept::FullName), kScreenName},
    {"thunderbird-cs.txt", 14, m(Concept::City), kNoOwner},
    // "Kraj" alone is the country that the Polish programs write.
    {"thunderbird-cs.txt", 15, m(Concept::Country), kNoOwner},
    {"thunderbird-cs.txt", 16, m(Concept::PostalCode), kNoOwner},
    {"thunderbird-cs.txt", 17, m(Concept::Country), kNoOwner},
    {"thunderbird-cs.txt", 20, m(Concept::City), kNoOwner},
    {"thunderbird-cs.txt", 21, m(Concept::Country), kNoOwner},
    {"thunderbird-cs.txt", 22, m(Concept::PostalCode), kNoOwner},
    {"thunderbird-cs.txt", 23, m(Concept::Country), kNoOwner},
    {"thunderbird-sk.txt", 6, m(Concept::Nickname), kScreenName},
    {"thunderbird-hu.txt", 14, m(Concept::City), kHomeNoOwner},
    {"thunderbird-hu.txt", 15, m(Concept::State), kHomeNoOwner},
    {"thunderbird-hu.txt", 16, m(Concept::PostalCode), kHomeNoOwner},
    {"thunderbird-hu.txt", 17, m(Concept::Country), kHomeNoOwner},
    {"thunderbird-ro.txt", 6, m(Concept::FullName), kScreenName},
    {"thunderbird-lt.txt", 14, m(Concept::City), kNoOwner},
    {"thunderbird-lt.txt", 15, m(Concept::State), kNoOwner},
    {"thunderbird-lt.txt", 17, m(Concept::Country), kNoOwner},
    {"thunderbird-lt.txt", 20, m(Concept::City), kNoOwner},
    {"thunderbird-lt.txt", 21, m(Concept::State), kNoOwner},
    {"thunderbird-lt.txt", 23, m(Concept::Country), kNoOwner},
    {"thunderbird-lt.txt", 32, kNote, "the custom fields' names are their numbers alone"},
    {"thunderbird-lt.txt", 33, kNote, "the custom fields' names are their numbers alone"},
    {"thunderbird-lt.txt", 34, kNote, "the custom fields' names are their numbers alone"},
    {"thunderbird-lt.txt", 35, kNote, "the custom fields' names are their numbers alone"},
    // "Özel" is also the desktop program's private flag; numbered, it is
    // no flag, and the custom fields' values are kept in the note.
    {"thunderbird-tr.txt", 32, kNote, "custom fields named \"private\""},
    {"thunderbird-tr.txt", 33, kNote, "custom fields named \"private\""},
    {"thunderbird-tr.txt", 34, kNote, "custom fields named \"private\""},
    {"thunderbird-tr.txt", 35, kNote, "custom fields named \"private\""},
    {"thunderbird-ru.txt", 12, m(Concept::Street), kHomeNoOwner},
    {"thunderbird-ru.txt", 13, m(Concept::Street, Owner::None, 2), kHomeNoOwner},
    {"thunderbird-ru.txt", 14, m(Concept::City), kHomeNoOwner},
    {"thunderbird-ru.txt", 15, m(Concept::State), kHomeNoOwner},
    {"thunderbird-ru.txt", 16, m(Concept::PostalCode), kHomeNoOwner},
    {"thunderbird-ru.txt", 17, m(Concept::Country), kHomeNoOwner},
    {"thunderbird-uk.txt", 6, m(Concept::FullName), kScreenName},
    {"thunderbird-uk.txt", 8, m(Concept::Phone), kHomeNoOwner},
    {"thunderbird-uk.txt", 12, m(Concept::Street), kHomeNoOwner},
    {"thunderbird-uk.txt", 13, m(Concept::Street, Owner::None, 2), kHomeNoOwner},
    {"thunderbird-uk.txt", 14, m(Concept::City), kHomeNoOwner},
    {"thunderbird-uk.txt", 15, m(Concept::State), kHomeNoOwner},
    {"thunderbird-uk.txt", 16, m(Concept::PostalCode), kHomeNoOwner},
    {"thunderbird-uk.txt", 17, m(Concept::Country), kHomeNoOwner},
    {"thunderbird-bg.txt", 15, m(Concept::State), kNoOwner},
    {"thunderbird-bg.txt", 16, m(Concept::PostalCode), kHomeNoOwner},
    {"thunderbird-bg.txt", 17, m(Concept::Country), kNoOwner},
    {"thunderbird-bg.txt", 21, m(Concept::State), kNoOwner},
    {"thunderbird-bg.txt", 23, m(Concept::Country), kNoOwner},
    {"thunderbird-el.txt", 6, m(Concept::FullName), kScreenName},
    // The Serbian mail client writes Cyrillic, and its family name,
    // "Презиме", is the Bulgarian desktop program's middle name; without a
    // family name, the header takes "Име" for the full name.
    {"thunderbird-sr.txt", 0, m(Concept::FullName), "no family name settles \"Име\""},
    {"thunderbird-sr.txt", 1, m(Concept::MiddleName), "the Bulgarian middle name"},
    {"thunderbird-sr.txt", 6, m(Concept::Nickname), kScreenName},
    {"thunderbird-sr.txt", 14, m(Concept::City), kNoOwner},
    {"thunderbird-sr.txt", 15, m(Concept::State), kNoOwner},
    {"thunderbird-sr.txt", 16, m(Concept::PostalCode), kNoOwner},
    {"thunderbird-sr.txt", 17, m(Concept::Country), kNoOwner},
    {"thunderbird-sr.txt", 20, m(Concept::City), kNoOwner},
    {"thunderbird-sr.txt", 21, m(Concept::State), kNoOwner},
    {"thunderbird-sr.txt", 22, m(Concept::PostalCode), kNoOwner},
    {"thunderbird-sr.txt", 23, m(Concept::Country), kNoOwner},
    {"thunderbird-zh.txt", 14, m(Concept::City), kNoOwner},
    {"thunderbird-zh.txt", 16, m(Concept::PostalCode), kNoOwner},
    {"thunderbird-zh.txt", 20, m(Concept::City), kNoOwner},
    {"thunderbird-zh.txt", 22, m(Concept::PostalCode), kNoOwner},
    // "주소1": the first street line, numbered.
    {"thunderbird-ko.txt", 12, m(Concept::Street, Owner::Home, 1), "the first line is numbered"},
    {"thunderbird-ko.txt", 18, m(Concept::Street, Owner::Work, 1), "the first line is numbered"},
    {"thunderbird-ko.txt", 14, m(Concept::City), kNoOwner},
    {"thunderbird-ko.txt", 15, m(Concept::State), kNoOwner},
    {"thunderbird-ko.txt", 16, m(Concept::PostalCode), kNoOwner},
    {"thunderbird-ko.txt", 17, m(Concept::Country), kNoOwner},
    {"thunderbird-ko.txt", 20, m(Concept::City), kNoOwner},
    {"thunderbird-ko.txt", 21, m(Concept::State), kNoOwner},
    {"thunderbird-ko.txt", 22, m(Concept::PostalCode), kNoOwner},
    {"thunderbird-ko.txt", 23, m(Concept::Country), kNoOwner},
};

std::string headers_dir() { return std::string(CSVBOOK_SOURCE_DIR) + "/tests/headers"; }

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The language a fixture's name gives: "outlook-pt-BR.txt" is "pt".
std::string language_of(const std::string& file) {
  const std::size_t dash = file.find('-');
  const std::size_t end = file.find_first_of("-.", dash + 1);
  return file.substr(dash + 1, end - dash - 1);
}

// How the header as a whole settles each column's words, by column (from 1).
std::vector<Concept> settled_meanings(const csv::Vocabulary& vocabulary,
                                      const std::vector<std::string>& names) {
  csv::NameMap map = csv::header_names(&vocabulary);
  for (std::size_t i = 0; i < names.size(); ++i) csv::name_column(map, i + 1, names[i], true);
  csv::finish_names(map);
  std::vector<Concept> settled(names.size() + 1, Concept::None);
  for (const csv::Understood& u : map.words) settled[u.column] = u.meaning;
  return settled;
}

std::string describe(const Meaning& m) {
  return std::string(csv::concept_label(m.what)) + "/" + std::string(csv::owner_label(m.owner)) +
         "/" + std::to_string(m.ordinal);
}

void expect_header(const csv::Vocabulary& vocabulary, const std::string& file,
                   std::span<const Meaning> columns) {
  const std::vector<std::string> names = lines_of(headers_dir() + "/" + file);
  ASSERT_EQ(names.size(), columns.size()) << file;
  const std::vector<Concept> settled = settled_meanings(vocabulary, names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    Meaning want = columns[i];
    for (const Exception& e : kExceptions)
      if (e.fixture == file && e.column == i) want = e.meaning;
    const std::optional<csv::Reading> r = vocabulary.read(names[i]);
    Meaning got;
    if (r) {
      got = {r->what, r->owner, r->ordinal};
      if (r->what == Concept::Title || r->what == Concept::BareName) got.what = settled[i + 1];
    }
    EXPECT_EQ(describe(got), describe(want))
        << file << " column " << i + 1 << " \"" << names[i] << "\"";
  }
}

const std::vector<Program> kPrograms = {{"outlook", kDesktopColumns},
                                        {"thunderbird", kMailClientColumns}};

TEST(Languages, EveryExportHeaderNameByName) {
  const csv::Vocabulary vocabulary;
  for (const auto& entry : std::filesystem::directory_iterator(headers_dir())) {
    const std::string file = entry.path().filename().string();
    const auto program = std::find_if(kPrograms.begin(), kPrograms.end(), [&](const Program& p) {
      return file.starts_with(p.prefix + "-");
    });
    ASSERT_NE(program, kPrograms.end()) << file << ": no program of that name";
    const auto languages = csv::vocabulary_languages();
    EXPECT_TRUE(std::any_of(languages.begin(), languages.end(),
                            [&](const csv::Language& l) { return l.code == language_of(file); }))
        << file << ": no such language in the vocabulary";
    expect_header(vocabulary, file, program->columns);
  }
}

TEST(Languages, EachHasTheDesktopProgramsHeader) {
  for (const csv::Language& l : csv::vocabulary_languages()) {
    const std::string file = headers_dir() + "/outlook-" + std::string(l.code) + ".txt";
    EXPECT_TRUE(std::filesystem::exists(file)) << l.name;
  }
}

// A small export of each language, as its desktop mail program writes it,
// converted with -a alone and checked field by field. Expected texts are
// written here in UTF-8 and compared in the archive's character set.
// Contact field and text, the rest empty; any text in field 16 sets the
// private flag.
using Fields = std::vector<std::pair<int, std::string>>;

struct LanguageExport {
  std::string file;  // in examples/exports/
  std::vector<std::string> options;
  std::vector<Fields> records;
  std::string charset = "WINDOWS-1252";  // of the archive's texts
};

// As the program approximates: iconv's transliteration in a UTF-8 locale.
std::string in_charset(const std::string& utf8, const std::string& charset) {
  const locale_t utf8_locale = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
  const locale_t before = uselocale(utf8_locale);
  iconv_t cd = iconv_open((charset + "//TRANSLIT").c_str(), "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charset;
  std::string out(utf8.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* to = out.data();
  std::size_t out_left = out.size();
  EXPECT_NE(iconv(cd, &in, &in_left, &to, &out_left), static_cast<std::size_t>(-1)) << utf8;
  iconv_close(cd);
  uselocale(before);
  freelocale(utf8_locale);
  out.resize(out.size() - out_left);
  return out;
}

const std::vector<LanguageExport> kExports = {
    // ---- Western and northern Europe.
    // ---- Central and eastern Europe, Turkey.
    {"outlook-cs.csv",
     {},
     {{{1, "Dvořák"},
       {2, "Jiří"},
       {3, "Ředitel"},
       {4, "Stavby Černý s.r.o."},
       {5, "+420 377 555 101"},
       {6, "+420 605 555 102"},
       {7, "jiri.dvorak@example.cz"},
       {10, "Náměstí Míru 12"},
       {11, "Plzeň"},
       {13, "301 00"},
       {14, "Česko"},
       {15, "Schůzka ve čtvrtek."}},
      {{1, "Nováková"}, {2, "Eva"}, {5, "+420 777 555 103"}, {6, "eva@example.cz"}, {11, "Brno"}}}},
    {"outlook-pl.csv",
     {},
     {{{1, "Wąsik"},
       {2, "Łukasz"},
       {3, "Kierownik"},
       {4, "Żywiec Trans Sp. z o.o."},
       {5, "+48 42 555 0101"},
       {6, "+48 601 555 102"},
       {7, "lukasz.wasik@example.pl"},
       {10, "ul. Świętokrzyska 14"},
       {11, "Łódź"},
       {13, "90-001"},
       {14, "Polska"},
       {15, "Zadzwonić po świętach."}},
      {{1, "Kowalska"},
       {2, "Zofia"},
       {5, "+48 602 555 103"},
       {6, "zofia@example.pl"},
       {11, "Gdańsk"}}}},
    {"outlook-sk.csv",
     {},
     {{{1, "Šťastný"},
       {2, "Ľubomír"},
       {3, "Konateľ"},
       {4, "Dielňa Ďurica a.s."},
       {5, "+421 55 555 0101"},
       {6, "+421 905 555 102"},
       {7, "lubo@example.sk"},
       {10, "Hlavná 5"},
       {11, "Košice"},
       {13, "040 01"},
       {14, "Slovensko"},
       {15, "Pozvať na výstavu."}},
      {{1, "Horváthová"},
       {2, "Mária"},
       {5, "+421 908 555 103"},
       {6, "maria@example.sk"},
       {11, "Žilina"}}}},
    // Read as Windows-1252, Hungarian "ő" is "õ", as plausible there as in
    // Estonian: without -e the list is read so.
    {"outlook-hu.csv",
     {"-e", "WINDOWS-1250"},
     {{{1, "Szőke"},
       {2, "Gyöngyi"},
       {3, "Ügyvezető igazgató"},
       {4, "Őrség Fűtéstechnika Kft."},
       {5, "+36 96 555 101"},
       {6, "+36 30 555 1022"},
       {7, "gyongyi.szoke@example.hu"},
       {10, "Kőrösi Csoma Sándor út 7"},
       {11, "Győr"},
       {13, "9021"},
       {14, "Magyarország"},
       {15, "Csütörtökön hívni, előtte e-mailt küldeni a műszaki leírásról."}},
      {{1, "Kovács"}, {2, "Ádám"}, {5, "+36 20 555 1033"}, {6, "adam@example.hu"}, {11, "Pécs"}}}},
    // ---- Other scripts.
};

TEST(Languages, EachLanguagesExportFieldByField) {
  for (const LanguageExport& e : kExports) {
    const support::TempDir dir;
    std::vector<std::string> args = {"-a"};
    args.insert(args.end(), e.options.begin(), e.options.end());
    args.push_back(std::string(CSVBOOK_SOURCE_DIR) + "/examples/exports/" + e.file);
    args.push_back(dir.path("out.aba"));
    const support::Result r = support::run_csvbook(args);
    ASSERT_EQ(r.status, 0) << e.file << ": " << r.err;
    const std::string bytes = support::read_file(dir.path("out.aba"));
    aba_reader::Archive a;
    ASSERT_EQ(aba_reader::read_archive(support::as_bytes(bytes), a), "") << e.file;
    ASSERT_EQ(a.records.size(), e.records.size()) << e.file;
    for (std::size_t i = 0; i < e.records.size(); ++i) {
      std::vector<std::string> expected(21);
      for (const auto& [field, text] : e.records[i])
        expected[static_cast<std::size_t>(field)] = in_charset(text, e.charset);
      const std::string where = e.file + " record " + std::to_string(i + 1);
      for (int k = 1; k <= 20; ++k) {
        if (k == 16) continue;
        EXPECT_EQ(aba_reader::contact_text(a.records[i], k), expected[static_cast<std::size_t>(k)])
            << where << " field " << k;
      }
      EXPECT_EQ(a.records[i][23].value, expected[16].empty() ? 0u : 1u) << where << " private";
    }
  }
}

}  // namespace
