// Icelandic: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "is", "fornafn|skírnarnafn"},
    {C::FamilyName, O::None, false, "is", "eftirnafn|föðurnafn"},
    {C::FullName, O::None, false, "is", "fullt nafn|birtingarnafn"},
    {C::BareName, O::None, false, "is", "nafn"},
    {C::MiddleName, O::None, false, "is", "millinafn"},
    {C::NameSuffix, O::None, false, "is", "viðskeyti"},
    {C::Nickname, O::None, false, "is", "gælunafn"},
    {C::Title, O::None, false, "is", "titill"},

    // ---- Work.
    {C::Company, O::None, false, "is", "fyrirtæki"},
    {C::Department, O::None, false, "is", "deild"},
    {C::JobTitle, O::None, false, "is", "starfsheiti|starfsgrein|starf"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "is", "sími|símanúmer|svarhringing|bílasími|aðalsími|talstöð"},
    {C::Phone, O::Work, false, "is", "aðalsími fyrirtækis|vinnusími"},
    {C::Phone, O::Home, false, "is", "heimasími"},
    {C::Fax, O::None, false, "is", "faxnúmer"},
    {C::Mobile, O::None, false, "is", "farsími"},
    {C::Pager, O::None, false, "is", "símboði"},
    {C::Email, O::None, false, "is", "netfang|tölvupóstur|tölvupóstfang"},

    // ---- Addresses.
    {C::Street, O::None, false, "is", "gata|heimilisfang"},
    {C::City, O::None, false, "is", "staður|bær|borg"},
    {C::State, O::None, false, "is", "svæði|ríki"},
    {C::Street, O::Work, false, "is", "vinnustaður"},
    {C::PostalCode, O::None, false, "is", "póstnúmer"},
    {C::Country, O::None, false, "is", "land"},

    // ---- The rest.
    {C::Note, O::None, false, "is", "athugasemdir|minnispunktar"},
    {C::Category, O::None, false, "is", "flokkar|flokkur|hópur"},
    {C::Birthday, O::None, false, "is", "afmælisdagur|fæðingardagur|fæðingarár|fæðingarmánuður"},
    {C::Anniversary, O::None, false, "is", "brúðkaupsafmæli"},
    {C::WebPage, O::None, false, "is", "vefsíða|heimasíða"},
    {C::Custom, O::None, false, "is", "notandi|sérsniðið"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Phone, O::Work, true, "is", "vinna|vinnu"},
    {C::Phone, O::Home, true, "is", "heima"},
    {C::Private, O::Home, true, "is", "einka"},
    {C::Phone, O::Other, true, "is", "annað"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "is", "gerð netfangs"},
    {C::EmailName, O::None, false, "is", "birtingarnafn netfangs"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "is", "aðal|auka"},
};

}  // namespace

std::span<const VocabularyRow> icelandic() { return kRows; }

}  // namespace csv::languages
