#include "csv/names.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <utility>

#include "csv/columns.hpp"

namespace csv {

namespace {

// The exporters' names for each contact field, in the order they are
// preferred, compared without regard to case and with the spaces at both
// ends dropped. Adding an exporter's name is adding it to its row.
struct NameRow {
  int field;
  std::string_view names;  // separated by '|'
};

constexpr NameRow kNameTable[] = {
    {1, "last name|family name|surname"},
    {2, "first name|given name"},
    {3, "job title|organization title|organization 1 - title"},
    {4, "company|organization|organisation|organization name|organization 1 - name"},
    {5, "business phone|business phone 2|work phone|company main phone"},
    {6, "home phone|home phone 2"},
    {7, "business fax|home fax|other fax|fax|fax number"},
    {8,
     "mobile phone|mobile|mobile number|cell phone|other phone|pager|pager number|primary phone|"
     "car phone"},
    {9,
     "e-mail address|e-mail|email|email address|primary email|e-mail 2 address|e-mail 3 address|"
     "secondary email"},
    {10, "address|street|business street|home street|other street|work address|home address"},
    {11, "city|business city|home city|other city|work city"},
    {12, "state|region|province|business state|home state|other state|work state"},
    {13,
     "zip|zip code|postal code|postcode|business postal code|home postal code|other postal code|"
     "work zipcode|home zipcode"},
    {14,
     "country|country/region|business country/region|home country/region|other country/region|"
     "work country|home country"},
    {15, "note|notes"},
    {16, "private"},
    {17, "custom 1|user 1"},
    {18, "custom 2|user 2"},
    {19, "custom 3|user 3"},
    {20, "custom 4|user 4"},
};

// For name, but only when a record has no last and no first name.
constexpr std::string_view kFullNames = "display name|full name|file as";

// The parts of a numbered address, "address N - street" and so on.
constexpr std::string_view kNumberedAddress[] = {"street", "extended address", "city",
                                                 "region", "postal code",      "country"};

// Columns that hold a whole address, its parts apart, and what each part
// is: the place in an address group's picks (street lines 1 to 3, city,
// state, zip, country). Only a value of exactly that many parts is split.
struct WholeAddress {
  std::string_view name;  // lower case
  std::string_view separator;
  std::array<std::uint8_t, 6> parts;
};
constexpr WholeAddress kWholeAddresses[] = {
    // A mailing-list service's audience export: "27 Kingsway  Flat 5
    // London    WC2B 6UN  GB".
    {"address", "  ", {0, 1, 3, 4, 5, 6}},
};

constexpr int kAddress = 10;  // address, city, state, zip, country: 10 to 14
constexpr int kCountry = 14;
constexpr int kPhone1 = 5;
constexpr int kPhone5 = 9;

// Address groups are chosen in this order; "address N" comes after them.
enum Group : std::uint32_t { Plain, Business, Home, Mailing, Other, FirstNumbered };

// Among the columns of one target, those understood by their words come
// after every exporter's name, in header order.
constexpr std::uint16_t kWordRank = 0x400;
// And the parts of a whole address after them.
constexpr std::uint16_t kPartRank = 0x800;

std::string lower_trimmed(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return ascii_lowered(name);
}

// The place of `name` among the '|'-separated names, if it is one.
std::optional<std::uint16_t> place_in(std::string_view names, std::string_view name) {
  std::uint16_t place = 0;
  for (std::size_t at = 0; at <= names.size(); ++place) {
    std::size_t bar = names.find('|', at);
    if (bar == std::string_view::npos) bar = names.size();
    if (names.substr(at, bar - at) == name) return place;
    at = bar + 1;
  }
  return std::nullopt;
}

std::uint32_t group_of(std::string_view name) {
  const std::string_view word = name.substr(0, name.find(' '));
  if (word == "business" || word == "work") return Business;
  if (word == "home") return Home;
  if (word == "other") return Other;
  return Plain;
}

// "N - rest" after `prefix`: N from 1 to 999999.
std::optional<std::uint32_t> number_after(std::string_view name, std::string_view prefix,
                                          std::string_view& rest) {
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  std::uint32_t n = 0;
  std::size_t digits = 0;
  for (; digits < name.size() && name[digits] >= '0' && name[digits] <= '9'; ++digits) {
    if (digits == 6) return std::nullopt;
    n = n * 10 + static_cast<std::uint32_t>(name[digits] - '0');
  }
  if (digits == 0 || n == 0 || !name.substr(digits).starts_with(" - ")) return std::nullopt;
  rest = name.substr(digits + 3);
  return n;
}

Feed field_feed(int field, std::uint16_t rank) {
  Feed f;
  f.kind = Feed::Kind::Field;
  f.field = static_cast<std::uint8_t>(field);
  f.rank = rank;
  return f;
}

Feed address_feed(int field, std::uint8_t street_line, std::uint32_t group, std::uint16_t rank) {
  Feed f;
  f.kind = field == kAddress ? Feed::Kind::Street : Feed::Kind::Place;
  f.part = field == kAddress ? street_line : static_cast<std::uint8_t>(field - kAddress - 1);
  f.index = group;
  f.rank = rank;
  return f;
}

Feed numbered_feed(Feed::Kind kind, std::uint32_t number, bool email) {
  Feed f;
  f.kind = kind;
  f.index = number * 2 + (email ? 1 : 0);  // a key until finish_names
  return f;
}

// The words that give a phone its kind, the first found deciding: "Home
// Fax" is a fax, "Company Main Phone" the main number.
struct KindWord {
  std::string_view word;
  PhoneKind kind;
};
constexpr KindWord kKindWords[] = {
    {"fax", PhoneKind::Fax},     {"pager", PhoneKind::Pager},   {"mobile", PhoneKind::Mobile},
    {"cell", PhoneKind::Mobile}, {"e-mail", PhoneKind::Email},  {"email", PhoneKind::Email},
    {"work", PhoneKind::Work},   {"business", PhoneKind::Work}, {"home", PhoneKind::Home},
    {"main", PhoneKind::Main},   {"primary", PhoneKind::Main},
};

bool contains_word(std::string_view text, std::string_view word);

Feed phone_feed(PhoneKind kind, std::uint16_t rank, bool preferred = false) {
  Feed f;
  f.kind = Feed::Kind::Phone;
  f.part = static_cast<std::uint8_t>(kind);
  f.rank = rank;
  f.preferred = preferred;
  return f;
}

Feed feed_of_kind(Feed::Kind kind, std::uint32_t index = 0) {
  Feed f;
  f.kind = kind;
  f.index = index;
  return f;
}

// The columns abadump writes besides the keywords: "phone1 label" to
// "phone5 label", and "shown phone".
std::optional<Feed> slot_feed(std::string_view name) {
  if (name == "shown phone") return feed_of_kind(Feed::Kind::Shown);
  if (name.size() == 12 && name.starts_with("phone") && name.ends_with(" label") &&
      name[5] >= '1' && name[5] <= '5')
    return feed_of_kind(Feed::Kind::SlotLabel, static_cast<std::uint32_t>(name[5] - '1'));
  return std::nullopt;
}

// Each name of the table with its row and place, sorted by name: a header
// of many columns looks each up in a few steps.
struct TableName {
  std::string_view name;
  int field = 0;
  std::uint16_t place = 0;
};

constexpr std::size_t kTableNames = [] {
  std::size_t n = 0;
  for (const NameRow& row : kNameTable)
    n += static_cast<std::size_t>(std::count(row.names.begin(), row.names.end(), '|')) + 1;
  return n;
}();

constexpr std::array<TableName, kTableNames> kSortedNames = [] {
  std::array<TableName, kTableNames> all{};
  std::size_t n = 0;
  for (const NameRow& row : kNameTable) {
    std::uint16_t place = 0;
    for (std::size_t at = 0; at <= row.names.size(); ++place) {
      std::size_t bar = row.names.find('|', at);
      if (bar == std::string_view::npos) bar = row.names.size();
      all[n++] = {row.names.substr(at, bar - at), row.field, place};
      at = bar + 1;
    }
  }
  std::sort(all.begin(), all.end(),
            [](const TableName& a, const TableName& b) { return a.name < b.name; });
  return all;
}();

static_assert(std::adjacent_find(kSortedNames.begin(), kSortedNames.end(),
                                 [](const TableName& a, const TableName& b) {
                                   return a.name == b.name;
                                 }) == kSortedNames.end(),
              "a name in two rows of the table");

const TableName* table_name(std::string_view name) {
  const auto* it =
      std::lower_bound(kSortedNames.begin(), kSortedNames.end(), name,
                       [](const TableName& t, std::string_view n) { return t.name < n; });
  return it != kSortedNames.end() && it->name == name ? it : nullptr;
}

std::optional<Feed> exporter_feed(std::string_view name) {
  if (const TableName* t = table_name(name)) {
    const auto rank = static_cast<std::uint16_t>(t->place + 1);
    // Phones and e-mails fill the slots by their kind.
    if (t->field >= kPhone1 && t->field <= kPhone5)
      return phone_feed(phone_kind(name), rank, name == "primary phone");
    if (t->field < kAddress || t->field > kCountry) return field_feed(t->field, rank);
    return address_feed(t->field, 0, group_of(name), rank);
  }
  // "business street 2", "home address 3": a street's second and third lines.
  if (name.size() > 2 && (name.ends_with(" 2") || name.ends_with(" 3"))) {
    const TableName* t = table_name(name.substr(0, name.size() - 2));
    if (t != nullptr && t->field == kAddress) {
      const auto line = static_cast<std::uint8_t>(name.back() - '1');
      return address_feed(kAddress, line, group_of(name), static_cast<std::uint16_t>(t->place + 1));
    }
  }
  if (const auto place = place_in(kFullNames, name)) {
    Feed f;
    f.kind = Feed::Kind::FullName;
    f.rank = *place;
    return f;
  }
  if (const std::optional<Feed> f = slot_feed(name)) return f;
  std::string_view rest;
  if (const auto n = number_after(name, "address ", rest)) {
    if (rest == "type") {
      Feed f;
      f.kind = Feed::Kind::GroupType;
      f.index = FirstNumbered + *n - 1;
      return f;
    }
    for (std::size_t part = 0; part < std::size(kNumberedAddress); ++part) {
      if (rest != kNumberedAddress[part]) continue;
      const std::uint32_t group = FirstNumbered + *n - 1;
      if (part <= 1) return address_feed(kAddress, static_cast<std::uint8_t>(part), group, 0);
      return address_feed(kAddress + static_cast<int>(part) - 1, 0, group, 0);
    }
  }
  for (const bool email : {false, true}) {
    if (const auto n = number_after(name, email ? "e-mail " : "phone ", rest)) {
      if (rest == "value")
        return numbered_feed(email ? Feed::Kind::EmailValue : Feed::Kind::PhoneValue, *n, email);
      if (rest == "type") return numbered_feed(Feed::Kind::PhoneType, *n, email);
      if (rest == "label") return numbered_feed(Feed::Kind::PhoneLabel, *n, email);
    }
  }
  return std::nullopt;
}

std::optional<Feed> feed_of(std::string_view name) {
  for (int k = 1; k <= contact::kFields; ++k) {
    if (name != contact::keyword(k)) continue;
    if (k >= kAddress && k <= kCountry) return address_feed(k, 0, Plain, 0);
    return field_feed(k, 0);
  }
  return exporter_feed(lower_trimmed(name));
}

bool is_numbered(Feed::Kind kind) {
  return kind == Feed::Kind::PhoneValue || kind == Feed::Kind::PhoneType ||
         kind == Feed::Kind::PhoneLabel || kind == Feed::Kind::EmailValue;
}

bool is_address(Feed::Kind kind) {
  return kind == Feed::Kind::Street || kind == Feed::Kind::Place || kind == Feed::Kind::GroupType;
}

// Replaces the keys met in the header by their places in key order; returns
// the keys in that order.
std::vector<std::uint32_t> index_keys(std::vector<Feed>& feeds, bool (*of_kind)(Feed::Kind)) {
  std::vector<std::uint32_t> keys;
  for (const Feed& f : feeds)
    if (of_kind(f.kind)) keys.push_back(f.index);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (Feed& f : feeds)
    if (of_kind(f.kind))
      f.index = static_cast<std::uint32_t>(std::lower_bound(keys.begin(), keys.end(), f.index) -
                                           keys.begin());
  return keys;
}

// Whether `text` holds `word` (lower case), without regard to ASCII case.
bool contains_word(std::string_view text, std::string_view word) {
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at)
    if (same_ignoring_case(text.substr(at, word.size()), word)) return true;
  return false;
}

// The group a numbered address's type names, or Plain for none.
std::uint32_t group_of_type(std::string_view type) {
  if (type.starts_with("* ")) type.remove_prefix(2);
  if (contains_word(type, "work") || contains_word(type, "business")) return Business;
  if (contains_word(type, "home")) return Home;
  if (contains_word(type, "other")) return Other;
  return Plain;
}

}  // namespace

