// English: the words its exporters write in their column names.
#include "csv/languages/languages.hpp"

namespace csv::languages {

namespace {

using C = Concept;
using O = Owner;

constexpr VocabularyRow kRows[] = {
    // ---- Names.
    {C::GivenName, O::None, false, "en", "first|given|forename|first name|given name"},
    {C::FamilyName, O::None, false, "en", "last|surname|family name|last name"},
    {C::FullName, O::None, false, "en",
     "full name|display name|file as|contact name|formatted name"},
    {C::BareName, O::None, false, "en", "name"},
    {C::MiddleName, O::None, false, "en", "middle|middle name|additional name|second name"},
    {C::NamePrefix, O::None, false, "en", "prefix|name prefix|salutation|honorific"},
    {C::NameSuffix, O::None, false, "en", "suffix|name suffix"},
    {C::Nickname, O::None, false, "en", "nickname|nick name|nick"},
    {C::Title, O::None, false, "en", "title"},

    // ---- Work.
    {C::Company, O::None, false, "en",
     "company|organization|organisation|employer|business name|company name|account name"},
    {C::Department, O::None, false, "en", "department|dept|division"},
    {C::JobTitle, O::None, false, "en", "job title|position|job|role|occupation|profession"},

    // ---- Phones and e-mail.
    {C::Phone, O::None, false, "en",
     "phone|telephone|tel|phone number|voice|callback|car phone|isdn|radio phone"},
    {C::Mobile, O::None, false, "en", "mobile|cell|cellular|mobile phone|cell phone"},
    {C::Fax, O::None, false, "en", "fax|facsimile"},
    {C::Pager, O::None, false, "en", "pager|beeper"},
    {C::Email, O::None, false, "en", "email|e-mail|mail|email address|e-mail address"},

    // ---- Addresses.
    {C::Street, O::None, false, "en", "street|address|street address|address line"},
    {C::City, O::None, false, "en", "city|town|locality"},
    {C::State, O::None, false, "en", "state|region|province|county"},
    {C::PostalCode, O::None, false, "en", "zip|zip code|zipcode|postcode|post code|postal code"},
    {C::Country, O::None, false, "en", "country|nation"},

    // ---- The rest.
    {C::Note, O::None, false, "en", "note|notes|comment|comments|remarks|memo|description"},
    {C::Category, O::None, false, "en", "category|categories|group|groups|labels|group membership"},
    {C::Birthday, O::None, false, "en",
     "birthday|date of birth|birth date|birthdate|dob|birth year|birth month|birth day"},
    {C::Anniversary, O::None, false, "en", "anniversary|wedding anniversary"},
    {C::WebPage, O::None, false, "en", "web page|webpage|website|web site|homepage|url|web"},
    {C::Custom, O::None, false, "en", "custom|user|user field|custom field"},

    // ---- Whose it is; alone, some of these words are a phone or the flag.
    {C::Phone, O::Work, true, "en", "work"},
    {C::None, O::Work, false, "en", "business|office|company main"},
    {C::Phone, O::Home, true, "en", "home"},
    {C::Private, O::Home, true, "en", "private"},
    {C::None, O::Home, false, "en", "personal"},
    {C::None, O::Mailing, false, "en", "mailing"},
    {C::Phone, O::Other, true, "en", "other"},

    // ---- Names as mailing-list services and web apps write them, in
    // capitals or camelCase ("FNAME", "firstName"): their words once split.
    {C::GivenName, O::None, false, "en", "fname"},
    {C::FamilyName, O::None, false, "en", "lname"},

    // ---- Values only software reads, and an e-mail's display name (left
    // out of the note where it adds no word to the name).
    {C::SoftwareOnly, O::None, false, "en", "e-mail type|email type"},
    {C::EmailName, O::None, false, "en", "e-mail display name|email display name"},
    // A web address book's "Address 1 - Formatted", beside the address's parts.
    {C::FormattedAddress, O::None, false, "en", "formatted|formatted address"},

    // ---- Words that change nothing.
    {C::None, O::None, false, "en",
     "number|no|nr|of|the|primary|secondary|alternate|main|line|tty|tdd"},
};

}  // namespace

std::span<const VocabularyRow> english() { return kRows; }

}  // namespace csv::languages
