// Estonian: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "et", "eesnimi"},
    {C::FamilyName, O::None, false, "et", "perekonnanimi|perenimi"},
    {C::BareName, O::None, false, "et", "nimi"},
    {C::FullName, O::None, false, "et", "täisnimi|kuvatav nimi|salvesta nimega"},
    {C::MiddleName, O::None, false, "et", "teine eesnimi"},
    {C::NamePrefix, O::None, false, "et", "pöördumine|eesliide"},
    {C::NameSuffix, O::None, false, "et", "järelliide"},
    {C::Nickname, O::None, false, "et", "hüüdnimi"},
    {C::Title, O::None, false, "et", "tiitel"},

    // ---- Work.
    {C::Company, O::None, false, "et", "ettevõte|firma|organisatsioon"},
    {C::Department, O::None, false, "et", "osakond"},
    {C::JobTitle, O::None, false, "et", "ametinimetus|amet|elukutse"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "et",
     "telefon|telefoninumber|tagasihelistamine|raadiotelefon|põhitelefon"},
    {C::Phone, O::Work, false, "et", "töötelefon"},
    {C::Mobile, O::None, false, "et", "mobiiltelefon|mobiil|mobiilinumber"},
    {C::Fax, O::None, false, "et", "faks"},
    {C::Pager, O::None, false, "et", "piipar|peiler|peileri"},
    {C::Email, O::None, false, "et", "e-posti aadress|e-post|e-posti|muu e-posti aadress"},

    // ---- Addresses.
    {C::Street, O::None, false, "et", "tänav|aadress"},
    {C::Street, O::Work, false, "et", "tööaadress"},
    {C::City, O::None, false, "et", "linn"},
    {C::State, O::None, false, "et", "maakond|regioon"},
    {C::PostalCode, O::None, false, "et", "sihtnumber|postiindeks"},
    {C::Country, O::None, false, "et", "riik"},

    // ---- The rest.
    {C::Note, O::None, false, "et", "märkmed|märkus|märkused"},
    {C::Category, O::None, false, "et", "kategooriad|kategooria|rühm"},
    {C::Birthday, O::None, false, "et", "sünnipäev|sünnikuupäev|sünniaasta|sünnikuu"},
    {C::Anniversary, O::None, false, "et", "aastapäev"},
    {C::WebPage, O::None, false, "et", "veebileht|veebisait"},
    {C::Custom, O::None, false, "et", "kasutaja|kohandatud"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "et", "töö|ettevõtte"},
    {C::Private, O::Home, true, "et", "privaatne"},
    {C::None, O::Home, false, "et", "kodu|kodune"},
    {C::Phone, O::Other, true, "et", "muu"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "et", "e-posti tüüp"},
    {C::EmailName, O::None, false, "et", "e-posti kuvatav nimi"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "et", "esmane|number|peamine"},
};

}  // namespace

std::span<const VocabularyRow> estonian() { return kRows; }

}  // namespace csv::languages
