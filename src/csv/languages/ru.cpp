// Russian: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::BareName, O::None, false, "ru", "имя"},
    {C::FamilyName, O::None, false, "ru", "фамилия"},
    {C::FullName, O::None, false, "ru", "полное имя|фио|отображаемое имя|хранить как"},
    {C::MiddleName, O::None, false, "ru", "отчество"},
    {C::NamePrefix, O::None, false, "ru", "обращение"},
    {C::NameSuffix, O::None, false, "ru", "суффикс"},
    {C::Nickname, O::None, false, "ru", "псевдоним|прозвище"},

    // ---- Work.
    {C::Company, O::None, false, "ru", "организация|компания|фирма"},
    {C::Department, O::None, false, "ru", "отдел|подразделение"},
    {C::JobTitle, O::None, false, "ru", "должность|профессия"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "ru",
     "телефон|номер телефона|обратный вызов|телефон в машине|радиотелефон|телетайп телефон с "
     "титрами"},
    {C::Mobile, O::None, false, "ru",
     "мобильный телефон|мобильный|сотовый|мобильного телефона|мобильного"},
    {C::Fax, O::None, false, "ru", "факс|факса"},
    {C::Pager, O::None, false, "ru", "пейджер|пейджера"},
    {C::Email, O::None, false, "ru",
     "эл почты|эл почта|электронная почта|электронной почты|e-mail"},

    // ---- Addresses.
    {C::Street, O::None, false, "ru", "улица|адрес"},
    {C::City, O::None, false, "ru", "город|населенный пункт"},
    {C::State, O::None, false, "ru", "область|регион|край"},
    {C::PostalCode, O::None, false, "ru", "индекс|почтовый индекс"},
    {C::Country, O::None, false, "ru", "страна"},

    // ---- The rest.
    {C::Note, O::None, false, "ru", "заметки|заметка|примечание|примечания|комментарий"},
    {C::Category, O::None, false, "ru", "категории|категория|группа|группы"},
    {C::Birthday, O::None, false, "ru", "день рождения|дата рождения|год рождения|месяц рождения"},
    {C::Anniversary, O::None, false, "ru", "годовщина"},
    {C::WebPage, O::None, false, "ru", "веб-страница|веб-сайт|сайт"},
    {C::Custom, O::None, false, "ru", "пользователь|пользовательское поле|прочее"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "ru", "раб|рабочий|рабочая|рабочее|организации"},
    {C::Private, O::Home, true, "ru", "частное|личное"},
    {C::None, O::Home, false, "ru", "дом|домашний|домашняя|домашнее|личный"},
    {C::None, O::Other, false, "ru", "другой|другая|другое"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "ru", "тип эл почты"},
    {C::EmailName, O::None, false, "ru", "краткое имя эл почты"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "ru", "основной|номер|или|в|альтернативный"},
};

}  // namespace

std::span<const VocabularyRow> russian() { return kRows; }

}  // namespace csv::languages
