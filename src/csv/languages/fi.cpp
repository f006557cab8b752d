// Finnish: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "fi", "etunimi|etunimet"},
    {C::FamilyName, O::None, false, "fi", "sukunimi"},
    {C::FullName, O::None, false, "fi", "koko nimi|näytettävä nimi"},
    {C::BareName, O::None, false, "fi", "nimi"},
    {C::MiddleName, O::None, false, "fi", "toinen nimi"},
    {C::NameSuffix, O::None, false, "fi", "jälkiliite"},
    {C::Nickname, O::None, false, "fi", "lempinimi|kutsumanimi"},
    {C::Title, O::None, false, "fi", "titteli"},

    // ---- Work.
    {C::Company, O::None, false, "fi", "yritys|organisaatio|yhtiö|järjestö"},
    {C::Department, O::None, false, "fi", "osasto"},
    {C::JobTitle, O::None, false, "fi", "tehtävänimike|työnimike|ammattinimi|ammatti|asema"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "fi",
     "puhelin|puhelinnumero|takaisinsoitto|autopuhelin|radiopuhelin|puhelinvaihde"},
    {C::Phone, O::Work, false, "fi", "työpuhelin|yrityksen puhelinvaihde"},
    {C::Phone, O::Home, false, "fi", "kotipuhelin"},
    {C::Mobile, O::None, false, "fi", "matkapuhelin|matkapuhelinnumero|kännykkä"},
    {C::Fax, O::None, false, "fi", "faksi|faksin numero"},
    {C::Fax, O::Work, false, "fi", "työfaksi"},
    {C::Fax, O::Home, false, "fi", "kotifaksi"},
    {C::Pager, O::None, false, "fi", "hakulaite|hakulaitteen numero"},
    {C::Email, O::None, false, "fi", "sähköposti|sähköpostiosoite"},

    // ---- Addresses.
    {C::Street, O::None, false, "fi", "lähiosoite|katuosoite|osoite"},
    {C::Street, O::Home, false, "fi", "kotiosoite"},
    {C::Street, O::Work, false, "fi", "työosoite"},
    {C::City, O::Home, false, "fi", "kotikaupunki"},
    {C::Country, O::Home, false, "fi", "kotimaa"},
    {C::City, O::None, false, "fi", "postitoimipaikka|kaupunki|paikkakunta"},
    {C::State, O::None, false, "fi", "sijaintitiedot|alue|lääni|maakunta|osavaltio"},
    {C::PostalCode, O::None, false, "fi", "postinumero"},
    {C::Country, O::None, false, "fi", "maa"},

    // ---- The rest.
    {C::Note, O::None, false, "fi", "muistilaput|muistiinpanot|huomautukset|lisätiedot"},
    {C::Category, O::None, false, "fi", "luokka|luokat|ryhmä|ryhmät"},
    {C::Birthday, O::None, false, "fi", "syntymäpäivä|syntymäaika|syntymävuosi|syntymäkuukausi"},
    {C::Anniversary, O::None, false, "fi", "vuosipäivä|hääpäivä"},
    {C::WebPage, O::None, false, "fi", "web-sivu|kotisivu|verkkosivu"},
    {C::Custom, O::None, false, "fi", "käyttäjä|mukautettu|oma"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Phone, O::Work, true, "fi", "työ"},
    {C::None, O::Work, false, "fi", "yrityksen|työpaikan"},
    {C::None, O::Home, false, "fi", "kodin"},
    {C::Phone, O::Home, true, "fi", "koti"},
    {C::Private, O::Home, true, "fi", "yksityinen"},
    {C::Phone, O::Other, true, "fi", "muu"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "fi", "sähköpostin laji|sähköposti n laji"},
    {C::EmailName, O::None, false, "fi", "näytettävä sähköpostinimi"},
    // The mail client's screen name: kept as it is.
    {C::Ignored, O::None, false, "fi", "näyttönimi"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "fi", "ensisijainen|toissijainen|numero"},
};

}  // namespace

std::span<const VocabularyRow> finnish() { return kRows; }

}  // namespace csv::languages
