// Hungarian: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "hu", "utónév|keresztnév"},
    {C::FamilyName, O::None, false, "hu", "vezetéknév|családi név"},
    {C::FullName, O::None, false, "hu",
     "teljes név|megjelenített név|mentés másként|megjelenő név"},
    {C::BareName, O::None, false, "hu", "név"},
    {C::MiddleName, O::None, false, "hu", "második utónév"},
    {C::NamePrefix, O::None, false, "hu", "megszólítás|előtag"},
    {C::NameSuffix, O::None, false, "hu", "utótag"},
    {C::Nickname, O::None, false, "hu", "becenév"},

    // ---- Work.
    {C::Company, O::None, false, "hu", "cég|vállalat|szervezet|cégnév"},
    {C::Department, O::None, false, "hu", "részleg|osztály"},
    {C::JobTitle, O::None, false, "hu", "beosztás|foglalkozás|munkakör"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "hu", "telefonszám|telefonszáma|visszahívás|rádiótelefon"},
    {C::Pager, O::None, false, "hu", "személyhívó"},
    {C::Email, O::None, false, "hu", "e-mail cím|e-mail-cím"},

    // ---- Addresses.
    {C::Street, O::None, false, "hu", "utca|cím"},
    {C::City, O::None, false, "hu", "település|város"},
    {C::State, O::None, false, "hu", "megye|régió|állam"},
    {C::PostalCode, O::None, false, "hu", "irányítószám"},
    {C::Country, O::None, false, "hu", "ország"},

    // ---- The rest.
    {C::Note, O::None, false, "hu", "megjegyzések|megjegyzés"},
    {C::Category, O::None, false, "hu", "kategóriák|kategória|csoport"},
    {C::Birthday, O::None, false, "hu",
     "születésnap|születési dátum|születési év|születési hónap|születési nap"},
    {C::Anniversary, O::None, false, "hu", "évforduló"},
    {C::WebPage, O::None, false, "hu", "weblap|weboldal|honlap"},
    {C::Custom, O::None, false, "hu", "felhasználó|egyéni mező|egyéni"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "hu", "munkahelyi|munkahely|cég fő"},
    {C::Private, O::Home, true, "hu", "magánjellegű|magán"},
    {C::None, O::Home, false, "hu", "otthoni|otthon"},
    {C::None, O::Other, false, "hu", "egyéb|más"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "hu", "e-mail típusa"},
    {C::EmailName, O::None, false, "hu", "e-mail megjelenített neve"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "hu", "elsődleges|fő|szám|másodlagos"},
};

}  // namespace

std::span<const VocabularyRow> hungarian() { return kRows; }

}  // namespace csv::languages