NameMap identity_names() {
  NameMap map;
  for (int k = 1; k <= contact::kFields; ++k) {
    map.columns.push_back(static_cast<std::size_t>(k));
    map.feeds.push_back(field_feed(k, 0));
  }
  return map;
}

NameMap header_names(const Vocabulary* vocabulary, bool names_1252, bool keep_rest) {
  NameMap map;
  map.identity = false;
  map.keep_rest = keep_rest;
  map.vocabulary = vocabulary;
  map.names_1252 = names_1252;
  map.utf8 = !names_1252;
  return map;
}

namespace {

bool has_high_bytes(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::optional<Reading> read_words(const NameMap& map, std::string_view name, bool as_utf8) {
  return as_utf8 ? map.vocabulary->read(name)
                 : map.vocabulary->read(contact::utf8_from_code_page(name, *map.page));
}

// The row of kWholeAddresses for a column name, from 1; 0 for none.
std::uint8_t whole_address(std::string_view name) {
  const std::string lower = lower_trimmed(name);
  for (std::size_t k = 0; k < std::size(kWholeAddresses); ++k)
    if (kWholeAddresses[k].name == lower) return static_cast<std::uint8_t>(k + 1);
  return 0;
}

void read_by_words(NameMap& map, std::size_t column, std::string_view name) {
  const bool utf8 = !map.names_1252 && is_utf8(name);
  map.utf8 = map.utf8 && utf8;
  const std::optional<Reading> reading = read_words(map, name, utf8);
  if (!reading) return;
  ++map.understood;
  if (map.words.size() >= kMaxWordColumns) return;
  // Read as UTF-8, it is read again if the header turns out not to be.
  map.words.push_back(
      {column, *reading, Concept::None, std::string(name), utf8 && has_high_bytes(name)});
}

}  // namespace

void name_column(NameMap& map, std::size_t column, std::string_view name, bool whole) {
  if (!name.empty()) ++map.named;
  if (!whole) return;
  if (std::optional<Feed> feed = feed_of(name)) {
    ++map.understood;
    ++map.by_table;
    if (map.columns.size() - map.rest_kept >= kMaxFeedingColumns) return;
    if (feed->kind == Feed::Kind::Street && name != contact::keyword(kAddress))
      feed->split = whole_address(name);
    map.columns.push_back(column);
    map.feeds.push_back(*feed);
    map.names.emplace_back(name);
    return;
  }
  const std::size_t understood = map.understood;
  if (map.vocabulary != nullptr) read_by_words(map, column, name);
  // A name not understood feeds the note; one understood by its words is
  // settled with the whole header.
  if (map.understood == understood && map.keep_rest && map.rest_kept < kMaxRestColumns) {
    map.columns.push_back(column);
    map.feeds.push_back(feed_of_kind(Feed::Kind::Rest));
    map.names.emplace_back(name);
    ++map.rest_kept;
  }
}

std::optional<Feed> word_feed(Concept meaning, const Reading& reading) {
  using C = Concept;
  const auto owner_group = [&] {
    switch (reading.owner) {
      case Owner::Work: return Business;
      case Owner::Home: return Home;
      case Owner::Mailing: return Mailing;
      case Owner::Other: return Other;
      case Owner::None: break;
    }
    return Plain;
  };
  const auto field = [](std::size_t k) { return field_feed(static_cast<int>(k), kWordRank); };
  switch (meaning) {
    case C::GivenName: return field(contact::kFirst);
    case C::FamilyName: return field(contact::kName);
    case C::JobTitle: return field(contact::kTitle);
    case C::Company: return field(contact::kCompany);
    case C::Note: return field(contact::kNote);
    case C::Private: return field(contact::kPrivate);
    case C::Email: return phone_feed(PhoneKind::Email, kWordRank);
    case C::Fax: return phone_feed(PhoneKind::Fax, kWordRank);
    case C::Mobile: return phone_feed(PhoneKind::Mobile, kWordRank);
    case C::Pager: return phone_feed(PhoneKind::Pager, kWordRank);
    case C::Phone:
      return phone_feed(reading.owner == Owner::Work   ? PhoneKind::Work
                        : reading.owner == Owner::Home ? PhoneKind::Home
                                                       : PhoneKind::Other,
                        kWordRank);
    case C::Category: return feed_of_kind(Feed::Kind::Category);
    case C::Custom:
      if (reading.ordinal < 1 || reading.ordinal > 4) return std::nullopt;
      return field(contact::kCustom1 - 1 + reading.ordinal);
    case C::FullName: {
      Feed f;
      f.kind = Feed::Kind::FullName;
      f.rank = kWordRank;
      return f;
    }
    case C::Street: {
      // "Adresse 2", "Straße geschäftlich 3": the second and third lines.
      if (reading.ordinal > 3) return std::nullopt;
      const auto line = static_cast<std::uint8_t>(reading.ordinal >= 2 ? reading.ordinal - 1 : 0);
      return address_feed(kAddress, line, owner_group(), kWordRank);
    }
    case C::City: return address_feed(11, 0, owner_group(), kWordRank);
    case C::State: return address_feed(12, 0, owner_group(), kWordRank);
    case C::PostalCode: return address_feed(13, 0, owner_group(), kWordRank);
    case C::Country: return address_feed(kCountry, 0, owner_group(), kWordRank);
    default: return std::nullopt;
  }
}

namespace {

// What the rest of the header says, for the words with two meanings.
struct HeaderFacts {
  bool job_title = false;
  bool given = false;
  bool family = false;
  bool private_flag = false;
};

HeaderFacts facts_of(const NameMap& map) {
  HeaderFacts h;
  for (const Feed& f : map.feeds) {
    if (f.kind != Feed::Kind::Field) continue;
    h.job_title = h.job_title || f.field == 3;
    h.given = h.given || f.field == 2;
    h.family = h.family || f.field == 1;
    h.private_flag = h.private_flag || f.field == contact::kPrivate;
  }
  for (const Understood& u : map.words) {
    h.job_title = h.job_title || u.reading.what == Concept::JobTitle;
    h.given = h.given || u.reading.what == Concept::GivenName;
    h.family = h.family || u.reading.what == Concept::FamilyName;
    h.private_flag = h.private_flag || u.reading.what == Concept::Private;
  }
  return h;
}

bool holds(Condition when, const HeaderFacts& h, const NameMap& map, std::size_t at) {
  switch (when) {
    case Condition::Always: return true;
    case Condition::HeaderHasJobTitle: return h.job_title;
    case Condition::AnotherOfTheSameLater:
      return std::any_of(
          map.words.begin() + static_cast<std::ptrdiff_t>(at) + 1, map.words.end(),
          [&](const Understood& u) { return u.reading.what == map.words[at].reading.what; });
    case Condition::AnotherOfTheSameEarlier:
      return std::any_of(
          map.words.begin(), map.words.begin() + static_cast<std::ptrdiff_t>(at),
          [&](const Understood& u) { return u.reading.what == map.words[at].reading.what; });
    case Condition::FamilyWithoutGiven: return h.family && !h.given;
    case Condition::GivenWithoutFamily: return h.given && !h.family;
    case Condition::HeaderHasPrivate: return h.private_flag;
    case Condition::HeaderHasFamily: return h.family;
  }
  return false;
}

// Settles each word column's meaning, and adds the feeds of those that feed
// a field to the exporters' names, in column order and as many as fit.
void feed_words(NameMap& map) {
  if (!map.utf8) {
    for (Understood& u : map.words)
      if (!u.name.empty())
        if (const std::optional<Reading> r = read_words(map, u.name, false)) u.reading = *r;
  }
  const HeaderFacts h = facts_of(map);
  struct Kept {
    std::size_t column;
    Feed feed;
    std::string name;
  };
  std::vector<Kept> merged;
  for (std::size_t i = 0; i < map.columns.size(); ++i)
    merged.push_back({map.columns[i], map.feeds[i], std::move(map.names[i])});
  for (std::size_t i = 0; i < map.words.size(); ++i) {
    Understood& u = map.words[i];
    u.meaning = u.reading.what;
    for (const Rule& rule : resolution_rules()) {
      if (rule.word != u.meaning || !holds(rule.when, h, map, i)) continue;
      u.meaning = rule.meaning;
      break;
    }
    if (const std::optional<Feed> f = word_feed(u.meaning, u.reading))
      merged.push_back({u.column, *f, u.name});
    else if (map.keep_rest) {
      Feed rest = feed_of_kind(Feed::Kind::Rest);
      rest.note = note_rule(u.meaning);
      merged.push_back({u.column, rest, u.name});
    }
  }
  std::stable_sort(merged.begin(), merged.end(),
                   [](const Kept& a, const Kept& b) { return a.column < b.column; });
  map.columns.clear();
  map.feeds.clear();
  map.names.clear();
  std::size_t feeding = 0;
  std::size_t rest = 0;
  for (Kept& k : merged) {
    const bool is_rest = k.feed.kind == Feed::Kind::Rest;
    if (is_rest ? rest++ >= kMaxRestColumns : feeding++ >= kMaxFeedingColumns) continue;
    map.columns.push_back(k.column);
    map.feeds.push_back(k.feed);
    map.names.push_back(std::move(k.name));
  }
}

// One column gives the category; the values of any other go to the note,
// if anything does.
void one_category_column(NameMap& map) {
  bool seen = false;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < map.feeds.size(); ++i) {
    Feed f = map.feeds[i];
    if (f.kind == Feed::Kind::Category && std::exchange(seen, true)) {
      if (!map.keep_rest) continue;
      f = feed_of_kind(Feed::Kind::Rest);
    }
    map.columns[kept] = map.columns[i];
    map.feeds[kept] = f;
    if (kept != i) map.names[kept] = std::move(map.names[i]);
    ++kept;
  }
  map.columns.resize(kept);
  map.feeds.resize(kept);
  map.names.resize(kept);
}

// The named phones in the order they fill the slots: by kind, then rank,
// then column.
std::vector<std::size_t> phone_order(const NameMap& map) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < map.feeds.size(); ++i)
    if (map.feeds[i].kind == Feed::Kind::Phone) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::pair(map.feeds[a].part, map.feeds[a].rank) <
           std::pair(map.feeds[b].part, map.feeds[b].rank);
  });
  return order;
}

}  // namespace

