// Chinese (simplified and traditional): the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // A run of hanzi is one word: names are listed whole, in both scripts.

    // ---- Names.
    {C::GivenName, O::None, false, "zh", "名|名字"},
    {C::FamilyName, O::None, false, "zh", "姓|姓氏"},
    {C::FullName, O::None, false, "zh", "姓名|显示名称|顯示名稱|全名"},
    {C::MiddleName, O::None, false, "zh", "中间名|中間名"},
    {C::NamePrefix, O::None, false, "zh", "称谓|稱謂"},
    {C::NameSuffix, O::None, false, "zh", "后缀|後綴"},
    {C::Nickname, O::None, false, "zh", "昵称|暱稱"},

    // ---- Work.
    {C::Company, O::None, false, "zh", "单位|公司|公司名称|公司名稱"},
    {C::Department, O::None, false, "zh", "部门|部門"},
    {C::JobTitle, O::None, false, "zh", "职务|职位|职业|職稱|職業|職位"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "zh",
     "电话|電話|回电话|回撥電話|车载电话|汽車電話|主要电话|代表電話|无线电话|無線電話"},
    {C::Phone, O::Work, false, "zh", "商务电话|单位主要电话|商務電話|公司代表電話|工作电话"},
    {C::Phone, O::Home, false, "zh", "住宅电话|住家電話|家庭电话"},
    {C::Phone, O::Other, false, "zh", "其他电话|其他電話"},
    {C::Mobile, O::None, false, "zh", "移动电话|手机|行動電話|手機|移动电话号码|手機號碼"},
    {C::Fax, O::None, false, "zh", "传真|傳真|传真号码|傳真號碼"},
    {C::Fax, O::Work, false, "zh", "商务传真|商務傳真"},
    {C::Fax, O::Home, false, "zh", "住宅传真|住家傳真"},
    {C::Fax, O::Other, false, "zh", "其他传真|其他傳真"},
    {C::Pager, O::None, false, "zh", "寻呼机|呼叫器|寻呼机号码|呼叫器號碼"},
    {C::Email, O::None, false, "zh",
     "电子邮件|电子邮件地址|電子郵件|電子郵件地址|邮箱|郵件|主要电子邮件|备用电子邮件"},

    // ---- Addresses.
    {C::Street, O::None, false, "zh", "街道|地址"},
    {C::City, O::None, false, "zh", "市/县|城市|市"},
    {C::State, O::None, false, "zh", "省/市/自治区|省|地区|省/市|地區|縣/市"},
    {C::PostalCode, O::None, false, "zh", "邮政编码|郵遞區號"},
    {C::Country, O::None, false, "zh", "国家|國家"},
    // Whole names that carry their owner. "商务地址" alone is the street;
    // beside another part's word ("商务地址 邮政编码") it gives that part's owner.
    {C::Street, O::Work, false, "zh", "商务地址|商務地址|工作地址"},
    {C::Street, O::Home, false, "zh", "住宅地址|住家地址|家庭地址"},
    {C::Street, O::Other, false, "zh", "其他地址"},
    {C::City, O::Home, false, "zh", "居住縣市"},
    {C::City, O::Work, false, "zh", "商務縣市"},
    {C::State, O::Home, false, "zh", "居住地省/自治区/直辖市|住家省市"},
    {C::State, O::Work, false, "zh", "工作地省/自治区/直辖市|商務省市"},
    {C::PostalCode, O::Home, false, "zh", "住家郵遞區號"},
    {C::PostalCode, O::Work, false, "zh", "商務郵遞區號"},
    {C::Country, O::Home, false, "zh", "居住国家/地区|居住國家"},
    {C::Country, O::Work, false, "zh", "工作国家/地区|商務國家"},

    // ---- The rest.
    {C::Note, O::None, false, "zh", "备注|備註|注释|註解"},
    {C::Category, O::None, false, "zh", "类别|類別|分组|群組"},
    {C::Birthday, O::None, false, "zh", "生日|出生年份|出生月份|出生年|出生月|出生日"},
    {C::Anniversary, O::None, false, "zh", "纪念日|紀念日"},
    {C::WebPage, O::None, false, "zh", "网页|網頁|网站|網站"},
    {C::Custom, O::None, false, "zh", "用户|使用者|定制|自訂"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Private, O::Home, true, "zh", "私有|私人"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "zh",
     "电子邮件类型|电子邮件 类型|電子郵件類型|電子郵件 類型"},
    {C::EmailName, O::None, false, "zh",
     "电子邮件显示名称|电子邮件 显示名称|電子郵件顯示名稱|電子郵件 顯示名稱"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "zh", "主要|次要"},
};

}  // namespace

std::span<const VocabularyRow> chinese() { return kRows; }

}  // namespace csv::languages
