// French: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "fr", "prénom"},
    {C::FamilyName, O::None, false, "fr", "nom de famille"},
    {C::FullName, O::None, false, "fr", "nom complet|nom à afficher|classer sous"},
    {C::BareName, O::None, false, "fr", "nom"},
    {C::MiddleName, O::None, false, "fr", "deuxième prénom|second prénom"},
    {C::NamePrefix, O::None, false, "fr", "civilité|préfixe"},
    {C::NameSuffix, O::None, false, "fr", "suffixe"},
    {C::Nickname, O::None, false, "fr", "surnom"},
    {C::Title, O::None, false, "fr", "titre"},

    // ---- Work.
    {C::Company, O::None, false, "fr", "société|entreprise|organisation|organisme|compagnie"},
    {C::Department, O::None, false, "fr", "service"},
    {C::JobTitle, O::None, false, "fr", "fonction|poste|profession"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "fr", "téléphone|tél|rappel|rnis|radio téléphone|téléphone voiture"},
    {C::Phone, O::Work, false, "fr", "téléphone société"},
    {C::Mobile, O::None, false, "fr", "portable|mobile"},
    {C::Fax, O::None, false, "fr", "télécopie"},
    {C::Pager, O::None, false, "fr", "radiomessagerie|récepteur de radiomessagerie"},
    {C::Email, O::None, false, "fr", "courriel|messagerie|adresse électronique"},

    // ---- Addresses.
    {C::Street, O::None, false, "fr", "rue|adresse"},
    {C::City, O::None, false, "fr", "ville|localité"},
    {C::State, O::None, false, "fr", "région|dép|département|état"},
    {C::PostalCode, O::None, false, "fr", "code postal|cp"},
    {C::Country, O::None, false, "fr", "pays"},

    // ---- The rest.
    {C::Note, O::None, false, "fr", "remarques|commentaire|commentaires"},
    {C::Category, O::None, false, "fr", "catégorie|catégories|groupe|groupes"},
    {C::Birthday, O::None, false, "fr", "anniversaire|date de naissance|année de naissance"},
    {C::Anniversary, O::None, false, "fr",
     "anniversaire de mariage|anniversaire de mariage ou fête"},
    {C::WebPage, O::None, false, "fr", "site web|page web|site internet"},
    {C::Custom, O::None, false, "fr", "divers|personnalisé|personnalisation|utilisateur"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Phone, O::Work, true, "fr", "travail"},
    {C::None, O::Work, false, "fr", "bureau|professionnel|professionnelle"},
    {C::Phone, O::Home, true, "fr", "domicile"},
    {C::Private, O::Home, true, "fr", "privé|privée"},
    {C::None, O::Home, false, "fr", "personnel|personnelle"},
    {C::Phone, O::Other, true, "fr", "autre"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "fr", "type de messagerie"},
    {C::EmailName, O::None, false, "fr", "nom complet de l'adresse de messagerie"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "fr",
     "de|du|des|la|le|l|d|principal|principale|secondaire|numéro|n|première|deuxième"},
};

}  // namespace

std::span<const VocabularyRow> french() { return kRows; }

}  // namespace csv::languages
