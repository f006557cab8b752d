// Croatian: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::BareName, O::None, false, "hr", "ime"},
    {C::FamilyName, O::None, false, "hr", "prezime"},
    {C::FullName, O::None, false, "hr", "puno ime|ime za prikaz|spremi kao"},
    {C::MiddleName, O::None, false, "hr", "srednje ime"},
    {C::NamePrefix, O::None, false, "hr", "oslovljavanje|prefiks"},
    {C::NameSuffix, O::None, false, "hr", "sufiks"},
    {C::Nickname, O::None, false, "hr", "nadimak"},
    {C::Title, O::None, false, "hr", "titula"},

    // ---- Work.
    {C::Company, O::None, false, "hr", "tvrtka|poduzeće|organizacija"},
    {C::Department, O::None, false, "hr", "odjel"},
    {C::JobTitle, O::None, false, "hr", "radno mjesto|zanimanje|funkcija|poslovna titula"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "hr", "telefon|broj telefona|povratni poziv|telefon u automobilu"},
    {C::Mobile, O::None, false, "hr", "mobitel|mobilni telefon"},
    {C::Fax, O::None, false, "hr", "faks"},
    {C::Pager, O::None, false, "hr", "dojavljivač"},
    {C::Email, O::None, false, "hr", "adresa e-pošte|e-pošta|e-pošte"},

    // ---- Addresses.
    {C::Street, O::None, false, "hr", "ulica|adresa"},
    {C::City, O::None, false, "hr", "grad"},
    {C::State, O::None, false, "hr", "županija|regija"},
    {C::PostalCode, O::None, false, "hr", "poštanski broj"},
    {C::Country, O::None, false, "hr", "država"},

    // ---- The rest.
    {C::Note, O::None, false, "hr", "bilješke|bilješka|napomena"},
    {C::Category, O::None, false, "hr", "kategorije|kategorija|grupa"},
    {C::Birthday, O::None, false, "hr",
     "rođendan|datum rođenja|godina rođenja|mjesec rođenja|dan rođenja"},
    {C::Anniversary, O::None, false, "hr", "godišnjica"},
    {C::WebPage, O::None, false, "hr", "web-stranica|web stranica"},
    {C::Custom, O::None, false, "hr", "korisnik|korisničko polje"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "hr", "posao|poslovni|poslovna|tvrtke|ured|ureda"},
    {C::Private, O::Home, true, "hr", "privatno|privatni"},
    {C::None, O::Home, false, "hr", "kuća|kućni|kućna"},
    {C::None, O::Other, false, "hr", "ostalo|ostali|ostala"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "hr", "vrsta e-pošte"},
    {C::EmailName, O::None, false, "hr", "ime za prikaz e-pošte"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "hr", "primarni|glavni|broj|u|glavna|dodatna"},
};

}  // namespace

std::span<const VocabularyRow> croatian() { return kRows; }

}  // namespace csv::languages
