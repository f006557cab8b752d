// Korean: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::BareName, O::None, false, "ko", "이름"},
    {C::FamilyName, O::None, false, "ko", "성"},
    {C::FullName, O::None, false, "ko", "전체 이름|표시 이름|성명|표시명"},
    {C::MiddleName, O::None, false, "ko", "중간 이름"},
    {C::NamePrefix, O::None, false, "ko", "호칭"},
    {C::NameSuffix, O::None, false, "ko", "접미사"},
    {C::Nickname, O::None, false, "ko", "별명|애칭"},

    // ---- Work.
    {C::Company, O::None, false, "ko", "회사|회사 이름|회사명"},
    {C::Department, O::None, false, "ko", "부서"},
    {C::JobTitle, O::None, false, "ko", "직함|직업|직위"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "ko", "전화|전화 번호|회신 전화|카폰|무선 전화"},
    {C::Mobile, O::None, false, "ko", "휴대폰|휴대 전화"},
    {C::Fax, O::None, false, "ko", "팩스"},
    {C::Pager, O::None, false, "ko", "호출기"},
    {C::Email, O::None, false, "ko", "전자 메일|이메일|전자 메일 주소|메일"},

    // ---- Addresses.
    {C::Street, O::None, false, "ko", "번지|주소"},
    {C::City, O::None, false, "ko", "구/군/시|시/군/구|구/군"},
    {C::State, O::None, false, "ko", "시/도|지역"},
    {C::PostalCode, O::None, false, "ko", "우편 번호|우편번호"},
    {C::Country, O::None, false, "ko", "국가"},

    // ---- The rest.
    {C::Note, O::None, false, "ko", "메모"},
    {C::Category, O::None, false, "ko", "범주|그룹"},
    {C::Birthday, O::None, false, "ko", "생일|태어난 해|태어난 달"},
    {C::Anniversary, O::None, false, "ko", "기념일"},
    {C::WebPage, O::None, false, "ko", "웹 페이지|홈페이지"},
    {C::Custom, O::None, false, "ko", "사용자|사용자 정의"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::None, O::Work, false, "ko", "근무지|근무처|회사 대표|직장"},
    {C::Private, O::Home, true, "ko", "개인"},
    {C::None, O::Home, false, "ko", "집|자택"},
    {C::None, O::Other, false, "ko", "기타"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "ko", "전자 메일 종류"},
    {C::EmailName, O::None, false, "ko", "전자 메일 표시 이름"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "ko", "기본|번호|추가"},
};

}  // namespace

std::span<const VocabularyRow> korean() { return kRows; }

}  // namespace csv::languages