bool feeds_a_field(const NameMap& map) {
  return std::any_of(map.feeds.begin(), map.feeds.end(), [](const Feed& f) {
    switch (f.kind) {
      case Feed::Kind::PhoneType:
      case Feed::Kind::PhoneLabel:
      case Feed::Kind::GroupType:
      case Feed::Kind::Category:
      case Feed::Kind::SlotLabel:
      case Feed::Kind::Shown:
      case Feed::Kind::Rest: return false;
      default: return true;
    }
  });
}

std::size_t longest_kept(const Feed& feed) {
  switch (feed.kind) {
    case Feed::Kind::Rest: return kMaxText + 1;
    case Feed::Kind::PhoneType:
    case Feed::Kind::PhoneLabel:
    case Feed::Kind::GroupType:
    case Feed::Kind::SlotLabel:
    case Feed::Kind::Shown: return kMaxText;
    default: return 0;
  }
}

void finish_names(NameMap& map) {
  if (!map.words.empty()) feed_words(map);
  one_category_column(map);
  map.phone_order = phone_order(map);
  map.typed_groups = std::any_of(map.feeds.begin(), map.feeds.end(),
                                 [](const Feed& f) { return f.kind == Feed::Kind::GroupType; });
  map.group_keys = index_keys(map.feeds, is_address);
  map.groups = map.group_keys.size();
  // A numbered phone or e-mail has its kind in its key's low bit.
  const std::vector<std::uint32_t> numbers = index_keys(map.feeds, is_numbered);
  map.numbered = numbers.size();
  map.number_is_email.clear();
  for (std::uint32_t key : numbers) map.number_is_email.push_back((key & 1) != 0);
}

