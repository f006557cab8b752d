// The vocabulary of column names: the languages, each with its rows in
// src/csv/languages/, and the rules for words with two meanings. Words are
// compared folded (case, accents and punctuation do not matter), a phrase
// word by word.
#include "csv/vocabulary.hpp"

#include <array>

#include "csv/languages/languages.hpp"

namespace csv {

namespace {

using C = Concept;

constexpr Language kLanguages[] = {
    {"en", "English", languages::english},
    {"de", "German", languages::german},
    {"fr", "French", languages::french},
    {"es", "Spanish", languages::spanish},
    {"ca", "Catalan", languages::catalan},
    {"it", "Italian", languages::italian},
    {"pt", "Portuguese", languages::portuguese},
    {"nl", "Dutch", languages::dutch},
    {"sv", "Swedish", languages::swedish},
    {"da", "Danish", languages::danish},
    {"no", "Norwegian", languages::norwegian},
    {"fi", "Finnish", languages::finnish},
    {"is", "Icelandic", languages::icelandic},
    {"et", "Estonian", languages::estonian},
    {"lv", "Latvian", languages::latvian},
    {"lt", "Lithuanian", languages::lithuanian},
    {"pl", "Polish", languages::polish},
    {"cs", "Czech", languages::czech},
    {"sk", "Slovak", languages::slovak},
    {"hu", "Hungarian", languages::hungarian},
    {"ro", "Romanian", languages::romanian},
    {"hr", "Croatian", languages::croatian},
    {"sl", "Slovenian", languages::slovenian},
    {"sr", "Serbian (Latin)", languages::serbian},
    {"bg", "Bulgarian", languages::bulgarian},
    {"el", "Greek", languages::greek},
    {"tr", "Turkish", languages::turkish},
    {"ru", "Russian", languages::russian},
    {"uk", "Ukrainian", languages::ukrainian},
    {"he", "Hebrew", languages::hebrew},
    {"ar", "Arabic", languages::arabic},
    {"ja", "Japanese", languages::japanese},
    {"zh", "Chinese (simplified and traditional)", languages::chinese},
    {"ko", "Korean", languages::korean},
};

constexpr Rule kRules[] = {
    // "Title" beside "Job Title", "Position" or "Fonction" is the prefix
    // ("Dr."); of two, as one mail program writes "Titre" for both, the
    // first is the prefix and the second the job title, even beside its
    // "Profession".
    {C::Title, Condition::AnotherOfTheSameEarlier, C::JobTitle},
    {C::Title, Condition::HeaderHasJobTitle, C::NamePrefix},
    {C::Title, Condition::AnotherOfTheSameLater, C::NamePrefix},
    {C::Title, Condition::Always, C::JobTitle},
    // "Name" beside "Surname" is the given name, beside "First Name" (or
    // "Vorname") the family name; otherwise the full name, a fallback.
    {C::BareName, Condition::FamilyWithoutGiven, C::GivenName},
    {C::BareName, Condition::GivenWithoutFamily, C::FamilyName},
    {C::BareName, Condition::Always, C::FullName},
    // "Particular" beside "Privado" is the home phone, as Spain's desktop
    // mail program writes it; alone, Brazil's private flag.
    {C::Particular, Condition::HeaderHasPrivate, C::Phone},
    {C::Particular, Condition::Always, C::Private},
    // "Apelido" beside "Sobrenome" is the nickname, as Brazil's mail client
    // writes it; alone, Portugal's family name.
    {C::Apelido, Condition::HeaderHasFamily, C::Nickname},
    {C::Apelido, Condition::Always, C::FamilyName},
};

constexpr std::array<std::string_view, 36> kConceptLabels = {
    "",
    "ignored",
    "software only",
    "e-mail display name",
    "formatted address",
    "e-mail",
    "fax",
    "pager",
    "mobile",
    "phone",
    "custom",
    "postal code",
    "city",
    "country",
    "state",
    "street",
    "birthday",
    "anniversary",
    "web page",
    "category",
    "note",
    "private",
    "nickname",
    "middle name",
    "name prefix",
    "name suffix",
    "given name",
    "family name",
    "full name",
    "department",
    "job title",
    "company",
    "title",
    "name",
    "particular",
    "apelido",
};

constexpr std::array<std::string_view, 5> kOwnerLabels = {"", "work", "home", "mailing", "other"};

}  // namespace

std::span<const Language> vocabulary_languages() { return kLanguages; }

std::vector<VocabularyRow> vocabulary_rows() {
  std::vector<VocabularyRow> rows;
  for (const Language& language : kLanguages) {
    const std::span<const VocabularyRow> its = language.rows();
    rows.insert(rows.end(), its.begin(), its.end());
  }
  return rows;
}

std::span<const Rule> resolution_rules() { return kRules; }

std::string_view concept_label(Concept c) { return kConceptLabels[static_cast<std::size_t>(c)]; }

std::string_view owner_label(Owner o) { return kOwnerLabels[static_cast<std::size_t>(o)]; }

}  // namespace csv
