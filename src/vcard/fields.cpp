#include "vcard/fields.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <utility>

#include "csv/columns.hpp"
#include "csv/noise.hpp"

namespace vcard {

using csv::ascii_lower;
using csv::ascii_lowered;
using csv::category_entry;
using csv::counts;
using csv::cut_note;
using csv::label_of;
using csv::open_decoder;
using csv::reset;
using csv::same_ignoring_case;
using csv::split_groups;
using csv::trim_spaces;

namespace {

// What a property feeds.
enum class Use : std::uint8_t {
  PassOver,    // read by machines only
  Version,     // VERSION: how encoded values without CHARSET= are read
  Name,        // N: family; given; additional; prefixes; suffixes
  FullName,    // FN: the name when N gives none
  Company,     // ORG: company; units
  Title,       // TITLE
  Phone,       // TEL
  Email,       // EMAIL
  Address,     // ADR: PO box; extended; street; locality; region; code; country
  Label,       // LABEL: to the note only where no ADR is given
  Note,        // NOTE
  Categories,  // CATEGORIES
  Class,       // CLASS: PRIVATE or CONFIDENTIAL sets the private flag
  Custom,      // X-CSVBOOK-CUSTOMn: custom field n
  Slots,       // X-CSVBOOK-SLOTS: the five slots' labels; the shown phone
  GroupLabel,  // X-ABLABEL: names the properties of its group
  Kind,        // KIND: "org" makes the card an organisation's
  Rest,        // to the note, as "Label: value"
  Android,     // X-ANDROID-CUSTOM: to the note, by its data kind
};

struct PropertyRule {
  std::string_view name;
  Use use;
  std::string_view label;  // in the note
};

// One row per property with a use of its own. Any other property with a
// value goes to the note under its own name.
constexpr std::array kProperties = {
    PropertyRule{"N", Use::Name, "Name"},
    PropertyRule{"FN", Use::FullName, "Full name"},
    PropertyRule{"ORG", Use::Company, "Company"},
    PropertyRule{"TITLE", Use::Title, "Title"},
    PropertyRule{"TEL", Use::Phone, "Phone"},
    PropertyRule{"EMAIL", Use::Email, "E-mail"},
    PropertyRule{"ADR", Use::Address, "Address"},
    PropertyRule{"LABEL", Use::Label, "Address"},
    PropertyRule{"NOTE", Use::Note, "Note"},
    PropertyRule{"CATEGORIES", Use::Categories, "Categories"},
    PropertyRule{"CLASS", Use::Class, "Class"},
    PropertyRule{"X-CSVBOOK-CUSTOM1", Use::Custom, "Custom 1"},
    PropertyRule{"X-CSVBOOK-CUSTOM2", Use::Custom, "Custom 2"},
    PropertyRule{"X-CSVBOOK-CUSTOM3", Use::Custom, "Custom 3"},
    PropertyRule{"X-CSVBOOK-CUSTOM4", Use::Custom, "Custom 4"},
    PropertyRule{"X-CSVBOOK-SLOTS", Use::Slots, "Slots"},
    PropertyRule{"X-ABLABEL", Use::GroupLabel, "Label"},
    PropertyRule{"ROLE", Use::Rest, "Role"},
    PropertyRule{"BDAY", Use::Rest, "Birthday"},
    PropertyRule{"ANNIVERSARY", Use::Rest, "Anniversary"},
    PropertyRule{"URL", Use::Rest, "Web page"},
    PropertyRule{"NICKNAME", Use::Rest, "Nickname"},
    PropertyRule{"IMPP", Use::Rest, "IM"},
    PropertyRule{"GENDER", Use::Rest, "Gender"},
    PropertyRule{"TZ", Use::Rest, "Time zone"},
    PropertyRule{"GEO", Use::Rest, "Location"},
    PropertyRule{"LANG", Use::Rest, "Language"},
    PropertyRule{"RELATED", Use::Rest, "Related"},
    PropertyRule{"X-ABDATE", Use::Rest, "Date"},
    PropertyRule{"X-ABRELATEDNAMES", Use::Rest, "Related name"},
    PropertyRule{"X-SOCIALPROFILE", Use::Rest, "Social profile"},
    PropertyRule{"X-PHONETIC-FIRST-NAME", Use::Rest, "Phonetic first name"},
    PropertyRule{"X-PHONETIC-MIDDLE-NAME", Use::Rest, "Phonetic middle name"},
    PropertyRule{"X-PHONETIC-LAST-NAME", Use::Rest, "Phonetic last name"},
    PropertyRule{"X-MAIDENNAME", Use::Rest, "Maiden name"},
    PropertyRule{"X-ANNIVERSARY", Use::Rest, "Anniversary"},
    PropertyRule{"X-ASSISTANT", Use::Rest, "Assistant"},
    PropertyRule{"X-MANAGER", Use::Rest, "Manager"},
    PropertyRule{"X-SPOUSE", Use::Rest, "Spouse"},
    PropertyRule{"X-AIM", Use::Rest, "AIM"},
    PropertyRule{"X-ICQ", Use::Rest, "ICQ"},
    PropertyRule{"X-JABBER", Use::Rest, "Jabber"},
    PropertyRule{"X-MSN", Use::Rest, "MSN"},
    PropertyRule{"X-YAHOO", Use::Rest, "Yahoo"},
    PropertyRule{"X-SKYPE", Use::Rest, "Skype"},
    PropertyRule{"X-TWITTER", Use::Rest, "Twitter"},
    PropertyRule{"X-ANDROID-CUSTOM", Use::Android, "Android"},
    PropertyRule{"PHOTO", Use::PassOver, ""},
    PropertyRule{"LOGO", Use::PassOver, ""},
    PropertyRule{"SOUND", Use::PassOver, ""},
    PropertyRule{"KEY", Use::PassOver, ""},
    PropertyRule{"UID", Use::PassOver, ""},
    PropertyRule{"REV", Use::PassOver, ""},
    PropertyRule{"PRODID", Use::PassOver, ""},
    PropertyRule{"VERSION", Use::Version, ""},
    PropertyRule{"X-ABADR", Use::PassOver, ""},
    PropertyRule{"KIND", Use::Kind, ""},
    PropertyRule{"SORT-STRING", Use::PassOver, ""},
    PropertyRule{"CLIENTPIDMAP", Use::PassOver, ""},
    PropertyRule{"X-ABUID", Use::PassOver, ""},
    PropertyRule{"X-ABSHOWAS", Use::PassOver, ""},
    PropertyRule{"X-IMAGETYPE", Use::PassOver, ""},
    PropertyRule{"X-IMAGEHASH", Use::PassOver, ""},
    PropertyRule{"X-SHAREDPHOTODISPLAYPREF", Use::PassOver, ""},
    PropertyRule{"X-MS-OL-DEFAULT-POSTAL-ADDRESS", Use::PassOver, ""},
    PropertyRule{"X-MS-CARDPICTURE", Use::PassOver, ""},
    PropertyRule{"X-MS-OL-DESIGN", Use::PassOver, ""},
    PropertyRule{"X-MOZILLA-HTML", Use::PassOver, ""},
    PropertyRule{"X-EVOLUTION-FILE-AS", Use::PassOver, ""},
    // Record ids, sync keys and flags for the mail programs themselves.
    PropertyRule{"X-IRMC-LUID", Use::PassOver, ""},
    PropertyRule{"X-WAB-GENDER", Use::PassOver, ""},
    PropertyRule{"X-PM-ENCRYPT", Use::PassOver, ""},
    PropertyRule{"X-PM-ENCRYPT-UNTRUSTED", Use::PassOver, ""},
    PropertyRule{"X-PM-SIGN", Use::PassOver, ""},
    PropertyRule{"X-PM-SCHEME", Use::PassOver, ""},
    PropertyRule{"X-PM-MIMETYPE", Use::PassOver, ""},
    PropertyRule{"X-PM-TLS", Use::PassOver, ""},
    PropertyRule{"X-PM-KEY", Use::PassOver, ""},
    // The mail client's custom fields: rows after the others, which keep
    // their order.
    PropertyRule{"X-CUSTOM1", Use::Custom, "Custom 1"},
    PropertyRule{"X-CUSTOM2", Use::Custom, "Custom 2"},
    PropertyRule{"X-CUSTOM3", Use::Custom, "Custom 3"},
    PropertyRule{"X-CUSTOM4", Use::Custom, "Custom 4"},
};
static_assert(kProperties.size() <= kPropertyRows);
// A property's rule gives its row: no name has two.
constexpr bool names_unique() {
  for (std::size_t i = 0; i < kProperties.size(); ++i)
    for (std::size_t j = i + 1; j < kProperties.size(); ++j)
      if (kProperties[i].name == kProperties[j].name) return false;
  return true;
}
static_assert(names_unique());
inline constexpr std::uint8_t kOtherKind = 0xFF;

// The rule of a property its reader classified, else by its name.
const PropertyRule* rule_of(std::string_view name);
const PropertyRule* rule_of(const Property& p) {
  if (p.kind == 0) return rule_of(std::string_view(p.name));
  return p.kind == kOtherKind ? nullptr : &kProperties[p.kind - 1];
}
Use use_of(const Property& p) {
  const PropertyRule* r = rule_of(p);
  return r ? r->use : Use::Rest;
}

// The row of a property of the table, found as the program is compiled.
constexpr std::uint32_t row_named(std::string_view name) {
  std::uint32_t row = 0;
  while (row < kProperties.size() && kProperties[row].name != name) ++row;
  return row;
}
constexpr std::uint32_t kRowN = row_named("N");
constexpr std::uint32_t kRowFn = row_named("FN");
constexpr std::uint32_t kRowOrg = row_named("ORG");
constexpr std::uint32_t kRowAdr = row_named("ADR");
constexpr std::uint32_t kRowLabel = row_named("LABEL");
constexpr std::uint32_t kRowCategories = row_named("CATEGORIES");
static_assert(kRowCategories < kProperties.size());

// The rows by a hash of their names, to find a property's row with one or
// two comparisons: every line of a card asks.
constexpr std::size_t kBuckets = 512;
// Of the length and the first, second and last bytes: the names differ
// there, and a name is hashed once a line.
constexpr std::size_t name_hash(std::string_view name) {
  if (name.empty()) return 0;
  const auto byte = [&](std::size_t i) {
    return static_cast<std::size_t>(static_cast<unsigned char>(name[i]));
  };
  const std::size_t h =
      name.size() * 131 + byte(0) * 31 + byte(name.size() / 2) * 7 + byte(name.size() - 1);
  return h % kBuckets;
}
constexpr std::array<std::uint8_t, kBuckets> hashed_rows() {
  std::array<std::uint8_t, kBuckets> rows{};
  rows.fill(0xFF);
  for (std::size_t i = 0; i < kProperties.size(); ++i) {
    std::size_t at = name_hash(kProperties[i].name);
    while (rows[at] != 0xFF) at = (at + 1) % kBuckets;
    rows[at] = static_cast<std::uint8_t>(i);
  }
  return rows;
}
constexpr std::array<std::uint8_t, kBuckets> kHashedRows = hashed_rows();

// Names are short: compared byte by byte, without a call.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

const PropertyRule* rule_of(std::string_view name) {
  for (std::size_t at = name_hash(name); kHashedRows[at] != 0xFF; at = (at + 1) % kBuckets)
    if (same_name(kProperties[kHashedRows[at]].name, name)) return &kProperties[kHashedRows[at]];
  return nullptr;
}

// A phone's kind is the first of these its types name.
constexpr std::array<std::pair<std::string_view, PhoneKind>, 6> kTelKinds = {{
    {"CELL", PhoneKind::Mobile},
    {"FAX", PhoneKind::Fax},
    {"PAGER", PhoneKind::Pager},
    {"WORK", PhoneKind::Work},
    {"HOME", PhoneKind::Home},
    {"MAIN", PhoneKind::Main},
}};

// A phone's label in the note where its item has none: its owner's and its
// kind's, where its types name both.
struct OwnedLabel {
  PhoneKind kind;
  std::string_view owner;  // the type
  std::string_view label;
};
constexpr std::array<OwnedLabel, 8> kOwnedLabels = {{
    {PhoneKind::Fax, "WORK", "Work Fax"},
    {PhoneKind::Fax, "HOME", "Home Fax"},
    {PhoneKind::Mobile, "WORK", "Work Mobile"},
    {PhoneKind::Mobile, "HOME", "Home Mobile"},
    {PhoneKind::Pager, "WORK", "Work Pager"},
    {PhoneKind::Pager, "HOME", "Home Pager"},
    {PhoneKind::Email, "WORK", "Work E-mail"},
    {PhoneKind::Email, "HOME", "Home E-mail"},
}};

// An address's rank among the others by its type: work, home, the rest.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kAddressTypes = {{
    {"WORK", "Work address"},
    {"HOME", "Home address"},
}};

