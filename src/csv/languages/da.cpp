// Danish: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "da", "fornavn"},
    {C::FamilyName, O::None, false, "da", "efternavn"},
    {C::FullName, O::None, false, "da", "fulde navn|vist navn|vis navn|gem som"},
    {C::BareName, O::None, false, "da", "navn"},
    {C::MiddleName, O::None, false, "da", "mellemnavn"},
    {C::NamePrefix, O::None, false, "da", "tiltale"},
    {C::NameSuffix, O::None, false, "da", "suffiks"},
    {C::Nickname, O::None, false, "da", "kaldenavn|øgenavn|alias"},
    {C::Title, O::None, false, "da", "titel"},

    // ---- Work.
    {C::Company, O::None, false, "da", "firma|virksomhed"},
    {C::Department, O::None, false, "da", "afdeling"},
    {C::JobTitle, O::None, false, "da", "stilling|jobtitel|job titel"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "da", "telefon|telefonnummer|tilbagekald|biltelefon|radiotelefon"},
    {C::Phone, O::Work, false, "da", "telefon firma|arbejdstelefon"},
    {C::Phone, O::Home, false, "da", "hjemmetelefon"},
    {C::Mobile, O::None, false, "da", "mobil|mobiltelefon|mobilnummer"},
    {C::Pager, O::None, false, "da", "personsøger|personsøgernummer"},
    {C::Email, O::None, false, "da", "e-mail-adresse|e-mailadresse"},

    // ---- Addresses.
    {C::Street, O::None, false, "da", "gade|vej|adresse"},
    // Its work address's second and third street are "Gade 2 (firma)".
    {C::Street, O::Work, false, "da", "gade firma|arbejdsadresse"},
    {C::Street, O::Home, false, "da", "hjemmeadresse"},
    {C::City, O::Work, false, "da", "arbejdsby"},
    {C::City, O::Home, false, "da", "hjemmeby"},
    {C::State, O::Work, false, "da", "arbejdsstat"},
    {C::State, O::Home, false, "da", "hjemmestat"},
    {C::PostalCode, O::Work, false, "da", "arbejdspostnummer"},
    {C::PostalCode, O::Home, false, "da", "hjemmepostnummer"},
    {C::Country, O::Work, false, "da", "arbejdsland"},
    {C::Country, O::Home, false, "da", "hjemmeland"},
    {C::City, O::None, false, "da", "by|postdistrikt"},
    {C::State, O::None, false, "da", "område|region"},
    {C::PostalCode, O::None, false, "da", "postnummer|postnr"},
    {C::Country, O::None, false, "da", "land"},

    // ---- The rest.
    {C::Note, O::None, false, "da", "notater|noter|bemærkninger|kommentar"},
    {C::Category, O::None, false, "da", "kategori|kategorier|gruppe|grupper"},
    {C::Birthday, O::None, false, "da", "fødselsdag|fødselsdato|fødselsår|fødselsmåned"},
    {C::Anniversary, O::None, false, "da", "mærkedag|bryllupsdag"},
    {C::WebPage, O::None, false, "da", "webside|hjemmeside|websted"},
    {C::Custom, O::None, false, "da", "bruger|brugerdef|brugerdefineret"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Phone, O::Work, true, "da", "arbejde"},
    {C::Phone, O::Home, true, "da", "hjem|hjemme"},
    {C::Private, O::Home, true, "da", "privat"},
    {C::None, O::Other, false, "da", "anden|andet|andre"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "da", "e-mail-type"},
    {C::EmailName, O::None, false, "da", "e-mail-vist navn"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "da", "nummer|nr|primær|sekundær"},
};

}  // namespace

std::span<const VocabularyRow> danish() { return kRows; }

}  // namespace csv::languages
