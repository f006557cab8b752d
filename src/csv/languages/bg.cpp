// Bulgarian: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::BareName, O::None, false, "bg", "име"},
    {C::GivenName, O::None, false, "bg", "собствено име"},
    {C::FamilyName, O::None, false, "bg", "фамилия"},
    {C::FullName, O::None, false, "bg", "пълно име|показвано име"},
    {C::MiddleName, O::None, false, "bg", "презиме"},
    {C::NamePrefix, O::None, false, "bg", "обръщение"},
    {C::NameSuffix, O::None, false, "bg", "суфикс"},
    {C::Nickname, O::None, false, "bg", "прякор"},

    // ---- Work.
    {C::Company, O::None, false, "bg", "фирма|компания|организация"},
    {C::Department, O::None, false, "bg", "отдел"},
    {C::JobTitle, O::None, false, "bg", "длъжност|професия"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "bg",
     "телефон|телефонен номер|обратно повикване|телефон в колата|радиотелефон"},
    {C::Mobile, O::None, false, "bg", "мобилен телефон|мобилен"},
    {C::Fax, O::None, false, "bg", "факс"},
    {C::Pager, O::None, false, "bg", "пейджър"},
    {C::Email, O::None, false, "bg", "имейл|имейл адрес|електронна поща|е-поща"},

    // ---- Addresses.
    {C::Street, O::None, false, "bg", "улица|адрес"},
    {C::City, O::None, false, "bg", "град"},
    // The place one lives, and the place one works: the cities of the two addresses.
    {C::City, O::Home, false, "bg", "местоживеене"},
    {C::City, O::Work, false, "bg", "месторабота"},
    {C::State, O::None, false, "bg", "област|регион"},
    {C::PostalCode, O::None, false, "bg", "пощенски код|zip код"},
    {C::Country, O::None, false, "bg", "държава"},

    // ---- The rest.
    {C::Note, O::None, false, "bg", "бележки|бележка"},
    {C::Category, O::None, false, "bg", "категории|категория|група"},
    {C::Birthday, O::None, false, "bg",
     "рожден ден|дата на раждане|година на раждане|месец на раждане|ден на раждане"},
    {C::Anniversary, O::None, false, "bg", "годишнина"},
    {C::WebPage, O::None, false, "bg", "уеб страница|уебсайт"},
    {C::Custom, O::None, false, "bg", "потребител|друго"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "bg", "служебен|служебна|служебно|фирмата"},
    {C::Private, O::Home, true, "bg", "лично|личен"},
    {C::None, O::Home, false, "bg", "домашен|домашна|домашно"},
    {C::None, O::Other, false, "bg", "друг|друга"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "bg", "тип на имейла"},
    {C::EmailName, O::None, false, "bg", "показвано име на имейла"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "bg", "основен|номер|на|основна|допълнителна"},
};

}  // namespace

std::span<const VocabularyRow> bulgarian() { return kRows; }

}  // namespace csv::languages