// The types the tables above ask of a property, read once for it: bit i
// for kTypeWords[i].
constexpr std::array<std::string_view, 7> kTypeWords = {"CELL", "FAX",  "PAGER", "WORK",
                                                        "HOME", "MAIN", "PREF"};
constexpr std::uint32_t type_bit(std::string_view type) {
  for (std::size_t i = 0; i < kTypeWords.size(); ++i)
    if (kTypeWords[i] == type) return std::uint32_t{1} << i;
  return 0;
}
constexpr bool all_typed() {
  bool all = type_bit("PREF") != 0;
  for (const auto& [type, kind] : kTelKinds) all = all && type_bit(type) != 0;
  for (const OwnedLabel& o : kOwnedLabels) all = all && type_bit(o.owner) != 0;
  for (const auto& [type, label] : kAddressTypes) all = all && type_bit(type) != 0;
  return all;
}
static_assert(all_typed(), "a type the tables name is missing from kTypeWords");

// The extra parts of N and ORG, in the note.
constexpr std::array<std::string_view, 5> kNameParts = {"", "", "Middle name", "Prefix", "Suffix"};
constexpr std::string_view kUnits = "Department";
constexpr std::string_view kPoBox = "PO box";

bool is_base64_digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  return c == '+' ? 62 : 63;
}

