// Serbian (Latin): the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::BareName, O::None, false, "sr", "ime"},
    {C::FamilyName, O::None, false, "sr", "prezime"},
    {C::FullName, O::None, false, "sr", "puno ime|ime za prikaz|sačuvaj kao"},
    {C::MiddleName, O::None, false, "sr", "srednje ime"},
    {C::NamePrefix, O::None, false, "sr", "oslovljavanje"},
    {C::NameSuffix, O::None, false, "sr", "sufiks"},
    {C::Nickname, O::None, false, "sr", "nadimak"},
    {C::Title, O::None, false, "sr", "zvanje"},

    // ---- Work.
    {C::Company, O::None, false, "sr", "preduzeće|firma|organizacija"},
    {C::Department, O::None, false, "sr", "sektor|odeljenje"},
    {C::JobTitle, O::None, false, "sr", "radno mesto|zanimanje|funkcija"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "sr",
     "telefon|broj telefona|povratni poziv|telefon u automobilu|radio telefon"},
    {C::Mobile, O::None, false, "sr", "mobilni telefon|mobilni"},
    {C::Fax, O::None, false, "sr", "faks"},
    {C::Pager, O::None, false, "sr", "pejdžer"},
    {C::Email, O::None, false, "sr", "e-adresa|e-pošta|e-pošte|adresa e-pošte"},

    // ---- Addresses.
    {C::Street, O::None, false, "sr", "ulica|adresa"},
    {C::City, O::None, false, "sr", "grad"},
    {C::State, O::None, false, "sr", "okrug|region"},
    {C::PostalCode, O::None, false, "sr", "poštanski broj"},
    {C::Country, O::None, false, "sr", "zemlja|država"},

    // ---- The rest.
    {C::Note, O::None, false, "sr", "beleške|beleška|napomena"},
    {C::Category, O::None, false, "sr", "kategorije|kategorija|grupa"},
    {C::Birthday, O::None, false, "sr", "rođendan|datum rođenja"},
    {C::Anniversary, O::None, false, "sr", "godišnjica"},
    {C::WebPage, O::None, false, "sr", "veb stranica|veb-stranica|veb lokacija"},
    {C::Custom, O::None, false, "sr", "korisnik"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "sr", "posao|poslovni|poslovna|preduzeća|kancelarija|kancelarije"},
    {C::Private, O::Home, true, "sr", "privatno|privatni"},
    {C::None, O::Home, false, "sr", "kuća|kućni|kućna"},
    {C::None, O::Other, false, "sr", "drugo|drugi|druga"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "sr", "tip e-pošte"},
    {C::EmailName, O::None, false, "sr", "ime za prikaz e-pošte"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "sr", "primarni|glavni|broj|u"},

    // ---- The mail client writes Serbian in Cyrillic. "Презиме" (its family
    // name) is left out: the Bulgarian desktop program's middle name.
    {C::BareName, O::None, false, "sr", "име"},
    {C::FullName, O::None, false, "sr", "име за приказ|пуно име"},
    {C::Nickname, O::None, false, "sr", "надимак"},
    {C::Company, O::None, false, "sr", "организација|предузеће"},
    {C::Department, O::None, false, "sr", "одељење"},
    {C::JobTitle, O::None, false, "sr", "титула на послу|радно место"},
    {C::Phone, O::None, false, "sr", "телефон"},
    {C::Mobile, O::None, false, "sr", "мобилног|мобилни"},
    {C::Fax, O::None, false, "sr", "факс|факса"},
    {C::Pager, O::None, false, "sr", "пејџер|пејџера"},
    {C::Email, O::None, false, "sr", "мејл|е-пошта"},
    {C::Street, O::None, false, "sr", "адреса|улица"},
    {C::City, O::None, false, "sr", "град"},
    {C::State, O::None, false, "sr", "област|регија"},
    {C::PostalCode, O::None, false, "sr", "поштански број"},
    {C::Country, O::None, false, "sr", "држава"},
    {C::Note, O::None, false, "sr", "белешке|белешка"},
    {C::Birthday, O::None, false, "sr", "година рођења|месец рођења|дан рођења|рођендан"},
    {C::Custom, O::None, false, "sr", "произвољно"},
    {C::None, O::Work, false, "sr", "пословни|пословна"},
    {C::None, O::Home, false, "sr", "кућни|кућна"},
    {C::None, O::None, false, "sr", "број|примарни|секундарни"},
};

}  // namespace

std::span<const VocabularyRow> serbian() { return kRows; }

}  // namespace csv::languages
