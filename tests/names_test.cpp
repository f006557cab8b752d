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
  // The calls have a fixed order: name each column, finish the map, then pick. With no further
  // arguments to header_names, values that find no field are dropped instead of being added to the
  // note, which is why these tests can expect empty notes.
  csv::NameMap map = csv::header_names(words);
  // Column numbers start at 1, so header[0] is column 1. The row lookup below subtracts 1 again.
  for (std::size_t i = 0; i < header.size(); ++i) csv::name_column(map, i + 1, header[i], true);
  // This runs after the last column has been named, because a name's meaning can hang on a later
  // one: Title is a prefix when Job Title follows it and the job title otherwise.
  csv::finish_names(map);
  std::vector<std::string_view> texts;
  // texts runs parallel to map.columns, not to the header: entry k is the value of the k-th
  // feeding column. A row shorter than the header yields empty views for its absent columns. The
  // views point into row, which outlives the call to pick_fields.
  for (std::size_t column : map.columns)
    texts.push_back(column <= row.size() ? std::string_view(row[column - 1]) : std::string_view());
  csv::Picks picks;
  contact::Texts out;
  contact::Extras extras;
  csv::NoteTally tally;
  const std::vector<std::string> categories = {"Unfiled"};
  csv::pick_fields(map, texts, picks, out, extras, categories, tally);
  // The texts are copied into strings of their own, so the result does not depend on the locals of
  // this function. Index 0 is copied along and belongs to no contact field; fields() below leaves
  // the same gap.
  return {out.begin(), out.end()};
}

// Builds the full expected vector from the few fields that a case names. The vector has kFields +
// 1 entries so that a field's number is its index, and entry 0 stays empty.
std::vector<std::string> fields(const Fields& set) {
  std::vector<std::string> out(contact::kFields + 1);
  for (const auto& [field, text] : set) out[static_cast<std::size_t>(field)] = text;
  return out;
}

// One header, one record and the fields that must come out. A rule that begins with "..."
// continues the rule of the case before it, so such cases should stay in their order.
struct Case {
  const char* rule;
  Row header;
  Row row;
  Fields expected;
};