// Base64 decoded, blanks and padding passed over; false for any other byte.
bool decode_base64(std::string_view text, std::string& out) {
  out.clear();
  std::uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    if (c == '=' || c == ' ' || c == '\t') continue;
    if (!is_base64_digit(c)) return false;
    bits = (bits << 6) | static_cast<std::uint32_t>(base64_value(c));
    held += 6;
    if (held >= 8) {
      held -= 8;
      out += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  return true;
}

// Apple's own labels are written "_$!<HomePage>!$_".
std::string_view label_text(std::string_view label) {
  if (label.starts_with("_$!<") && label.ends_with(">!$_") && label.size() >= 8)
    return label.substr(4, label.size() - 8);
  return label;
}

bool is_version_2_1(const Card& card) {
  for (const Property& p : card.taken())
    if (use_of(p) == Use::Version) return trim_spaces(p.value) == "2.1";
  return false;
}

}  // namespace

namespace {

// The pools whose lines a card keeps while they fit in a note (past the
// first of each kind, which gives a field): the values that go to the note
// in card order, the phones and e-mails past the slots, the addresses past
// the first, the categories past the first, the labels of item groups.
enum Pool : std::uint8_t { Unpooled, ToNote, Phones, Addresses, Groups, GroupLabels };
static_assert(GroupLabels < kPools);

constexpr std::uint8_t pool_of(Use use) {
  switch (use) {
    case Use::PassOver: return Unpooled;
    case Use::Phone:
    case Use::Email: return Phones;
    case Use::Address: return Addresses;
    case Use::Categories: return Groups;
    case Use::GroupLabel: return GroupLabels;
    default: return ToNote;
  }
}

}  // namespace

CardReader::Kind classify(std::string_view name) {
  const PropertyRule* r = rule_of(name);
  if (!r) return {kOtherKind, false, ToNote};
  return {static_cast<std::uint8_t>(r - kProperties.data() + 1), r->use == Use::PassOver,
          pool_of(r->use)};
}

bool passed_over(std::string_view name) { return classify(name).pass_over; }

bool read_in_count(std::uint8_t kind) {
  if (kind == 0 || kind > kProperties.size()) return false;
  const Use use = kProperties[kind - 1u].use;
  return use == Use::Categories || use == Use::Version;
}

std::optional<std::size_t> property_row(std::string_view name) {
  const PropertyRule* r = rule_of(name);
  if (!r) return std::nullopt;
  return static_cast<std::size_t>(r - kProperties.data());
}

std::string_view property_name(std::size_t row) {
  return row < kProperties.size() ? kProperties[row].name : std::string_view();
}

Feeding property_feeding(std::span<const std::string> names) {
  Feeding f;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t column = i + 1;
    const PropertyRule* r = rule_of(names[i]);
    const auto field = [&](std::size_t k) { f.fields[k].push_back(column); };
    switch (r ? r->use : Use::Rest) {
      case Use::PassOver:
      case Use::Kind:
      case Use::Version: break;
      case Use::Name: field(contact::kName), field(contact::kFirst); break;
      case Use::FullName: field(contact::kName); break;
      case Use::Company: field(contact::kCompany); break;
      case Use::Title: field(contact::kTitle); break;
      case Use::Phone:
      case Use::Email: f.phones.push_back(column); break;
      case Use::Address:
        for (std::size_t k = contact::kAddress; k <= contact::kCountry; ++k) field(k);
        break;
      case Use::Note: field(contact::kNote); break;
      case Use::Class: field(contact::kPrivate); break;
      case Use::Custom:
        field(contact::kCustom1 + static_cast<std::size_t>(names[i].back() - '1'));
        break;
      case Use::Categories: f.categories.push_back(column); break;
      case Use::Slots: f.slot_labels.push_back(column); break;
      case Use::Label:
      case Use::GroupLabel:
      case Use::Rest:
      case Use::Android: f.rest.push_back(column); break;
    }
  }
  // N comes before FN for the name, as a header's columns by their rank.
  for (auto& columns : f.fields)
    std::stable_sort(columns.begin(), columns.end(), [&](std::size_t a, std::size_t b) {
      return (names[a - 1] == "N") > (names[b - 1] == "N");
    });
  return f;
}

