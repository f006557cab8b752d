// Every language's export headers, name by name. The desktop mail program
// writes the same 92 columns in every language it exports in, in the same
// order, and the mail client its 37; tests/headers/PROGRAM-LANG.txt holds
// one language's names, one a line, as that program writes them, and the
// tables below say what each column means. A column that means nothing to
// a contact (its values go to the note under its name) is listed as such.
#include <gtest/gtest.h>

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
  // Compared after the header as a whole has settled any word with two meanings, so a row holds
  // the final concept, such as NamePrefix for the desktop program's "Title", and not the open one
  // that reading the name alone would give.
  Concept what = Concept::None;
  // Taken from the name alone, even where the concept comes from the whole header. None is itself
  // an expectation: a home city whose name does not say "home" has to read as None, and a guess of
  // Home would fail the test.
  Owner owner = Owner::None;
  // 0 when the name carries no number, which is not the same as 1. A first street line is normally
  // 0 and the second 2, but a name that spells out "(rad 1)" has to read as 1, and the exceptions
  // below list such names.
  std::uint32_t ordinal = 0;
};

// All three members at their defaults, None, None and 0. That equals the reading expect_header()
// starts from, so a name the vocabulary does not know at all compares equal to kNote without a
// case of its own.
constexpr Meaning kNote{};
// Keeps the rows below short: the owner and the number may be left out, but a number needs the
// owner written before it, hence the many m(..., Owner::None, 2). It is constexpr because the two
// column tables are compile-time constants.
constexpr Meaning m(Concept c, Owner o = Owner::None, std::uint32_t n = 0) { return {c, o, n}; }

// Street to country, of one owner: the desktop mail program's seven.
#define ADDRESS(o)                                                                                \
  m(Concept::Street, o), m(Concept::Street, o, 2), m(Concept::Street, o, 3), m(Concept::City, o), \
      m(Concept::State, o), m(Concept::PostalCode, o), m(Concept::Country, o)

// The position in the array is the column, counted from 0, and the exceptions refer to it: 0 to 7
// are the person and the job, then ADDRESS fills 8 to 14 for work, 15 to 21 for home and 22 to 28
// for other. A row added or dropped in the middle shifts the meaning of all columns after it. Too
// many rows do not compile, but with too few the compiler fills the end with default Meanings,
// which are the same as kNote, so a lost row shows only when the test runs.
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
    m(Concept::SoftwareOnly),  // E-mail Type: SMTP
    m(Concept::EmailName),
    m(Concept::Email, Owner::None, 2),
    m(Concept::SoftwareOnly, Owner::None, 2),
    m(Concept::EmailName, Owner::None, 2),
    m(Concept::Email, Owner::None, 3),
    m(Concept::SoftwareOnly, Owner::None, 3),
    m(Concept::EmailName, Owner::None, 3),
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

// Here the home address comes first, at 12 to 17, and the work address at 18 to 23, the reverse of
// the desktop program. Each has two street lines instead of three, so ADDRESS would not fit. The
// two web pages are numbered 1 and 2, where the desktop program's single one has no number. The
// birthday is spread over three columns, 29 to 31, which share one concept and carry no number to
// tell them apart. As above, the position counts from 0 and the exceptions depend on it.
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

// Ties the start of a fixture's file name to the table its lines are checked against. Another
// program needs its own column table and one more entry in kPrograms; the tests find the table
// through that list.
struct Program {
  // Written without the dash; the lookup adds it, so that "outlook" matches "outlook-de.txt" but
  // not a name that merely begins with the same letters. It must not contain a dash itself,
  // because language_of() takes the language from behind the first one.
  std::string prefix;  // of its fixtures' names
  // A view and not a copy, so one type serves tables of 92 and of 37 columns. The array behind it
  // has to outlive the Program, which holds for the constants at namespace scope that kPrograms
  // uses.
  std::span<const Meaning> columns;
};

// Where one language's program writes, for a column, a name that means
// something else in it, or nothing, and why.
struct Exception {
  // The whole file name with its region and ".txt", compared for equality. An exception for
  // "outlook-pt-BR.txt" therefore does not touch "outlook-pt.txt", though both count as the
  // language "pt".
  std::string fixture;
  // A failure message counts columns from 1, so take one off the number it prints: "column 46" in
  // the German desktop header is the entry with 45 here.
  std::size_t column;  // from 0
  // Replaces the table's meaning as a whole; nothing is merged. An entry has to repeat the owner
  // and the number that still hold, as the Swedish first street line does with Owner::Home beside
  // its new number 1.
  Meaning meaning;
  std::string why;
};

// The mail client's reasons, in a few of its languages.
const std::string kScreenName =
    "the mail client writes another column's name over its screen name's column";
// Goes with entries in both address blocks, 14 to 17 and 20 to 23: where one name serves both
// addresses, reading it cannot tell whose it is, so Owner::None is expected in both places. These
// reason strings must stay defined above kExceptions, because objects at namespace scope in one
// source file are initialized in the order of their definitions and the list copies them.
const std::string kNoOwner =
    "the mail client writes the same name for its home and its work address, with no owner";
// Unlike the reason above, this one leaves the work address as the table has it: the entries that
// use it lie among the home columns, such as 12 to 17 in Russian and also the home phone, 8, in
// Ukrainian.
const std::string kHomeNoOwner = "the mail client's names of the home address carry no owner";

