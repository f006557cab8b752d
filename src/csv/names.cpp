#include "csv/names.hpp"

#include <algorithm>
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
    {8, "mobile phone|mobile|mobile number|cell phone|other phone|pager|pager number|primary phone|"
        "car phone"},
    {9, "e-mail address|e-mail|email|email address|primary email|e-mail 2 address|e-mail 3 address|"
        "secondary email"},
    {10, "address|street|business street|home street|other street|work address|home address"},
    {11, "city|business city|home city|other city|work city"},
    {12, "state|region|province|business state|home state|other state|work state"},
    {13, "zip|zip code|postal code|postcode|business postal code|home postal code|other postal code|"
         "work zipcode|home zipcode"},
    {14, "country|country/region|business country/region|home country/region|other country/region|"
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
constexpr std::string_view kNumberedAddress[] = {"street", "extended address", "city", "region",
                                                 "postal code", "country"};

constexpr int kAddress = 10;  // address, city, state, zip, country: 10 to 14
constexpr int kCountry = 14;
constexpr int kPhone1 = 5;
constexpr int kPhone5 = 9;

// Address groups are chosen in this order; "address N" comes after them.
enum Group : std::uint32_t { Plain, Business, Home, Other, FirstNumbered };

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

std::optional<Feed> exporter_feed(std::string_view name) {
  for (const NameRow& row : kNameTable) {
    const bool address = row.field >= kAddress && row.field <= kCountry;
    if (const auto place = place_in(row.names, name)) {
      const auto rank = static_cast<std::uint16_t>(*place + 1);
      if (!address) return field_feed(row.field, rank);
      return address_feed(row.field, 0, group_of(name), rank);
    }
    // "business street 2", "home address 3": a street's second and third lines.
    if (row.field == kAddress && name.size() > 2 && (name.ends_with(" 2") || name.ends_with(" 3"))) {
      if (const auto place = place_in(row.names, name.substr(0, name.size() - 2))) {
        const auto line = static_cast<std::uint8_t>(name.back() - '1');
        return address_feed(kAddress, line, group_of(name), static_cast<std::uint16_t>(*place + 1));
      }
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
    for (std::size_t part = 0; part < std::size(kNumberedAddress); ++part) {
      if (rest != kNumberedAddress[part]) continue;
      const std::uint32_t group = FirstNumbered + *n - 1;
      if (part <= 1) return address_feed(kAddress, static_cast<std::uint8_t>(part), group, 0);
      return address_feed(kAddress + static_cast<int>(part) - 1, 0, group, 0);
    }
  }
  for (const bool email : {false, true}) {
    if (const auto n = number_after(name, email ? "e-mail " : "phone ", rest)) {
      if (rest == "value") return numbered_feed(email ? Feed::Kind::EmailValue : Feed::Kind::PhoneValue, *n, email);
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

bool is_address(Feed::Kind kind) { return kind == Feed::Kind::Street || kind == Feed::Kind::Place; }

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
      f.index = static_cast<std::uint32_t>(std::lower_bound(keys.begin(), keys.end(), f.index) - keys.begin());
  return keys;
}

void take(Pick& pick, std::string_view text, std::uint16_t rank) {
  if (rank < pick.rank) pick = {text, rank};
}

// Whether `text` holds `word` (lower case), without regard to ASCII case.
bool contains_word(std::string_view text, std::string_view word) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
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

// A value that holds several, as in "a ::: b", gives its first.
std::string_view first_value(std::string_view value) { return value.substr(0, value.find(" ::: ")); }

}  // namespace

NameMap identity_names() {
  NameMap map;
  for (int k = 1; k <= contact::kFields; ++k) {
    map.columns.push_back(static_cast<std::size_t>(k));
    map.feeds.push_back(field_feed(k, 0));
  }
  return map;
}

NameMap header_names() {
  NameMap map;
  map.identity = false;
  return map;
}

void name_column(NameMap& map, std::size_t column, std::string_view name, bool whole) {
  if (!whole || map.columns.size() >= kMaxFeedingColumns) return;
  if (const std::optional<Feed> feed = feed_of(name)) {
    map.columns.push_back(column);
    map.feeds.push_back(*feed);
  }
}

void finish_names(NameMap& map) {
  map.groups = index_keys(map.feeds, is_address).size();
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
    if (f.kind == Feed::Kind::Field) field = f.field;
    else if (f.kind == Feed::Kind::Street && f.part == 0) field = kAddress;
    else if (f.kind == Feed::Kind::Place) field = kAddress + 1 + f.part;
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
      case Feed::Kind::Street: entries.push_back({kAddress, 0, f.index, static_cast<std::uint16_t>(f.part * 256 + f.rank), column}); break;
      case Feed::Kind::Place: entries.push_back({kAddress + 1 + f.part, 0, f.index, f.rank, column}); break;
      case Feed::Kind::EmailValue: entries.push_back({kPhone5, 2, f.index, 0, column}); break;
      case Feed::Kind::PhoneValue: out.typed_phones.push_back(column); break;
      case Feed::Kind::PhoneType:
      case Feed::Kind::PhoneLabel:
        if (!map.number_is_email[f.index]) out.phone_types.push_back(column);
        break;
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.order, a.group, a.rank) < std::tie(b.order, b.group, b.rank);
  });
  for (const Entry& e : entries) out.fields[static_cast<std::size_t>(e.field)].push_back(e.column);
  return out;
}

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
    }
  }
  for (std::size_t k = 1; k <= contact::kFields; ++k) out[k] = fields[k].text;
  if (out[1].empty() && out[2].empty()) out[1] = full.text;

  // Address, city, state, zip and country all come from the first group
  // that has any of them.
  for (const auto& group : picks.groups) {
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
