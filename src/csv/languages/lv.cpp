// Latvian: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::BareName, O::None, false, "lv", "vārds"},
    {C::FamilyName, O::None, false, "lv", "uzvārds"},
    {C::FullName, O::None, false, "lv",
     "pilns vārds|parādāmais vārds|vārds un uzvārds|rādāmais vārds"},
    {C::MiddleName, O::None, false, "lv", "otrais vārds"},
    {C::NamePrefix, O::None, false, "lv", "uzruna"},
    {C::NameSuffix, O::None, false, "lv", "sufikss"},
    {C::Nickname, O::None, false, "lv", "iesauka|segvārds"},

    // ---- Work.
    {C::Company, O::None, false, "lv", "uzņēmums|organizācija"},
    {C::Department, O::None, false, "lv", "nodaļa"},
    {C::JobTitle, O::None, false, "lv", "amats|profesija|amata nosaukums"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "lv",
     "tālrunis|tālruņa numurs|atzvanīšana|automašīnas tālrunis|radiotālrunis|telefons"},
    {C::Mobile, O::None, false, "lv", "mobilais tālrunis|mobilais"},
    {C::Fax, O::None, false, "lv", "fakss"},
    {C::Pager, O::None, false, "lv", "peidžeris|peidžera"},
    {C::Email, O::None, false, "lv", "e-pasta adrese|e-pasts|e-pasta"},

    // ---- Addresses.
    {C::Street, O::None, false, "lv", "iela|adrese"},
    {C::City, O::None, false, "lv", "pilsēta"},
    {C::State, O::None, false, "lv", "novads|reģions|pavalsts"},
    {C::PostalCode, O::None, false, "lv", "pasta indekss"},
    {C::Country, O::None, false, "lv", "valsts"},

    // ---- The rest.
    {C::Note, O::None, false, "lv", "piezīmes|piezīme"},
    {C::Category, O::None, false, "lv", "kategorijas|kategorija|grupa"},
    {C::Birthday, O::None, false, "lv",
     "dzimšanas diena|dzimšanas datums|dzimšanas gads|dzimšanas mēnesis"},
    {C::Anniversary, O::None, false, "lv", "gadadiena"},
    {C::WebPage, O::None, false, "lv", "tīmekļa lapa|mājaslapa"},
    {C::Custom, O::None, false, "lv", "lietotājs|pielāgots"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "lv", "darba|uzņēmuma|darbs"},
    {C::Private, O::Home, true, "lv", "privāts"},
    {C::None, O::Home, false, "lv", "mājas"},
    {C::None, O::Other, false, "lv", "cita|cits|citas"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "lv", "e-pasta tips"},
    {C::EmailName, O::None, false, "lv", "e-pasta parādāmais vārds"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "lv", "primārais|galvenais|numurs|galvenā|papildu"},
};

}  // namespace

std::span<const VocabularyRow> latvian() { return kRows; }

}  // namespace csv::languages