// Differences from the two tables, looked up by file and column. Thunderbird-cs column 15, for
// instance, is State/Home/0 in the table, and its entry makes the expected meaning Country/None/0.
// The order of entries does not matter unless two name the same file and column, where the later
// one wins. An entry whose file name or column matches nothing has no effect and raises no error,
// so after adding one, check that the failure it was written for is gone.
const std::vector<Exception> kExceptions = {
    // ---- Western and northern Europe.
    {"outlook-de.txt", 45, m(Concept::Mobile, Owner::None, 2),
     "its radio phone is \"Mobiltelefon 2\", a second mobile by its name"},
    {"outlook-de.txt", 74, m(Concept::City),
     "\"Ort\" alone is its location column, but with an owner (\"Ort privat\") its city, "
     "and a user's \"Ort\" is a city"},
    {"outlook-pt-BR.txt", 19, m(Concept::State),
     "Brazil's program writes the home state as \"Estado\", with no word for whose"},
    {"outlook-pt-BR.txt", 25, m(Concept::City), "and the other address's city as \"Cidade\""},
    {"outlook-pt-BR.txt", 27, m(Concept::PostalCode), "and its postal code as \"CEP\""},
    {"outlook-sv.txt", 44, m(Concept::Phone, Owner::None, 1),
     "Sweden's program writes the primary phone as \"Telefon 1\""},
    {"outlook-sv.txt", 45, m(Concept::Phone, Owner::None, 2),
     "and the radio phone as \"Telefon 2\""},
    {"outlook-fi.txt", 16, m(Concept::Street, Owner::None, 2),
     "Finland's program writes the home address's second street with no word for whose"},
    {"outlook-fi.txt", 17, m(Concept::Street, Owner::None, 3), "and its third"},
    {"thunderbird-sv.txt", 2, kNote,
     "Sweden's mail client names the display name \"Visa\" (\"show\"), too common a word to "
     "be a name"},
    {"thunderbird-sv.txt", 12, m(Concept::Street, Owner::Home, 1),
     "it numbers the first street line: \"Adress privat (rad 1)\""},
    {"thunderbird-sv.txt", 18, m(Concept::Street, Owner::Work, 1), "and \"Adress arbete (rad 1)\""},
    {"thunderbird-sv.txt", 27, m(Concept::WebPage, Owner::Home),
     "its two web pages are the home and the work one"},
    {"thunderbird-sv.txt", 28, m(Concept::WebPage, Owner::Work), "(the work one)"},
    {"thunderbird-sv.txt", 33, m(Concept::Custom, Owner::None, 1),
     "it names all four custom fields \"Annan uppgift 1\""},
    {"thunderbird-sv.txt", 34, m(Concept::Custom, Owner::None, 1), "(the third)"},
    {"thunderbird-sv.txt", 35, m(Concept::Custom, Owner::None, 1), "(the fourth)"},
    {"thunderbird-nl.txt", 12, m(Concept::Street),
     "the Dutch mail client writes the home address with no word for whose: \"Adres\""},
    {"thunderbird-nl.txt", 13, m(Concept::Street, Owner::None, 2), "\"Adres 2\""},
    {"thunderbird-nl.txt", 14, m(Concept::City), "\"Woonplaats\""},
    {"thunderbird-nl.txt", 15, m(Concept::State), "\"Provincie\""},
    {"thunderbird-nl.txt", 16, m(Concept::PostalCode), "\"Postcode\""},
    {"thunderbird-nl.txt", 17, m(Concept::Country), "\"Land\""},
    {"thunderbird-fr.txt", 14, m(Concept::City),
     "the French mail client writes both addresses' cities, states and postal codes with no "
     "word for whose, the state as \"Pays/État\" and the country as \"Région\""},
    {"thunderbird-fr.txt", 15, m(Concept::Country), "\"Pays/État\", its home state"},
    {"thunderbird-fr.txt", 16, m(Concept::PostalCode), "\"Code postal\""},
    {"thunderbird-fr.txt", 17, m(Concept::State), "\"Région\", its home country"},
    {"thunderbird-fr.txt", 20, m(Concept::City), "\"Ville\", the work city"},
    {"thunderbird-fr.txt", 21, m(Concept::Country), "\"Pays/État\", its work state"},
    {"thunderbird-fr.txt", 22, m(Concept::PostalCode), "\"Code postal\""},
    {"thunderbird-fr.txt", 23, m(Concept::State), "\"Région\", its work country"},
    {"thunderbird-fr.txt", 30, kNote,
     "its birth month and day are \"Mois\" and \"Jour\", too common to be a birthday"},
    {"thunderbird-fr.txt", 31, kNote, "(the day)"},
    {"thunderbird-es.txt", 15, m(Concept::State),
     "the Spanish mail client writes the home state and postal code with no word for whose"},
    {"thunderbird-es.txt", 16, m(Concept::PostalCode), "\"Código postal\""},
    {"thunderbird-pt-BR.txt", 12, m(Concept::Street),
     "Brazil's mail client writes the home address with no word for whose: \"Endereço\""},
    {"thunderbird-pt-BR.txt", 13, m(Concept::Street, Owner::None, 2), "\"Endereço 2\""},
    {"thunderbird-pt-BR.txt", 14, m(Concept::City), "\"Cidade\""},
    {"thunderbird-pt-BR.txt", 15, m(Concept::State), "\"Estado\""},
    {"thunderbird-pt-BR.txt", 16, m(Concept::PostalCode), "\"CEP\""},
    {"thunderbird-pt-BR.txt", 17, m(Concept::Country), "\"País\""},
    {"thunderbird-pt.txt", 14, kNote,
     "Portugal's mail client names the home city \"Naturalidade\" (birthplace) and the home "
     "country \"Nacionalidade\" (nationality): a user's such column is neither"},
    {"thunderbird-pt.txt", 15, m(Concept::State), "its home state has no word for whose"},
    {"thunderbird-pt.txt", 16, m(Concept::PostalCode), "nor its home postal code"},
    {"thunderbird-pt.txt", 17, kNote, "\"Nacionalidade\""},
    {"thunderbird-pt.txt", 20, kNote,
     "its work city is \"Local de trabalho\" (workplace), the words that say whose the "
     "work state, postal code and country are"},
    {"thunderbird-is.txt", 12, m(Concept::Street),
     "Iceland's mail client writes the home address with no word for whose: \"Heimilisfang\""},
    {"thunderbird-is.txt", 13, m(Concept::Street, Owner::None, 2), "\"Heimilisfang 2\""},
    {"thunderbird-is.txt", 14, m(Concept::City), "\"Borg\""},
    {"thunderbird-is.txt", 15, m(Concept::State), "\"Ríki\""},
    {"thunderbird-is.txt", 16, m(Concept::PostalCode), "\"Póstnúmer\""},
    {"thunderbird-is.txt", 17, m(Concept::Country), "\"Land\""},
    {"thunderbird-ca.txt", 6, m(Concept::FullName),
     "the Catalan mail client names its screen name as its display name, \"Nom a mostrar\""},
    // ---- The mail client in central and eastern Europe and other scripts.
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

// The source root comes in as a macro from the build. Wrapping it in std::string first makes the
// plus sign join strings whatever kind of literal pointer the macro expands to.
std::string headers_dir() { return std::string(CSVBOOK_SOURCE_DIR) + "/tests/headers"; }

// Does not report a file it cannot open: the result is then simply empty, and the caller's
// comparison of line count and column count turns that into a failure.
std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  // A newline at the end of the file adds no empty name, and a last line without one is still
  // read. A blank line in between does count as a name, so it would shift the columns after it and
  // make the count wrong.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The language a fixture's name gives: "outlook-pt-BR.txt" is "pt".
std::string language_of(const std::string& file) {
  // The first dash ends the program's prefix. In "outlook-pt-BR.txt" it is at 7. A name without a
  // dash is not expected here: the test calls this only after the file name has matched a prefix
  // followed by a dash.
  const std::size_t dash = file.find('-');
  // Stops at a dash or a dot, whichever comes first, which is what drops the region. For
  // "outlook-pt-BR.txt" the search starts at 8 and finds the second dash at 10; for
  // "thunderbird-de.txt" it starts at 12 and finds the dot at 14.
  const std::size_t end = file.find_first_of("-.", dash + 1);
  // With dash at 7 and end at 10 the length is 10 - 7 - 1 = 2, giving "pt". In the same way
  // "outlook-zh-TW.txt" gives "zh", so regional headers are checked against their base language's
  // entry in the vocabulary.
  return file.substr(dash + 1, end - dash - 1);
}

// How the header as a whole settles each column's words, by column (from 1).
std::vector<Concept> settled_meanings(const csv::Vocabulary& vocabulary,
                                      const std::vector<std::string>& names) {
  // Goes through the same three steps for any header: start a map over the vocabulary, give it the
  // names, then finish it. A fresh map for each call keeps the words of one fixture from
  // influencing how another is settled.
  csv::NameMap map = csv::header_names(&vocabulary);
  // Columns are numbered from 1 here, while names is indexed from 0. All names go in before the
  // map is finished, because a word with two meanings can depend on a column further right:
  // "Title" is column 1 of the desktop header and "Job Title" column 8.
  for (std::size_t i = 0; i < names.size(); ++i) csv::name_column(map, i + 1, names[i], true);
  csv::finish_names(map);
  // One slot more than there are names, so that a column number from 1 is the index itself: 92
  // names need slots up to 92, and slot 0 stays unused. Columns that the map says nothing about
  // keep None.
  std::vector<Concept> settled(names.size() + 1, Concept::None);
  // Relies on the column numbers being those passed to name_column() above, from 1 to the number
  // of names, since the index is not checked. Should a column appear twice in the map's words, the
  // later entry stands.
  for (const csv::Understood& u : map.words) settled[u.column] = u.meaning;
  return settled;
}

// Turns a meaning into text of the form concept/owner/number, so that one comparison covers all
// three parts and a failure prints words instead of raw enumerator values. A second work phone,
// for example, ends in "/2" and the first in "/0".
std::string describe(const Meaning& m) {
  return std::string(csv::concept_label(m.what)) + "/" + std::string(csv::owner_label(m.owner)) +
         "/" + std::to_string(m.ordinal);
}

// Checks one fixture by reading each name and comparing the result with the table after
// exceptions. It returns void because ASSERT_EQ leaves the function with a plain return; that ends
// the check of this file only, and the calling test goes on with the next one.
void expect_header(const csv::Vocabulary& vocabulary, const std::string& file,
                   std::span<const Meaning> columns) {
  const std::vector<std::string> names = lines_of(headers_dir() + "/" + file);
  // Has to be fatal: the loop below indexes columns by the position of the name, so a file with
  // more lines than the table would read past its end. A file that could not be read arrives here
  // as 0 names and fails too.
  ASSERT_EQ(names.size(), columns.size()) << file;
  // Done once for the file, ahead of the loop, since the outcome for one column depends on all the
  // others. The result is indexed from 1, unlike names and columns.
  const std::vector<Concept> settled = settled_meanings(vocabulary, names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A copy, because an exception may replace it and the table is shared by all languages of the
    // program.
    Meaning want = columns[i];
    // Runs through the whole list without stopping at a match, so the last matching entry counts.
    // For thunderbird-sv.txt at i = 33 the table says Custom with number 2 and the exception
    // changes that to number 1, the number the Swedish name really carries.
    for (const Exception& e : kExceptions)
      if (e.fixture == file && e.column == i) want = e.meaning;
    // Reads the name by itself, with no knowledge of its neighbours. No value means that the
    // vocabulary does not know the name, which is the right answer for most columns marked kNote.
    const std::optional<csv::Reading> r = vocabulary.read(names[i]);
    // Starts as None/None/0 and stays so when there is no reading, which makes an unknown name
    // equal to kNote. A known name in a kNote column fails, so a new word in the vocabulary that
    // catches such a column by accident shows up here.
    Meaning got;
    if (r) {
      got = {r->what, r->owner, r->ordinal};
      // Depends on the order of the Concept enumeration: from Title onward its values stand for
      // words that are open until the header is known, so a concept added behind Title would be
      // treated as one of them. Only the concept is taken from the settled header; owner and
      // number stay as read. In the Serbian mail client's header, "Име" is settled as FullName
      // this way, because no column there is read as a family name.
      if (r->what >= Concept::Title) got.what = settled[i + 1];  // a word with two meanings
    }
    // Not fatal, so one run lists all wrong columns of a file. The message counts the column from
    // 1, which makes it the line number in the fixture.
    EXPECT_EQ(describe(got), describe(want))
        << file << " column " << i + 1 << " \"" << names[i] << "\"";
  }
}

// The prefixes must match the fixtures' file names, and the first match is taken. The spans point
// at the two constant arrays above, whose values are fixed at compile time, so it does not matter
// that this list is built only when the program starts.
const std::vector<Program> kPrograms = {{"outlook", kDesktopColumns},
                                        {"thunderbird", kMailClientColumns}};

// Goes from the files to the vocabulary: whatever lies in the headers directory is checked, so a
// new fixture needs no registration here. The other direction, from each language to its file, is
// the next test's. The directory is listed in no particular order, which is why each message
// carries the file name.
TEST(Languages, EveryExportHeaderNameByName) {
  // Built once and passed by reference to all the checks, since reading names does not need a
  // separate vocabulary for each file.
  const csv::Vocabulary vocabulary;
  for (const auto& entry : std::filesystem::directory_iterator(headers_dir())) {
    const std::string file = entry.path().filename().string();
    // The dash is part of the comparison, so a file has to continue with a language right after
    // the prefix. Anything else in the directory, a readme for instance, matches no program and
    // fails the test.
    const auto program = std::find_if(kPrograms.begin(), kPrograms.end(), [&](const Program& p) {
      return file.starts_with(p.prefix + "-");
    });
    // Fatal, and directly in the test body, so it ends the run over all files: the iterator is
    // dereferenced further down, which is not allowed for the end of the list.
    ASSERT_NE(program, kPrograms.end()) << file << ": no program of that name";
    // Kept in a variable so that begin() and end() below belong to the same object, whatever way
    // the function hands the languages out.
    const auto languages = csv::vocabulary_languages();
    // Only noted as a failure, without stopping: the columns are still checked after it, so a
    // fixture for a language the vocabulary lacks reports both the missing language and the names
    // that could not be read.
    EXPECT_TRUE(std::any_of(languages.begin(), languages.end(),
                            [&](const csv::Language& l) { return l.code == language_of(file); }))
        << file << ": no such language in the vocabulary";
    // One table serves all languages of a program, because the order of the columns does not
    // change with the language; what differs in a single header is left to kExceptions.
    expect_header(vocabulary, file, program->columns);
  }
}

// Fails when a language is added to the vocabulary without a fixture of the desktop program's
// header. It asks only that the file is there, as the test above reads the contents. A mail client
// header is not demanded, so a language may lack one.
TEST(Languages, EachHasTheDesktopProgramsHeader) {
  for (const csv::Language& l : csv::vocabulary_languages()) {
    // Uses the bare code, so a regional file does not count: "outlook-pt-BR.txt" alone would not
    // satisfy "pt", which needs "outlook-pt.txt".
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

// One example export, the options it is converted with and the contacts that have to come out. The
// expected texts stay in UTF-8 here for all languages; the test converts them just before
// comparing.
struct LanguageExport {
  std::string file;  // in examples/exports/
  // Placed between "-a" and the input path, each option and its value as separate strings. Empty
  // means that the program has to find the right character set by itself, which is part of what
  // such an entry tests.
  std::vector<std::string> options;
  // In the order of the archive, first contact first. A field number that is not listed is
  // expected to be empty, not ignored, so a value that lands in the wrong field fails twice: once
  // where it is missing and once where it turned up.
  std::vector<Fields> records;
  // The character set of the output, not of the input. The Hungarian list is read with -e
  // WINDOWS-1250 and its expected texts are still converted to the default given here, while the
  // lists converted with -t name the same code page in both places. It stays the last member so
  // that entries can leave it out.
  std::string charset = "WINDOWS-1252";  // of the archive's texts
};

// Each entry has two contacts, a full one and a sparse one. In the western group the second one
// sets field 16, so the private flag is tested both clear and set. Field 15 is the note: the
// contact's own text, a blank line, then values that found no field, each as "column name: value";
// with no text of its own it starts at the first such line, as in "Anrede: Frau". The names are
// quoted as the file's header has them, and line ends are compared exactly, \r\n in the German
// note and \n in the French one.
const std::vector<LanguageExport> kExports = {
    // ---- Western and northern Europe.
    {"outlook-de.csv",
     {},
     {{{1, "Müller"},
       {2, "Jürgen"},
       {3, "Leiter Einkauf"},
       {4, "Müller & Söhne GmbH"},
       // One of each kind first: the fax has a slot, the second work phone goes
       // to the note.
       {5, "0211 555-11"},
       {6, "0170 5550114"},
       {7, "02131 555-13"},
       {8, "juergen.mueller@example.de"},
       {9, "0211 555-10"},
       {10, "Königsallee 12\n3. Stock"},
       {11, "Düsseldorf"},
       {12, "NRW"},
       {13, "40212"},
       {14, "Deutschland"},
       {15,
        "Zahlt per Überweisung.\r\nBitte vormittags anrufen.\r\n\r\nAnrede: Herr\r\nWeitere "
        "Vornamen: Karl\r\nAbteilung: Einkauf\r\nStraße privat: Gartenweg 5\r\nOrt privat: "
        "Neuss\r\nPostleitzahl privat: 41460\r\nTelefon geschäftlich 2: 0211 555-12\r\nE-Mail 2: "
        "jm@example.com\r\nGeburtstag: 12.05.1970\r\nWebseite: www.example.de"},
       {17, "Golf"}},
      {{1, "Schäfer"},
       {2, "Grete"},
       {5, "0761 555-20"},
       {6, "grete@example.de"},
       {10, "Am Bächle 3"},
       {11, "Freiburg"},
       {12, "Baden-Württemberg"},
       {13, "79098"},
       {14, "Deutschland"},
       {15, "Anrede: Frau"},
       {16, "1"}}}},
    {"outlook-fr.csv",
     {},
     {{{1, "Lefèvre"},
       {2, "François"},
       {3, "Directeur commercial"},
       {4, "Société Générale des Eaux"},
       {5, "01 23 45 67 89"},
       {6, "06 12 34 56 78"},
       {7, "francois.lefevre@example.fr"},
       {8, "01 23 45 67 80"},
       {10, "10 rue de la Paix\nBâtiment B"},
       {11, "Paris"},
       {12, "Île-de-France"},
       {13, "75002"},
       {14, "France"},
       {15,
        "Préfère être appelé le matin.\n\nTitre: M.\nDeuxième prénom: Marie\nService: Ventes\n"
        "Anniversaire: 14/07/1979"}},
      {{1, "Dubois"},
       {2, "Hélène"},
       {5, "04 72 00 00 01"},
       {6, "helene@example.fr"},
       {10, "4 chemin des Écoliers"},
       {11, "Lyon"},
       {13, "69001"},
       {14, "France"},
       {15, "Titre: Mme"},
       {16, "1"}}}},
    {"outlook-es.csv",
     {},
     {{{1, "Martínez Ruiz"},
       {2, "Javier"},
       {3, "Jefe de obra"},
       {4, "Construcciones Ibéricas S.A."},
       {5, "91 555 12 34"},
       {6, "600 555 123"},
       {7, "91 555 43 21"},
       {8, "javier.martinez@example.es"},
       {10, "Calle de Alcalá 45"},
       {11, "Madrid"},
       {13, "28014"},
       {14, "España"},
       {15,
        "Llamar por la mañana.\n\nTitle: Sr.\nHome Street: Calle del Pez 7\nHome Postal Code: "
        "28004"}},
      {{1, "Fernández"},
       {2, "Lucía"},
       {5, "954 555 678"},
       {6, "lucia@example.es"},
       {10, "Avenida de la Constitución 3"},
       {11, "Sevilla"},
       {13, "41001"},
       {15, "Title: Sra."},
       {16, "1"}}}},
    {"outlook-it.csv",
     {},
     {{{1, "Bianchi"},
       {2, "Giuseppe"},
       {3, "Responsabile acquisti"},
       {4, "Officine Meccaniche Lombarde S.p.A."},
       {5, "02 5551 2345"},
       {6, "333 555 1234"},
       {7, "039 555 6789"},
       {8, "g.bianchi@example.it"},
       {10, "Via Manzoni 12"},
       {11, "Milano"},
       {13, "20121"},
       {14, "Italia"},
       {15,
        "Preferisce essere chiamato dopo le 10.\n\nTitolo: Dott.\nVia (ab.): Via dei Mille "
        "4\nCittà (ab.): Monza\nCAP (ab.): 20900"}},
      {{1, "Esposito"},
       {2, "Chiara"},
       {5, "081 555 4321"},
       {6, "chiara@example.it"},
       {10, "Piazza Dante 8"},
       {11, "Napoli"},
       {13, "80135"},
       {15, "Titolo: Sig.ra"},
       {16, "1"}}}},
    {"outlook-nl.csv",
     {},
     {{{1, "de Vries"},
       {2, "Pieter"},
       {3, "Inkoper"},
       {4, "Bloemenhandel Van Dijk B.V."},
       {5, "020 555 1234"},
       {6, "06 5551 2345"},
       {7, "020 555 4321"},
       {8, "p.devries@example.nl"},
       {10, "Keizersgracht 123"},
       {11, "Amsterdam"},
       {13, "1015 CJ"},
       {14, "Nederland"},
       {15,
        "Liever 's ochtends bellen.\n\nTitel: Dhr.\nHuisadres, straat: Prinsengracht "
        "45\nHuisadres, postcode: 1016 GV"}},
      {{1, "Jansen"},
       {2, "Sanne"},
       {5, "030 555 6789"},
       {6, "sanne@example.nl"},
       {10, "Oudegracht 12"},
       {11, "Utrecht"},
       {13, "3511 AR"},
       {15, "Titel: Mevr."},
       {16, "1"}}}},
    {"outlook-pt.csv",
     {},
     {{{1, "Silva Santos"},
       {2, "João"},
       {3, "Director comercial"},
       {4, "Vinhos do Douro, Lda."},
       {5, "21 555 1234"},
       {6, "91 555 6789"},
       {7, "21 555 4321"},
       {8, "joao.silva@example.pt"},
       {10, "Avenida da Liberdade 110"},
       {11, "Lisboa"},
       {13, "1250-146"},
       {14, "Portugal"},
       {15,
        "Prefere ser contactado de manhã.\n\nTítulo: Sr.\nRua da residência: Rua Augusta "
        "25\nCódigo postal da residência: 1100-048"}},
      {{1, "Carvalho"},
       {2, "Inês"},
       {5, "22 555 9876"},
       {6, "ines@example.pt"},
       {10, "Rua de Santa Catarina 300"},
       {11, "Porto"},
       {13, "4000-443"},
       {15, "Título: Sra."},
       {16, "1"}}}},
    {"outlook-pt-BR.csv",
     {},
     {{{1, "Oliveira"},
       {2, "José"},
       {3, "Gerente de compras"},
       {4, "Café Paulista Ltda."},
       {5, "(11) 5555-1234"},
       {6, "(11) 95555-6789"},
       {7, "(11) 5555-4321"},
       {8, "jose.oliveira@example.com.br"},
       {10, "Avenida Paulista 1000"},
       {11, "São Paulo"},
       {13, "01310-100"},
       {14, "Brasil"},
       {15,
        "Ligar depois do almoço.\n\nTratamento: Sr.\nEndereço residencial: Rua Augusta 500\nCEP do "
        "endereço residencial: 01305-000"}},
      {{1, "Conceição"},
       {2, "Ana"},
       {5, "(21) 5555-9876"},
       {6, "ana@example.com.br"},
       {10, "Rua Visconde de Pirajá 200"},
       {11, "Rio de Janeiro"},
       {13, "22410-002"},
       {15, "Tratamento: Sra."},
       {16, "1"}}}},
    {"outlook-sv.csv",
     {},
     {{{1, "Sjöberg"},
       {2, "Karin"},
       {3, "Inköpschef"},
       {4, "Nordisk Trä AB"},
       {5, "08-555 123 45"},
       {6, "070-555 12 34"},
       {7, "08-555 543 21"},
       {8, "karin.sjoberg@example.se"},
       {10, "Drottninggatan 12"},
       {11, "Stockholm"},
       {13, "111 51"},
       {14, "Sverige"},
       {15, "Ring helst före lunch.\n\nGatuadress, hem: Götgatan 34\nPostnr, hem: 118 46"}},
      {{1, "Lindqvist"},
       {2, "Åsa"},
       {5, "031-555 67 89"},
       {6, "asa@example.se"},
       {10, "Kungsportsavenyn 5"},
       {11, "Göteborg"},
       {13, "411 36"},
       {16, "1"}}}},
    {"outlook-da.csv",
     {},
     {{{1, "Jørgensen"},
       {2, "Søren"},
       {3, "Indkøbschef"},
       {4, "Dansk Møbel A/S"},
       {5, "33 55 12 34"},
       {6, "20 55 67 89"},
       {7, "35 55 43 21"},
       {8, "soren.jorgensen@example.dk"},
       {10, "Strøget 10"},
       {11, "København K"},
       {13, "1160"},
       {14, "Danmark"},
       {15,
        "Ring helst om formiddagen.\n\nGade (privat): Nørrebrogade 20\nBy (privat): København "
        "N\nPostnummer (privat): 2200"}},
      {{1, "Ærø"},
       {2, "Mette"},
       {5, "86 55 98 76"},
       {6, "mette@example.dk"},
       {10, "Søndergade 3"},
       {11, "Aarhus C"},
       {13, "8000"},
       {16, "1"}}}},
    {"outlook-no.csv",
     {},
     {{{1, "Nordmann"},
       {2, "Ola"},
       {3, "Innkjøpssjef"},
       {4, "Fjord Fisk AS"},
       {5, "22 55 12 34"},
       {6, "915 55 678"},
       {7, "22 55 43 21"},
       {8, "ola.nordmann@example.no"},
       {10, "Karl Johans gate 15"},
       {11, "Oslo"},
       {13, "0159"},
       {14, "Norge"},
       {15,
        "Ring helst før lunsj.\n\nAdresse, priv.: Gate/vei: Bygdøy allé 7\nAdresse, priv.: "
        "Postnummer: 0257"}},
      {{1, "Bjørnstad"},
       {2, "Kari"},
       {5, "55 55 98 76"},
       {6, "kari@example.no"},
       {10, "Bryggen 4"},
       {11, "Bergen"},
       {13, "5003"},
       {16, "1"}}}},
    {"outlook-fi.csv",
     {},
     {{{1, "Virtanen"},
       {2, "Matti"},
       {3, "Ostopäällikkö"},
       {4, "Suomen Puu Oy"},
       {5, "09 555 1234"},
       {6, "040 555 6789"},
       {7, "03 555 4321"},
       {8, "matti.virtanen@example.fi"},
       {10, "Mannerheimintie 10"},
       {11, "Helsinki"},
       {13, "00100"},
       {14, "Suomi"},
       {15,
        "Soita mieluiten aamupäivällä.\n\nLähiosoite (koti): Hämeenkatu 5\nPostitoimipaikka "
        "(koti): Tampere\nPostinumero (koti): 33100"}},
      {{1, "Mäkelä"},
       {2, "Päivi"},
       {5, "02 555 9876"},
       {6, "paivi@example.fi"},
       {10, "Aurakatu 2"},
       {11, "Turku"},
       {13, "20100"},
       {16, "1"}}}},
    {"outlook-is.csv",
     {},
     {{{1, "Jónsdóttir"},
       {2, "Guðrún"},
       {3, "Innkaupastjóri"},
       {4, "Íslenskur Fiskur ehf."},
       {5, "555 1234"},
       {6, "855 6789"},
       {7, "555 4321"},
       {8, "gudrun@example.is"},
       {10, "Laugavegur 15"},
       {11, "Reykjavík"},
       {13, "101"},
       {14, "Ísland"},
       {15,
        "Hringið helst fyrir hádegi.\n\nGata (heima): Hafnarstræti 9\nStaður (heima): "
        "Akureyri\nPóstnúmer (heima): 600"}},
      {{1, "Sigurðsson"},
       {2, "Þórður"},
       {5, "555 9876"},
       {6, "thordur@example.is"},
       {10, "Austurvegur 3"},
       {11, "Selfoss"},
       {13, "800"},
       {16, "1"}}}},
    {"outlook-ca.csv",
     {},
     {{{1, "Puig i Ferrer"},
       {2, "Jordi"},
       {3, "Cap de compres"},
       {4, "Cava del Penedès, S.L."},
       {5, "93 555 12 34"},
       {6, "655 551 234"},
       {7, "93 555 43 21"},
       {8, "jordi.puig@example.cat"},
       {10, "Passeig de Gràcia 50"},
       {11, "Barcelona"},
       {13, "08007"},
       {14, "Espanya"},
       {15,
        "Truqueu-li al matí.\n\nTractament: Sr.\nCarrer (casa): Carrer de Verdi 12\nCodi postal "
        "(casa): 08012"}},
      {{1, "Vilà"},
       {2, "Núria"},
       {5, "972 555 678"},
       {6, "nuria@example.cat"},
       {10, "Carrer Major 8"},
       {11, "Girona"},
       {13, "17001"},
       {15, "Tractament: Sra."},
       {16, "1"}}}},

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
    {"outlook-ro.csv",
     {},
     {{{1, "Popescu"},
       {2, "Ştefan"},
       {3, "Director"},
       {4, "Ţesătoria Braşov SRL"},
       {5, "+40 268 555 101"},
       {6, "+40 722 555 102"},
       {7, "stefan@example.ro"},
       {10, "Strada Mureşului 3"},
       {11, "Braşov"},
       {13, "500001"},
       {14, "România"},
       {15, "Întâlnire în martie."}},
      {{1, "Dumitrescu"},
       {2, "Ioana"},
       {5, "+40 744 555 103"},
       {6, "ioana@example.ro"},
       {11, "Iaşi"}}}},
    // Read as Windows-1252, "č", "ć" and "đ" are "è", "æ" and "ð", as plausible
    // there as in French and Icelandic: these lists are read so without -e.
    {"outlook-hr.csv",
     {"-e", "WINDOWS-1250"},
     {{{1, "Horvat"},
       {2, "Željko"},
       {3, "Voditelj"},
       {4, "Brodogradilište Đurđević d.o.o."},
       {5, "+385 40 555 101"},
       {6, "+385 91 555 1022"},
       {7, "zeljko@example.hr"},
       {10, "Ulica Ćirila i Metoda 4"},
       {11, "Čakovec"},
       {13, "40000"},
       {14, "Hrvatska"},
       {15, "Nazvati u četvrtak."}},
      {{1, "Kovačić"}, {2, "Ana"}, {5, "+385 98 555 1033"}, {6, "ana@example.hr"}, {11, "Split"}}}},
    {"outlook-sl.csv",
     {"-e", "WINDOWS-1250"},
     {{{1, "Kranjc"},
       {2, "Žiga"},
       {3, "Direktor"},
       {4, "Čebelarstvo Šušteršič d.o.o."},
       {5, "+386 1 555 0101"},
       {6, "+386 41 555 102"},
       {7, "ziga@example.si"},
       {10, "Trubarjeva cesta 9"},
       {11, "Ljubljana"},
       {13, "1000"},
       {14, "Slovenija"},
       {15, "Srečanje v četrtek."}},
      {{1, "Novak"},
       {2, "Maja"},
       {5, "+386 40 555 103"},
       {6, "maja@example.si"},
       {11, "Maribor"}}}},
    {"outlook-sr.csv",
     {"-e", "WINDOWS-1250"},
     {{{1, "Petrović"},
       {2, "Đorđe"},
       {3, "Direktor"},
       {4, "Građevina Šabac d.o.o."},
       {5, "+381 18 555 101"},
       {6, "+381 64 555 1022"},
       {7, "djordje@example.rs"},
       {10, "Knez Mihailova 11"},
       {11, "Niš"},
       {13, "18000"},
       {14, "Srbija"},
       {15, "Sastanak u četvrtak."}},
      {{1, "Jovanović"},
       {2, "Jelena"},
       {5, "+381 65 555 1033"},
       {6, "jelena@example.rs"},
       {11, "Čačak"}}}},
    // Read as Windows-1252, "ı", "ş" and "ğ" are "ý", "þ" and "ð", as in Icelandic.
    {"outlook-tr.csv",
     {"-e", "WINDOWS-1254"},
     {{{1, "Yıldız"},
       {2, "Gülşen"},
       {3, "Müdür"},
       {4, "Çınar İnşaat A.Ş."},
       {5, "+90 212 555 0101"},
       {6, "+90 532 555 0102"},
       {7, "gulsen@example.com.tr"},
       {10, "İstiklal Caddesi 22"},
       {11, "İstanbul"},
       {13, "34433"},
       {14, "Türkiye"},
       {15, "Perşembe günü aranacak."}},
      {{1, "Şahin"},
       {2, "Ömer"},
       {5, "+90 533 555 0103"},
       {6, "omer@example.com.tr"},
       {11, "Ağrı"}}}},
    {"outlook-et.csv",
     {},
     {{{1, "Tamm"},
       {2, "Jüri"},
       {3, "Juhataja"},
       {4, "Õunapuu OÜ"},
       {5, "+372 6 555 101"},
       {6, "+372 5555 1022"},
       {7, "juri@example.ee"},
       {10, "Pärnu maantee 10"},
       {11, "Tallinn"},
       {13, "10148"},
       {14, "Eesti"},
       {15, "Helistada neljapäeval."}},
      {{1, "Kask"}, {2, "Mari"}, {5, "+372 5555 1033"}, {6, "mari@example.ee"}, {11, "Tartu"}}}},
    {"outlook-lv.csv",
     {},
     {{{1, "Bērziņš"},
       {2, "Jānis"},
       {3, "Valdes loceklis"},
       {4, "Koka Ēkas SIA"},
       {5, "+371 67 555 101"},
       {6, "+371 29 555 102"},
       {7, "janis@example.lv"},
       {10, "Brīvības iela 21"},
       {11, "Rīga"},
       {13, "LV-1010"},
       {14, "Latvija"},
       {15, "Zvanīt ceturtdien."}},
      {{1, "Ozola"},
       {2, "Līga"},
       {5, "+371 26 555 103"},
       {6, "liga@example.lv"},
       {11, "Liepāja"}}}},
    // Read as Windows-1252, "ė", "ū" and "ž" are "ë", "û" and "þ".
    {"outlook-lt.csv",
     {"-e", "WINDOWS-1257"},
     {{{1, "Kazlauskas"},
       {2, "Žydrūnas"},
       {3, "Vadovas"},
       {4, "Ąžuolo UAB"},
       {5, "+370 5 555 0101"},
       {6, "+370 612 55102"},
       {7, "zydrunas@example.lt"},
       {10, "Gedimino prospektas 8"},
       {11, "Vilnius"},
       {13, "01103"},
       {14, "Lietuva"},
       {15, "Skambinti ketvirtadienį."}},
      {{1, "Petraitė"},
       {2, "Rūta"},
       {5, "+370 613 55103"},
       {6, "ruta@example.lt"},
       {11, "Šiauliai"}}}},
    // ---- Other scripts.
    // Their letters are kept with -t and their Windows' code page, and the
    // header is read in it.
    {"outlook-ru.csv",
     {"-t", "WINDOWS-1251"},
     {{{1, "Смирнов"},
       {2, "Алексей"},
       {3, "Директор"},
       {4, "ООО «Весна»"},
       {5, "+7 495 555-01-01"},
       {6, "+7 916 555-01-02"},
       {7, "smirnov@example.ru"},
       {10, "ул. Тверская, д. 7"},
       {11, "Москва"},
       {13, "125009"},
       {14, "Россия"},
       {15, "Позвонить в четверг."}},
      {{1, "Иванова"},
       {2, "Ольга"},
       {5, "+7 917 555-01-03"},
       {6, "olga@example.ru"},
       {11, "Казань"}}},
     "WINDOWS-1251"},
    {"outlook-uk.csv",
     {"-t", "WINDOWS-1251"},
     {{{1, "Шевченко"},
       {2, "Олексій"},
       {3, "Керівник"},
       {4, "ТОВ «Їжак»"},
       {5, "+380 44 555 0101"},
       {6, "+380 67 555 0102"},
       {7, "oleksiy@example.ua"},
       {10, "вул. Хрещатик, 22"},
       {11, "Київ"},
       {13, "01001"},
       {14, "Україна"},
       {15, "Подзвонити в четвер."}},
      {{1, "Коваленко"},
       {2, "Ірина"},
       {5, "+380 50 555 0103"},
       {6, "iryna@example.ua"},
       {11, "Львів"}}},
     "WINDOWS-1251"},
    {"outlook-bg.csv",
     {"-t", "WINDOWS-1251"},
     {{{1, "Димитров"},
       {2, "Георги"},
       {3, "Управител"},
       {4, "Ъгъл ЕООД"},
       {5, "+359 2 555 0101"},
       {6, "+359 88 555 0102"},
       {7, "georgi@example.bg"},
       {10, "бул. Витоша 15"},
       {11, "София"},
       {13, "1000"},
       {14, "България"},
       {15, "Да се обади в четвъртък."}},
      {{1, "Петрова"},
       {2, "Мария"},
       {5, "+359 89 555 0103"},
       {6, "maria@example.bg"},
       {11, "Пловдив"}}},
     "WINDOWS-1251"},
    {"outlook-el.csv",
     {"-t", "WINDOWS-1253"},
     {{{1, "Παπαδόπουλος"},
       {2, "Γιώργος"},
       {3, "Διευθυντής"},
       {4, "Ελαιώνας Α.Ε."},
       {5, "+30 210 555 0101"},
       {6, "+30 694 555 0102"},
       {7, "giorgos@example.gr"},
       {10, "Οδός Ερμού 12"},
       {11, "Αθήνα"},
       {13, "105 63"},
       {14, "Ελλάδα"},
       {15, "Τηλεφώνημα την Πέμπτη."}},
      {{1, "Νικολάου"},
       {2, "Ελένη"},
       {5, "+30 697 555 0103"},
       {6, "eleni@example.gr"},
       {11, "Θεσσαλονίκη"}}},
     "WINDOWS-1253"},
    {"outlook-he.csv",
     {"-t", "WINDOWS-1255"},
     {{{1, "כהן"},
       {2, "דוד"},
       {3, "מנהל"},
       {4, "אורן בע\"מ"},
       {5, "+972 3 555 0101"},
       {6, "+972 52 555 0102"},
       {7, "david@example.co.il"},
       {10, "רחוב הרצל 10"},
       {11, "תל אביב"},
       {13, "6100000"},
       {14, "ישראל"},
       {15, "להתקשר ביום חמישי."}},
      {{1, "לוי"}, {2, "שרה"}, {5, "+972 54 555 0103"}, {6, "sarah@example.co.il"}, {11, "חיפה"}}},
     "WINDOWS-1255"},
    {"outlook-ar.csv",
     {"-t", "WINDOWS-1256"},
     {{{1, "العلي"},
       {2, "محمد"},
       {3, "مدير"},
       {4, "شركة النخيل"},
       {5, "+966 11 555 0101"},
       {6, "+966 50 555 0102"},
       {7, "mohammed@example.sa"},
       {10, "شارع الملك فهد 5"},
       {11, "الرياض"},
       {13, "11564"},
       {14, "السعودية"},
       {15, "الاتصال يوم الخميس."}},
      {{1, "حسن"}, {2, "فاطمة"}, {5, "+966 55 555 0103"}, {6, "fatima@example.sa"}, {11, "جدة"}}},
     "WINDOWS-1256"},
    {"outlook-ja.csv",
     {"-t", "SHIFT_JIS"},
     {{{1, "山田"},
       {2, "太郎"},
       {3, "部長"},
       {4, "株式会社さくら"},
       {5, "03-5555-0101"},
       {6, "090-5555-0102"},
       {7, "taro@example.jp"},
       {10, "丸の内1-2-3"},
       {11, "千代田区"},
       {13, "100-0005"},
       {14, "日本"},
       {15, "木曜日に電話する。"}},
      {{1, "佐藤"}, {2, "花子"}, {5, "080-5555-0103"}, {6, "hanako@example.jp"}, {11, "大阪市"}}},
     "SHIFT_JIS"},
    {"outlook-zh.csv",
     {"-t", "GBK"},
     {{{1, "王"},
       {2, "伟"},
       {3, "经理"},
       {4, "北京长城有限公司"},
       {5, "+86 10 5555 0101"},
       {6, "+86 138 5555 0102"},
       {7, "wang.wei@example.cn"},
       {10, "长安街1号"},
       {11, "北京"},
       {13, "100000"},
       {14, "中国"},
       {15, "星期四打电话。"}},
      {{1, "李"}, {2, "芳"}, {5, "+86 139 5555 0103"}, {6, "li.fang@example.cn"}, {11, "上海"}}},
     "GBK"},
    {"outlook-zh-TW.csv",
     {"-t", "BIG5"},
     {{{1, "陳"},
       {2, "志明"},
       {3, "經理"},
       {4, "台灣玉山股份有限公司"},
       {5, "+886 2 5555 0101"},
       {6, "+886 912 555 102"},
       {7, "chen@example.tw"},
       {10, "中山北路二段10號"},
       {11, "台北"},
       {13, "104"},
       {14, "台灣"},
       {15, "星期四打電話。"}},
      {{1, "林"}, {2, "美玲"}, {5, "+886 933 555 103"}, {6, "lin@example.tw"}, {11, "高雄"}}},
     "BIG5"},
    {"outlook-ko.csv",
     {"-t", "CP949"},
     {{{1, "김"},
       {2, "민준"},
       {3, "부장"},
       {4, "한강 주식회사"},
       {5, "+82 2 555 0101"},
       {6, "+82 10 5555 0102"},
       {7, "minjun@example.kr"},
       {10, "세종대로 110"},
       {11, "서울"},
       {13, "04524"},
       {14, "대한민국"},
       {15, "목요일에 전화하기."}},
      {{1, "이"}, {2, "서연"}, {5, "+82 10 5555 0103"}, {6, "seoyeon@example.kr"}, {11, "부산"}}},
     "CP949"},
};

// Runs the real program on each example file and reads the archive back, so it covers the whole
// way from the file's character set through the header to the stored fields, where the header
// tests above look at names alone.
TEST(Languages, EachLanguagesExportFieldByField) {
  for (const LanguageExport& e : kExports) {
    // Built inside the loop, so each export has a directory object of its own that goes out of
    // scope before the next one starts, and an archive left from one language is not taken for the
    // next one's result.
    const support::TempDir dir;
    // The order is the flag, the options, the input and the output. For Hungarian that gives "-a
    // -e WINDOWS-1250", then the path of outlook-hu.csv, then the path of out.aba.
    std::vector<std::string> args = {"-a"};
    args.insert(args.end(), e.options.begin(), e.options.end());
    args.push_back(std::string(CSVBOOK_SOURCE_DIR) + "/examples/exports/" + e.file);
    args.push_back(dir.path("out.aba"));
    const support::Result r = support::run_csvbook(args);
    // Without a successful run there is no archive to compare, so the test stops here and the
    // languages after this one are not run. The message adds what the program wrote to its error
    // output.
    ASSERT_EQ(r.status, 0) << e.file << ": " << r.err;
    const std::string bytes = support::read_file(dir.path("out.aba"));
    aba_reader::Archive a;
    // The reader returns its complaint as text, and an empty string means that the archive was
    // read. Comparing with "" instead of testing for emptiness makes the complaint itself appear
    // in the failure.
    ASSERT_EQ(aba_reader::read_archive(support::as_bytes(bytes), a), "") << e.file;
    // Checked before the loop because the records are then indexed by the expected position; with
    // fewer records in the archive than expected, that would run past the end.
    ASSERT_EQ(a.records.size(), e.records.size()) << e.file;
    for (std::size_t i = 0; i < e.records.size(); ++i) {
      // 21 slots, so that field numbers 1 to 20 are the index itself and slot 0 stays unused. They
      // all start empty, and that is how the fields an entry leaves out are checked: the second
      // German contact lists no 3, 4 or 7, so those three must be empty in the archive.
      std::vector<std::string> expected(21);
      // The archive's texts are not UTF-8, so the expected ones are converted first: "Müller" is 7
      // bytes in UTF-8 and 6 in Windows-1252, and "Москва" shrinks from 12 bytes to 6 in
      // Windows-1251. A field number has to lie between 1 and 20, as the index is not checked, and
      // if one is listed twice the later text counts.
      for (const auto& [field, text] : e.records[i])
        expected[static_cast<std::size_t>(field)] = support::in_charset(text, e.charset, true);
      // Counts records from 1, so "record 2" in a message is the second contact of the entry in
      // kExports.
      const std::string where = e.file + " record " + std::to_string(i + 1);
      for (int k = 1; k <= 20; ++k) {
        // Field 16 holds only a marker in these tables, "1" for private, and no text that could be
        // compared. The flag is checked after the loop instead.
        if (k == 16) continue;
        // Not fatal, so a single run shows all wrong fields of a contact. A value that moved from
        // one field to another then appears as a pair of failures, which tells more than the first
        // alone.
        EXPECT_EQ(aba_reader::contact_text(a.records[i], k), expected[static_cast<std::size_t>(k)])
            << where << " field " << k;
      }
      // In the record as read back, the flag is the number at index 23, outside the 20 text
      // fields. It has to be 0 when field 16 is not listed, so the first German contact expects 0
      // and the second, with {16, "1"}, expects 1. The text itself does not matter, only that it
      // is not empty.
      EXPECT_EQ(a.records[i][23].value, expected[16].empty() ? 0u : 1u) << where << " private";
    }
  }
}

// A header in letters Windows-1252 lacks reads as nothing there; the
// refusal names the code page that reads it.
TEST(Languages, AHeaderInAnotherScriptNamesTheCodePageThatReadsIt) {
  const struct {
    std::string file;
    // Spelled the way the program prints it, which is not how the options above write it:
    // "Shift_JIS" here against "SHIFT_JIS" in kExports. The message is compared letter by letter,
    // so the case counts.
    std::string page;
  } cases[] = {{"outlook-ru.csv", "Windows-1251"},
               {"outlook-el.csv", "Windows-1253"},
               {"outlook-ja.csv", "Shift_JIS"}};
  // The same example files convert without trouble in the test above, where -t names their code
  // page. Here that option is left out, and nothing else differs.
  for (const auto& c : cases) {
    const support::TempDir dir;
    const std::string in = std::string(CSVBOOK_SOURCE_DIR) + "/examples/exports/" + c.file;
    const support::Result r = support::run_csvbook({"-a", in, dir.path("out.aba")});
    EXPECT_EQ(r.status, 1) << c.file;
    // The whole output is compared, so the message has to be the only one and end in a single
    // newline. It is expected on standard output and not on the error output. The 1 after the path
    // is the line of the header, and the path is repeated exactly as it was given on the command
    // line.
    EXPECT_EQ(r.out, "csvbook: " + in + ":1: no column of the header names a contact field; -t " +
                         c.page + " would read its names\n")
        << c.file;
    // A refused conversion must not leave an output file behind, not even an empty one that could
    // be mistaken for an archive.
    EXPECT_FALSE(support::exists(dir.path("out.aba"))) << c.file;
  }
  // Read in a code page that lacks them too, they are not named again.
  const support::TempDir dir;
  const std::string in = std::string(CSVBOOK_SOURCE_DIR) + "/examples/exports/outlook-ru.csv";
  // Windows-1250 is a Central European code page without Cyrillic letters, so the Russian header
  // is as unreadable with it as without any option. The difference from the cases above is that a
  // -t has been given.
  const support::Result r =
      support::run_csvbook({"-a", "-t", "Windows-1250", in, dir.path("out.aba")});
  // The same message without its last part: once the user has chosen a code page with -t, the
  // program does not propose another one. The full comparison matters here, since a search for the
  // first half alone would also accept the longer message.
  EXPECT_EQ(r.out, "csvbook: " + in + ":1: no column of the header names a contact field\n");
}

}  // namespace