std::optional<contact::ColumnMap> simple_map(const NameMap& map, std::size_t limit) {
  if (map.identity) return contact::identity_map();
  if (map.groups > 1 || map.numbered > 0) return std::nullopt;
  contact::ColumnMap cols{};
  for (std::size_t i = 0; i < map.feeds.size(); ++i) {
    const Feed& f = map.feeds[i];
    if (f.split != 0) return std::nullopt;  // split record by record
    int field = 0;
    if (f.kind == Feed::Kind::Phone) {  // placed record by record
      if (map.columns[i] >= limit) return std::nullopt;
      continue;
    }
    if (f.kind == Feed::Kind::Field)
      field = f.field;
    else if (f.kind == Feed::Kind::Street && f.part == 0)
      field = kAddress;
    else if (f.kind == Feed::Kind::Place)
      field = kAddress + 1 + f.part;
    if (field == 0) return std::nullopt;
    int& column = cols[static_cast<std::size_t>(field)];
    if (column != 0 || map.columns[i] >= limit) return std::nullopt;
    column = static_cast<int>(map.columns[i]);
  }
  return cols;
}

std::vector<MappedPhone> mapped_phones(const NameMap& map) {
  std::vector<MappedPhone> phones;
  for (std::size_t i : map.phone_order)
    phones.push_back(
        {map.columns[i], static_cast<PhoneKind>(map.feeds[i].part), map.feeds[i].preferred});
  return phones;
}

