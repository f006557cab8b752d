// Arabic: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::BareName, O::None, false, "ar", "الاسم|اسم"},
    {C::GivenName, O::None, false, "ar", "الاسم الأول"},
    {C::FamilyName, O::None, false, "ar", "اسم العائلة|الاسم الأخير"},
    {C::FullName, O::None, false, "ar", "الاسم الكامل|اسم العرض"},
    {C::MiddleName, O::None, false, "ar", "الاسم الأوسط"},
    {C::NamePrefix, O::None, false, "ar", "البادئة"},
    {C::NameSuffix, O::None, false, "ar", "اللاحقة"},
    {C::Nickname, O::None, false, "ar", "الاسم المستعار|الكنية"},
    {C::Title, O::None, false, "ar", "اللقب"},

    // ---- Work.
    {C::Company, O::None, false, "ar", "الشركة|شركة|المنظمة"},
    {C::Department, O::None, false, "ar", "القسم"},
    {C::JobTitle, O::None, false, "ar", "المسمى الوظيفي|المهنة|الوظيفة"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "ar", "هاتف|الهاتف|رقم الهاتف|رد الاتصال|هاتف السيارة|هاتف لاسلكي"},
    {C::Mobile, O::None, false, "ar", "المحمول|الجوال|هاتف محمول"},
    {C::Fax, O::None, false, "ar", "فاكس|الفاكس"},
    {C::Pager, O::None, false, "ar", "جهاز النداء|جهاز الاستدعاء"},
    {C::Email, O::None, false, "ar", "البريد الإلكتروني|بريد إلكتروني|البريد"},

    // ---- Addresses.
    {C::Street, O::None, false, "ar", "شارع|الشارع|عنوان|العنوان"},
    {C::City, O::None, false, "ar", "مدينة|المدينة"},
    {C::State, O::None, false, "ar", "ولاية|الولاية|منطقة|المنطقة|المحافظة"},
    {C::PostalCode, O::None, false, "ar", "الرمز البريدي|رمز بريدي|رمز بريد"},
    {C::Country, O::None, false, "ar", "بلد|البلد|الدولة|دولة"},

    // ---- The rest.
    {C::Note, O::None, false, "ar", "ملاحظات|ملاحظة"},
    {C::Category, O::None, false, "ar", "الفئات|الفئة|المجموعة"},
    {C::Birthday, O::None, false, "ar",
     "عيد الميلاد|تاريخ الميلاد|سنة الميلاد|شهر الميلاد|يوم الميلاد"},
    {C::Anniversary, O::None, false, "ar", "الذكرى السنوية"},
    {C::WebPage, O::None, false, "ar", "صفحة ويب|موقع ويب|صفحة الوب"},
    {C::Custom, O::None, false, "ar", "المستخدم|مخصص"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "ar", "العمل|للعمل|للشركة"},
    {C::Private, O::Home, true, "ar", "خاص"},
    {C::None, O::Home, false, "ar", "المنزل|للمنزل"},
    {C::None, O::Other, false, "ar", "آخر|أخرى"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "ar", "نوع البريد الإلكتروني"},
    {C::EmailName, O::None, false, "ar", "اسم عرض البريد الإلكتروني"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "ar", "الرئيسي|الأساسي|رقم|الثانوي"},
};

}  // namespace

std::span<const VocabularyRow> arabic() { return kRows; }

}  // namespace csv::languages
