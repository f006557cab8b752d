// Polish: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "pl", "imię|pierwsze imię"},
    {C::FamilyName, O::None, false, "pl", "nazwisko"},
    {C::FullName, O::None, false, "pl",
     "imię i nazwisko|nazwa wyświetlana|pełna nazwa|zapisz jako|wyświetlana nazwa"},
    {C::MiddleName, O::None, false, "pl", "drugie imię"},
    {C::NamePrefix, O::None, false, "pl", "zwrot grzecznościowy|prefiks"},
    {C::NameSuffix, O::None, false, "pl", "sufiks"},
    {C::Nickname, O::None, false, "pl", "pseudonim|przydomek"},
    {C::Title, O::None, false, "pl", "tytuł"},

    // ---- Work.
    {C::Company, O::None, false, "pl", "firma|nazwa firmy|organizacja|przedsiębiorstwo"},
    {C::Department, O::None, false, "pl", "dział"},
    {C::JobTitle, O::None, false, "pl", "stanowisko|zawód"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "pl",
     "telefon|numer telefonu|wywołanie zwrotne|telefon w samochodzie|radiotelefon"},
    {C::Mobile, O::None, false, "pl",
     "telefon komórkowy|komórka|komórkowy|telefonu komórkowego|komórkowego"},
    {C::Fax, O::None, false, "pl", "faks|faksu"},
    {C::Pager, O::None, false, "pl", "pager"},
    {C::Email, O::None, false, "pl", "adres e-mail|e-mail|poczta e-mail"},

    // ---- Addresses.
    {C::Street, O::None, false, "pl", "ulica|adres"},
    {C::City, O::None, false, "pl", "miasto|miejscowość"},
    {C::State, O::None, false, "pl", "województwo|region"},
    {C::PostalCode, O::None, false, "pl", "kod pocztowy"},
    {C::Country, O::None, false, "pl", "kraj|państwo"},

    // ---- The rest.
    {C::Note, O::None, false, "pl", "notatki|notatka|uwagi|komentarz"},
    {C::Category, O::None, false, "pl", "kategorie|kategoria|grupa|grupy"},
    {C::Birthday, O::None, false, "pl",
     "urodziny|data urodzenia|urodziny rok|urodziny miesiąc|urodziny dzień"},
    {C::Anniversary, O::None, false, "pl", "rocznica"},
    {C::WebPage, O::None, false, "pl", "strona sieci web|strona www|strona internetowa|witryna"},
    {C::Custom, O::None, false, "pl", "użytkownik|pole niestandardowe|informacja"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "pl",
     "służbowy|służbowa|służbowe|firmowy|firmowa|firmowe|praca|w pracy"},
    {C::Private, O::Home, true, "pl", "prywatne|prywatny|prywatna"},
    {C::None, O::Home, false, "pl", "domowy|domowa|domowe|dom"},
    {C::None, O::Other, false, "pl", "inny|inna|inne"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "pl", "typ e-mail"},
    {C::EmailName, O::None, false, "pl", "nazwa wyświetlana e-mail"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "pl", "numer|nr|główny|podstawowy|dodatkowy|w"},
};

}  // namespace

std::span<const VocabularyRow> polish() { return kRows; }

}  // namespace csv::languages
