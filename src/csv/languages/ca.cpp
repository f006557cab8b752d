// Catalan: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "ca", "nom de pila"},
    {C::FamilyName, O::None, false, "ca", "cognom|cognoms|primer cognom"},
    {C::FullName, O::None, false, "ca", "nom complet|nom de visualització|nom a mostrar"},
    {C::BareName, O::None, false, "ca", "nom"},
    {C::MiddleName, O::None, false, "ca", "segon nom"},
    {C::NamePrefix, O::None, false, "ca", "tractament"},
    {C::NameSuffix, O::None, false, "ca", "sufix"},
    {C::Nickname, O::None, false, "ca", "sobrenom|àlies"},
    {C::Title, O::None, false, "ca", "títol"},

    // ---- Work.
    {C::Company, O::None, false, "ca", "empresa|companyia|organització"},
    {C::Department, O::None, false, "ca", "departament"},
    {C::JobTitle, O::None, false, "ca", "càrrec|professió|ocupació"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "ca",
     "telèfon|devolució de trucada|telèfon del cotxe|radiotelèfon|xdsi"},
    {C::Mobile, O::None, false, "ca", "mòbil"},
    {C::Pager, O::None, false, "ca", "cercapersones|buscapersones"},
    {C::Email, O::None, false, "ca", "adreça electrònica|correu electrònic|correu"},

    // ---- Addresses.
    {C::Street, O::None, false, "ca", "carrer|adreça"},
    {C::City, O::None, false, "ca", "ciutat|població|localitat"},
    {C::State, O::None, false, "ca", "província|regió|comarca"},
    {C::PostalCode, O::None, false, "ca", "codi postal"},
    {C::Country, O::None, false, "ca", "país"},

    // ---- The rest.
    {C::Note, O::None, false, "ca", "notes|observacions|comentaris|anotacions"},
    {C::Category, O::None, false, "ca", "categoria|categories|grup|grups"},
    {C::Birthday, O::None, false, "ca",
     "data de naixement|any de naixement|mes de naixement|dia de naixement"},
    {C::Anniversary, O::None, false, "ca", "aniversari"},
    {C::WebPage, O::None, false, "ca", "pàgina web|lloc web"},
    {C::Custom, O::None, false, "ca", "usuari|personalitzat"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Phone, O::Work, true, "ca", "feina|treball"},
    {C::None, O::Work, false, "ca", "de l'empresa"},
    {C::Phone, O::Home, true, "ca", "casa"},
    {C::Private, O::Home, true, "ca", "privat"},
    {C::Phone, O::Other, true, "ca", "altre"},
    {C::None, O::Other, false, "ca", "altra|altres"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "ca", "tipus d'adreça electrònica"},
    {C::EmailName, O::None, false, "ca", "nom de visualització de l'adreça electrònica"},
    // ---- A phrase that names something else: the name means nothing.
    {C::Ignored, O::None, false, "ca", "nom del cap"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "ca", "de|del|la|el|l|d|o|principal|número"},
};

}  // namespace

std::span<const VocabularyRow> catalan() { return kRows; }

}  // namespace csv::languages
