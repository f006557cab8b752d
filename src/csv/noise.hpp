// What a note leaves out: the values that say again what the record's own
// fields say, and those that only software reads. Each rule is a predicate
// over plain texts, so that any dialect's note can ask it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "csv/vocabulary.hpp"

namespace csv {

// How the note treats the values of a column (or property) that feeds it.
enum class NoteRule : std::uint8_t {
  Keep,          // a line of its own
  SoftwareOnly,  // never: e-mail types, sync keys, record ids
  Name,          // a full, display or e-mail display name: only if it adds a word
  NamePart,      // a middle name, prefix or suffix: kept, and its words are the name's
  Address,       // a formatted address: only if it adds a word to the chosen address
};

// The rule for a column of this meaning.
NoteRule note_rule(Concept meaning);

// Whether every word of `name` is a word of one of `known` (the record's
// name fields and e-mail addresses): "Lindqvist, Anna" beside "Anna" and
// "Lindqvist", "Jürgen Müller (juergen.mueller@example.de)" beside his
// names and that address. Words are cut at blanks and at the punctuation
// around them, and compared without regard to ASCII case.
bool name_adds_nothing(std::string_view name, std::span<const std::string_view> known);

// Whether every word of a formatted address is a word of the chosen
// address's fields (street, city, state, postal code, country).
bool address_adds_nothing(std::string_view formatted, std::span<const std::string_view> address);

// A reference to another record that names nothing: "urn:uuid:9b1c...".
bool bare_reference(std::string_view value);

// Groups a web address book keeps for itself ("* myContacts", "starred",
// "System Group: My Contacts"): no category of the user's.
bool system_group(std::string_view group);

// An Android custom value, read by its kind: the label and the value the
// note shows ("Nickname", "Jogi"). `parts` are the value's structured
// parts: the data kind ("vnd.android.cursor.item/nickname"), then its
// columns data1 to data15. Nothing if it holds no value.
struct AndroidValue {
  std::string label;
  std::string value;
};
std::optional<AndroidValue> android_custom(std::span<const std::string> parts);

}  // namespace csv
