// Lithuanian: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::BareName, O::None, false, "lt", "vardas"},
    {C::FamilyName, O::None, false, "lt", "pavardė"},
    {C::FullName, O::None, false, "lt",
     "vardas ir pavardė|rodomas vardas|visas vardas|asmenvardis"},
    {C::MiddleName, O::None, false, "lt", "antrasis vardas"},
    {C::NamePrefix, O::None, false, "lt", "kreipinys"},
    {C::NameSuffix, O::None, false, "lt", "priesaga"},
    {C::Nickname, O::None, false, "lt", "slapyvardis"},

    // ---- Work.
    {C::Company, O::None, false, "lt", "įmonė|organizacija|įstaiga"},
    {C::Department, O::None, false, "lt", "skyrius|padalinys"},
    {C::JobTitle, O::None, false, "lt", "pareigos|profesija"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "lt",
     "telefonas|telefono numeris|atgalinis skambutis|automobilio telefonas|radijo telefonas"},
    {C::Mobile, O::None, false, "lt", "mobilusis telefonas|mobilusis|mobiliojo|mobiliojo tel"},
    {C::Fax, O::None, false, "lt", "faksas|fakso"},
    {C::Pager, O::None, false, "lt", "pranešimų gaviklis|pranešimų gaviklio"},
    {C::Email, O::None, false, "lt", "el pašto adresas|el paštas|el pašto|e-paštas"},

    // ---- Addresses.
    {C::Street, O::None, false, "lt", "gatvė|adresas"},
    {C::City, O::None, false, "lt", "miestas"},
    {C::State, O::None, false, "lt", "apskritis|regionas|valstija|sritis|provincija"},
    {C::PostalCode, O::None, false, "lt", "pašto kodas|pašto indeksas"},
    {C::Country, O::None, false, "lt", "šalis|valstybė"},

    // ---- The rest.
    {C::Note, O::None, false, "lt", "pastabos|pastaba"},
    {C::Category, O::None, false, "lt", "kategorijos|kategorija|grupė"},
    {C::Birthday, O::None, false, "lt",
     "gimtadienis|gimimo data|gimimo metai|gimimo mėnuo|gimimo diena"},
    {C::Anniversary, O::None, false, "lt", "sukaktis"},
    {C::WebPage, O::None, false, "lt", "tinklalapis|svetainė"},
    {C::Custom, O::None, false, "lt", "vartotojas"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "lt", "darbo|įmonės|darbovietės|darbo įstaigos"},
    {C::Private, O::Home, true, "lt", "privatus"},
    {C::None, O::Home, false, "lt", "namų"},
    {C::None, O::Other, false, "lt", "kita|kitas|kito"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "lt", "el pašto tipas"},
    {C::EmailName, O::None, false, "lt", "el pašto rodomas vardas"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "lt", "pagrindinis|numeris|pirminis|antrinis"},
};

}  // namespace

std::span<const VocabularyRow> lithuanian() { return kRows; }

}  // namespace csv::languages