Feeding feeding(const NameMap& map) {
  struct Entry {
    int field;
    int order;  // of the kind: named columns, then full names, then numbered ones
    std::uint32_t group;
    std::uint16_t rank;
    std::size_t column;
  };
  std::vector<Entry> entries;
  Feeding out;
  for (std::size_t i = 0; i < map.feeds.size(); ++i) {
    const Feed& f = map.feeds[i];
    const std::size_t column = map.columns[i];
    switch (f.kind) {
      case Feed::Kind::Field: entries.push_back({f.field, 0, 0, f.rank, column}); break;
      case Feed::Kind::FullName:
        entries.push_back({1, 1, 0, f.rank, column});
        if (f.split != 0) entries.push_back({2, 1, 0, f.rank, column});
        break;
      case Feed::Kind::Street:
        entries.push_back(
            {kAddress, 0, f.index, static_cast<std::uint16_t>(f.part * 256 + f.rank), column});
        if (f.split != 0)
          for (std::uint8_t part : kWholeAddresses[f.split - 1].parts)
            if (part >= 3) entries.push_back({kAddress + part - 2, 0, f.index, f.rank, column});
        break;
      case Feed::Kind::Place:
        entries.push_back({kAddress + 1 + f.part, 0, f.index, f.rank, column});
        break;
      case Feed::Kind::EmailValue:
      case Feed::Kind::PhoneValue: out.typed_phones.push_back(column); break;
      case Feed::Kind::PhoneType:
      case Feed::Kind::PhoneLabel:
        out.phone_types.push_back(column);  // an e-mail's marks the one to show
        break;
      case Feed::Kind::GroupType: out.group_types.push_back(column); break;
      case Feed::Kind::Phone: break;  // below, in their order
      case Feed::Kind::Category: out.categories.push_back(column); break;
      case Feed::Kind::SlotLabel:
      case Feed::Kind::Shown: out.slot_labels.push_back(column); break;
      case Feed::Kind::Rest:
        if (f.note != NoteRule::SoftwareOnly) out.rest.push_back(column);
        break;
    }
  }
  for (std::size_t i : map.phone_order) out.phones.push_back(map.columns[i]);
  out.words = map.words;
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.order, a.group, a.rank) < std::tie(b.order, b.group, b.rank);
  });
  for (const Entry& e : entries) out.fields[static_cast<std::size_t>(e.field)].push_back(e.column);
  return out;
}

bool looks_like_email(std::string_view v) {
  const std::size_t at = v.find('@');
  if (at == 0 || at == std::string_view::npos || v.find('@', at + 1) != std::string_view::npos)
    return false;
  const std::string_view domain = v.substr(at + 1);
  const std::size_t dot = domain.find('.');
  if (dot == 0 || dot == std::string_view::npos || domain.back() == '.' ||
      domain.find("..") != std::string_view::npos)
    return false;
  return std::none_of(v.begin(), v.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' || c == ',' || c == ';' || c == '<' || c == '>' || c == '"' || u == 0x7F;
  });
}

namespace {

// "12.03.1980", "1980-03-12", "3/12/80": three runs of digits with one
// sign between them, as dates are written.
bool looks_like_date(std::string_view v) {
  std::array<std::size_t, 3> runs{};
  std::size_t run = 0;
  char sign = 0;
  for (char c : v) {
    if (c >= '0' && c <= '9') {
      ++runs[run];
      continue;
    }
    if ((c != '.' && c != '-' && c != '/') || (sign != 0 && c != sign) || ++run == 3) return false;
    sign = c;
  }
  if (run != 2) return false;
  const auto day_or_month = [](std::size_t n) { return n == 1 || n == 2; };
  return (day_or_month(runs[0]) && day_or_month(runs[1]) && (runs[2] == 2 || runs[2] == 4)) ||
         (runs[0] == 4 && day_or_month(runs[1]) && day_or_month(runs[2]));
}

}  // namespace

bool looks_like_phone(std::string_view v) {
  std::size_t digits = 0;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '+') {
      if (digits > 0) return false;  // a country's code comes first
    } else if (c != ' ' && c != '-' && c != '(' && c != ')' && c != '.' && c != '/') {
      return false;
    }
  }
  // At most fifteen digits, as an international number has.
  return digits >= 6 && digits <= 15 && !looks_like_date(v);
}

std::optional<std::pair<std::string_view, std::string_view>> family_given(std::string_view value) {
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos || value.find(',', comma + 1) != std::string_view::npos)
    return std::nullopt;
  const std::string_view family = trim_spaces(value.substr(0, comma));
  const std::string_view given = trim_spaces(value.substr(comma + 1));
  if (family.empty() || given.empty()) return std::nullopt;
  return std::pair(family, given);
}

namespace {

// What a column's sampled values all are, if they are at least kSampleLeast.
enum class AllValues : std::uint8_t { Mixed, Emails, Phones, FamilyGiven };

AllValues judge(std::span<const SampledValue* const> values) {
  if (values.size() < kSampleLeast) return AllValues::Mixed;
  bool emails = true;
  bool phones = true;
  bool names = true;
  for (const SampledValue* v : values) {
    if (!v->whole) return AllValues::Mixed;
    emails = emails && looks_like_email(v->text);
    phones = phones && looks_like_phone(v->text);
    names = names && family_given(v->text).has_value();
  }
  return emails   ? AllValues::Emails
         : phones ? AllValues::Phones
         : names  ? AllValues::FamilyGiven
                  : AllValues::Mixed;
}

// Adds a phone feed for a column that fed nothing or the note.
void feed_by_values(NameMap& map, std::size_t column, std::string_view name, PhoneKind kind) {
  const auto at = static_cast<std::size_t>(
      std::lower_bound(map.columns.begin(), map.columns.end(), column) - map.columns.begin());
  const Feed f = phone_feed(kind, kWordRank);
  if (at < map.columns.size() && map.columns[at] == column) {
    map.feeds[at] = f;  // it fed the note
    --map.rest_kept;
  } else {
    map.columns.insert(map.columns.begin() + static_cast<std::ptrdiff_t>(at), column);
    map.feeds.insert(map.feeds.begin() + static_cast<std::ptrdiff_t>(at), f);
    map.names.insert(map.names.begin() + static_cast<std::ptrdiff_t>(at), std::string(name));
  }
  Understood u;
  u.column = column;
  u.meaning = kind == PhoneKind::Email ? Concept::Email : Concept::Phone;
  u.reading = {u.meaning, kind == PhoneKind::Email ? Owner::None : Owner::Other, 0};
  u.name = name;
  u.by_values = true;
  const auto w = std::lower_bound(map.words.begin(), map.words.end(), column,
                                  [](const Understood& a, std::size_t c) { return a.column < c; });
  map.words.insert(w, std::move(u));
}

}  // namespace

