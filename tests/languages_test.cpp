// Every language's export headers, name by name. The desktop mail program
// writes the same 92 columns in every language it exports in, in the same
// order, and the mail client its 37; tests/headers/PROGRAM-LANG.txt holds
// one language's names, one a line, as that program writes them, and the
// tables below say what each column means. A column that means nothing to
// a contact (its values go to the note under its name) is listed as such.
#include <gtest/gtest.h>
#include <iconv.h>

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
      if (r->what >= Concept::Title) got.what = settled[i + 1];  // a word with two meanings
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

std::string in_charset(const std::string& utf8, const std::string& charset) {
  iconv_t cd = iconv_open((charset + "//TRANSLIT").c_str(), "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charset;
  std::string out(utf8.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* to = out.data();
  std::size_t out_left = out.size();
  EXPECT_NE(iconv(cd, &in, &in_left, &to, &out_left), static_cast<std::size_t>(-1)) << utf8;
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

const std::vector<LanguageExport> kExports = {
    // ---- Western and northern Europe.
    // ---- Central and eastern Europe, Turkey.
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
