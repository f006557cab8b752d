// Slovenian: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::BareName, O::None, false, "sl", "ime"},
    {C::FamilyName, O::None, false, "sl", "priimek"},
    {C::FullName, O::None, false, "sl", "polno ime|prikazno ime|shrani kot|prikazano ime"},
    {C::MiddleName, O::None, false, "sl", "srednje ime"},
    {C::NamePrefix, O::None, false, "sl", "nagovor"},
    {C::NameSuffix, O::None, false, "sl", "pripona"},
    {C::Nickname, O::None, false, "sl", "vzdevek"},
    {C::Title, O::None, false, "sl", "naziv"},

    // ---- Work.
    {C::Company, O::None, false, "sl", "podjetje|organizacija"},
    {C::Department, O::None, false, "sl", "oddelek"},
    {C::JobTitle, O::None, false, "sl", "delovno mesto|poklic|funkcija|službeni naziv"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "sl",
     "telefon|telefonska številka|povratni klic|telefon v avtu|radijski telefon"},
    {C::Mobile, O::None, false, "sl", "mobilni telefon|mobilni|mobitel|mobilnika"},
    {C::Fax, O::None, false, "sl", "faks|faksa"},
    {C::Pager, O::None, false, "sl", "pozivnik|pozivnika"},
    {C::Email, O::None, false, "sl", "e-poštni naslov|e-pošta|e-pošte"},

    // ---- Addresses.
    {C::Street, O::None, false, "sl", "ulica|naslov"},
    {C::City, O::None, false, "sl", "mesto|kraj bivanja"},
    {C::State, O::None, false, "sl", "pokrajina|regija|zv država"},
    {C::PostalCode, O::None, false, "sl", "poštna številka"},
    {C::Country, O::None, false, "sl", "država"},

    // ---- The rest.
    {C::Note, O::None, false, "sl", "opombe|opomba|beležke"},
    {C::Category, O::None, false, "sl", "kategorije|kategorija|skupina"},
    {C::Birthday, O::None, false, "sl", "rojstni dan|datum rojstva|rojstno leto|rojstni mesec"},
    {C::Anniversary, O::None, false, "sl", "obletnica"},
    {C::WebPage, O::None, false, "sl", "spletna stran"},
    {C::Custom, O::None, false, "sl", "uporabnik|po meri"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "sl", "služba|službeni|službena|podjetja|pisarna|pisarne|službi"},
    {C::Private, O::Home, true, "sl", "zasebno|zasebni"},
    {C::None, O::Home, false, "sl", "doma|domači|domača"},
    {C::None, O::Other, false, "sl", "drugo|drug|druga|drugi"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "sl", "vrsta e-pošte"},
    {C::EmailName, O::None, false, "sl", "prikazno ime e-pošte"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "sl", "primarni|glavni|številka|glavna|dodatna|v"},
};

}  // namespace

std::span<const VocabularyRow> slovenian() { return kRows; }

}  // namespace csv::languages
