#include "csv/names.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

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

constexpr int kAddress = 10;  // address, city, state, zip, country: 10 to 14
constexpr int kCountry = 14;
constexpr int kPhone1 = 5;
constexpr int kPhone5 = 9;

// Address groups are chosen in this order; "address N" comes after them.
enum Group : std::uint32_t { Plain, Business, Home, Mailing, Other, FirstNumbered };

// Among the columns of one target, those understood by their words come
// after every exporter's name, in header order.
constexpr std::uint16_t kWordRank = 0x400;

std::string lower_trimmed(std::string_view name) {
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string s(name);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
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

void take(Pick& pick, std::string_view text, std::uint16_t rank) {
  if (rank < pick.rank) pick = {text, rank};
}

// Whether `text` holds `word` (lower case), without regard to ASCII case.
bool contains_word(std::string_view text, std::string_view word) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < word.size() && lower(text[at + i]) == word[i]) ++i;
    if (i == word.size()) return true;
  }
  return false;
}

// The contact field a numbered phone feeds, by its type.
int phone_field(std::string_view type) {
  if (type.starts_with("* ")) type.remove_prefix(2);
  if (contains_word(type, "fax")) return 7;
  if (contains_word(type, "work") || contains_word(type, "business")) return 5;
  if (contains_word(type, "home")) return 6;
  return 8;
}

// The group a numbered address's type names, or Plain for none.
std::uint32_t group_of_type(std::string_view type) {
  if (type.starts_with("* ")) type.remove_prefix(2);
  if (contains_word(type, "work") || contains_word(type, "business")) return Business;
  if (contains_word(type, "home")) return Home;
  if (contains_word(type, "other")) return Other;
  return Plain;
}

// A value that holds several, as in "a ::: b", gives its first.
std::string_view first_value(std::string_view value) {
  return value.substr(0, value.find(" ::: "));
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

NameMap header_names(const Vocabulary* vocabulary, bool names_1252) {
  NameMap map;
  map.identity = false;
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
  return as_utf8 ? map.vocabulary->read(name) : map.vocabulary->read(utf8_from_windows_1252(name));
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
      {column, *reading, Concept::None, utf8 && has_high_bytes(name) ? std::string(name) : ""});
}

}  // namespace

void name_column(NameMap& map, std::size_t column, std::string_view name, bool whole) {
  if (!name.empty()) ++map.named;
  if (!whole) return;
  if (const std::optional<Feed> feed = feed_of(name)) {
    ++map.understood;
    ++map.by_table;
    if (map.columns.size() >= kMaxFeedingColumns) return;
    map.columns.push_back(column);
    map.feeds.push_back(*feed);
    return;
  }
  if (map.vocabulary != nullptr) read_by_words(map, column, name);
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
  const auto field = [](int k) { return field_feed(k, kWordRank); };
  switch (meaning) {
    case C::GivenName: return field(2);
    case C::FamilyName: return field(1);
    case C::JobTitle: return field(3);
    case C::Company: return field(4);
    case C::Note: return field(15);
    case C::Private: return field(16);
    case C::Email: return field(kPhone5);
    case C::Fax: return field(7);
    case C::Mobile:
    case C::Pager: return field(8);
    case C::Phone:
      return field(reading.owner == Owner::Work ? 5 : reading.owner == Owner::Home ? 6 : 8);
    case C::Custom:
      if (reading.ordinal < 1 || reading.ordinal > 4) return std::nullopt;
      return field(16 + static_cast<int>(reading.ordinal));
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
};

HeaderFacts facts_of(const NameMap& map) {
  HeaderFacts h;
  for (const Feed& f : map.feeds) {
    if (f.kind != Feed::Kind::Field) continue;
    h.job_title = h.job_title || f.field == 3;
    h.given = h.given || f.field == 2;
    h.family = h.family || f.field == 1;
  }
  for (const Understood& u : map.words) {
    h.job_title = h.job_title || u.reading.what == Concept::JobTitle;
    h.given = h.given || u.reading.what == Concept::GivenName;
    h.family = h.family || u.reading.what == Concept::FamilyName;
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
    case Condition::FamilyWithoutGiven: return h.family && !h.given;
    case Condition::GivenWithoutFamily: return h.given && !h.family;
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
  std::vector<std::pair<std::size_t, Feed>> merged;
  for (std::size_t i = 0; i < map.columns.size(); ++i)
    merged.emplace_back(map.columns[i], map.feeds[i]);
  for (std::size_t i = 0; i < map.words.size(); ++i) {
    Understood& u = map.words[i];
    u.meaning = u.reading.what;
    for (const Rule& rule : resolution_rules()) {
      if (rule.word != u.meaning || !holds(rule.when, h, map, i)) continue;
      u.meaning = rule.meaning;
      break;
    }
    if (const std::optional<Feed> f = word_feed(u.meaning, u.reading))
      merged.emplace_back(u.column, *f);
  }
  std::stable_sort(merged.begin(), merged.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  if (merged.size() > kMaxFeedingColumns) merged.resize(kMaxFeedingColumns);
  map.columns.clear();
  map.feeds.clear();
  for (const auto& [column, feed] : merged) {
    map.columns.push_back(column);
    map.feeds.push_back(feed);
  }
}

}  // namespace

bool feeds_a_field(const NameMap& map) {
  return std::any_of(map.feeds.begin(), map.feeds.end(), [](const Feed& f) {
    return f.kind != Feed::Kind::PhoneType && f.kind != Feed::Kind::PhoneLabel &&
           f.kind != Feed::Kind::GroupType;
  });
}

void finish_names(NameMap& map) {
  if (!map.words.empty()) feed_words(map);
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
    int field = 0;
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
      case Feed::Kind::FullName: entries.push_back({1, 1, 0, f.rank, column}); break;
      case Feed::Kind::Street:
        entries.push_back(
            {kAddress, 0, f.index, static_cast<std::uint16_t>(f.part * 256 + f.rank), column});
        break;
      case Feed::Kind::Place:
        entries.push_back({kAddress + 1 + f.part, 0, f.index, f.rank, column});
        break;
      case Feed::Kind::EmailValue: entries.push_back({kPhone5, 2, f.index, 0, column}); break;
      case Feed::Kind::PhoneValue: out.typed_phones.push_back(column); break;
      case Feed::Kind::PhoneType:
      case Feed::Kind::PhoneLabel:
        if (!map.number_is_email[f.index]) out.phone_types.push_back(column);
        break;
      case Feed::Kind::GroupType: out.group_types.push_back(column); break;
    }
  }
  out.words = map.words;
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.order, a.group, a.rank) < std::tie(b.order, b.group, b.rank);
  });
  for (const Entry& e : entries) out.fields[static_cast<std::size_t>(e.field)].push_back(e.column);
  return out;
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