// The decoder of a set, opened if it is not held: in place of the one used
// longest ago once kMostDecoders are. Each spelling of a name in its case
// is one set to iconv.
ValueText::Held* ValueText::find(std::string_view charset) {
  std::string name(charset);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  Held* oldest = nullptr;
  for (Held& h : decoders_) {
    if (h.name == name) {
      h.used = ++uses_;
      return &h;
    }
    if (!oldest || h.used < oldest->used) oldest = &h;
  }
  if (decoders_.size() < kMostDecoders) oldest = &decoders_.emplace_back();
  oldest->decoder.reset();  // before the next is opened
  oldest->decoder = open_decoder(name, *page_);
  oldest->name = std::move(name);
  oldest->used = ++uses_;
  return oldest;
}

bool ValueText::decode(std::string_view bytes, std::string_view charset, std::string& out) {
  // The archive's own set is taken as it is, the five bytes Windows-1252
  // leaves undefined too.
  if (charset != page_charset_) {
    page_charset_.assign(charset);
    is_page_ = contact::find_code_page(charset) == page_;
  }
  if (is_page_) {
    out.assign(bytes);
    return true;
  }
  Held* const held = find(charset);
  if (!held->decoder) return decode(bytes, file_charset_ == charset ? "UTF-8" : file_charset_, out);
  Decoder& d = *held->decoder;
  reset(d);
  // Room for each byte's form, and for the longest form of one character.
  out.assign(bytes.size() * 4 + 64, '\0');
  const Decoded r = csv::decode(d, bytes, true, out.data(), out.size());
  out.resize(r.made);
  if (r.invalid || r.used != bytes.size()) return false;
  if (const std::uint64_t n = counts(d).approximated; n > 0) {
    if (approximated == 0) first_line = line;
    approximated += n;
    fits &= counts(d).fits;
  }
  return true;
}

