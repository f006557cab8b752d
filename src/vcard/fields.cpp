#include "vcard/fields.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <unordered_map>
#include <unordered_set>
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
    PropertyRule{"KIND", Use::PassOver, ""},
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
};
static_assert(kProperties.size() <= kPropertyRows);
inline constexpr std::uint8_t kOtherKind = 0xFF;

// The rule of a property its reader classified, else by its name.
const PropertyRule* rule_of(std::string_view name);
const PropertyRule* rule_of(const Property& p) {
  if (p.kind == 0) return rule_of(p.name);
  return p.kind == kOtherKind ? nullptr : &kProperties[p.kind - 1];
}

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

const PropertyRule* rule_of(std::string_view name) {
  for (std::size_t at = name_hash(name); kHashedRows[at] != 0xFF; at = (at + 1) % kBuckets)
    if (kProperties[kHashedRows[at]].name == name) return &kProperties[kHashedRows[at]];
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

// An address's rank among the others by its type: work, home, the rest.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kAddressTypes = {{
    {"WORK", "Work address"},
    {"HOME", "Home address"},
}};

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
    if (p.name == "VERSION") return trim_spaces(p.value) == "2.1";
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
      case Use::Version: break;
      case Use::Name: field(1), field(2); break;
      case Use::FullName: field(1); break;
      case Use::Company: field(4); break;
      case Use::Title: field(3); break;
      case Use::Phone:
      case Use::Email: f.phones.push_back(column); break;
      case Use::Address:
        for (std::size_t k = 10; k <= 14; ++k) field(k);
        break;
      case Use::Note: field(15); break;
      case Use::Class: field(16); break;
      case Use::Custom: field(17 + static_cast<std::size_t>(names[i].back() - '1')); break;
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
  if (contact::find_code_page(charset) == page_) {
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
void keep_second_backslashes(std::string& value, const contact::CodePage& page) {
  if (!page.two_byte() || value.find('\\') == std::string::npos) return;
  std::string kept;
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

std::optional<ValueFault> decode_values(Card& card, ValueText& text) {
  const bool v21 = is_version_2_1(card);
  std::string bytes;
  for (Property& p : card.properties) {
    if (&p == card.properties.data() + card.size) break;
    const bool b64 = !p.decoded && is_base64(p);
    if (!p.decoded && !b64) {
      keep_second_backslashes(p.value, text.page());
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
    keep_second_backslashes(p.value, text.page());
    p.decoded = false;
  }
  return std::nullopt;
}

void card_groups(const Card& card, std::vector<std::string>& groups,
                 std::span<const std::string> categories) {
  groups.clear();
  std::vector<std::string_view> named;
  for (const Property& p : card.taken()) {
    if (p.name != "CATEGORIES") continue;
    const std::string value = unescape(p.value);
    split_groups(value, named, categories);
    for (std::string_view g : named)
      if (!csv::system_group(g)) groups.emplace_back(g);
  }
}

namespace {

struct CardPhone {
  std::string value;
  PhoneKind kind = PhoneKind::Other;
  bool preferred = false;
  std::size_t slot = 0;    // X-CSVBOOK-SLOT: its slot, from 1
  std::string_view label;  // its group's, for the note
};

struct CardAddress {
  std::vector<std::string> parts;
  std::size_t rank = 0;
  std::string_view label;
};

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The note's lines of values with no place of their own, in card order.
class Rest {
 public:
  Rest(const CardContact& out, NoteTally& tally, bool keep)
      : out_(out), tally_(tally), keep_(keep) {}

  void add(std::string_view label, std::string_view value, std::size_t row) {
    if (!keep_ || trim_spaces(value).empty() || held(value) || csv::bare_reference(value)) return;
    lines_.append(lines_.empty() ? "" : "\n").append(label).append(": ").append(value);
    noted_.emplace(value);
    ++tally_.values;
    if (tally_.columns.size() <= row) tally_.columns.resize(row + 1);
    tally_.columns[row] = true;
  }
  const std::string& lines() const { return lines_; }

 private:
  bool held(std::string_view value) const {
    for (std::size_t k = 1; k <= contact::kFields; ++k)
      if (out_.texts[k] == value) return true;
    return noted_.contains(value);
  }
  const CardContact& out_;
  NoteTally& tally_;
  bool keep_;
  std::string lines_;
  // A card may give a great many values: they are found by their hash.
  std::unordered_set<std::string, TextHash, std::equal_to<>> noted_;
};

// Whether every word of `full` is a word of N's parts or of an e-mail
// address of the card's.
bool restates(std::string_view full, const std::vector<std::string>& n,
              const std::vector<CardPhone>& phones) {
  std::vector<std::string_view> known(n.begin(), n.end());
  for (const CardPhone& p : phones)
    if (p.kind == PhoneKind::Email) known.push_back(p.value);
  return csv::name_adds_nothing(full, known);
}

std::size_t row_of(std::string_view name) { return property_row(name).value_or(kPropertyRows - 1); }

// The phones fill the slots: those a slot is given for go there, the others
// kind by kind, in card order within a kind; past five, to the note.
void place_card_phones(std::vector<CardPhone>& phones, CardContact& out, Rest& rest) {
  std::array<bool, contact::kSlots> held{};
  std::uint8_t shown = 0;
  const auto put = [&](CardPhone& p, std::size_t s) {
    held[s] = true;
    out.texts[5 + s] = std::move(p.value);
    out.extras.labels[s] = label_of(p.kind);
    if (p.preferred && shown == 0) shown = static_cast<std::uint8_t>(s + 1);
  };
  std::vector<CardPhone*> by_kind;
  for (CardPhone& p : phones) {
    if (p.slot >= 1 && p.slot <= contact::kSlots && !held[p.slot - 1])
      put(p, p.slot - 1);
    else
      by_kind.push_back(&p);
  }
  std::stable_sort(by_kind.begin(), by_kind.end(),
                   [](const CardPhone* a, const CardPhone* b) { return a->kind < b->kind; });
  for (CardPhone* p : by_kind) {
    bool same = false;
    std::size_t free = contact::kSlots;
    for (std::size_t s = contact::kSlots; s-- > 0;) {
      if (held[s] && out.texts[5 + s] == p->value) same = true;
      if (!held[s]) free = s;
    }
    if (same) continue;
    if (free == contact::kSlots) {
      const std::string_view label =
          p->label.empty() ? contact::kLabelNames[label_of(p->kind)] : p->label;
      rest.add(label, p->value, row_of(p->kind == PhoneKind::Email ? "EMAIL" : "TEL"));
      continue;
    }
    put(*p, free);
  }
  for (std::size_t s = 0; s < contact::kSlots && shown == 0; ++s)
    if (held[s]) shown = static_cast<std::uint8_t>(s + 1);
  out.extras.shown = shown == 0 ? 1 : shown;
}

// X-CSVBOOK-SLOTS: "Work,Home,Fax,Other,E-mail;1", the labels of the five
// slots and the one shown.
void take_slots(std::string_view value, contact::Extras& extras) {
  const std::vector<std::string> parts = split_structured(value);
  std::size_t s = 0;
  std::string_view labels = parts[0];
  while (s < contact::kSlots && !labels.empty()) {
    const std::size_t end = std::min(labels.find(','), labels.size());
    const std::string_view name = trim_spaces(labels.substr(0, end));
    for (std::size_t l = 0; l < contact::kLabelCount; ++l)
      if (same_ignoring_case(name, contact::kLabelNames[l]))
        extras.labels[s] = static_cast<std::uint8_t>(l);
    ++s;
    labels.remove_prefix(std::min(end + 1, labels.size()));
  }
  if (parts.size() > 1 && parts[1].size() == 1 && parts[1][0] >= '1' && parts[1][0] <= '5')
    extras.shown = static_cast<std::uint8_t>(parts[1][0] - '0');
}

// A 4.0 phone may be a URI: its number without the scheme.
std::string_view phone_number(std::string_view value) {
  if (value.size() > 4 && same_ignoring_case(value.substr(0, 4), "tel:")) value.remove_prefix(4);
  return value;
}

bool is_preferred(const Property& p) {
  if (has_type(p, "PREF")) return true;
  for (const Param& param : p.params)
    if (param.name == "PREF") return true;
  return false;
}

std::string joined(const std::vector<std::string>& parts, std::size_t from) {
  std::string s;
  for (std::size_t i = from; i < parts.size(); ++i)
    if (!parts[i].empty()) s.append(s.empty() ? "" : ", ").append(parts[i]);
  return s;
}

}  // namespace

void card_contact(const Card& card, std::span<const std::string> categories, bool keep_rest,
                  CardContact& out, NoteTally& tally, const contact::CodePage& page) {
  for (std::string& t : out.texts) t.clear();
  out.extras = {};
  // Lines that went unread, their pool full, cut the note as its length
  // does (with -n, it would not have held them).
  const std::uint64_t cut_before = tally.cut;
  const auto count_dropped = [&] {
    if (keep_rest && card.dropped > 0 && tally.cut == cut_before) ++tally.cut;
  };
  card_groups(card, out.groups, categories);
  const std::span<const Property> props = card.taken();

  // Apple's item groups: the label that names each, the first given for
  // it, by the group in lower case (a card may have a great many).
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> group_labels;
  std::string lowered;
  for (const Property& p : props)
    if (p.name == "X-ABLABEL" && !p.group.empty())
      group_labels.try_emplace(ascii_lowered(p.group), unescape(p.value));
  const auto label_of_group = [&](const Property& p) -> std::string_view {
    if (p.group.empty() || group_labels.empty()) return {};
    lowered = ascii_lowered(p.group);
    const auto at = group_labels.find(std::string_view(lowered));
    return at == group_labels.end() ? std::string_view() : label_text(at->second);
  };

  std::vector<std::string>& n = out.scratch.n;
  std::string& full = out.scratch.full;
  std::vector<std::string>& org = out.scratch.org;
  n.clear();
  full.clear();
  org.clear();
  std::vector<CardPhone> phones;
  std::vector<CardAddress> addresses;
  std::vector<std::pair<std::string, std::size_t>> later;  // values for the note, in card order
  std::vector<std::string_view> later_labels;
  std::deque<std::string> own_labels;  // labels a value gives itself, which later_labels view
  std::optional<std::string> label;    // LABEL, where no ADR is given
  const Property* slots = nullptr;     // X-CSVBOOK-SLOTS, said once the phones are placed
  bool have_n = false, have_full = false, have_org = false;
  const auto to_note = [&](std::string_view l, std::string value, std::size_t row) {
    later.emplace_back(std::move(value), row);
    later_labels.push_back(l);
  };
  // A structured value: the first of its property gives the fields, any
  // other goes to the note.
  const auto first_or_note = [&](bool& have, std::vector<std::string>& parts, const Property& p,
                                 std::string_view l, std::size_t row) {
    if (have) return to_note(l, joined(split_structured(p.value), 0), row);
    have = true;
    split_structured_into(p.value, parts);
  };
  for (const Property& p : props) {
    const PropertyRule* r = rule_of(p);
    const std::string_view group_label = label_of_group(p);
    const std::string_view l = !group_label.empty() ? group_label : r ? r->label : p.name;
    const std::size_t row =
        r ? static_cast<std::size_t>(r - kProperties.data()) : kPropertyRows - 1;
    switch (r ? r->use : Use::Rest) {
      case Use::PassOver:
      case Use::Version:
      case Use::GroupLabel:
      case Use::Categories: break;
      case Use::Name: first_or_note(have_n, n, p, l, row); break;
      case Use::FullName:
        if (have_full)
          to_note(l, unescape(p.value), row);
        else
          have_full = true, unescape_into(p.value, full);
        break;
      case Use::Company: first_or_note(have_org, org, p, l, row); break;
      case Use::Title:
      case Use::Note:
      case Use::Custom: {
        const std::size_t k = r->use == Use::Title ? 3
                              : r->use == Use::Note
                                  ? 15
                                  : 17 + static_cast<std::size_t>(p.name.back() - '1');
        if (out.texts[k].empty())
          unescape_into(p.value, out.texts[k]);
        else
          to_note(l, unescape(p.value), row);
        break;
      }
      case Use::Phone:
      case Use::Email: {
        CardPhone phone;
        phone.value = unescape(r->use == Use::Phone ? phone_number(p.value) : p.value);
        if (phone.value.empty()) break;
        phone.kind = PhoneKind::Email;
        if (r->use == Use::Phone) {
          phone.kind = PhoneKind::Other;
          for (const auto& [type, kind] : kTelKinds)
            if (has_type(p, type)) {
              phone.kind = kind;
              break;
            }
        }
        phone.preferred = is_preferred(p);
        if (const std::optional<std::string_view> slot = param(p, "X-CSVBOOK-SLOT");
            slot && slot->size() == 1)
          phone.slot = static_cast<std::size_t>((*slot)[0] - '0');
        phone.label = group_label;
        phones.push_back(std::move(phone));
        break;
      }
      case Use::Address: {
        CardAddress a;
        a.parts = split_structured(p.value);
        a.parts.resize(std::max<std::size_t>(a.parts.size(), 7));
        if (std::all_of(a.parts.begin(), a.parts.end(),
                        [](const std::string& s) { return s.empty(); }))
          break;
        a.rank = kAddressTypes.size();
        a.label = group_label.empty() ? l : group_label;
        for (std::size_t t = 0; t < kAddressTypes.size(); ++t)
          if (has_type(p, kAddressTypes[t].first)) {
            a.rank = t;
            if (group_label.empty()) a.label = kAddressTypes[t].second;
            break;
          }
        addresses.push_back(std::move(a));
        break;
      }
      case Use::Label:
        if (!label) label = unescape(p.value);
        break;
      case Use::Class: {
        const std::string_view v = trim_spaces(p.value);
        if (same_ignoring_case(v, "PRIVATE") || same_ignoring_case(v, "CONFIDENTIAL"))
          out.texts[contact::kPrivate] = "1";
        else if (!same_ignoring_case(v, "PUBLIC"))
          to_note(l, unescape(p.value), row);
        break;
      }
      case Use::Slots: slots = &p; break;
      case Use::Rest: to_note(l, unescape(p.value), row); break;
      case Use::Android:
        if (std::optional<csv::AndroidValue> a = csv::android_custom(split_structured(p.value)))
          to_note(own_labels.emplace_back(std::move(a->label)), std::move(a->value), row);
        break;
    }
  }

  n.resize(std::max<std::size_t>(n.size(), 5));
  out.texts[1] = n[0];
  out.texts[2] = n[1];
  if (out.texts[1].empty() && out.texts[2].empty()) out.texts[1] = full;
  if (!org.empty()) out.texts[4] = org[0];
  std::stable_sort(addresses.begin(), addresses.end(),
                   [](const CardAddress& a, const CardAddress& b) { return a.rank < b.rank; });
  if (!addresses.empty()) {
    const std::vector<std::string>& a = addresses[0].parts;
    out.texts[10] = a[2];
    if (!a[1].empty()) out.texts[10].append(out.texts[10].empty() ? "" : "\n").append(a[1]);
    for (std::size_t k = 0; k < 4; ++k) out.texts[11 + k] = a[3 + k];
  }

  Rest rest(out, tally, keep_rest);
  for (std::size_t k = 2; k < n.size(); ++k)
    rest.add(k < kNameParts.size() ? kNameParts[k] : "Name", n[k], row_of("N"));
  if (!out.texts[1].empty() && !out.texts[2].empty() && !restates(full, n, phones))
    rest.add("Full name", full, row_of("FN"));
  else if (out.texts[1] != full && !restates(full, n, phones))
    rest.add("Full name", full, row_of("FN"));
  if (org.size() > 1) rest.add(kUnits, joined(org, 1), row_of("ORG"));
  if (!addresses.empty()) {
    rest.add(kPoBox, addresses[0].parts[0], row_of("ADR"));
    for (std::size_t i = 1; i < addresses.size(); ++i)
      rest.add(addresses[i].label, joined(addresses[i].parts, 0), row_of("ADR"));
  } else if (label) {
    rest.add("Address", *label, row_of("LABEL"));
  }
  place_card_phones(phones, out, rest);
  if (slots) take_slots(slots->value, out.extras);
  out.extras.category = out.groups.empty() ? 1 : category_entry(out.groups[0], categories);
  const bool first_kept = out.extras.category != 0;
  if (out.extras.category == 0) out.extras.category = 1;
  for (std::size_t g = first_kept ? 1 : 0; g < out.groups.size(); ++g)
    rest.add("Categories", out.groups[g], row_of("CATEGORIES"));
  for (std::size_t i = 0; i < later.size(); ++i)
    rest.add(later_labels[i], later[i].first, later[i].second);
  if (!rest.lines().empty()) {
    std::string& note = out.texts[15];
    if (!note.empty()) note.append("\n\n");
    note.append(rest.lines());
    cut_note(note, tally, page);
  }
  count_dropped();
}

}  // namespace vcard