void read_by_values(NameMap& map, std::size_t width, std::span<const std::string> names,
                    std::span<const SampledRecord> records) {
  if (map.identity) return;
  records = records.first(std::min(records.size(), kSampleRecords));
  width = std::min(width, kSampleColumns);
  std::vector<std::vector<const SampledValue*>> by_column(width + 1);
  for (const SampledRecord& r : records)
    for (const SampledValue& v : r)
      if (v.column <= width) by_column[v.column].push_back(&v);
  // Which columns a name explains: those that feed a field, and those whose
  // words were understood, whatever they feed.
  std::vector<bool> explained(width + 1, false);
  bool given = false;
  std::size_t feeding = 0;
  for (std::size_t i = 0; i < map.feeds.size(); ++i) {
    const Feed& f = map.feeds[i];
    given = given || (f.kind == Feed::Kind::Field && f.field == 2);
    if (f.kind == Feed::Kind::Rest) continue;
    ++feeding;
    if (map.columns[i] <= width) explained[map.columns[i]] = true;
  }
  for (const Understood& u : map.words)
    if (u.column <= width) explained[u.column] = true;
  for (std::size_t i = 0; i < map.feeds.size(); ++i) {
    Feed& f = map.feeds[i];
    if (f.kind == Feed::Kind::FullName && !given && map.columns[i] <= width &&
        judge(by_column[map.columns[i]]) == AllValues::FamilyGiven)
      f.split = 1;
  }
  for (std::size_t c = 1; c <= width && feeding < kMaxFeedingColumns; ++c) {
    if (explained[c]) continue;
    const AllValues all = judge(by_column[c]);
    if (all != AllValues::Emails && all != AllValues::Phones) continue;
    const std::string_view name = c <= names.size() ? std::string_view(names[c - 1]) : "";
    feed_by_values(map, c, name, all == AllValues::Emails ? PhoneKind::Email : PhoneKind::Other);
    ++feeding;
  }
  map.phone_order = phone_order(map);
}

namespace {

bool makes_a_contact(const Feed& f) {
  switch (f.kind) {
    case Feed::Kind::Field:
      // A name, the company, a phone or e-mail, the address or a note.
      return f.field == 1 || f.field == 2 || (f.field >= 4 && f.field <= 15);
    case Feed::Kind::FullName:
    case Feed::Kind::Street:
    case Feed::Kind::Place:
    case Feed::Kind::PhoneValue:
    case Feed::Kind::EmailValue:
    case Feed::Kind::Phone: return true;
    default: return false;
  }
}

}  // namespace

bool has_contact_field(const NameMap& map, std::span<const std::string_view> texts) {
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (!texts[i].empty() && makes_a_contact(map.feeds[i])) return true;
  return false;
}

std::vector<std::size_t> contact_columns(const NameMap& map) {
  std::vector<std::size_t> columns;
  for (std::size_t i = 0; i < map.feeds.size(); ++i)
    if (makes_a_contact(map.feeds[i])) columns.push_back(map.columns[i]);
  return columns;
}

namespace {

// The order in which the groups are looked at: that of their keys, but a
// numbered group whose type names its owner comes right after the named
// group of that owner ("Address 2 - Type" Work before "Home Street").
void order_groups(const NameMap& map, Picks& picks) {
  picks.group_order.clear();
  for (std::size_t g = 0; g < map.groups; ++g) {
    const std::uint32_t key = map.group_keys[g];
    const std::uint32_t owner = key >= FirstNumbered ? group_of_type(picks.group_types[g]) : Plain;
    picks.group_order.emplace_back(owner != Plain ? owner * 2 + 1 : key * 2, g);
  }
  std::sort(picks.group_order.begin(), picks.group_order.end());
}

}  // namespace

PhoneKind phone_kind(std::string_view text) {
  for (const KindWord& k : kKindWords)
    if (contains_word(text, k.word)) return k.kind;
  return PhoneKind::Other;
}

void split_groups(std::string_view value, std::vector<std::string_view>& groups,
                  std::span<const std::string> categories) {
  groups.clear();
  // The run's own category is one, whatever it holds (-c "Friends, family"),
  // spaces at its ends included.
  if (!categories.empty() && (value == categories[0] || trim_spaces(value) == categories[0])) {
    groups.push_back(value == categories[0] ? value : trim_spaces(value));
    return;
  }
  while (!value.empty()) {
    std::size_t end = value.find_first_of(";,");
    const std::size_t list = value.find(" ::: ");
    std::size_t skip = 1;
    if (list < end) {
      end = list;
      skip = 5;
    }
    if (end == std::string_view::npos) {
      end = value.size();
      skip = 0;
    }
    const std::string_view group = trim_spaces(value.substr(0, end));
    if (!group.empty() && !system_group(group)) groups.push_back(group);
    value.remove_prefix(end + skip);
  }
}

namespace {

// The placeholders exporters write for nothing: such a value is not kept.
constexpr std::string_view kPlaceholders[] = {"0/0/00", "0.0.00",      "00.00.00",
                                              "Normal", "Unspecified", "Not specified"};
// And what a flag column writes when it is not set.
// In the archive's character set (Windows-1252).
constexpr std::string_view kFlagPlaceholders[] = {
    "false", "0", "no", "off",
    // ---- Western and northern Europe.
    "falsch", "aus", "nein", "faux", "non", "falso", "onwaar", "uit", "nee", "n\xE3o", "falskt",
    "falsk", "nej", "nei", "usann", "av", "ep\xE4tosi", "ei", "\xF3satt", "\xD3satt", "fals",
    // ---- Central and eastern Europe, Turkey: as Windows-1252 approximates
    // them, and as their own code pages (-t) write them.
    "ne", "nepravda", "nie", "falsz", "fa\xB3sz", "nem", "hamis", "nu", "netocno", "neto\xE8no",
    "la\x9E", "neresnicno", "neresni\xE8no", "netacno", "neta\xE8no", "hayir", "hay\xFDr", "yanlis",
    "yanl\xFD\xFE", "v\xE4\xE4r", "aplams", "klaidinga",
    // ---- Other scripts: their words have no Windows-1252 form.
};
constexpr std::size_t longest(std::span<const std::string_view> texts) {
  std::size_t n = 0;
  for (std::string_view t : texts) n = std::max(n, t.size());
  return n;
}
constexpr std::size_t kLongestPlaceholder =
    std::max(longest(kPlaceholders), longest(kFlagPlaceholders));

// The first bytes of kPlaceholders: most values of the note begin with none.
constexpr std::array<bool, 256> kPlaceholderFirsts = [] {
  std::array<bool, 256> firsts{};
  for (std::string_view p : kPlaceholders) firsts[static_cast<unsigned char>(p[0])] = true;
  return firsts;
}();

// And their lengths: most values of the note have none of them.
constexpr std::array<bool, kLongestPlaceholder + 1> kPlaceholderLengths = [] {
  std::array<bool, kLongestPlaceholder + 1> lengths{};
  for (std::string_view p : kPlaceholders) lengths[p.size()] = true;
  return lengths;
}();

bool is_placeholder(std::string_view value, const Feed& f) {
  if (value.size() > kLongestPlaceholder) return false;
  if (kPlaceholderLengths[value.size()] && kPlaceholderFirsts[static_cast<unsigned char>(value[0])])
    for (std::string_view p : kPlaceholders)
      if (p.size() == value.size() && p[0] == value[0] &&
          std::equal(p.begin(), p.end(), value.begin()))
        return true;
  const bool flag = f.kind == Feed::Kind::Field && f.field == contact::kPrivate;
  return flag && std::any_of(std::begin(kFlagPlaceholders), std::end(kFlagPlaceholders),
                             [&](std::string_view p) { return same_ignoring_case(value, p); });
}

// Every value of a field that holds several, as in "a ::: b".
template <class Each>
void each_value(std::string_view text, const Each& each) {
  if (text.find(':') == std::string_view::npos) return each(text);  // the common case
  for (;;) {
    const std::size_t at = text.find(" ::: ");
    each(text.substr(0, at));
    if (at == std::string_view::npos) return;
    text.remove_prefix(at + 5);
  }
}

std::optional<std::uint8_t> label_named(std::string_view text) {
  for (std::size_t l = 0; l < contact::kLabelCount; ++l)
    if (same_ignoring_case(text, contact::kLabelNames[l])) return static_cast<std::uint8_t>(l);
  return std::nullopt;
}

// A whole address split into its parts, each taken as its own column's
// would be; false if the value is not one.
bool take_whole_address(std::string_view text, const Feed& f, std::array<Pick, 7>& group,
                        std::size_t i) {
  const WholeAddress& w = kWholeAddresses[f.split - 1];
  std::array<std::string_view, std::tuple_size_v<decltype(w.parts)>> parts{};
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::size_t end = text.find(w.separator);
    if ((end == std::string_view::npos) != (k + 1 == parts.size())) return false;
    parts[k] = trim_spaces(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + w.separator.size());
  }
  // Its street is the column's; the other parts come after every column
  // of their own.
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::uint16_t rank = w.parts[k] == f.part ? f.rank : kPartRank;
    if (!parts[k].empty() && rank < group[w.parts[k]].rank) group[w.parts[k]] = {parts[k], rank, i};
  }
  return true;
}