namespace {

// In a two-byte code page a character's second byte may be a backslash,
// which escapes nothing: it is doubled, so that unescaping gives it back.
// `kept` is scratch space, whose storage is reused.
void keep_second_backslashes(std::string& value, const contact::CodePage& page, std::string& kept) {
  if (!page.two_byte() || value.find('\\') == std::string::npos) return;
  kept.clear();
  kept.reserve(value.size() + 16);
  for (std::size_t i = 0; i < value.size(); ++i) {
    kept += value[i];
    if (!page.leads(static_cast<unsigned char>(value[i])) || i + 1 == value.size()) continue;
    kept += value[++i];
    if (value[i] == '\\') kept += '\\';
  }
  value.swap(kept);
}

}  // namespace

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value with the bytes of X-CSVBOOK-BYTES put back, or nothing.
std::optional<std::string> with_bytes(std::string_view value,
                                      std::span<const std::string> entries) {
  std::string out;
  out.reserve(value.size() + entries.size() * 2);
  for (const std::string& e : entries) {
    const std::size_t dash = e.find('-');
    if (dash == 0 || dash == std::string::npos || (e.size() - dash) % 2 == 0) return std::nullopt;
    std::size_t since = 0;
    for (std::size_t i = 0; i < dash; ++i) {
      if (e[i] < '0' || e[i] > '9' || since > value.size()) return std::nullopt;
      since = since * 10 + static_cast<std::size_t>(e[i] - '0');
    }
    if (since > value.size()) return std::nullopt;
    out.append(value.substr(0, since));
    value.remove_prefix(since);
    for (std::size_t i = dash + 1; i < e.size(); i += 2) {
      const int hi = hex_digit(e[i]), lo = hex_digit(e[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
    }
  }
  return out.append(value);
}

}  // namespace

void put_own_escapes(Property& p) {
  if (p.params.empty()) return;
  for (const Param& param : p.params) {
    if (param.name == "X-CSVBOOK-NAME" && p.name == "FN" && param.values.size() == 1 &&
        same_ignoring_case(param.values[0], "NONE"))
      return p.value.clear();
    if (param.name != "X-CSVBOOK-BYTES") continue;
    if (std::optional<std::string> v = with_bytes(p.value, param.values.taken())) p.value.swap(*v);
    return;
  }
}

namespace {

// What a property's parameters may ask of decode_values, by their names
// alone: an encoding (ENCODING=, or 2.1's bare value), escapes of
// abadump's own (X-CSVBOOK-...). Most properties ask neither.
struct Asks {
  bool encoding = false;
  bool own_escapes = false;
};

Asks asks_of(const Property& p) {
  Asks a;
  for (const Param& param : p.params) {
    const std::string_view name = param.name;
    if (name.empty() || name == "ENCODING")
      a.encoding = true;
    else if (name.starts_with("X-CSVBOOK-"))
      a.own_escapes = true;
  }
  return a;
}

}  // namespace

std::optional<ValueFault> decode_values(Card& card, ValueText& text) {
  const bool v21 = is_version_2_1(card);
  const bool two_byte = text.page().two_byte();
  std::string& bytes = text.decoded;
  for (Property& p : card.properties) {
    if (&p == card.properties.data() + card.size) break;
    const Asks asks = p.decoded ? Asks{true, false} : asks_of(p);
    const bool b64 = !p.decoded && asks.encoding && is_base64(p);
    if (!p.decoded && !b64) {
      if (two_byte) keep_second_backslashes(p.value, text.page(), bytes);
      if (asks.own_escapes) put_own_escapes(p);
      continue;
    }
    if (b64 && !decode_base64(p.value, bytes)) continue;  // not text: left as written
    if (b64) p.value.swap(bytes);
    const std::optional<std::string_view> named = param(p, "CHARSET");
    const std::string_view charset = named ? *named : v21 ? text.file_charset() : "UTF-8";
    text.line = p.line;
    // 2.1 writers on Windows give such bytes in its own set, unnamed, in a
    // file that is all ASCII (and so reads as UTF-8).
    const bool legacy = v21 && !named && same_ignoring_case(charset, "UTF-8");
    if (!text.decode(p.value, charset, bytes) &&
        !(legacy && text.decode(p.value, "WINDOWS-1252", bytes)))
      return ValueFault{p.line, named && open_decoder(std::string(*named)) ? std::string(*named)
                                                                           : std::string(charset)};
    p.value.swap(bytes);
    if (two_byte) keep_second_backslashes(p.value, text.page(), bytes);
    p.decoded = false;
  }
  return std::nullopt;
}

namespace {

// Calls `take` with each group the card's CATEGORIES name, in order;
// `unescaped` gives a value's text, which stays valid while `take` runs.
template <class Unescaped, class Take>
void each_group(const Card& card, std::span<const std::string> categories,
                std::vector<std::string_view>& named, const Unescaped& unescaped,
                const Take& take) {
  for (const Property& p : card.taken()) {
    if (use_of(p) != Use::Categories) continue;
    split_groups(unescaped(std::string_view(p.value)), named, categories);
    for (std::string_view g : named)
      if (!csv::system_group(g)) take(g);
  }
}

}  // namespace

void card_groups(const Card& card, std::vector<std::string>& groups,
                 std::span<const std::string> categories) {
  GroupScratch scratch;
  std::vector<std::string_view> named;
  card_groups(card, named, categories, scratch);
  groups.assign(named.begin(), named.end());
}

void card_groups(const Card& card, std::vector<std::string_view>& groups,
                 std::span<const std::string> categories, GroupScratch& scratch) {
  groups.clear();
  scratch.used = 0;
  const auto unescaped = [&](std::string_view value) {
    if (value.find('\\') == std::string_view::npos) return value;
    if (scratch.used == scratch.texts.size()) scratch.texts.emplace_back();
    std::string& text = scratch.texts[scratch.used++];
    unescape_into(value, text);
    return std::string_view(text);
  };
  each_group(card, categories, scratch.named, unescaped,
             [&](std::string_view g) { groups.push_back(g); });
}

// What reading one card needs besides the builder, reused from card to card
// so that, once it has held a card as large, it allocates nothing.
struct CardScratch {
  struct Address {
    std::vector<std::string_view> parts;
    std::size_t rank = 0;
    std::string_view label;
  };
  // An item group's label: the group in lower case, and where it came, so
  // that the first given for a group is the one found.
  struct GroupLabel {
    std::string_view group;
    std::string_view label;
    std::size_t at = 0;
  };

  std::deque<std::string> texts;  // values unescaped or joined; views into them stay valid
  std::size_t used = 0;
  std::vector<std::string_view> n, org, other;
  std::vector<std::string_view> full_names;  // FN, in card order, but empty ones
  std::vector<std::string> owned_parts;      // a structured value's, as strings
  bool have_n = false, have_org = false, organisation = false;
  std::vector<Address> addresses;
  std::size_t address_count = 0;
  std::optional<std::string_view> label;  // LABEL, where no ADR is given
  const Property* slots = nullptr;        // X-CSVBOOK-SLOTS
  std::vector<GroupLabel> group_labels;   // by group, then as they came
  std::string lowered;
  std::vector<std::string_view> groups, named;
  std::string utf8;  // a label, to read it so
  // The kinds of the labels read lately: reading one by the vocabulary
  // allocates, and a list's labels are few.
  struct LabelKind {
    std::string label;
    PhoneKind kind;
  };
  std::array<LabelKind, 16> label_kinds;
  std::size_t labels_known = 0, next_label = 0;

  std::string& fresh() {
    if (used == texts.size()) texts.emplace_back();
    std::string& s = texts[used++];
    s.clear();
    return s;
  }
  // A text value unescaped: where it holds no backslash, as it is.
  std::string_view text(std::string_view value) {
    if (value.find('\\') == std::string_view::npos) return value;
    std::string& s = fresh();
    unescape_into(value, s);
    return s;
  }
  std::string_view joined(std::span<const std::string_view> parts, std::size_t from) {
    std::string& s = fresh();
    for (std::size_t i = from; i < parts.size(); ++i)
      if (!parts[i].empty()) s.append(s.empty() ? "" : ", ").append(parts[i]);
    return s;
  }
  // A structured value's parts as strings, whose storage is reused.
  std::span<const std::string> parts_of(std::string_view value) {
    split(value, other);
    if (owned_parts.size() < other.size()) owned_parts.resize(other.size());
    for (std::size_t i = 0; i < other.size(); ++i) owned_parts[i].assign(other[i]);
    return {owned_parts.data(), other.size()};
  }
  // A structured value split at its semicolons that no backslash escapes,
  // each part unescaped, as split_structured_into splits it: a part without
  // a backslash is a view into the value.
  void split(std::string_view value, std::vector<std::string_view>& parts) {
    parts.clear();
    std::size_t start = 0;
    bool escaped = false;  // the part holds a backslash
    const auto take = [&](std::size_t end) {
      const std::string_view part = value.substr(start, end - start);
      if (!escaped) {
        parts.push_back(part);
      } else {
        std::string& s = fresh();
        unescape_into(part, s);
        parts.push_back(s);
      }
      start = end + 1;
      escaped = false;
    };
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == ';') {
        take(i);
      } else if (value[i] == '\\') {
        // What follows it is escaped; the last byte, it stays.
        if (i + 1 < value.size()) ++i;
        escaped = true;
      }
    }
    take(value.size());
  }
};

