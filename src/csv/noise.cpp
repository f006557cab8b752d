#include "csv/noise.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "csv/columns.hpp"

namespace csv {

namespace {

using C = Concept;

// The meanings whose values the note treats otherwise than as a line.
constexpr std::array<std::pair<Concept, NoteRule>, 8> kNoteRules = {{
    {C::SoftwareOnly, NoteRule::SoftwareOnly},
    {C::EmailName, NoteRule::Name},
    {C::FullName, NoteRule::Name},
    {C::FormattedAddress, NoteRule::Address},
    {C::MiddleName, NoteRule::NamePart},
    {C::NamePrefix, NoteRule::NamePart},
    {C::NameSuffix, NoteRule::NamePart},
    {C::BareName, NoteRule::Name},
}};

// Words are cut here; an e-mail address is cut the same way on both sides
// of a comparison, so that it matches itself.
constexpr std::string_view kBetweenWords = " \t\r\n,;:.()<>[]\"/-";

// Calls each(word) for every word of `text` while it returns true.
template <class Each>
bool each_word(std::string_view text, const Each& each) {
  std::size_t at = text.find_first_not_of(kBetweenWords);
  while (at != std::string_view::npos) {
    const std::size_t end = std::min(text.find_first_of(kBetweenWords, at), text.size());
    if (!each(text.substr(at, end - at))) return false;
    at = text.find_first_not_of(kBetweenWords, end);
  }
  return true;
}

bool has_word(std::string_view text, std::string_view word) {
  return !each_word(text, [&](std::string_view w) { return !same_ignoring_case(w, word); });
}

bool words_among(std::string_view value, std::span<const std::string_view> known) {
  return each_word(value, [&](std::string_view word) {
    return std::any_of(known.begin(), known.end(),
                       [&](std::string_view k) { return has_word(k, word); });
  });
}

// Groups that address books keep for themselves: whole names, and the
// marks they begin with.
constexpr std::array<std::string_view, 4> kSystemGroups = {"myContacts", "starred", "My Contacts",
                                                           "Starred in Android"};
constexpr std::array<std::string_view, 2> kSystemGroupMarks = {"* ", "System Group: "};

// A reference with nothing but a record's id.
constexpr std::array<std::string_view, 1> kReferenceSchemes = {"urn:uuid:"};

// Android's data kinds that the note names by their type (data2: 0 for a
// label of the user's own in data3, else a row of `types` from 1).
struct AndroidKind {
  std::string_view kind;
  std::string_view label;
  std::span<const std::string_view> types;
};
constexpr std::array<std::string_view, 5> kNicknameTypes = {"Nickname", "Other name", "Maiden name",
                                                            "Short name", "Initials"};
constexpr std::array<std::string_view, 14> kRelationTypes = {
    "Assistant", "Brother", "Child",   "Domestic partner", "Father",   "Friend", "Manager",
    "Mother",    "Parent",  "Partner", "Referred by",      "Relative", "Sister", "Spouse"};
constexpr std::array<std::string_view, 3> kEventTypes = {"Anniversary", "Event", "Birthday"};
constexpr std::array<AndroidKind, 3> kAndroidKinds = {{
    {"vnd.android.cursor.item/nickname", "Nickname", kNicknameTypes},
    {"vnd.android.cursor.item/relation", "Relation", kRelationTypes},
    {"vnd.android.cursor.item/contact_event", "Event", kEventTypes},
}};

std::string_view type_label(const AndroidKind& kind, std::string_view type, std::string_view own) {
  std::size_t n = 0;
  const auto [end, fault] = std::from_chars(type.data(), type.data() + type.size(), n);
  if (fault != std::errc() || end != type.data() + type.size()) return kind.label;
  if (n == 0) return own.empty() ? kind.label : own;
  return n <= kind.types.size() ? kind.types[n - 1] : kind.label;
}

}  // namespace

NoteRule note_rule(Concept meaning) {
  for (const auto& [what, rule] : kNoteRules)
    if (what == meaning) return rule;
  return NoteRule::Keep;
}

bool name_adds_nothing(std::string_view name, std::span<const std::string_view> known) {
  return words_among(name, known);
}

bool address_adds_nothing(std::string_view formatted, std::span<const std::string_view> address) {
  return words_among(formatted, address);
}

bool bare_reference(std::string_view value) {
  value = trim_spaces(value);
  return std::any_of(kReferenceSchemes.begin(), kReferenceSchemes.end(), [&](std::string_view s) {
    return value.size() > s.size() && same_ignoring_case(value.substr(0, s.size()), s) &&
           value.find_first_of(" \t") == std::string_view::npos;
  });
}

bool system_group(std::string_view group) {
  return std::find(kSystemGroups.begin(), kSystemGroups.end(), group) != kSystemGroups.end() ||
         std::any_of(kSystemGroupMarks.begin(), kSystemGroupMarks.end(),
                     [&](std::string_view mark) { return group.starts_with(mark); });
}

std::optional<AndroidValue> android_custom(std::span<const std::string> parts) {
  const auto part = [&](std::size_t k) {
    return k < parts.size() ? trim_spaces(parts[k]) : std::string_view();
  };
  const std::string_view kind = part(0), value = part(1), type = part(2), own = part(3);
  if (value.empty()) return std::nullopt;
  for (const AndroidKind& k : kAndroidKinds)
    if (same_ignoring_case(kind, k.kind))
      return AndroidValue{std::string(type_label(k, type, own)), std::string(value)};
  // Any other kind by its label, else by its own name.
  std::string_view label = own;
  if (label.empty()) label = kind.substr(kind.rfind('/') + 1);
  if (label.empty()) label = "Android";
  return AndroidValue{std::string(label), std::string(value)};
}

}  // namespace csv
