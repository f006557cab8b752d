// Japanese: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // A run of kana and kanji is one word: names are listed whole.

    // ---- Names.
    {C::GivenName, O::None, false, "ja", "名|名前"},
    {C::FamilyName, O::None, false, "ja", "姓"},
    {C::FullName, O::None, false, "ja", "氏名|表示名|フルネーム"},
    {C::MiddleName, O::None, false, "ja", "ミドル ネーム|ミドルネーム"},
    {C::NamePrefix, O::None, false, "ja", "敬称"},
    {C::NameSuffix, O::None, false, "ja", "サフィックス"},
    {C::Nickname, O::None, false, "ja", "ニックネーム"},

    // ---- Work.
    {C::Company, O::None, false, "ja", "会社名|組織"},
    {C::Department, O::None, false, "ja", "部署|部門"},
    {C::JobTitle, O::None, false, "ja", "役職|職業"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "ja", "電話|電話番号|コールバック|自動車電話|通常の電話|無線電話"},
    {C::Phone, O::Work, false, "ja", "会社電話|会社代表電話|勤務先電話|勤務先の電話番号"},
    {C::Phone, O::Home, false, "ja", "自宅電話|自宅の電話番号|自宅電話番号"},
    {C::Phone, O::Other, false, "ja", "その他の電話"},
    {C::Mobile, O::None, false, "ja", "携帯電話|携帯|携帯電話番号"},
    {C::Fax, O::None, false, "ja", "ファクス|fax 番号"},
    {C::Pager, O::None, false, "ja", "ポケットベル|ポケットベル番号"},
    {C::Email, O::None, false, "ja",
     "電子メール|電子メール アドレス|メールアドレス|メール|別のメールアドレス"},

    // ---- Addresses.
    {C::Street, O::None, false, "ja", "番地|住所|アドレス"},
    {C::Street, O::Work, false, "ja", "勤務先住所"},
    {C::Street, O::Home, false, "ja", "自宅住所"},
    {C::City, O::None, false, "ja", "市区町村"},
    {C::State, O::None, false, "ja", "都道府県|地域"},
    {C::PostalCode, O::None, false, "ja", "郵便番号"},
    {C::Country, O::None, false, "ja", "国"},

    // ---- The rest.
    {C::Note, O::None, false, "ja", "メモ|備考"},
    {C::Category, O::None, false, "ja", "分類|カテゴリ|グループ"},
    {C::Birthday, O::None, false, "ja", "誕生日|生年月日|誕生年|誕生月"},
    {C::Anniversary, O::None, false, "ja", "記念日"},
    {C::WebPage, O::None, false, "ja", "web ページ|ホームページ|ウェブページ"},
    {C::Custom, O::None, false, "ja", "ユーザー|追加情報"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "ja", "会社|勤務先"},
    {C::Private, O::Home, true, "ja", "非公開"},
    {C::None, O::Home, false, "ja", "自宅"},
    {C::None, O::Other, false, "ja", "その他|その他の"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "ja", "電子メールの種類|電子メール の種類"},
    {C::EmailName, O::None, false, "ja", "電子メール表示名|電子メール 表示名"},
};

}  // namespace

std::span<const VocabularyRow> japanese() { return kRows; }

}  // namespace csv::languages
