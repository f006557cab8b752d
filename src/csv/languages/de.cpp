// German: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "de", "vorname|rufname"},
    {C::FamilyName, O::None, false, "de", "nachname|familienname|zuname"},
    {C::FullName, O::None, false, "de", "anzeigename|vollständiger name|speichern unter"},
    {C::MiddleName, O::None, false, "de", "weitere vornamen|zweiter vorname"},
    {C::NamePrefix, O::None, false, "de", "anrede|präfix"},
    {C::NameSuffix, O::None, false, "de", "namenszusatz"},
    {C::Nickname, O::None, false, "de", "spitzname"},
    {C::Title, O::None, false, "de", "titel"},

    // ---- Work.
    {C::Company, O::None, false, "de", "firma|unternehmen|organisation|arbeitgeber"},
    {C::Department, O::None, false, "de", "abteilung"},
    {C::JobTitle, O::None, false, "de", "position|arbeitstitel|berufsbezeichnung|beruf|funktion"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "de",
     "telefon|telefonnummer|rufnummer|haupttelefon|autotelefon|rückmeldung|telefon für "
     "hörbehinderte"},
    {C::Phone, O::Work, false, "de", "telefon firma"},
    {C::Mobile, O::None, false, "de", "mobil|mobiltelefon|handy|mobilnummer"},
    {C::Fax, O::None, false, "de", "telefax|faxnummer"},
    {C::Pager, O::None, false, "de", "piepser"},
    {C::Email, O::None, false, "de", "e-mail-adresse"},

    // ---- Addresses.
    {C::Street, O::None, false, "de", "straße|adresse|anschrift"},
    {C::City, O::None, false, "de", "ort|stadt|wohnort"},
    {C::State, O::None, false, "de", "bundesland|kanton"},
    {C::PostalCode, O::None, false, "de", "plz|postleitzahl"},
    {C::Country, O::None, false, "de", "land|staat"},

    // ---- The rest.
    {C::Note, O::None, false, "de", "notiz|notizen|bemerkung|bemerkungen|anmerkungen|kommentar"},
    {C::Category, O::None, false, "de", "kategorie|kategorien|gruppe|gruppen"},
    {C::Birthday, O::None, false, "de", "geburtstag|geburtsdatum|geburtsjahr|geburtsmonat"},
    {C::Anniversary, O::None, false, "de", "jahrestag|hochzeitstag"},
    {C::WebPage, O::None, false, "de", "webseite|internetseite"},
    {C::Custom, O::None, false, "de", "benutzer|benutzerdef|benutzerdefiniert"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Phone, O::Work, true, "de", "arbeit"},
    {C::None, O::Work, false, "de", "geschäftlich|dienstlich|beruflich|büro"},
    {C::Private, O::Home, true, "de", "privat"},
    {C::None, O::Home, false, "de", "zuhause|zu hause"},
    {C::None, O::Other, false, "de", "weitere|weiterer|weiteres|weiteres r|weiteres e|andere"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "de", "e-mail-typ|e-mail typ"},
    {C::EmailName, O::None, false, "de", "e-mail: angezeigter name"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "de", "nummer|nr|primäre|sekundäre|von|des|der|für"},
};

}  // namespace

std::span<const VocabularyRow> german() { return kRows; }

}  // namespace csv::languages