// No vocabulary is passed here, so a column feeds a field through a keyword or an exporter's name.
// The two are matched differently: "  FIRST name " still counts as First Name, while of "Name",
// "name ", "NOTE" and "note" just the last is the keyword.
TEST(Names, ChooseTheFieldsOfARecord) {
  // The numbers are contact fields: 1 family name, 2 first name, 3 job title, 4 company, 5 to 9
  // phones, 15 note, 16 private flag, 17 to 20 custom. phone5 is a fixed slot, so "b@x" stays in
  // field 9 even when field 5 is free. Display Name reaches field 1 when both names are empty; a
  // first name alone, "John", is enough to keep it out.
  const std::vector<Case> cases = {
      {"exporters' names",
       {"First Name", "Last Name", "Job Title", "Company", "Notes", "Private"},
       {"John", "Doe", "Chief", "ACME", "hi", "1"},
       {{2, "John"}, {1, "Doe"}, {3, "Chief"}, {4, "ACME"}, {15, "hi"}, {16, "1"}}},
      {"case and outer spaces do not matter",
       {"  FIRST name ", "e-MAIL"},
       {"J", "j@x"},
       {{2, "J"}, {5, "j@x"}}},
      {"inner spaces do", {"first  name", "firstname"}, {"J", "K"}, {}},
      {"keywords only exactly",
       {"Name", "name ", "NOTE", "note"},
       {"a", "b", "c", "d"},
       {{15, "d"}}},
      {"a keyword keeps its slot, the others fill the rest",
       {"E-mail", "phone5"},
       {"a@x", "b@x"},
       {{5, "a@x"}, {9, "b@x"}}},
      {"... which are filled from the first", {"E-mail", "phone5"}, {"a@x", ""}, {{5, "a@x"}}},
      {"mobiles before pagers", {"Pager", "Mobile Phone"}, {"p", "m"}, {{5, "m"}, {6, "p"}}},
      {"... the first not empty", {"Pager", "Mobile Phone"}, {"p", ""}, {{5, "p"}}},
      {"the same kind: header order", {"Email", "email"}, {"a", "b"}, {{5, "a"}, {6, "b"}}},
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
  // The whole vector is compared, so a value that lands in a field the case does not list fails it
  // too.
  for (const Case& c : cases) EXPECT_EQ(pick(c.header, c.row), fields(c.expected)) << c.rule;
}

// The first group with a value in any of its columns supplies the entire address, and no other
// group fills its gaps. With just "Paris" in the business group, field 11 is "Paris" and the
// street stays empty, although Home Street holds "1 Elm". Mixing groups would make up an address
// that nobody has.
TEST(Names, AddressComesFromOneGroup) {
  // Rows under this header are matched by position: columns 1, 2 and 9 are the home group, 3 to 8
  // the business group and 10 the other group. Home State stands apart from its group to show that
  // a group's columns need not be neighbours.
  const Row header = {
      "Home Street",       "Home City",     "Business Street",      "Business Street 2",
      "Business Street 3", "Business City", "Business Postal Code", "Business Country/Region",
      "Home State",        "Other City"};
  // Street lines are joined with a line break and empty ones are skipped: "5 Main", "Floor 2" and
  // "" give "5 Main\nFloor 2", and "Suite 9" in the third line alone gives just "Suite 9".
  // Numbered groups go by their N and not by header order, so Address 1 wins with "Apt 3" and
  // "Oslo" even though Address 2 - Street is the first column.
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

// The kind of a numbered value comes from the record, not from the header, so the same column can
// land in different slots from one record to the next. A type is matched to its value by its
// number and may stand before or after it.
TEST(Names, TypedValuesGoWhereTheirTypeSays) {
  // Phone 2 has both a label and a type, and its type comes after its value. Phone 3 has neither
  // and so stands for a value of unknown kind.
  const Row header = {"Phone 1 - Type", "Phone 1 - Value", "Phone 2 - Label",  "Phone 2 - Value",
                      "Phone 2 - Type", "E-mail 1 - Type", "E-mail 1 - Value", "Phone 3 - Value"};
  // A label counts when the type is empty: "Home" places "2" in the first case, while "Business"
  // overrides it in the second. The star of "* Other" is not part of the type, and an e-mail stays
  // an e-mail whatever its type says. " ::: " separates several values: mobiles 1 and 9 with
  // e-mails x@y and z@y come out as 1, x@y, 9, z@y.
  const std::vector<Case> cases = {
      {"work, home, e-mail, other: in that order",
       header,
       {"Work", "1", "Home", "2", "", "* Other", "a@x", "3"},
       {{5, "1"}, {6, "2"}, {7, "a@x"}, {8, "3"}}},
      {"the type column before the label",
       header,
       {"Mobile", "1", "Home", "2", "Business", "", "", ""},
       {{5, "2"}, {6, "1"}}},
      // One of each kind first, then the second of each kind.
      {"several values, each in its slot",
       header,
       {"Mobile", "1 ::: 9", "", "", "", "", "x@y ::: z@y", ""},
       {{5, "1"}, {6, "x@y"}, {7, "9"}, {8, "z@y"}}},
      {"the same kind in N order",
       header,
       {"", "1", "", "2", "", "", "", "3"},
       {{5, "1"}, {6, "2"}, {7, "3"}}},
      {"after the named columns of the kind",
       {"Mobile Phone", "Phone 1 - Value", "Phone 1 - Type", "Email", "E-mail 1 - Value"},
       {"m", "t", "Mobile", "", "e"},
       {{5, "m"}, {6, "e"}, {7, "t"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(pick(c.header, c.row), fields(c.expected)) << c.rule;
}

// These names are read through the vocabulary, and the rest of the header settles which meaning
// holds. The header decides even where the record's value is empty: in the case with Profession,
// the second Titre is the job title "Chef" beside an empty Profession.
TEST(Names, WordsWithTwoMeaningsAreDecidedByTheHeader) {
  const csv::Vocabulary words;
  // Name takes what its neighbours leave: the first name beside Surname, the family name beside
  // Vorname, the full name beside both or beside neither. As a full name it is a fallback, used
  // when the record has no last and no first name. Prefixes and nicknames have no field, so "Dr."
  // and "Aninha" are absent from the expected fields.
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
       {{1, "Anna Berg"}, {5, "1"}}},
      {"Privat alone, the flag", {"Privat", "Vorname"}, {"Wahr", "J"}, {{16, "Wahr"}, {2, "J"}}},
      {"... with a concept word, home",
       {"Telefon privat", "Telefon geschäftlich"},
       {"1", "2"},
       {{5, "2"}, {6, "1"}}},
      {"Work and Home alone are phones",
       {"Other", "Home", "Work"},
       {"3", "2", "1"},
       {{5, "1"}, {6, "2"}, {7, "3"}}},
      {"... the second of two is the job title, even beside another job title",
       {"Titre", "Profession", "Titre"},
       {"M.", "", "Chef"},
       {{3, "Chef"}}},
      {"Particular beside a private flag is the home phone",
       {"Particular", "Privado"},
       {"91 555", ""},
       {{5, "91 555"}}},
      {"... alone, the flag",
       {"Particular", "Sobrenome"},
       {"x", "Silva"},
       {{1, "Silva"}, {16, "x"}}},
      {"Apelido beside a family name is the nickname",
       {"Apelido", "Sobrenome"},
       {"Aninha", "Silva"},
       {{1, "Silva"}}},
      {"... alone, the family name",
       {"Primeiro nome", "Apelido"},
       {"Joana", "Silva"},
       {{1, "Silva"}, {2, "Joana"}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pick(c.header, c.row, &words), fields(c.expected)) << c.rule;
}

// A column found through the vocabulary ranks below a keyword or an exporter's name for the same
// field, wherever it stands in the header. An empty value gives way: Handy's "h" takes field 5
// once Mobile Phone is empty.
TEST(Names, WordsFeedAfterTheExportersNames) {
  const csv::Vocabulary words;
  // Numbers in the names count: Benutzer 5 feeds nothing because custom fields end at 4, and
  // Adresse 2, Adresse, Adresse 3 with b, a, c give "a\nb\nc", while the fourth line is left out.
  // In the last case the literal is broken after \xDF because the following "e" is a hexadecimal
  // digit and would be read as part of the escape.
  const std::vector<Case> cases = {
      {"the exporter's name first, wherever it stands",
       {"Handy", "Mobile Phone"},
       {"h", "m"},
       {{5, "m"}, {6, "h"}}},
      {"... unless it is empty", {"Handy", "Mobile Phone"}, {"h", ""}, {{5, "h"}}},
      {"words among themselves in header order",
       {"Mobil", "Handy"},
       {"m", "h"},
       {{5, "m"}, {6, "h"}}},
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

// A numbered address has no owner in its name, so its type decides per record where its group
// ranks. Typed Work, it goes before the named Home Street; typed Home, it goes after it; without a
// type it comes last, behind Other as well.
TEST(Names, NumberedAddressesTakeTheirGroupFromTheirType) {
  const Row header = {"Address 1 - Street", "Address 1 - Type", "Address 2 - Street",
                      "Address 2 - Type", "Home Street"};
  // In the second case all three groups have a street, and the named home group wins over a1,
  // which is Home by its type. "Cottage" ranks like an empty type, so a1 and a2 are then taken in
  // N order and a1 wins.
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

// A header may have far more columns that feed something than the map will hold, so the list stops
// growing at kMaxFeedingColumns.
TEST(Names, TheFeedingColumnsAreBounded) {
  csv::NameMap map = csv::header_names();
  // All these columns are candidates for the phones, so the limit is reached by repetition of one
  // keyword-like name and not by a lack of different fields.
  for (std::size_t column = 1; column <= 1000; ++column)
    csv::name_column(map, column, "email", true);
  csv::name_column(map, 1001, "first", true);
  // The size is already right before finish_names, so the limit holds while columns are being
  // named and not just afterwards.
  EXPECT_EQ(map.columns.size(), csv::kMaxFeedingColumns);
  csv::name_column(map, 1002, std::string(10, 'x'), false);
  // Columns were taken in order from 1, so the number of the last one kept equals the count. A
  // later name must not push it out.
  EXPECT_EQ(map.columns.back(), csv::kMaxFeedingColumns);
}

}  // namespace

namespace {

// A record as its archive record holds it: the texts and the extras.
struct Record {
  // Entry 0 is field 1 here, one less than in the vectors of pick() and fields(). Phones 5 to 9
  // are therefore entries 4 to 8, and the note, field 15, is entry 14.
  std::vector<std::string> texts;  // contact fields 1 to 20
  contact::Extras extras;
};

// Works like pick(), but with the vocabulary in use, with values that find no field kept in the
// note unless keep_rest is false, and with the extras returned too. The first category is the one
// that a record gets by default.
Record pick_record(const Row& header, const Row& row, bool keep_rest = true,
                   const std::vector<std::string>& categories = {"Unfiled"}) {
  const csv::Vocabulary words;
  csv::NameMap map = csv::header_names(&words, false, keep_rest);
  for (std::size_t i = 0; i < header.size(); ++i) csv::name_column(map, i + 1, header[i], true);
  csv::finish_names(map);
  // The vocabulary is needed while names are being read. Clearing the pointer here makes sure that
  // picking works from the map alone, so a map can outlive the vocabulary it was made with.
  map.vocabulary = nullptr;
  std::vector<std::string_view> texts;
  for (std::size_t column : map.columns)
    texts.push_back(column <= row.size() ? std::string_view(row[column - 1]) : std::string_view());
  csv::Picks picks;
  contact::Texts out;
  Record r;
  csv::NoteTally tally;
  csv::pick_fields(map, texts, picks, out, r.extras, categories, tally);
  // Starts at out.begin() + 1 to drop the unused entry 0, which gives Record its shift by one.
  r.texts.assign(out.begin() + 1, out.end());
  return r;
}

using contact::Label;

// The expected state of the five phone slots together with their labels and the slot that is
// shown.
struct SlotCase {
  const char* rule;
  Row header;
  Row row;
  std::vector<std::string> phones;  // phone1 to phone5
  // All five labels are listed, also those of empty slots. A slot that no value relabels keeps its
  // default: Work, Home, Fax, Other and Email for slots 1 to 5.
  std::array<std::uint8_t, 5> labels;
  // A slot number from 1 to 5, not an index from 0.
  std::uint8_t shown;
  // Cases that leave this out still check that nothing spilled into the note.
  std::string note = "";
};

// Values are placed by kind and not by column: one of each kind goes first, then the seconds. A
// slot takes the label of the value placed in it, so label and text have to move together.
TEST(Slots, PhonesFillTheSlotsByKindWithTheirLabels) {
  // In "past five" the first round places 1, 3, 4, e and 6, which fills the slots, and the second
  // numbers 2 and 5 go to the note under their column names. A repeated value takes one slot: "1"
  // from phone2 and Home Phone stays in slot 2. With keyword columns alone, shown remains 1 even
  // when slot 1 is empty. A shown phone of "7" names no slot, so slot 1 is shown.
  const std::vector<SlotCase> cases = {
      {"work, mobile, home, e-mail",
       {"E-mail", "Home Phone", "Mobile Phone", "Business Phone"},
       {"e", "h", "m", "w"},
       {"w", "m", "h", "e", ""},
       {Label::Work, Label::Mobile, Label::Home, Label::Email, Label::Email},
       1},
      {"main, fax, pager, other",
       {"Other Phone", "Pager", "Business Fax", "Company Main Phone"},
       {"o", "p", "f", "c"},
       {"c", "f", "p", "o", ""},
       {Label::Main, Label::Fax, Label::Pager, Label::Other, Label::Email},
       1},
      {"a keyword keeps its slot and its label",
       {"phone3", "Mobile Phone", "E-mail"},
       {"k", "m", "e"},
       {"m", "e", "k", "", ""},
       {Label::Mobile, Label::Email, Label::Fax, Label::Other, Label::Email},
       1},
      {"keywords alone: the labels and shown phone of before",
       {"phone2", "phone4"},
       {"a", "b"},
       {"", "a", "", "b", ""},
       {Label::Work, Label::Home, Label::Fax, Label::Other, Label::Email},
       1},
      {"... the first filled slot is shown",
       {"phone1", "Home Phone"},
       {"", "h"},
       {"h", "", "", "", ""},
       {Label::Home, Label::Home, Label::Fax, Label::Other, Label::Email},
       1},
      {"a value placed once",
       {"E-mail", "E-mail 2 Address", "phone2", "Home Phone"},
       {"a@x", "a@x", "1", "1"},
       {"a@x", "1", "", "", ""},
       {Label::Email, Label::Home, Label::Fax, Label::Other, Label::Email},
       1},
      {"each value of a list, in its order; * marks the one shown",
       {"Phone 1 - Type", "Phone 1 - Value", "Phone 2 - Type", "Phone 2 - Value"},
       {"Mobile", "m1 ::: m2", "* Work", "w"},
       {"w", "m1", "m2", "", ""},
       {Label::Work, Label::Mobile, Label::Mobile, Label::Other, Label::Email},
       1},
      {"... shown where it lands",
       {"Phone 1 - Type", "Phone 1 - Value", "Phone 2 - Type", "Phone 2 - Value"},
       {"Work", "w", "* Home", "h"},
       {"w", "h", "", "", ""},
       {Label::Work, Label::Home, Label::Fax, Label::Other, Label::Email},
       2},
      {"Primary Phone is shown",
       {"Business Phone", "Primary Phone"},
       {"w", "p"},
       {"w", "p", "", "", ""},
       {Label::Work, Label::Main, Label::Fax, Label::Other, Label::Email},
       2},
      {"a type that names no kind is other; fax before work",
       {"Phone 1 - Type", "Phone 1 - Value", "Phone 2 - Type", "Phone 2 - Value"},
       {"Car", "c", "Work Fax", "f"},
       {"f", "c", "", "", ""},
       {Label::Fax, Label::Other, Label::Fax, Label::Other, Label::Email},
       1},
      {"past five, to the note",
       {"Business Phone", "Business Phone 2", "Mobile Phone", "Home Phone", "Home Phone 2",
        "Other Phone", "E-mail"},
       {"1", "2", "3", "4", "5", "6", "e"},
       {"1", "3", "4", "e", "6"},
       {Label::Work, Label::Mobile, Label::Home, Label::Email, Label::Other},
       1,
       "Business Phone 2: 2\nHome Phone 2: 5"},
      {"labels and the shown phone as abadump writes them",
       {"phone1", "phone2", "phone1 label", "phone2 label", "shown phone"},
       {"a", "b", "Mobile", "e-mail", "2"},
       {"a", "b", "", "", ""},
       {Label::Mobile, Label::Email, Label::Fax, Label::Other, Label::Email},
       2},
      {"... a label that names none changes nothing",
       {"phone1", "phone1 label", "shown phone"},
       {"a", "Cell", "7"},
       {"a", "", "", "", ""},
       {Label::Work, Label::Home, Label::Fax, Label::Other, Label::Email},
       1},
  };
  for (const SlotCase& c : cases) {
    const Record r = pick_record(c.header, c.row);
    // Entries 4 to 8 are contact fields 5 to 9, the five phones.
    EXPECT_EQ(std::vector<std::string>(r.texts.begin() + 4, r.texts.begin() + 9), c.phones)
        << c.rule;
    EXPECT_EQ(r.extras.labels, c.labels) << c.rule;
    EXPECT_EQ(r.extras.shown, c.shown) << c.rule;
    EXPECT_EQ(r.texts[14], c.note) << c.rule;
  }
}

// The expected note alone; the cases do not state where the other values went.
struct NoteCase {
  const char* rule;
  Row header;
  Row row;
  std::string note;
};

// A value that reaches no field is appended as "column name: value". The note's own text stays
// first, with an empty line between the two when it has any.
TEST(Slots, WhatHasNoPlaceGoesToTheNote) {
  // A value is left out as a duplicate when a column of the same meaning already placed it:
  // Firma's "ACME" goes when Company has the same, but Nickname's "Jo" stays beside an equal First
  // Name. Among the leftovers, the label counts too: "Bob" is written under both Nickname and
  // Spitzname, yet once for two Nickname columns. Words for false are dropped in a flag column but
  // kept under Flag, which is not one.
  const std::vector<NoteCase> cases = {
      {"after the note's own text and an empty line, in header order",
       {"Birthday", "Notes", "Nickname", "Connected On"},
       {"1980-05-01", "Met in Lyon.\nTwice.", "Bob", "1 Jan\n2020"},
       "Met in Lyon.\nTwice.\n\nBirthday: 1980-05-01\nNickname: Bob\nConnected On: 1 Jan\n2020"},
      {"the whole note when it has none", {"Nickname", "Notes"}, {"Bob", ""}, "Nickname: Bob"},
      {"the address groups not chosen",
       {"Business City", "Home Street", "Home City"},
       {"Paris", "1 Elm", "Lyon"},
       "Home Street: 1 Elm\nHome City: Lyon"},
      {"the second of two companies",
       {"Company", "Firma"},
       {"ACME", "Acme GmbH"},
       "Firma: Acme GmbH"},
      {"the full name beside a name",
       {"Display Name", "First Name"},
       {"Jo Doe", "Jo"},
       "Display Name: Jo Doe"},
      {"... not when it is the name", {"Display Name", "First Name"}, {"Jo Doe", ""}, ""},
      // Only a value of the same meaning is there already.
      {"a nickname like the first name is kept",
       {"Nickname", "First Name", "Kürzel"},
       {"Jo", "Jo", "Jo"},
       "Nickname: Jo\nKürzel: Jo"},
      {"... under each of its labels",
       {"Nickname", "Spitzname"},
       {"Bob", "Bob"},
       "Nickname: Bob\nSpitzname: Bob"},
      {"... once under the same label", {"Nickname", "Nickname"}, {"Bob", "Bob"}, "Nickname: Bob"},
      {"the second of two companies, the same", {"Company", "Firma"}, {"ACME", "ACME"}, ""},
      {"placeholders",
       {"Birthday", "Anniversary", "Priority", "Sensitivity", "Gender"},
       {"0/0/00", "0.0.00", "Normal", "Normal", "Unspecified"},
       ""},
      {"... the longest of them", {"Gender", "Birthday"}, {"Not specified", "00.00.00"}, ""},
      {"... a flag's false only in a flag column",
       {"Private", "Privat", "Flag"},
       {"", "Falsch", "False"},
       "Flag: False"},
      {"... in every language",
       {"Soukromé", "Prywatne", "Özel"},
       {"Nepravda", "Fa\xB3sz", "Yanlis"},
       ""},
      {"... and not a true word", {"Soukromé", "Flag"}, {"Pravda", "Nepravda"}, "Flag: Nepravda"},
      {"used types and labels are not kept",
       {"Phone 1 - Type", "Phone 1 - Value", "Address 1 - Type", "Address 1 - City"},
       {"Mobile", "1", "Home", "Oslo"},
       ""},
      {"a column without a name is named by its number",
       {"First Name", ""},
       {"Jo", "x"},
       "column 2: x"},
  };
  for (const NoteCase& c : cases)
    EXPECT_EQ(pick_record(c.header, c.row).texts[14], c.note) << c.rule;
  // -n: nothing is added.
  EXPECT_EQ(pick_record({"Birthday", "Notes", "Company", "Firma"}, {"1980", "n", "A", "B"}, false)
                .texts[14],
            "n");
}

// One record has one category, while a membership list may name several groups. The first usable
// group becomes the category and the others are written to the note.
TEST(Slots, TheCategoryIsTheFirstGroup) {
  struct CategoryCase {
    const char* rule;
    std::string value;
    // The position in entries counted from 1, so 2 is "Work". Entry 1 also serves when the value
    // is empty or names no entry.
    std::uint32_t entry;
    std::string note;
  };
  const std::vector<std::string> entries = {"Friends", "Work", "Family"};
  // In "* myContacts ::: Family ::: * starred ::: Work" the two names with a star are dropped
  // without a trace, Family becomes entry 3 and Work goes to the note. "Golf" is not among the
  // entries: the category falls back to 1, and the note keeps the name so that it is not lost.
  const std::vector<CategoryCase> cases = {
      {"an entry's name", "Work", 2, ""},
      {"the run's own", "Friends", 1, ""},
      {"none", "", 1, ""},
      {"system groups dropped, the others to the note",
       "* myContacts ::: Family ::: * starred ::: Work", 3, "Group Membership: Work"},
      {"split at ; and , too, trimmed", " Family ; Work,Friends", 3,
       "Group Membership: Work\nGroup Membership: Friends"},
      {"past the entries: the first, and its name to the note", "Golf", 1,
       "Group Membership: Golf"},
  };
  for (const CategoryCase& c : cases) {
    const Record r =
        pick_record({"First Name", "Group Membership"}, {"Jo", c.value}, true, entries);
    EXPECT_EQ(r.extras.category, c.entry) << c.rule;
    EXPECT_EQ(r.texts[14], c.note) << c.rule;
  }
  // The run's own category with spaces at its ends, as abadump quotes it.
  const Record own =
      pick_record({"First Name", "Group Membership"}, {"Jo", " Mine  "}, true, {" Mine  ", "Work"});
  EXPECT_EQ(own.extras.category, 1u);
  // Entry 1 is also the fallback, so the check of the category cannot tell a match from a miss. An
  // empty note can: a name that was not matched would be written there.
  EXPECT_EQ(own.texts[14], "");
}

// A note holds at most 65535 bytes. The limit is counted in bytes, but the cut must not leave half
// a character behind, so it depends on the encoding of the text.
TEST(Slots, ALongNoteIsCutAtACharacter) {
  // 65530 bytes and the two line breaks make 65532, which leaves three bytes. The cut therefore
  // falls within the label, and "Nic" is all that remains of it.
  const std::string own(65530, 'n');
  const Record ascii = pick_record({"Notes", "Nickname"}, {own, "Bobby"});
  EXPECT_EQ(ascii.texts[14].size(), 65535u);
  EXPECT_TRUE(ascii.texts[14] == own + "\n\nNic");
  // In UTF-8, "é" (2 bytes) across the cut is dropped whole.
  const std::string shorter(65521, 'n');
  // 65521 + 2 + 10 for "Nickname: " + 1 for "B" makes 65534. The two bytes of "é" would end at
  // 65536, one past the limit, so the note stops a byte short of it.
  const Record utf8 = pick_record({"Notes", "Nickname"}, {shorter, "Bé"});
  EXPECT_TRUE(utf8.texts[14] == shorter + "\n\nNickname: B");
  // In Windows-1252, every byte is a character.
  const std::string latin_own = std::string(65520, 'n') + "\xFF";
  // The byte FF cannot occur in UTF-8, so this text is not taken for it. The count is again 65534
  // after "B", but here the first E9 is a whole character and fits, and the second is cut off.
  const Record latin = pick_record({"Notes", "Nickname"}, {latin_own, "B\xE9\xE9"});
  EXPECT_TRUE(latin.texts[14] == latin_own + "\n\nNickname: B\xE9");
}

}  // namespace

namespace {

// A header's map read by its words and by the values of the records after
// it (each row a record; "" is an empty value).
csv::NameMap map_by_values(const Row& header, const std::vector<Row>& records,
                           bool keep_rest = true) {
  // Static, so the vocabulary is built once for all the calls, which the value tests make many
  // times.
  static const csv::Vocabulary words;
  csv::NameMap map = csv::header_names(&words, false, keep_rest);
  for (std::size_t i = 0; i < header.size(); ++i) csv::name_column(map, i + 1, header[i], true);
  csv::finish_names(map);
  // Cleared before read_by_values, so judging the columns by their values must manage without the
  // vocabulary as well.
  map.vocabulary = nullptr;
  std::vector<csv::SampledRecord> sampled;
  for (const Row& row : records) {
    csv::SampledRecord r;
    // A sampled record lists just the values that are present, each with its column number from 1.
    // A column that is empty in a record therefore has no entry there, and an empty value counts
    // neither for nor against a kind.
    for (std::size_t i = 0; i < row.size(); ++i)
      if (!row[i].empty()) r.push_back({i + 1, row[i], true});
    sampled.push_back(r);
  }
  // Comes after finish_names, since values are consulted for what the names left open.
  csv::read_by_values(map, header.size(), header, sampled);
  return map;
}

// Separate from making the map, so a case can judge the columns by one set of records and then
// pick a quite different row.
Record pick_by_values(const csv::NameMap& map, const Row& row) {
  std::vector<std::string_view> texts;
  for (std::size_t column : map.columns)
    texts.push_back(column <= row.size() ? std::string_view(row[column - 1]) : std::string_view());
  csv::Picks picks;
  contact::Texts out;
  Record r;
  csv::NoteTally tally;
  const std::vector<std::string> categories = {"Unfiled"};
  csv::pick_fields(map, texts, picks, out, r.extras, categories, tally);
  r.texts.assign(out.begin() + 1, out.end());
  return r;
}

}  // namespace

TEST(Values, WhatAValueLooksLike) {
  struct Case {
    std::string value;
    bool email;
    bool phone;
  };
  // The pairs mark the limits. Six digits are a phone number, five and sixteen are not.
  // "12.03.1980" is a date, but "12.03.19801" is a phone number, since five digits are no year;
  // "030-123-4567" passes because its first run is too long for a day or month in that place.
  const std::vector<Case> cases = {
      {"ada@example.org", true, false},
      {"a.b+c@mail.example.co.uk", true, false},
      {"jörg@müller.de", true, false},
      {"ada@example", false, false},      // no dot in the domain
      {"@example.org", false, false},     // no one before the @
      {"a@b@example.org", false, false},  // two
      {"ada@example.org.", false, false},
      {"ada@.example.org", false, false},
      {"ada@exa..mple.org", false, false},
      {"Ada <ada@example.org>", false, false},
      {"ada@example.org, bo@example.org", false, false},
      {"+44 20 7946 0958", false, true},
      {"(030) 123-4567", false, true},
      {"0171/555.01.00", false, true},
      {"123456", false, true},              // six digits
      {"12345", false, false},              // five
      {"+1234567890123456", false, false},  // sixteen
      {"44 + 20 7946", false, false},       // a plus inside
      {"555 0100 ext 12", false, false},
      {"12.03.1980", false, false},  // dates
      {"1980-03-12", false, false},
      {"3/12/80", false, false},
      {"030-123-4567", false, true},  // three runs, but no date's
      {"12.03.19801", false, true},
      {"", false, false},
  };
  // Both functions are asked about each value, so an e-mail address must also fail as a phone
  // number and the other way round.
  for (const Case& c : cases) {
    EXPECT_EQ(csv::looks_like_email(c.value), c.email) << c.value;
    EXPECT_EQ(csv::looks_like_phone(c.value), c.phone) << c.value;
  }
  using Names = std::optional<std::pair<std::string_view, std::string_view>>;
  // A name splits at exactly one comma with text on both sides, and both parts are trimmed. "Doe,
  // John, Jr." has two commas and "Doe," has no given name, so both give an empty result instead
  // of a guess.
  EXPECT_EQ(csv::family_given("Okonkwo, Adaeze"), Names(std::pair("Okonkwo", "Adaeze")));
  EXPECT_EQ(csv::family_given(" van Dijk ,Jan "), Names(std::pair("van Dijk", "Jan")));
  EXPECT_EQ(csv::family_given("Okonkwo Adaeze"), Names());
  EXPECT_EQ(csv::family_given("Doe, John, Jr."), Names());
  EXPECT_EQ(csv::family_given("Doe,"), Names());
  EXPECT_EQ(csv::family_given(", John"), Names());
}

// A column gets a kind when its sampled values, at least three of them, all look alike: all e-mail
// addresses or all phone numbers. A single value that does not fit, or a mixture of the two,
// leaves the column to the note.
TEST(Values, ColumnsThatNoNameExplainsAreReadByTheirValues) {
  struct Case {
    const char* rule;
    std::vector<Row> records;         // under "First Name", "Kontaktní údaj", "X"
    // The picked "v" looks like neither kind. It still reaches slot 1, because the column was
    // judged by the records before and its later values are not tested again.
    std::vector<std::string> phones;  // of the record ("Ada", "v", "x")
    std::string note;
  };
  // The second name is one that the vocabulary does not explain. X is empty in all the sampled
  // records, so there is nothing to judge it by and it serves as the control: its "x" ends in the
  // note in each case.
  const Row header = {"First Name", "Kontaktní údaj", "X"};
  // Three addresses and one empty value: enough to decide, as the empty one is passed over.
  // Without the fourth record there would be two, which is too few.
  const std::vector<Row> emails = {
      {"A", "a@x.org", ""}, {"B", "", ""}, {"C", "c@x.org", ""}, {"D", "d@x.org", ""}};
  const std::vector<Row> phones = {
      {"A", "+44 20 7946 0958", ""}, {"B", "030 1234567", ""}, {"C", "(030) 123-4567", ""}};
  const std::vector<Case> cases = {
      {"every value an e-mail address", emails, {"v", "", "", "", ""}, "X: x"},
      {"every value a phone number", phones, {"v", "", "", "", ""}, "X: x"},
      {"e-mails and phones mixed: neither",
       {{"A", "a@x.org", ""}, {"B", "030 1234567", ""}, {"C", "c@x.org", ""}},
       {"", "", "", "", ""},
       "Kontaktní údaj: v\nX: x"},
      {"one value that is neither",
       {{"A", "a@x.org", ""}, {"B", "b@x.org", ""}, {"C", "c@x.org", ""}, {"D", "see Ann", ""}},
       {"", "", "", "", ""},
       "Kontaktní údaj: v\nX: x"},
      {"two values are too few",
       {{"A", "a@x.org", ""}, {"B", "", ""}, {"C", "c@x.org", ""}},
       {"", "", "", "", ""},
       "Kontaktní údaj: v\nX: x"},
      {"dates are no phones",
       {{"A", "12.03.1980", ""}, {"B", "01.02.1975", ""}, {"C", "30.11.2001", ""}},
       {"", "", "", "", ""},
       "Kontaktní údaj: v\nX: x"},
  };
  for (const Case& c : cases) {
    const csv::NameMap map = map_by_values(header, c.records);
    const Record r = pick_by_values(map, {"Ada", "v", "x"});
    EXPECT_EQ(std::vector<std::string>(r.texts.begin() + 4, r.texts.begin() + 9), c.phones)
        << c.rule;
    EXPECT_EQ(r.texts[14], c.note) << c.rule;
  }
  // The kinds and how -v tells them.
  const csv::Feeding by_mail = csv::feeding(map_by_values(header, emails));
  // Stops the test here on failure, as the lines below read words[0].
  ASSERT_EQ(by_mail.words.size(), 1u);
  EXPECT_TRUE(by_mail.words[0].by_values);
  EXPECT_EQ(by_mail.words[0].column, 2u);
  EXPECT_EQ(by_mail.words[0].meaning, csv::Concept::Email);
  // Column 2 now feeds the phones and has left the rest, where column 3 remains. A column in both
  // lists would have its value placed and noted as well.
  EXPECT_EQ(by_mail.phones, std::vector<std::size_t>{2});
  EXPECT_EQ(by_mail.rest, std::vector<std::size_t>{3});
  // The kind also sets the label. E-mail values get Email, while a phone number says nothing about
  // whose phone it is and gets Other.
  EXPECT_EQ(pick_by_values(map_by_values(header, emails), {"Ada", "v"}).extras.labels[0],
            contact::Label::Email);
  EXPECT_EQ(pick_by_values(map_by_values(header, phones), {"Ada", "v"}).extras.labels[0],
            contact::Label::Other);
  // With -n, a column that fed nothing feeds the phones all the same.
  const Record dropped = pick_by_values(map_by_values(header, emails, false), {"Ada", "v", "x"});
  // Without the rest, "v" is still placed, and "x" is dropped instead of noted.
  EXPECT_EQ(dropped.texts[4], "v");
  EXPECT_EQ(dropped.texts[14], "");
  // A column its name explains is not judged: "Birthday" stays a note.
  const csv::NameMap birthdays =
      map_by_values({"First Name", "Birthday"},
                    {{"A", "030 1234567"}, {"B", "030 1234567"}, {"C", "0301234567"}});
  // All three sampled birthdays look like phone numbers, yet the slot stays empty because the name
  // has already explained the column.
  EXPECT_EQ(pick_by_values(birthdays, {"Ada", "0301234567"}).texts[4], "");
  // Only the first records are looked at.
  std::vector<Row> late = std::vector<Row>(csv::kSampleRecords, Row{"A", "a@x.org"});
  late.push_back({"B", "not one"});
  // The value that is no address is record kSampleRecords + 1, just past the sample, so it cannot
  // change the verdict.
  EXPECT_EQ(pick_by_values(map_by_values(header, late), {"Ada", "v"}).texts[4], "v");
  // Placed at index 5 the same kind of value is within the sample, and one misfit is enough to
  // reject the column.
  late.insert(late.begin() + 5, Row{"B", "not one"});
  EXPECT_EQ(pick_by_values(map_by_values(header, late), {"Ada", "v"}).texts[4], "");
}

// Whether a full-name column is split is decided once from the sample, but each value must still
// have the right form to be split. A value without it is kept whole as the family name.
TEST(Values, ANameWrittenFamilyCommaGivenIsSplit) {
  // Three values of the form and one empty, which does not stand in the way.
  const std::vector<Row> names = {{"Okonkwo, Adaeze"}, {"Novák, Jan"}, {""}, {"Li, Wei"}};
  struct Case {
    const char* rule;
    Row header;
    std::vector<Row> records;
    Row row;
    std::string family;
    std::string given;
  };
  // "Smith, Ann" becomes Smith and Ann, while "Ann Smith" from the same column stays in field 1
  // whole. If a First Name column exists, nothing is split, even when that column is empty in all
  // the records, since the header already says where given names belong.
  const std::vector<Case> cases = {
      {"every value so", {"Name"}, names, {"Smith, Ann"}, "Smith", "Ann"},
      {"the full name of an exporter's name",
       {"Display Name"},
       names,
       {"Smith, Ann"},
       "Smith",
       "Ann"},
      {"a later value that is not stays whole", {"Name"}, names, {"Ann Smith"}, "Ann Smith", ""},
      {"... nor one with two commas", {"Name"}, names, {"Smith, Ann, Dr."}, "Smith, Ann, Dr.", ""},
      {"one value that is not: none split",
       {"Name"},
       {{"Okonkwo, Adaeze"}, {"Jan Novák"}, {"Li, Wei"}},
       {"Smith, Ann"},
       "Smith, Ann",
       ""},
      {"not beside a given name's column",
       {"Display Name", "First Name"},
       {{"Okonkwo, Adaeze", ""}, {"Novák, Jan", ""}, {"Li, Wei", ""}},
       {"Smith, Ann", ""},
       "Smith, Ann",
       ""},
  };
  for (const Case& c : cases) {
    const Record r = pick_by_values(map_by_values(c.header, c.records), c.row);
    EXPECT_EQ(r.texts[0], c.family) << c.rule;
    EXPECT_EQ(r.texts[1], c.given) << c.rule;
    // Also makes sure that a name that was split is not written to the note a second time as a
    // leftover.
    EXPECT_EQ(r.texts[14], "") << c.rule;
  }
}

// Two spaces separate the parts, and a value is split when there are exactly six: two street
// lines, city, state, postal code and country. The position gives the meaning, so empty parts have
// to be counted.
TEST(Values, AWholeAddressIsSplitIntoItsParts) {
  // ADDRESS in capitals is not the keyword "address", which is matched exactly, and so it may hold
  // a whole address.
  const Row header = {"Email Address", "ADDRESS", "City"};
  struct Case {
    const char* rule;
    std::string address;
    std::string city;
    Fields expected;  // the address fields, 10 to 14, and the note
  };
  // Four spaces are two separators around an empty part: "London    WC2B 6UN" has an empty state
  // between them. In "62701   US" the three spaces are one separator and a space that is trimmed.
  // Three or seven parts leave no certain meaning, so the value stays one street line. Where the
  // City column says "Leeds", the "London" of the split is discarded and does not go to the note.
  const std::vector<Case> cases = {
      {"six parts, two spaces apart",
       "27 Kingsway  Flat 5  London    WC2B 6UN  GB",
       "",
       {{10, "27 Kingsway\nFlat 5"}, {11, "London"}, {13, "WC2B 6UN"}, {14, "GB"}}},
      {"each part trimmed",
       "1 Main St    Springfield  IL  62701   US",
       "",
       {{10, "1 Main St"}, {11, "Springfield"}, {12, "IL"}, {13, "62701"}, {14, "US"}}},
      {"fewer parts: one street",
       "12 Main St  Springfield  IL",
       "",
       {{10, "12 Main St  Springfield  IL"}}},
      {"more parts: one street", "a  b  c  d  e  f  g", "", {{10, "a  b  c  d  e  f  g"}}},
      {"the exporter's names come first: a City column's value wins",
       "27 Kingsway    London    WC2B 6UN  GB",
       "Leeds",
       {{10, "27 Kingsway"}, {11, "Leeds"}, {13, "WC2B 6UN"}, {14, "GB"}}},
  };
  for (const Case& c : cases) {
    // No records are passed, so the split depends on the column's name and the value itself, not
    // on a sample.
    const Record r = pick_by_values(map_by_values(header, {}), {"a@x.org", c.address, c.city});
    // Entries 9 to 13 are contact fields 10 to 14.
    std::vector<std::string> got(r.texts.begin() + 9, r.texts.begin() + 14);
    std::vector<std::string> want(5);
    // Field 10 becomes index 0 of five entries, so expected may hold fields 10 to 14 and nothing
    // else; another number would index outside want.
    for (const auto& [field, text] : c.expected) want[static_cast<std::size_t>(field - 10)] = text;
    EXPECT_EQ(got, want) << c.rule;
    EXPECT_EQ(r.texts[14], "") << c.rule;
  }
  // The keyword "address" is a street, whatever its value.
  const Record keyword = pick_by_values(map_by_values({"first", "address"}, {}),
                                        {"Jo", "27 Kingsway  Flat 5  London    WC2B 6UN  GB"});
  // The value has six parts and would be split under ADDRESS. Under the keyword it stays in the
  // street with its spaces intact, and the city is empty.
  EXPECT_EQ(keyword.texts[9], "27 Kingsway  Flat 5  London    WC2B 6UN  GB");
  EXPECT_EQ(keyword.texts[10], "");
}
