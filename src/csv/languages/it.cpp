// Italian: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "it", "nome di battesimo|primo nome"},
    {C::FamilyName, O::None, false, "it", "cognome"},
    {C::FullName, O::None, false, "it", "nome completo|nome visualizzato"},
    {C::BareName, O::None, false, "it", "nome"},
    {C::MiddleName, O::None, false, "it", "secondo nome"},
    {C::NamePrefix, O::None, false, "it", "prefisso"},
    {C::NameSuffix, O::None, false, "it", "suffisso|titolo straniero"},
    {C::Nickname, O::None, false, "it", "soprannome"},
    {C::Title, O::None, false, "it", "titolo"},

    // ---- Work.
    {C::Company, O::None, false, "it", "società|azienda|organizzazione|ditta"},
    {C::Department, O::None, false, "it", "reparto|ufficio di appartenenza"},
    {C::JobTitle, O::None, false, "it", "posizione|qualifica|ruolo|mansione|professione"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "it", "telefono|richiamata automatica|telefono auto|radiotelefono"},
    {C::Phone, O::Work, false, "it", "telefono principale società"},
    {C::Mobile, O::None, false, "it", "cellulare"},
    {C::Pager, O::None, false, "it", "cercapersone"},
    {C::Email, O::None, false, "it", "posta elettronica"},

    // ---- Addresses.
    {C::Street, O::None, false, "it", "via|indirizzo"},
    {C::City, O::None, false, "it", "città|località|comune"},
    {C::State, O::None, false, "it", "regione"},
    {C::PostalCode, O::None, false, "it", "cap|codice postale"},
    {C::Country, O::None, false, "it", "paese|nazione"},

    // ---- The rest.
    {C::Note, O::None, false, "it", "commenti|osservazioni|annotazioni"},
    {C::Category, O::None, false, "it", "categoria|categorie|gruppo|gruppi"},
    {C::Birthday, O::None, false, "it",
     "compleanno|data di nascita|anno di nascita|mese di nascita|giorno di nascita"},
    {C::Anniversary, O::None, false, "it", "anniversario"},
    {C::WebPage, O::None, false, "it", "pagina web|sito web"},
    {C::Custom, O::None, false, "it", "personalizzato|utente"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Phone, O::Work, true, "it", "lavoro"},
    {C::Phone, O::Work, true, "it", "ufficio"},
    {C::None, O::Work, false, "it", "uff"},
    {C::Private, O::Home, true, "it", "privato"},
    {C::Phone, O::Home, true, "it", "abitazione"},
    {C::None, O::Home, false, "it", "ab|residenza"},
    {C::Phone, O::Other, true, "it", "altro"},
    {C::None, O::Other, false, "it", "altra"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "it", "tipo posta elettronica"},
    {C::EmailName, O::None, false, "it", "nome visualizzato posta elettronica"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "it", "di|del|della|primaria|secondaria|numero|principale"},
};

}  // namespace

std::span<const VocabularyRow> italian() { return kRows; }

}  // namespace csv::languages
