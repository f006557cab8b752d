// Czech: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::BareName, O::None, false, "cs", "jméno"},
    {C::GivenName, O::None, false, "cs", "křestní jméno|křestní"},
    {C::FamilyName, O::None, false, "cs", "příjmení"},
    {C::FullName, O::None, false, "cs", "celé jméno|zobrazované jméno|úplné jméno|uložit jako"},
    {C::MiddleName, O::None, false, "cs", "druhé jméno|prostřední jméno"},
    {C::NamePrefix, O::None, false, "cs", "oslovení|titul před jménem"},
    {C::NameSuffix, O::None, false, "cs", "titul za jménem|přípona"},
    {C::Nickname, O::None, false, "cs", "přezdívka"},
    {C::Title, O::None, false, "cs", "titul"},

    // ---- Work.
    {C::Company, O::None, false, "cs", "společnost|firma|organizace|zaměstnavatel"},
    {C::Department, O::None, false, "cs", "oddělení"},
    {C::JobTitle, O::None, false, "cs", "funkce|pozice|pracovní pozice|profese|povolání"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "cs",
     "telefon|telefonní číslo|zpětné volání|telefon do auta|autotelefon|radiotelefon"},
    {C::Phone, O::Work, false, "cs", "telefon společnosti"},
    {C::Mobile, O::None, false, "cs", "mobilní telefon|mobil|mobilní"},
    {C::Fax, O::None, false, "cs", "fax|faxové"},
    {C::Pager, O::None, false, "cs", "pager"},
    {C::Email, O::None, false, "cs", "e-mailová adresa|e-mailová|e-mail|email"},

    // ---- Addresses.
    {C::Street, O::None, false, "cs", "ulice|adresa"},
    {C::City, O::None, false, "cs", "město|obec"},
    // "Kraj" is a region here and a country in Polish: as a state, only
    // with its owner.
    {C::State, O::Work, false, "cs", "kraj zaměstnání"},
    {C::State, O::Home, false, "cs", "kraj domů"},
    {C::State, O::Other, false, "cs", "kraj jiná"},
    {C::State, O::None, false, "cs", "oblast|okres"},
    {C::PostalCode, O::None, false, "cs", "psč|poštovní směrovací číslo"},
    {C::Country, O::None, false, "cs", "země|stát"},

    // ---- The rest.
    {C::Note, O::None, false, "cs", "poznámky|poznámka|komentář"},
    {C::Category, O::None, false, "cs", "kategorie|skupina|skupiny"},
    {C::Birthday, O::None, false, "cs",
     "narozeniny|datum narození|rok narození|měsíc narození|den narození"},
    {C::Anniversary, O::None, false, "cs", "výročí"},
    {C::WebPage, O::None, false, "cs", "webová stránka|web|webové stránky"},
    {C::Custom, O::None, false, "cs", "uživatel|uživatelské pole|vlastní"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "cs", "zaměstnání|pracovní|práce|firemní"},
    {C::Private, O::Home, true, "cs", "soukromé|soukromý"},
    {C::None, O::Home, false, "cs", "domů|domácí|doma"},
    {C::None, O::Other, false, "cs", "jiná|jiný|jiné|další"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "cs", "typ e-mailu"},
    {C::EmailName, O::None, false, "cs", "zobrazované jméno e-mailu"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "cs", "číslo|primární|hlavní|do|v|na|první|druhý"},
};

}  // namespace

std::span<const VocabularyRow> czech() { return kRows; }

}  // namespace csv::languages
