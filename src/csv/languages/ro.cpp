// Romanian: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "ro", "prenume"},
    {C::BareName, O::None, false, "ro", "nume"},
    {C::FamilyName, O::None, false, "ro", "nume de familie"},
    {C::FullName, O::None, false, "ro", "nume complet|nume afișat|îndosariere ca|nume de afișat"},
    {C::MiddleName, O::None, false, "ro", "al doilea prenume"},
    {C::NamePrefix, O::None, false, "ro", "formulă de adresare|prefix"},
    {C::NameSuffix, O::None, false, "ro", "sufix"},
    {C::Nickname, O::None, false, "ro", "poreclă"},
    {C::Title, O::None, false, "ro", "titlu"},

    // ---- Work.
    {C::Company, O::None, false, "ro", "companie|firmă|organizație"},
    {C::Department, O::None, false, "ro", "departament"},
    {C::JobTitle, O::None, false, "ro", "funcție|profesie|post|ocupație"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "ro",
     "telefon|număr de telefon|apel invers|telefon mașină|radiotelefon"},
    {C::Email, O::None, false, "ro", "adresă de e-mail|e-mail"},

    // ---- Addresses.
    {C::Street, O::None, false, "ro", "stradă|adresă"},
    {C::City, O::None, false, "ro", "oraș|localitate"},
    {C::State, O::None, false, "ro", "județ|regiune"},
    {C::PostalCode, O::None, false, "ro", "cod poștal"},
    {C::Country, O::None, false, "ro", "țară"},

    // ---- The rest.
    {C::Note, O::None, false, "ro", "note|notă|observații"},
    {C::Category, O::None, false, "ro", "categorii|categorie|grup"},
    {C::Birthday, O::None, false, "ro",
     "zi de naștere|data nașterii|anul nașterii|lună de naștere"},
    {C::Anniversary, O::None, false, "ro", "aniversare"},
    {C::WebPage, O::None, false, "ro", "pagină web|site web"},
    {C::Custom, O::None, false, "ro", "utilizator|câmp personalizat|diverse"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "ro", "serviciu|birou|principal companie"},
    {C::None, O::Home, false, "ro", "domiciliu|acasă|personal"},
    {C::None, O::Other, false, "ro", "alt|altă|alte|altele"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "ro", "tip e-mail"},
    {C::EmailName, O::None, false, "ro", "nume afișat e-mail"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "ro", "număr|nr|primar|secundar"},
};

}  // namespace

std::span<const VocabularyRow> romanian() { return kRows; }

}  // namespace csv::languages
