// Ukrainian: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::BareName, O::None, false, "uk", "ім'я"},
    {C::FamilyName, O::None, false, "uk", "прізвище"},
    {C::FullName, O::None, false, "uk", "повне ім'я|відображуване ім'я|піб|ім'я для показу"},
    {C::MiddleName, O::None, false, "uk", "по батькові"},
    {C::NamePrefix, O::None, false, "uk", "звертання"},
    {C::NameSuffix, O::None, false, "uk", "суфікс"},
    {C::Nickname, O::None, false, "uk", "псевдонім"},

    // ---- Work.
    {C::Company, O::None, false, "uk", "організація|компанія"},
    {C::Department, O::None, false, "uk", "відділ"},
    {C::JobTitle, O::None, false, "uk", "посада|професія"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "uk",
     "телефон|номер телефону|зворотний виклик|автомобільний телефон|радіотелефон"},
    {C::Mobile, O::None, false, "uk", "мобільний телефон|мобільний|мобільного телефону|мобільного"},
    {C::Fax, O::None, false, "uk", "факс|факсу"},
    {C::Pager, O::None, false, "uk", "пейджер|пейджера"},
    {C::Email, O::None, false, "uk", "електронної пошти|електронна пошта|ел пошта"},

    // ---- Addresses.
    {C::Street, O::None, false, "uk", "вулиця|адреса"},
    {C::City, O::None, false, "uk", "місто"},
    {C::State, O::None, false, "uk", "область|регіон"},
    {C::PostalCode, O::None, false, "uk", "поштовий індекс|індекс"},
    {C::Country, O::None, false, "uk", "країна"},

    // ---- The rest.
    {C::Note, O::None, false, "uk", "примітки|примітка|нотатки"},
    {C::Category, O::None, false, "uk", "категорії|категорія|група"},
    {C::Birthday, O::None, false, "uk",
     "день народження|дата народження|рік народження|місяць народження"},
    {C::Anniversary, O::None, false, "uk", "річниця"},
    {C::WebPage, O::None, false, "uk", "веб-сторінка|веб-сайт|вебсторінка"},
    {C::Custom, O::None, false, "uk", "користувач|інше"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "uk", "робоча|робочий|робоче|організації|роб"},
    {C::Private, O::Home, true, "uk", "приватне|особисте"},
    {C::None, O::Home, false, "uk", "домашня|домашній|домашнє"},
    {C::None, O::Other, false, "uk", "інша|інший"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "uk", "тип електронної пошти"},
    {C::EmailName, O::None, false, "uk", "відображуване ім'я електронної пошти"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "uk", "основний|номер|або|альтернативна"},
};

}  // namespace

std::span<const VocabularyRow> ukrainian() { return kRows; }

}  // namespace csv::languages