namespace {

// Where the values that go to the note stand among each other, as their
// lines are written: the parts of N, FN, the units of ORG, the addresses,
// the phones past the slots, the categories past the first, then the
// others in card order.
struct Place {
  static constexpr std::uint32_t NameParts = 0, FullName = 1, Units = 2, Addresses = 3, Phones = 4,
                                 Categories = 5, InOrder = 6;
};

std::uint32_t row_of(const PropertyRule& r) {
  return static_cast<std::uint32_t>(&r - kProperties.data());
}

// X-CSVBOOK-SLOTS: "Work,Home,Fax,Other,E-mail;1", the labels of the five
// slots and the one shown.
void take_slots(std::string_view value, CardScratch& s, contact::Builder& b) {
  std::vector<std::string_view>& parts = s.other;
  s.split(value, parts);
  std::size_t slot = 0;
  std::string_view labels = parts.empty() ? std::string_view() : parts[0];
  while (slot < contact::kSlots && !labels.empty()) {
    const std::size_t end = std::min(labels.find(','), labels.size());
    const std::string_view name = trim_spaces(labels.substr(0, end));
    for (std::size_t l = 0; l < contact::kLabelCount; ++l)
      if (same_ignoring_case(name, contact::kLabelNames[l]))
        b.slot_label(slot, static_cast<std::uint8_t>(l));
    ++slot;
    labels.remove_prefix(std::min(end + 1, labels.size()));
  }
  if (parts.size() > 1 && parts[1].size() == 1 && parts[1][0] >= '1' && parts[1][0] <= '5')
    b.show(static_cast<std::uint8_t>(parts[1][0] - '0'));
}

// A 4.0 phone may be a URI: its number without the scheme.
std::string_view phone_number(std::string_view value) {
  if (value.size() > 4 && same_ignoring_case(value.substr(0, 4), "tel:")) value.remove_prefix(4);
  return value;
}

// What a property's parameters say of it, read once: the types of
// kTypeWords it names (as has_type finds them), whether a PREF parameter
// is there, and its own slot.
struct Types {
  std::uint32_t named = 0;
  bool pref = false;
  std::optional<std::string_view> slot;  // X-CSVBOOK-SLOT
};

constexpr std::size_t kShortestType = [] {
  std::size_t shortest = kTypeWords[0].size();
  for (std::string_view w : kTypeWords) shortest = std::min(shortest, w.size());
  return shortest;
}();
constexpr std::size_t kLongestType = [] {
  std::size_t longest = 0;
  for (std::string_view w : kTypeWords) longest = std::max(longest, w.size());
  return longest;
}();

// The bit of a type (blanks at its ends aside), or 0 for one the tables do
// not ask.
std::uint32_t type_named(std::string_view word) {
  if (!word.empty() && (word.front() == ' ' || word.back() == ' ')) word = trim_spaces(word);
  if (word.size() > kLongestType || word.size() < kShortestType) return 0;
  for (std::size_t i = 0; i < kTypeWords.size(); ++i)
    if (same_ignoring_case(word, kTypeWords[i])) return std::uint32_t{1} << i;
  return 0;
}

Types types_of(const Property& p) {
  Types t;
  for (const Param& param : p.params) {
    const std::string_view name = param.name;
    if (!name.empty() && name != "TYPE") {
      if (name == "PREF") t.pref = true;
      if (!t.slot && name == "X-CSVBOOK-SLOT" && !param.values.empty()) t.slot = param.values[0];
      continue;
    }
    // A quoted value lists its types too: TYPE="work,voice".
    for (const std::string_view v : param.values) {
      std::size_t start = 0;
      for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] == ',') {
          t.named |= type_named(v.substr(start, i - start));
          start = i + 1;
        }
      if (start < v.size()) t.named |= type_named(v.substr(start));
    }
  }
  return t;
}

// The bits of the tables' types, found as the program is compiled.
template <class Row, std::size_t N, class Type>
constexpr std::array<std::uint32_t, N> type_bits(const std::array<Row, N>& rows, Type type) {
  std::array<std::uint32_t, N> bits{};
  for (std::size_t i = 0; i < N; ++i) bits[i] = type_bit(type(rows[i]));
  return bits;
}
constexpr auto kTelKindBits = type_bits(kTelKinds, [](const auto& r) { return r.first; });
constexpr auto kOwnedLabelBits =
    type_bits(kOwnedLabels, [](const OwnedLabel& o) { return o.owner; });
constexpr auto kAddressTypeBits = type_bits(kAddressTypes, [](const auto& r) { return r.first; });
constexpr std::uint32_t kPrefBit = type_bit("PREF");

