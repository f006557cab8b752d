// Norwegian: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "no", "fornavn"},
    {C::FamilyName, O::None, false, "no", "etternavn"},
    {C::FullName, O::None, false, "no", "fullt navn|visningsnavn"},
    {C::BareName, O::None, false, "no", "navn"},
    {C::MiddleName, O::None, false, "no", "mellomnavn"},
    {C::NameSuffix, O::None, false, "no", "suffiks"},
    {C::Nickname, O::None, false, "no", "kallenavn"},
    {C::Title, O::None, false, "no", "tittel"},

    // ---- Work.
    {C::Company, O::None, false, "no", "firma|bedrift|organisasjon"},
    {C::Department, O::None, false, "no", "avdeling"},
    {C::JobTitle, O::None, false, "no", "stilling|yrke|jobbtittel"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "no",
     "telefon|telefonnummer|tilbakeringing|biltelefon|radiotelefon|hovedtelefon|"
     "telefon for hørselshemmede"},
    {C::Phone, O::Work, false, "no", "hovedtelefon for firma|arbeidstelefon"},
    {C::Phone, O::Home, false, "no", "hjemmetelefon"},
    {C::Mobile, O::None, false, "no", "mobil|mobiltelefon"},
    {C::Fax, O::None, false, "no", "telefaks|faks"},
    {C::Pager, O::None, false, "no", "personsøker"},
    {C::Email, O::None, false, "no", "e-post|e-postadresse|epost"},

    // ---- Addresses.
    {C::Street, O::None, false, "no", "gate|vei|gateadresse|adresse"},
    {C::City, O::None, false, "no", "poststed|by"},
    {C::State, O::None, false, "no", "område|fylke"},
    {C::PostalCode, O::None, false, "no", "postnummer|postnr"},
    {C::Country, O::None, false, "no", "land"},
    {C::Country, O::Work, false, "no", "firmaland"},
    {C::Country, O::Home, false, "no", "hjemland"},

    // ---- The rest.
    {C::Note, O::None, false, "no", "notater|merknader|kommentar"},
    {C::Category, O::None, false, "no", "kategori|kategorier|gruppe|grupper"},
    {C::Birthday, O::None, false, "no", "fødselsdag|fødselsdato|fødselsår|fødselsmåned"},
    {C::Anniversary, O::None, false, "no", "merkedag|bryllupsdag"},
    {C::WebPage, O::None, false, "no", "webside|hjemmeside|nettside"},
    {C::Custom, O::None, false, "no", "bruker|egendefinert"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Phone, O::Work, true, "no", "arbeid|jobb"},
    {C::None, O::Work, false, "no", "arb"},
    {C::Phone, O::Home, true, "no", "hjem|hjemme"},
    {C::None, O::Home, false, "no", "priv"},
    {C::Private, O::Home, true, "no", "privat"},
    {C::None, O::Other, false, "no", "annen|annet|andre"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "no", "e-posttype"},
    {C::EmailName, O::None, false, "no", "visningsnavn for e-post"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "no", "nummer|nr"},
};

}  // namespace

std::span<const VocabularyRow> norwegian() { return kRows; }

}  // namespace csv::languages
