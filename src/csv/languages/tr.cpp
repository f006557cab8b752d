// Turkish: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::BareName, O::None, false, "tr", "ad|adı|isim"},
    {C::GivenName, O::None, false, "tr", "ilk ad"},
    {C::FamilyName, O::None, false, "tr", "soyadı|soyad|soyisim"},
    {C::FullName, O::None, false, "tr",
     "tam ad|ad soyad|görünen ad|farklı kaydet|görüntülenecek isim"},
    {C::MiddleName, O::None, false, "tr", "ikinci ad"},
    {C::NamePrefix, O::None, false, "tr", "hitap|ön ek"},
    {C::NameSuffix, O::None, false, "tr", "sonek|son ek"},
    {C::Nickname, O::None, false, "tr", "takma ad|lakap|takma adı"},
    {C::Title, O::None, false, "tr", "unvan"},

    // ---- Work.
    {C::Company, O::None, false, "tr", "şirket|firma adı|kuruluş|kurum"},
    {C::Department, O::None, false, "tr", "bölüm|departman"},
    {C::JobTitle, O::None, false, "tr", "iş unvanı|meslek|görev|pozisyon"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "tr",
     "telefon|telefonu|telefon numarası|geri arama|araç telefonu|telsiz"},
    {C::Mobile, O::None, false, "tr", "cep telefonu|mobil"},
    {C::Fax, O::None, false, "tr", "faks|faksı"},
    {C::Pager, O::None, false, "tr", "çağrı cihazı"},
    {C::Email, O::None, false, "tr", "e-posta|e-posta adresi|eposta"},

    // ---- Addresses.
    {C::Street, O::None, false, "tr", "adres|adresi|sokak|cadde"},
    {C::City, O::None, false, "tr", "şehir|kent|şehri"},
    {C::State, O::None, false, "tr", "il|bölge|eyalet|bölgesi"},
    {C::PostalCode, O::None, false, "tr", "posta kodu"},
    {C::Country, O::None, false, "tr", "ülke|ülkesi"},

    // ---- The rest.
    {C::Note, O::None, false, "tr", "notlar|not|açıklama"},
    {C::Category, O::None, false, "tr", "kategoriler|kategori|grup|gruplar"},
    {C::Birthday, O::None, false, "tr", "doğum günü|doğum tarihi|doğum yılı|doğum ayı"},
    {C::Anniversary, O::None, false, "tr", "yıldönümü"},
    {C::WebPage, O::None, false, "tr", "web sayfası|web sitesi"},
    {C::Custom, O::None, false, "tr", "kullanıcı|özel alan"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Phone, O::Work, true, "tr", "iş"},
    {C::None, O::Work, false, "tr", "şirket ana|ofis"},
    {C::Phone, O::Home, true, "tr", "ev"},
    {C::Private, O::Home, true, "tr", "özel"},
    {C::None, O::Other, false, "tr", "diğer"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "tr", "e-posta türü"},
    {C::EmailName, O::None, false, "tr", "e-posta görünen adı"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "tr", "birincil|ana|numarası|numara|no|birinci|ikinci"},
};

}  // namespace

std::span<const VocabularyRow> turkish() { return kRows; }

}  // namespace csv::languages
