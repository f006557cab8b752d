// Swedish: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "sv", "förnamn|tilltalsnamn"},
    {C::FamilyName, O::None, false, "sv", "efternamn"},
    {C::FullName, O::None, false, "sv", "fullständigt namn|visningsnamn|spara som"},
    {C::BareName, O::None, false, "sv", "namn"},
    {C::MiddleName, O::None, false, "sv", "mellannamn"},
    {C::NamePrefix, O::None, false, "sv", "tilltal"},
    {C::NameSuffix, O::None, false, "sv", "namnsuffix"},
    {C::Nickname, O::None, false, "sv", "smeknamn"},
    {C::Title, O::None, false, "sv", "titel"},

    // ---- Work.
    {C::Company, O::None, false, "sv", "företag|företagsnamn|organisation"},
    {C::Department, O::None, false, "sv", "avdelning"},
    {C::JobTitle, O::None, false, "sv", "befattning|yrke|roll"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "sv", "telefon|telefonnummer|motringning|biltelefon"},
    {C::Phone, O::Work, false, "sv", "växel|företag växel"},
    {C::Mobile, O::None, false, "sv", "mobil|mobiltelefon|mobilnummer"},
    {C::Pager, O::None, false, "sv", "personsökare"},
    {C::Email, O::None, false, "sv", "e-post|e-postadress|epost|mejl|mejladress"},

    // ---- Addresses.
    {C::Street, O::None, false, "sv", "gatuadress|gata|adress"},
    {C::Street, O::Work, false, "sv", "arbetsadress"},
    {C::Street, O::Home, false, "sv", "hemadress"},
    {C::City, O::None, false, "sv", "ort|stad|postort"},
    {C::City, O::Home, false, "sv", "hemort"},
    {C::State, O::None, false, "sv", "region|län|delstat|landsdel|landsdel (stat)"},
    {C::PostalCode, O::None, false, "sv", "postnummer|postnr|postadress"},
    {C::Country, O::None, false, "sv", "land"},

    // ---- The rest.
    {C::Note, O::None, false, "sv", "anteckningar|anteckning|kommentar|anmärkning"},
    {C::Category, O::None, false, "sv", "kategori|kategorier|grupp|grupper"},
    {C::Birthday, O::None, false, "sv", "födelsedag|födelsedatum|född år|född månad|född dag"},
    {C::Anniversary, O::None, false, "sv", "årsdag|bröllopsdag"},
    {C::WebPage, O::None, false, "sv", "webbsida|hemsida|webbplats"},
    {C::Custom, O::None, false, "sv", "användare|anpassad|annan uppgift"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Phone, O::Work, true, "sv", "arbete|jobb"},
    {C::Phone, O::Home, true, "sv", "hem|hemma"},
    {C::Private, O::Home, true, "sv", "privat"},
    {C::Phone, O::Other, true, "sv", "annan"},
    {C::None, O::Other, false, "sv", "annat|andra|övrig|övriga"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "sv", "e-posttyp"},
    {C::EmailName, O::None, false, "sv", "e-postnamn"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "sv", "nummer|nr|rad|ytterligare"},
};

}  // namespace

std::span<const VocabularyRow> swedish() { return kRows; }

}  // namespace csv::languages
