// Slovak: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::BareName, O::None, false, "sk", "meno"},
    {C::GivenName, O::None, false, "sk", "krstné meno"},
    {C::FamilyName, O::None, false, "sk", "priezvisko"},
    {C::FullName, O::None, false, "sk", "celé meno|zobrazované meno|uložiť ako"},
    {C::MiddleName, O::None, false, "sk", "stredné meno|druhé meno"},
    {C::NamePrefix, O::None, false, "sk", "oslovenie|titul pred menom"},
    {C::NameSuffix, O::None, false, "sk", "prípona|titul za menom"},
    {C::Nickname, O::None, false, "sk", "prezývka"},

    // ---- Work.
    {C::Company, O::None, false, "sk", "spoločnosť|firma|organizácia"},
    {C::Department, O::None, false, "sk", "oddelenie"},
    {C::JobTitle, O::None, false, "sk", "funkcia|pozícia|profesia|povolanie"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "sk",
     "telefón|telefónne číslo|spätné volanie|telefón do auta|rádiotelefón"},
    {C::Phone, O::Work, false, "sk", "telefón spoločnosti"},
    {C::Mobile, O::None, false, "sk", "mobilný telefón|mobilný"},
    {C::Email, O::None, false, "sk", "e-mailová adresa|e-mail"},

    // ---- Addresses.
    {C::Street, O::None, false, "sk", "ulica|adresa"},
    {C::City, O::None, false, "sk", "mesto|obec"},
    // "Kraj" is a region here and a country in Polish: as a state, only
    // with its owner.
    {C::State, O::Work, false, "sk", "kraj práca"},
    {C::State, O::Home, false, "sk", "kraj domov"},
    {C::State, O::Other, false, "sk", "kraj iné"},
    {C::State, O::None, false, "sk", "štát oblasť|oblasť"},
    {C::PostalCode, O::None, false, "sk", "psč"},
    {C::Country, O::None, false, "sk", "krajina|štát"},

    // ---- The rest.
    {C::Note, O::None, false, "sk", "poznámky|poznámka"},
    {C::Category, O::None, false, "sk", "kategórie|kategória|skupina"},
    {C::Birthday, O::None, false, "sk",
     "narodeniny|dátum narodenia|rok narodenia|mesiac narodenia|deň narodenia"},
    {C::Anniversary, O::None, false, "sk", "výročie"},
    {C::WebPage, O::None, false, "sk", "webová stránka"},
    {C::Custom, O::None, false, "sk", "používateľ|používateľské pole|ostatné"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "sk", "práca|pracovný|pracovná|pracovné|zamestnanie|zamestnania"},
    {C::Private, O::Home, true, "sk", "súkromné|súkromný"},
    {C::None, O::Home, false, "sk", "domov|domáci"},
    {C::None, O::Other, false, "sk", "iné|iný|iná|ďalší"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "sk", "typ e-mailu"},
    {C::EmailName, O::None, false, "sk", "zobrazované meno e-mailu"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "sk", "primárny|hlavný|alebo|číslo|primárna|ďalšia|do"},
};

}  // namespace

std::span<const VocabularyRow> slovak() { return kRows; }

}  // namespace csv::languages