bool is_ascii(std::string_view text) {
  for (const char c : text)
    if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The vocabulary that phones' labels are read by: a constant table, built
// the first time a card needs it (some 12 M instructions) and then shared,
// only read, by every converter of the run, however many threads and
// stretches it has.
const csv::Vocabulary& label_words() {
  static const csv::Vocabulary words;
  return words;
}

// The kind a phone's label says, in any language of the lists' vocabulary
// ("Mobile", "Handy", "Celular") or as exporters name their columns, or
// Other.
PhoneKind read_label(std::string_view label, CardScratch& s, const contact::CodePage& page) {
  // Every code page gives ASCII as it is.
  std::string_view utf8 = label;
  if (!is_ascii(label)) utf8 = s.utf8 = contact::utf8_from_code_page(label, page);
  if (const std::optional<csv::Reading> r = label_words().read(utf8)) {
    const std::optional<csv::Feed> f = csv::word_feed(r->what, *r);
    if (f && f->kind == csv::Feed::Kind::Phone) return static_cast<PhoneKind>(f->part);
  }
  // The words that name a kind in exporters' own names ("Main", "Primary").
  return csv::phone_kind(label);
}

PhoneKind kind_of_label(std::string_view label, CardScratch& s, const contact::CodePage& page) {
  if (label.empty()) return PhoneKind::Other;
  for (std::size_t i = 0; i < s.labels_known; ++i)
    if (s.label_kinds[i].label == label) return s.label_kinds[i].kind;
  const PhoneKind kind = read_label(label, s, page);
  // The oldest known gives way.
  const std::size_t at = s.next_label;
  s.next_label = (at + 1) % s.label_kinds.size();
  s.labels_known = std::max(s.labels_known, at + 1);
  s.label_kinds[at].label.assign(label);
  s.label_kinds[at].kind = kind;
  return kind;
}

// Apple's item groups: the label that names each, the first given for it,
// by the group in lower case (a card may have a great many).
void read_group_labels(std::span<const Property> props, CardScratch& s) {
  s.group_labels.clear();
  for (std::size_t at = 0; at < props.size(); ++at) {
    const Property& p = props[at];
    if (p.group.empty() || use_of(p) != Use::GroupLabel) continue;
    std::string& group = s.fresh();
    group.assign(std::string_view(p.group));
    for (char& c : group) c = ascii_lower(c);
    s.group_labels.push_back({group, s.text(p.value), at});
  }
  std::sort(s.group_labels.begin(), s.group_labels.end(),
            [](const CardScratch::GroupLabel& a, const CardScratch::GroupLabel& b) {
              return a.group != b.group ? a.group < b.group : a.at < b.at;
            });
}

// The label of the item group a property belongs to ("item1.X-ABLabel").
std::string_view label_of_group(const Property& p, CardScratch& s) {
  if (p.group.empty() || s.group_labels.empty()) return {};
  s.lowered.assign(std::string_view(p.group));
  for (char& c : s.lowered) c = ascii_lower(c);
  const std::string_view group = s.lowered;
  const auto at = std::lower_bound(
      s.group_labels.begin(), s.group_labels.end(), group,
      [](const CardScratch::GroupLabel& g, std::string_view key) { return g.group < key; });
  return at == s.group_labels.end() || at->group != group ? std::string_view()
                                                          : label_text(at->label);
}

void take_phone(const Property& p, const PropertyRule& r, std::string_view group_label,
                CardScratch& s, contact::Builder& b, const contact::CodePage& page) {
  contact::Phone phone;
  phone.value = s.text(r.use == Use::Phone ? phone_number(p.value) : std::string_view(p.value));
  if (phone.value.empty()) return;
  const Types t = types_of(p);
  phone.kind = PhoneKind::Email;
  if (r.use == Use::Phone) {
    std::size_t k = 0;
    while (k < kTelKinds.size() && (t.named & kTelKindBits[k]) == 0) ++k;
    phone.kind = k < kTelKinds.size() ? kTelKinds[k].second : kind_of_label(group_label, s, page);
  }
  phone.preferred = (t.named & kPrefBit) != 0 || t.pref;
  if (t.slot && t.slot->size() == 1 && (*t.slot)[0] >= '1' && (*t.slot)[0] <= '5')
    phone.slot = static_cast<std::uint8_t>((*t.slot)[0] - '0');
  std::string_view label = group_label;
  if (label.empty()) {
    label = contact::kLabelNames[label_of(phone.kind)];
    for (std::size_t o = 0; o < kOwnedLabels.size(); ++o)
      if (kOwnedLabels[o].kind == phone.kind && (t.named & kOwnedLabelBits[o]) != 0) {
        label = kOwnedLabels[o].label;
        break;
      }
  }
  phone.origin = {label, Place::Phones, row_of(r)};
  b.phone(phone);
}

void take_address(const Property& p, std::string_view label, std::string_view group_label,
                  CardScratch& s) {
  if (s.address_count == s.addresses.size()) s.addresses.emplace_back();
  CardScratch::Address& a = s.addresses[s.address_count];
  s.split(p.value, a.parts);
  a.parts.resize(std::max<std::size_t>(a.parts.size(), 7));
  if (std::all_of(a.parts.begin(), a.parts.end(), [](std::string_view t) { return t.empty(); }))
    return;
  ++s.address_count;
  a.rank = kAddressTypes.size();
  a.label = group_label.empty() ? label : group_label;
  const Types t = types_of(p);
  for (std::size_t k = 0; k < kAddressTypes.size(); ++k)
    if ((t.named & kAddressTypeBits[k]) != 0) {
      a.rank = k;
      if (group_label.empty()) a.label = kAddressTypes[k].second;
      break;
    }
}

// N, ORG: the first gives the fields, any other goes to the note.
void take_structured(const Property& p, bool& have, std::vector<std::string_view>& parts,
                     const contact::Origin& o, CardScratch& s, contact::Builder& b) {
  if (!have) {
    have = true;
    s.split(p.value, parts);
    return;
  }
  s.split(p.value, s.other);
  b.note(s.joined(s.other, 0), o);
}

// One property of the card, by its use.
void take_property(const Property& p, std::size_t at, CardScratch& s, contact::Builder& b,
                   const contact::CodePage& page) {
  const PropertyRule* r = rule_of(p);
  const std::string_view group_label = label_of_group(p, s);
  const std::string_view l = !group_label.empty() ? group_label
                             : r                  ? r->label
                                                  : std::string_view(p.name);
  const std::uint32_t row = r ? row_of(*r) : static_cast<std::uint32_t>(kPropertyRows - 1);
  const contact::Origin o{l, static_cast<std::uint32_t>(Place::InOrder + at), row};
  const auto field = [&](std::size_t k) { b.field(k, s.text(p.value), o); };
  switch (r ? r->use : Use::Rest) {
    case Use::PassOver:
    case Use::Version:
    case Use::GroupLabel:
    case Use::Categories: break;
    case Use::Kind:
      s.organisation = s.organisation || same_ignoring_case(trim_spaces(p.value), "org");
      break;
    case Use::Name: take_structured(p, s.have_n, s.n, o, s, b); break;
    case Use::Company: take_structured(p, s.have_org, s.org, o, s, b); break;
    case Use::FullName:
      // The builder passes an empty one over.
      if (const std::string_view f = s.text(p.value); !f.empty()) s.full_names.push_back(f);
      break;
    case Use::Title: field(contact::kTitle); break;
    case Use::Note: field(contact::kNote); break;
    case Use::Custom:
      field(contact::kCustom1 + static_cast<std::size_t>(std::string_view(p.name).back() - '1'));
      break;
    case Use::Phone:
    case Use::Email: take_phone(p, *r, group_label, s, b, page); break;
    case Use::Address: take_address(p, l, group_label, s); break;
    case Use::Label:
      if (!s.label) s.label = s.text(p.value);
      break;
    case Use::Class: {
      const std::string_view v = trim_spaces(p.value);
      if (same_ignoring_case(v, "PRIVATE") || same_ignoring_case(v, "CONFIDENTIAL"))
        b.field(contact::kPrivate, "1", o);
      else if (!same_ignoring_case(v, "PUBLIC"))
        b.note(s.text(p.value), o);
      break;
    }
    case Use::Slots: s.slots = &p; break;
    case Use::Rest: b.note(s.text(p.value), o); break;
    case Use::Android:
      if (std::optional<csv::AndroidValue> a = csv::android_custom(s.parts_of(p.value))) {
        std::string& label = s.fresh();
        label = std::move(a->label);
        std::string& value = s.fresh();
        value = std::move(a->value);
        b.note(value, {label, o.order, o.source});
      }
      break;
  }
}

// The address that gives the fields: the first of the best rank. The
// others go to the note by rank, in card order within one.
void take_addresses(CardScratch& s, contact::Builder& b) {
  const auto origin = [](std::string_view label) {
    return contact::Origin{label, Place::Addresses, kRowAdr};
  };
  if (s.address_count == 0) {
    if (s.label) b.note(*s.label, {"Address", Place::Addresses, kRowLabel});
    return;
  }
  std::size_t first = 0;
  for (std::size_t i = 1; i < s.address_count; ++i)
    if (s.addresses[i].rank < s.addresses[first].rank) first = i;
  const std::vector<std::string_view>& a = s.addresses[first].parts;
  std::string_view street = a[2];
  if (!a[1].empty()) {
    std::string& joined = s.fresh();
    joined.assign(a[2]).append(a[2].empty() ? "" : "\n").append(a[1]);
    street = joined;
  }
  b.field(contact::kAddress, street, {});
  for (std::size_t k = 0; k < 4; ++k) b.field(contact::kCity + k, a[3 + k], {});
  b.note(a[0], origin(kPoBox));
  for (std::size_t rank = 0; rank <= kAddressTypes.size(); ++rank)
    for (std::size_t i = 0; i < s.address_count; ++i)
      if (i != first && s.addresses[i].rank == rank)
        b.note(s.joined(s.addresses[i].parts, 0), origin(s.addresses[i].label));
}

// Whether a full name is the given name, a space and the family name: the
// builder leaves such a name out of the note for certain (its every word is
// among the record's names), after a search of its words that this spares.
bool joins_names(std::string_view full, std::string_view family, std::string_view given) {
  return !family.empty() && !given.empty() && full.size() == given.size() + 1 + family.size() &&
         full[given.size()] == ' ' && full.substr(0, given.size()) == given &&
         full.substr(given.size() + 1) == family;
}

// The full names, once N is known. The builder notes the first it is given
// after the others (the first is the name where N gives none), so that the
// lines come as FN 2 to n, then FN 1. Those it would leave out as they
// join N's names are not handed to it, and the rest so that its lines keep
// that order: the last of them first.
void take_full_names(CardScratch& s, contact::Builder& b) {
  const std::vector<std::string_view>& full = s.full_names;
  const std::string_view family = s.n[0], given = s.n[1];
  const contact::Origin o{"Full name", Place::FullName, kRowFn};
  std::vector<std::string_view>& lines = s.other;  // as the note would hold them
  lines.clear();
  bool passed = false;
  for (std::size_t i = 1; i <= full.size(); ++i) {
    const std::string_view f = full[i % full.size()];
    if (joins_names(f, family, given))
      passed = true;
    else
      lines.push_back(f);
  }
  if (!passed) {
    for (const std::string_view f : full) b.full_name(f, o);
    return;
  }
  if (lines.empty()) return;
  b.full_name(lines.back(), o);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) b.full_name(lines[i], o);
}

