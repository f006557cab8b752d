// Hebrew: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::BareName, O::None, false, "he", "שם"},
    {C::GivenName, O::None, false, "he", "שם פרטי"},
    {C::FamilyName, O::None, false, "he", "שם משפחה"},
    {C::FullName, O::None, false, "he", "שם מלא|שם תצוגה"},
    {C::MiddleName, O::None, false, "he", "שם אמצעי"},
    {C::NamePrefix, O::None, false, "he", "תחילית"},
    {C::NameSuffix, O::None, false, "he", "סיומת"},
    {C::Nickname, O::None, false, "he", "כינוי"},
    {C::Title, O::None, false, "he", "תואר"},

    // ---- Work.
    {C::Company, O::None, false, "he", "חברה|ארגון"},
    {C::Department, O::None, false, "he", "מחלקה"},
    {C::JobTitle, O::None, false, "he", "תפקיד|מקצוע"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "he", "טלפון|מספר טלפון|התקשרות חוזרת|טלפון ברכב|רדיו טלפון"},
    {C::Mobile, O::None, false, "he", "טלפון נייד|נייד"},
    {C::Fax, O::None, false, "he", "פקס"},
    {C::Pager, O::None, false, "he", "זימונית|איתורית"},
    {C::Email, O::None, false, "he", "דואר אלקטרוני|דוא\"ל"},

    // ---- Addresses.
    {C::Street, O::None, false, "he", "רחוב|כתובת"},
    {C::City, O::None, false, "he", "עיר|יישוב"},
    {C::State, O::None, false, "he", "מחוז|אזור|מדינת"},
    {C::PostalCode, O::None, false, "he", "מיקוד"},
    {C::Country, O::None, false, "he", "מדינה|ארץ"},

    // ---- The rest.
    {C::Note, O::None, false, "he", "הערות|הערה"},
    {C::Category, O::None, false, "he", "קטגוריות|קטגוריה|קבוצה"},
    {C::Birthday, O::None, false, "he", "יום הולדת|תאריך לידה|שנת לידה|חודש לידה|יום לידה"},
    {C::Anniversary, O::None, false, "he", "יום נישואין"},
    {C::WebPage, O::None, false, "he", "דף אינטרנט|אתר אינטרנט|אתר"},
    {C::Custom, O::None, false, "he", "משתמש|התאמה אישית"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "he", "בעבודה|עבודה|בחברה"},
    {C::Private, O::Home, true, "he", "פרטי"},
    {C::None, O::Home, false, "he", "בבית|בית|מגורים"},
    {C::None, O::Other, false, "he", "אחר|אחרת"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "he", "סוג דואר אלקטרוני"},
    {C::EmailName, O::None, false, "he", "שם תצוגה של דואר אלקטרוני"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "he", "ראשי|מספר|משני"},
};

}  // namespace

std::span<const VocabularyRow> hebrew() { return kRows; }

}  // namespace csv::languages
