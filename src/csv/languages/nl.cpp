// Dutch: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "nl", "voornaam|roepnaam"},
    {C::FamilyName, O::None, false, "nl", "achternaam|familienaam"},
    {C::FullName, O::None, false, "nl", "volledige naam|weergavenaam"},
    {C::BareName, O::None, false, "nl", "naam"},
    {C::MiddleName, O::None, false, "nl", "tussenvoegsel|tweede voornaam|middelste naam"},
    {C::NamePrefix, O::None, false, "nl", "aanhef|voorvoegsel"},
    {C::NameSuffix, O::None, false, "nl", "achtervoegsel"},
    {C::Nickname, O::None, false, "nl", "bijnaam"},

    // ---- Work.
    {C::Company, O::None, false, "nl", "bedrijf|organisatie|onderneming"},
    {C::Department, O::None, false, "nl", "afdeling"},
    {C::JobTitle, O::None, false, "nl", "functie|werkfunctie|beroep"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "nl",
     "telefoon|telefoonnummer|terugbellen|autotelefoon|hoofdtelefoon|radiotelefoon|teksttelefoon"},
    {C::Phone, O::Work, false, "nl", "hoofdtelefoon bedrijf"},
    {C::Mobile, O::None, false, "nl", "mobiel|mobiele|gsm"},
    {C::Fax, O::None, false, "nl", "faxnummer"},
    {C::Pager, O::None, false, "nl", "pieper|piepernummer|semafoon"},
    {C::Email, O::None, false, "nl", "e-mailadres|mailadres"},

    // ---- Addresses.
    {C::Street, O::None, false, "nl", "straat|adres"},
    {C::Street, O::Work, false, "nl", "werkadres"},
    {C::Street, O::Home, false, "nl", "huisadres|thuisadres"},
    {C::City, O::None, false, "nl", "plaats|woonplaats|stad"},
    {C::City, O::Work, false, "nl", "werklocatie|werkplaats"},
    {C::State, O::None, false, "nl", "provincie|regio"},
    {C::State, O::Work, false, "nl", "werkprovincie"},
    {C::PostalCode, O::Work, false, "nl", "werkpostcode"},
    {C::Country, O::Work, false, "nl", "werkland"},

    // ---- The rest.
    {C::Note, O::None, false, "nl", "notitie|notities|opmerkingen|aantekeningen"},
    {C::Category, O::None, false, "nl", "categorieën|groep|groepen"},
    {C::Birthday, O::None, false, "nl",
     "verjaardag|geboortedatum|geboortejaar|geboortemaand|geboortedag"},
    {C::Anniversary, O::None, false, "nl", "trouwdag|jubileum|speciale datum"},
    {C::WebPage, O::None, false, "nl", "webpagina"},
    {C::Custom, O::None, false, "nl", "gebruiker"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Phone, O::Work, true, "nl", "werk"},
    {C::None, O::Work, false, "nl", "zakelijk|kantoor"},
    {C::Phone, O::Home, true, "nl", "thuis"},
    // The mail client names its custom fields "Overig 1" to "Overig 4".
    {C::Custom, O::None, true, "nl", "overig"},
    {C::None, O::Other, false, "nl", "overige|ander|andere|anders"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "nl", "e-mailtype"},
    {C::EmailName, O::None, false, "nl", "weergavenaam voor e-mail|e-mail weergegeven naam"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "nl", "van|het|op|primair|secundair|nummer|eerste|tweede"},
};

}  // namespace

std::span<const VocabularyRow> dutch() { return kRows; }

}  // namespace csv::languages