// The names, company and address the card's first N, ORG and ADR give.
void take_firsts(CardScratch& s, contact::Builder& b) {
  s.n.resize(std::max<std::size_t>(s.n.size(), 5));
  b.field(contact::kName, s.n[0], {});
  b.field(contact::kFirst, s.n[1], {});
  for (std::size_t k = 2; k < s.n.size(); ++k)
    b.name_part(s.n[k], {k < kNameParts.size() ? kNameParts[k] : "Name", Place::NameParts, kRowN});
  if (!s.org.empty()) b.field(contact::kCompany, s.org[0], {});
  if (s.org.size() > 1) b.note(s.joined(s.org, 1), {kUnits, Place::Units, kRowOrg});
  // An organisation's card: KIND:org, or an empty N beside an ORG.
  if (s.organisation || (s.have_n && s.have_org && s.n[0].empty() && s.n[1].empty()))
    b.organisation();
  take_addresses(s, b);
  take_full_names(s, b);
}

CardScratch& scratch_of(CardContact& out) {
  if (!out.scratch) out.scratch = std::make_shared<CardScratch>();
  return *out.scratch;
}

}  // namespace

void card_contact(const Card& card, std::span<const std::string> categories, bool keep_rest,
                  CardContact& out, NoteTally& tally, const contact::CodePage& page) {
  CardScratch& s = scratch_of(out);
  contact::Builder& b = out.builder;
  b.begin(categories, keep_rest);
  s.used = 0;
  s.have_n = s.have_org = s.organisation = false;
  s.n.clear();
  s.org.clear();
  s.address_count = 0;
  s.label.reset();
  s.slots = nullptr;
  s.full_names.clear();
  s.groups.clear();
  each_group(
      card, categories, s.named, [&](std::string_view value) { return s.text(value); },
      [&](std::string_view g) { s.groups.push_back(g); });
  out.groups = s.groups;
  const std::span<const Property> props = card.taken();
  read_group_labels(props, s);
  for (std::size_t at = 0; at < props.size(); ++at) take_property(props[at], at, s, b, page);
  take_firsts(s, b);
  if (s.slots) take_slots(s.slots->value, s, b);
  b.groups(s.groups, {"Categories", Place::Categories, kRowCategories});
  // Lines that went unread, their pool full, cut the note as its length
  // does (with -n, it would not have held them).
  const std::uint64_t cut_before = tally.cut;
  b.finish(out.texts, out.extras, tally, page);
  if (keep_rest && card.dropped > 0 && tally.cut == cut_before) ++tally.cut;
}

}  // namespace vcard