// Whether column i's value went into the group's picks: one split into
// its parts may have gone in as any of them.
bool fed(const std::array<Pick, 7>& group, const Pick& own, const Feed& f, std::size_t i) {
  if (f.split == 0) return own.feed == i && !own.text.empty();
  return std::any_of(group.begin(), group.end(),
                     [&](const Pick& p) { return p.feed == i && !p.text.empty(); });
}

// Which columns each step of picking looks at: gather() those whose kind it
// takes (phones are handed over by their order, the note's columns last),
// choose_address() the street lines and places, hand_rest() the category and
// the note's columns but those whose values only software reads.
void plan_columns(const NameMap& map, Picks& picks) {
  picks.gathered.clear();
  picks.address.clear();
  picks.rest.clear();
  for (std::size_t i = 0; i < map.feeds.size(); ++i) {
    const Feed::Kind kind = map.feeds[i].kind;
    const auto at = static_cast<std::uint32_t>(i);
    const bool rest = (kind == Feed::Kind::Rest && map.feeds[i].note != NoteRule::SoftwareOnly) ||
                      kind == Feed::Kind::Category;
    if (!picks.planned || (kind != Feed::Kind::Phone && kind != Feed::Kind::Rest))
      picks.gathered.push_back(at);
    if (!picks.planned || kind == Feed::Kind::Street || kind == Feed::Kind::Place)
      picks.address.push_back(at);
    if (!picks.planned || rest) picks.rest.push_back({at, kind, map.feeds[i].note});
  }
}

// The labels a map's columns have in the note, once for the map: their
// names, or "column N"; for a phone, its name without the part that says it
// is the value ("E-Mail 2: Adresse" is "E-Mail 2", "Phone 2 - Value"
// "Phone 2").
void label_columns(const NameMap& map, Picks& picks) {
  if (picks.labelled == &map && picks.labels.size() == map.feeds.size()) return;
  picks.labelled = &map;
  picks.unnamed.assign(map.feeds.size(), {});
  picks.labels.assign(map.feeds.size(), {});
  picks.phone_labels.assign(map.feeds.size(), {});
  for (std::size_t i = 0; i < map.feeds.size(); ++i) {
    if (map.names[i].empty()) picks.unnamed[i] = "column " + std::to_string(map.columns[i]);
    const std::string_view name = map.names[i].empty() ? picks.unnamed[i] : map.names[i];
    picks.labels[i] = name;
    const std::size_t at = std::min(name.find(": "), name.find(" - "));
    picks.phone_labels[i] = at == 0 || at == std::string_view::npos ? name : name.substr(0, at);
  }
  plan_columns(map, picks);
}

contact::Origin origin_of(const Picks& picks, std::size_t feed) {
  return {picks.labels[feed], static_cast<std::uint32_t>(feed), static_cast<std::uint32_t>(feed)};
}

bool says_nothing(const void* map, std::string_view value, std::uint32_t feed) {
  return is_placeholder(value, static_cast<const NameMap*>(map)->feeds[feed]);
}

// The first pass over a record's columns: the fields and names to the
// builder, the address groups, numbered phones, category, shown phone and
// slot labels into the picks.
void gather(const NameMap& map, std::span<const std::string_view> texts, Picks& picks,
            std::string_view& category) {
  contact::Builder& b = picks.builder;
  const auto take_from = [&](Pick& pick, std::string_view text, std::uint16_t rank, std::size_t i) {
    if (rank < pick.rank) pick = {text, rank, i};
  };
  for (const std::size_t i : picks.gathered) {
    const std::string_view text = texts[i];
    if (text.empty()) continue;
    const Feed& f = map.feeds[i];
    switch (f.kind) {
      case Feed::Kind::Field: b.field(f.field, text, origin_of(picks, i), f.rank); break;
      case Feed::Kind::FullName: {
        const auto names = f.split != 0 ? family_given(text) : std::nullopt;
        b.full_name(text, origin_of(picks, i), f.rank, names ? names->first : "",
                    names ? names->second : "");
        break;
      }
      case Feed::Kind::Street:
        if (f.split == 0 || !take_whole_address(text, f, picks.groups[f.index], i))
          take_from(picks.groups[f.index][f.part], text, f.rank, i);
        break;
      case Feed::Kind::Place: take_from(picks.groups[f.index][3 + f.part], text, f.rank, i); break;
      case Feed::Kind::PhoneValue:
      case Feed::Kind::EmailValue: take_from(picks.numbered[f.index][0], text, 0, i); break;
      case Feed::Kind::PhoneType: take_from(picks.numbered[f.index][1], text, 0, i); break;
      case Feed::Kind::PhoneLabel: take_from(picks.numbered[f.index][2], text, 0, i); break;
      case Feed::Kind::GroupType: picks.group_types[f.index] = text; break;
      case Feed::Kind::Category: category = text; break;
      case Feed::Kind::Shown:
        if (text.size() == 1 && text[0] >= '1' && text[0] <= '5')
          b.show(static_cast<std::uint8_t>(text[0] - '0'));
        break;
      case Feed::Kind::SlotLabel:
        if (const std::optional<std::uint8_t> l = label_named(text)) b.slot_label(f.index, *l);
        break;
      case Feed::Kind::Phone:
      case Feed::Kind::Rest: break;
    }
  }
}

