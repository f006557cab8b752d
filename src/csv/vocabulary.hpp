// The words that exporters put in their column names, in the languages they
// write, and the rules that settle a word with two meanings by the header as
// a whole. The words themselves are data (src/csv/languages/); src/csv/words.*
// reads names with them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace csv {

// What a column is. The order is the order in which a name with several
// concept words is decided: "E-Mail-Adresse" holds "e-mail" and "Adresse"
// and is an e-mail, "Country/Region" a country.
enum class Concept : std::uint8_t {
  None,
  Ignored,           // a phrase that makes the name mean nothing ("Manager's Name")
  SoftwareOnly,      // values only software reads ("E-mail Type": SMTP)
  EmailName,         // an e-mail's display name
  FormattedAddress,  // an address written out whole, beside its parts
  Email,
  Fax,
  Pager,
  Mobile,
  Phone,
  Custom,
  PostalCode,
  City,
  Country,
  State,
  Street,
  Birthday,
  Anniversary,
  WebPage,
  Category,
  Note,
  Private,
  Nickname,
  MiddleName,
  NamePrefix,
  NameSuffix,
  GivenName,
  FamilyName,
  FullName,
  Department,
  JobTitle,
  Company,
  // Words whose meaning the rest of the header decides (kRules).
  Title,       // a job title, or a name prefix
  BareName,    // "Name", "Nom", "Nome": a full, given or family name
  Particular,  // "Particular": the home phone (Spain), or the private flag (Brazil)
  Apelido,     // "Apelido": the family name (Portugal), or the nickname (Brazil)
};

// Whose it is.
enum class Owner : std::uint8_t { None, Work, Home, Mailing, Other };

// One concept (or owner) in one language: its words and phrases, separated
// by '|', written as exporters write them; they are folded like the names
// they are compared with. A row with both a concept and an owner and `alone`
// set is a word that names its owner when the name has a concept word
// besides ("Telefon privat"), and its concept when it stands alone
// ("Privat", "Work").
struct VocabularyRow {
  Concept what;
  Owner owner;
  bool alone;
  std::string_view language;
  std::string_view words;
};

// A language the vocabulary knows: its code (as in the rows), its name, and
// its rows.
struct Language {
  std::string_view code;
  std::string_view name;
  std::span<const VocabularyRow> (*rows)();
};

std::span<const Language> vocabulary_languages();

// Every language's rows, in the order of the languages.
std::vector<VocabularyRow> vocabulary_rows();

// When a word with two meanings takes which: the first rule for the word
// whose condition the header meets.
enum class Condition : std::uint8_t {
  Always,
  HeaderHasJobTitle,      // another column is a job title
  AnotherOfTheSameLater,  // a later column has the same word ("Titre" ... "Titre")
  AnotherOfTheSameEarlier,
  FamilyWithoutGiven,  // the header has a family name and no given name
  GivenWithoutFamily,
  HeaderHasPrivate,  // another column is the private flag
  HeaderHasFamily,   // another column is the family name
};

struct Rule {
  Concept word;
  Condition when;
  Concept meaning;
};

std::span<const Rule> resolution_rules();

// How -v names a concept and an owner.
std::string_view concept_label(Concept c);
std::string_view owner_label(Owner o);

}  // namespace csv
