// The exporters' column names and the rules that choose among several
// columns for one contact field.
#include "csv/names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;
using Fields = std::vector<std::pair<int, std::string>>;  // contact field, text; the rest empty

// The contact fields picked from one record under a header, whose names
// are read by their words too if there is a vocabulary.
std::vector<std::string> pick(const Row& header, const Row& row,
                              const csv::Vocabulary* words = nullptr) {
  csv::NameMap map = csv::header_names(words);
  for (std::size_t i = 0; i < header.size(); ++i) csv::name_column(map, i + 1, header[i], true);
  csv::finish_names(map);
  std::vector<std::string_view> texts;
  for (std::size_t column : map.columns)
    texts.push_back(column <= row.size() ? std::string_view(row[column - 1]) : std::string_view());
  csv::Picks picks;
  contact::Texts out;
  csv::pick_fields(map, texts, picks, out);
  return {out.begin(), out.end()};
}

std::vector<std::string> fields(const Fields& set) {
  std::vector<std::string> out(contact::kFields + 1);
  for (const auto& [field, text] : set) out[static_cast<std::size_t>(field)] = text;
  return out;
}

struct Case {
  const char* rule;
  Row header;
  Row row;
  Fields expected;
};

TEST(Names, ChooseTheFieldsOfARecord) {
  const std::vector<Case> cases = {
      {"exporters' names",
       {"First Name", "Last Name", "Job Title", "Company", "Notes", "Private"},
       {"John", "Doe", "Chief", "ACME", "hi", "1"},
       {{2, "John"}, {1, "Doe"}, {3, "Chief"}, {4, "ACME"}, {15, "hi"}, {16, "1"}}},
      {"case and outer spaces do not matter",
       {"  FIRST name ", "e-MAIL"},
       {"J", "j@x"},
       {{2, "J"}, {9, "j@x"}}},
      {"inner spaces do", {"first  name", "firstname"}, {"J", "K"}, {}},
      {"keywords only exactly",
       {"Name", "name ", "NOTE", "note"},
       {"a", "b", "c", "d"},
       {{15, "d"}}},
      {"the keyword first", {"E-mail", "phone5"}, {"a@x", "b@x"}, {{9, "b@x"}}},
      {"... unless it is empty", {"E-mail", "phone5"}, {"a@x", ""}, {{9, "a@x"}}},
      {"then in table order", {"Pager", "Mobile Phone"}, {"p", "m"}, {{8, "m"}}},
      {"... the first not empty", {"Pager", "Mobile Phone"}, {"p", ""}, {{8, "p"}}},
      {"the same name: header order", {"Email", "email"}, {"a", "b"}, {{9, "a"}}},
      {"full name without last and first",
       {"Display Name", "First Name"},
       {"J. Doe", ""},
       {{1, "J. Doe"}}},
      {"... not with a first name",
       {"Display Name", "First Name"},
       {"J. Doe", "John"},
       {{2, "John"}}},
      {"custom and user",
       {"Custom 1", "User 2", "user 4"},
       {"a", "b", "d"},
       {{17, "a"}, {18, "b"}, {20, "d"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(pick(c.header, c.row), fields(c.expected)) << c.rule;
}

TEST(Names, AddressComesFromOneGroup) {
  const Row header = {
      "Home Street",       "Home City",     "Business Street",      "Business Street 2",
      "Business Street 3", "Business City", "Business Postal Code", "Business Country/Region",
      "Home State",        "Other City"};
  const std::vector<Case> cases = {
      {"business before home; street lines joined",
       header,
       {"1 Elm", "Lyon", "5 Main", "Floor 2", "", "Paris", "75001", "France", "Rhone", "Nice"},
       {{10, "5 Main\nFloor 2"}, {11, "Paris"}, {13, "75001"}, {14, "France"}}},
      {"a group with only its city still counts",
       header,
       {"1 Elm", "Lyon", "", "", "", "Paris", "", "", "Rhone", ""},
       {{11, "Paris"}}},
      {"home when business is empty",
       header,
       {"1 Elm", "", "", "", "", "", "", "", "Rhone", "Nice"},
       {{10, "1 Elm"}, {12, "Rhone"}}},
      {"other last", header, {"", "", "", "", "", "", "", "", "", "Nice"}, {{11, "Nice"}}},
      {"only later street lines",
       header,
       {"", "", "", "", "Suite 9", "", "", "", "", ""},
       {{10, "Suite 9"}}},
      {"plain first",
       {"Work Address", "Work City", "Street", "City", "Postcode", "Country"},
       {"7 Rue", "Lille", "", "York", "", "UK"},
       {{11, "York"}, {14, "UK"}}},
      {"work is business",
       {"Work Address", "Work Address 2", "Work City", "Home City"},
       {"7 Rue", "Bat B", "", "Lyon"},
       {{10, "7 Rue\nBat B"}}},
      {"keywords are the plain group",
       {"address", "Home Street", "zip"},
       {"", "1 Elm", "123"},
       {{13, "123"}}},
      {"numbered addresses after the named ones, in N order",
       {"Address 2 - Street", "Address 1 - City", "Address 1 - Region", "Address 2 - Country"},
       {"2 Oak", "", "", "Chile"},
       {{10, "2 Oak"}, {14, "Chile"}}},
      {"... address 1 first",
       {"Address 2 - Street", "Address 1 - City", "Address 1 - Postal Code",
        "Address 1 - Extended Address"},
       {"2 Oak", "Oslo", "0150", "Apt 3"},
       {{10, "Apt 3"}, {11, "Oslo"}, {13, "0150"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(pick(c.header, c.row), fields(c.expected)) << c.rule;
}

TEST(Names, TypedValuesGoWhereTheirTypeSays) {
  const Row header = {"Phone 1 - Type", "Phone 1 - Value", "Phone 2 - Label",  "Phone 2 - Value",
                      "Phone 2 - Type", "E-mail 1 - Type", "E-mail 1 - Value", "Phone 3 - Value"};
  const std::vector<Case> cases = {
      {"work, home label, e-mail, no type",
       header,
       {"Work", "1", "Home", "2", "", "* Other", "a@x", "3"},
       {{5, "1"}, {6, "2"}, {9, "a@x"}, {8, "3"}}},
      {"the type column before the label",
       header,
       {"Mobile", "1", "Home", "2", "Business", "", "", ""},
       {{8, "1"}, {5, "2"}}},
      {"fax before work", header, {"Work Fax", "1", "", "", "", "", "", ""}, {{7, "1"}}},
      {"a leading * dropped, any case",
       header,
       {"* HOME", "1", "", "", "", "", "", ""},
       {{6, "1"}}},
      {"several values: the first",
       header,
       {"Mobile", "1 ::: 9", "", "", "", "", "x@y ::: z@y", ""},
       {{8, "1"}, {9, "x@y"}}},
      {"in N order", header, {"", "1", "", "2", "", "", "", "3"}, {{8, "1"}}},
      {"after the named columns",
       {"Mobile Phone", "Phone 1 - Value", "Phone 1 - Type", "Email", "E-mail 1 - Value"},
       {"m", "t", "Mobile", "", "e"},
       {{8, "m"}, {9, "e"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(pick(c.header, c.row), fields(c.expected)) << c.rule;
}

TEST(Names, WordsWithTwoMeaningsAreDecidedByTheHeader) {
  const csv::Vocabulary words;
  const std::vector<Case> cases = {
      {"Title beside a job title is the prefix",
       {"Title", "Job Title"},
       {"Dr.", "Chief"},
       {{3, "Chief"}}},
      {"... beside Position too", {"Titre", "Fonction"}, {"M.", "Chef"}, {{3, "Chef"}}},
      {"... otherwise the job title",
       {"Title", "Company"},
       {"Chief", "ACME"},
       {{3, "Chief"}, {4, "ACME"}}},
      {"... the first of two is the prefix",
       {"Titre", "Prénom", "Titre"},
       {"M.", "Jean", "Chef"},
       {{2, "Jean"}, {3, "Chef"}}},
      {"Name beside Surname is the first name",
       {"Name", "Surname"},
       {"Anna", "Berg"},
       {{1, "Berg"}, {2, "Anna"}}},
      {"Name beside Vorname the family name",
       {"Vorname", "Name"},
       {"Anna", "Berg"},
       {{1, "Berg"}, {2, "Anna"}}},
      {"Nom beside Prénom too",
       {"Prénom", "Nom"},
       {"Jean", "Dupont"},
       {{1, "Dupont"}, {2, "Jean"}}},
      {"Name beside both, the full name, a fallback",
       {"Name", "First Name", "Last Name"},
       {"Anna Berg", "Anna", ""},
       {{2, "Anna"}}},
      {"... taken without last and first",
       {"Name", "First Name", "Last Name"},
       {"Anna Berg", "", ""},
       {{1, "Anna Berg"}}},
      {"Name alone, the full name",
       {"Name", "Phone"},
       {"Anna Berg", "1"},
       {{1, "Anna Berg"}, {8, "1"}}},
      {"Privat alone, the flag", {"Privat", "Vorname"}, {"Wahr", "J"}, {{16, "Wahr"}, {2, "J"}}},
      {"... with a concept word, home",
       {"Telefon privat", "Telefon geschäftlich"},
       {"1", "2"},
       {{5, "2"}, {6, "1"}}},
      {"Work and Home alone are phones",
       {"Work", "Home", "Other"},
       {"1", "2", "3"},
       {{5, "1"}, {6, "2"}, {8, "3"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pick(c.header, c.row, &words), fields(c.expected)) << c.rule;
}

TEST(Names, WordsFeedAfterTheExportersNames) {
  const csv::Vocabulary words;
  const std::vector<Case> cases = {
      {"the exporter's name first, wherever it stands",
       {"Telefon", "Mobile Phone"},
       {"t", "m"},
       {{8, "m"}}},
      {"... unless it is empty", {"Telefon", "Mobile Phone"}, {"t", ""}, {{8, "t"}}},
      {"words among themselves in header order", {"Mobil", "Telefon"}, {"m", "t"}, {{8, "m"}}},
      {"the keyword first", {"Vorname", "first"}, {"a", "b"}, {{2, "b"}}},
      {"custom by its number, 1 to 4",
       {"Benutzer 2", "Benutzer 5", "Divers 4"},
       {"a", "b", "c"},
       {{18, "a"}, {20, "c"}}},
      {"street lines by their number",
       {"Adresse 2", "Adresse", "Adresse 3", "Adresse 4"},
       {"b", "a", "c", "d"},
       {{10, "a\nb\nc"}}},
      {"a group by its owner: business first",
       {"Straße privat", "Ort privat", "Ort geschäftlich"},
       {"Elm 1", "Lyon", "Paris"},
       {{11, "Paris"}}},
      {"... mailing before other",
       {"Other Street", "Mailing Street", "Mailing City"},
       {"o", "m", ""},
       {{10, "m"}}},
      {"... a group of its own", {"Mailing Street", "City"}, {"m", "Oslo"}, {{11, "Oslo"}}},
      {"a Windows-1252 name is read too",
       {"Stra\xDF"
        "e",
        "Vorname"},
       {"x", "J"},
       {{10, "x"}, {2, "J"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pick(c.header, c.row, &words), fields(c.expected)) << c.rule;
}

TEST(Names, NumberedAddressesTakeTheirGroupFromTheirType) {
  const Row header = {"Address 1 - Street", "Address 1 - Type", "Address 2 - Street",
                      "Address 2 - Type", "Home Street"};
  const std::vector<Case> cases = {
      {"work before the named home", header, {"a1", "Home", "a2", "Work", "h"}, {{10, "a2"}}},
      {"home after the named home", header, {"a1", "Home", "a2", "", "h"}, {{10, "h"}}},
      {"... and before the untyped", header, {"", "", "a2", "* Home", ""}, {{10, "a2"}}},
      {"untyped in N order, after the named", header, {"a1", "", "a2", "", "h"}, {{10, "h"}}},
      {"other before the untyped", header, {"a1", "", "a2", "Other", ""}, {{10, "a2"}}},
      {"an unknown type is none", header, {"a1", "Cottage", "a2", "", ""}, {{10, "a1"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(pick(c.header, c.row), fields(c.expected)) << c.rule;
}

TEST(Names, TheFeedingColumnsAreBounded) {
  csv::NameMap map = csv::header_names();
  for (std::size_t column = 1; column <= 1000; ++column)
    csv::name_column(map, column, "email", true);
  csv::name_column(map, 1001, "first", true);
  EXPECT_EQ(map.columns.size(), csv::kMaxFeedingColumns);
  csv::name_column(map, 1002, std::string(10, 'x'), false);
  EXPECT_EQ(map.columns.back(), csv::kMaxFeedingColumns);
}

}  // namespace