// Address, city, state, zip and country all come from the first group
// that has any of them; the other groups' values go to the note.
void choose_address(const NameMap& map, std::span<const std::string_view> texts, Picks& picks) {
  if (map.typed_groups) order_groups(map, picks);
  std::size_t chosen = picks.groups.size();
  contact::Builder& b = picks.builder;
  for (std::size_t g = 0; g < picks.groups.size() && chosen == picks.groups.size(); ++g) {
    const std::size_t at = map.typed_groups ? picks.group_order[g].second : g;
    const auto& group = picks.groups[at];
    if (std::none_of(group.begin(), group.end(), [](const Pick& p) { return !p.text.empty(); }))
      continue;
    picks.street.clear();
    for (std::size_t line = 0; line < 3; ++line) {
      if (group[line].text.empty()) continue;
      if (!picks.street.empty()) picks.street += '\n';
      picks.street += group[line].text;
    }
    const contact::Origin none{};
    b.field(contact::kAddress, picks.street, none);
    for (std::size_t part = 0; part < 4; ++part)
      b.field(contact::kCity + part, group[3 + part].text, none);
    chosen = at;
  }
  for (const std::size_t i : picks.address) {
    const Feed& f = map.feeds[i];
    if (texts[i].empty() || (f.kind != Feed::Kind::Street && f.kind != Feed::Kind::Place)) continue;
    const bool street = f.kind == Feed::Kind::Street;
    const Pick& p = picks.groups[f.index][street ? f.part : 3 + f.part];
    if (f.index == chosen && fed(picks.groups[f.index], p, f, i)) continue;
    b.note(texts[i], origin_of(picks, i), street ? contact::kAddress : contact::kCity + f.part);
  }
}

// The phones and e-mails to the builder: the named ones in the order they
// fill the slots, then the numbered ones, their kind by their type.
void hand_phones(const NameMap& map, std::span<const std::string_view> texts, Picks& picks) {
  contact::Builder& b = picks.builder;
  for (std::size_t i : map.phone_order) {
    const Feed& f = map.feeds[i];
    if (texts[i].empty()) continue;
    contact::Origin o = origin_of(picks, i);
    o.label = picks.phone_labels[i];
    each_value(texts[i], [&](std::string_view v) {
      b.phone({v, o, static_cast<PhoneKind>(f.part), f.preferred});
    });
  }
  for (std::size_t n = 0; n < picks.numbered.size(); ++n) {
    const auto& typed = picks.numbered[n];
    if (typed[0].text.empty()) continue;
    const std::string_view type = typed[1].text.empty() ? typed[2].text : typed[1].text;
    const bool email = map.number_is_email[n];
    const PhoneKind kind = email ? PhoneKind::Email : phone_kind(type);
    contact::Origin o = origin_of(picks, typed[0].feed);
    const std::string_view named = type.starts_with("* ") ? type.substr(2) : type;
    o.label = email || named.empty() ? picks.phone_labels[typed[0].feed] : named;
    each_value(typed[0].text, [&](std::string_view v) {
      b.phone({v, o, kind, type.starts_with("* ")});
    });
  }
}

// The groups a category value names, as split_groups splits it; with the
// plan, a value split lately is not split again.
void name_groups(std::string_view category, std::span<const std::string> categories, Picks& picks) {
  if (!picks.planned) return split_groups(category, picks.groups_named, categories);
  const std::string_view own = categories.empty() ? std::string_view() : categories[0];
  if (own != picks.split_own || categories.empty() != picks.split_none) {
    picks.split_own.assign(own);
    picks.split_none = categories.empty();
    picks.splits_kept = picks.next_split = 0;
  }
  for (std::size_t k = 0; k < picks.splits_kept; ++k) {
    const Picks::Split& split = picks.splits[k];
    if (split.value != category) continue;
    picks.groups_named.clear();
    for (const auto& [at, size] : split.at) picks.groups_named.push_back(category.substr(at, size));
    return;
  }
  split_groups(category, picks.groups_named, categories);
  Picks::Split& split = picks.splits[picks.next_split];
  picks.next_split = (picks.next_split + 1) % picks.splits.size();
  picks.splits_kept = std::min(picks.splits_kept + 1, picks.splits.size());
  split.value.assign(category);
  split.at.clear();
  for (const std::string_view g : picks.groups_named)
    split.at.emplace_back(static_cast<std::uint32_t>(g.data() - category.data()),
                          static_cast<std::uint32_t>(g.size()));
}

// The groups of the category column, and the columns that feed only the
// note.
void hand_rest(std::span<const std::string_view> texts, Picks& picks, std::string_view category,
               std::span<const std::string> categories) {
  contact::Builder& b = picks.builder;
  name_groups(category, categories, picks);
  for (const Picks::RestColumn& c : picks.rest) {
    if (c.kind == Feed::Kind::Category) b.groups(picks.groups_named, origin_of(picks, c.at));
    const std::string_view text = texts[c.at];
    if (c.kind != Feed::Kind::Rest || text.empty()) continue;
    switch (c.note) {
      case NoteRule::Keep: b.note(text, origin_of(picks, c.at)); break;
      case NoteRule::SoftwareOnly: break;
      case NoteRule::Name: b.note_name(text, origin_of(picks, c.at)); break;
      case NoteRule::NamePart: b.name_part(text, origin_of(picks, c.at)); break;
      case NoteRule::Address: b.note_address(text, origin_of(picks, c.at)); break;
    }
  }
}

}  // namespace

void pick_fields(const NameMap& map, std::span<const std::string_view> texts, Picks& picks,
                 contact::Texts& out, contact::Extras& extras,
                 std::span<const std::string> categories, NoteTally& tally) {
  extras = {};
  if (map.identity && texts.size() == contact::kFields) {
    std::copy(texts.begin(), texts.end(), out.begin() + 1);
    return;
  }
  label_columns(map, picks);
  picks.builder.begin(categories, map.keep_rest, {says_nothing, &map, kLongestPlaceholder});
  picks.groups.assign(map.groups, {});
  if (map.typed_groups) picks.group_types.assign(map.groups, {});
  picks.numbered.assign(map.numbered, {});
  std::string_view category;
  gather(map, texts, picks, category);
  choose_address(map, texts, picks);
  hand_phones(map, texts, picks);
  hand_rest(texts, picks, category, categories);
  picks.builder.finish(out, extras, tally, *map.page);
}

}  // namespace csv