void pick_fields(const NameMap& map, std::span<const std::string_view> texts, Picks& picks,
                 contact::Texts& out) {
  if (map.identity && texts.size() == contact::kFields) {
    std::copy(texts.begin(), texts.end(), out.begin() + 1);
    return;
  }
  out = {};
  std::array<Pick, contact::kFields + 1> fields{};
  Pick full;
  picks.groups.assign(map.groups, {});
  if (map.typed_groups) picks.group_types.assign(map.groups, {});
  picks.numbered.assign(map.numbered, {});
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string_view text = texts[i];
    if (text.empty()) continue;
    const Feed& f = map.feeds[i];
    switch (f.kind) {
      case Feed::Kind::Field: take(fields[f.field], text, f.rank); break;
      case Feed::Kind::FullName: take(full, text, f.rank); break;
      case Feed::Kind::Street: take(picks.groups[f.index][f.part], text, f.rank); break;
      case Feed::Kind::Place: take(picks.groups[f.index][3 + f.part], text, f.rank); break;
      case Feed::Kind::PhoneValue:
      case Feed::Kind::EmailValue: take(picks.numbered[f.index][0], first_value(text), 0); break;
      case Feed::Kind::PhoneType: take(picks.numbered[f.index][1], text, 0); break;
      case Feed::Kind::PhoneLabel: take(picks.numbered[f.index][2], text, 0); break;
      case Feed::Kind::GroupType: picks.group_types[f.index] = text; break;
    }
  }
  for (std::size_t k = 1; k <= contact::kFields; ++k) out[k] = fields[k].text;
  if (out[1].empty() && out[2].empty()) out[1] = full.text;

  // Address, city, state, zip and country all come from the first group
  // that has any of them.
  if (map.typed_groups) order_groups(map, picks);
  for (std::size_t g = 0; g < picks.groups.size(); ++g) {
    const auto& group = picks.groups[map.typed_groups ? picks.group_order[g].second : g];
    if (std::none_of(group.begin(), group.end(), [](const Pick& p) { return !p.text.empty(); }))
      continue;
    picks.street.clear();
    for (std::size_t line = 0; line < 3; ++line) {
      if (group[line].text.empty()) continue;
      if (!picks.street.empty()) picks.street += '\n';
      picks.street += group[line].text;
    }
    out[kAddress] = picks.street;
    for (std::size_t part = 0; part < 4; ++part) out[kAddress + 1 + part] = group[3 + part].text;
    break;
  }

  // Typed values come last, in N order, each to the field its type names.
  for (std::size_t n = 0; n < picks.numbered.size(); ++n) {
    const auto& typed = picks.numbered[n];
    if (typed[0].text.empty()) continue;
    const int field = map.number_is_email[n]
                          ? kPhone5
                          : phone_field(typed[1].text.empty() ? typed[2].text : typed[1].text);
    std::string_view& target = out[static_cast<std::size_t>(field)];
    if (target.empty()) target = typed[0].text;
  }
  static_assert(kPhone1 + 4 == kPhone5);
}

}  // namespace csv
