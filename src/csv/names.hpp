// The names that exporters give their columns, and how a record's columns
// are chosen among when several feed one contact field: standard CSV with a
// header reads "First Name", "Business Phone" or "E-mail Address" as well as
// the keywords.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "builder.hpp"
#include "contact.hpp"
#include "csv/noise.hpp"
#include "csv/words.hpp"

namespace csv {

// A header with more columns that feed contact fields than this has the
// later ones ignored, so that a record's kept texts stay bounded.
inline constexpr std::size_t kMaxFeedingColumns = 256;

// What one header column feeds.
struct Feed {
  enum class Kind : std::uint8_t {
    Field,     // a contact field outside the address groups
    FullName,  // name, only when a record has no last and no first name
    Street,    // street line `part` (0 to 2) of address group `index`
    Place,     // city, state, zip or country (`part` 0 to 3) of address group `index`
    PhoneValue,
    PhoneType,
    PhoneLabel,
    EmailValue,
    GroupType,  // "Address N - Type": Work, Home or Other orders group `index` among the others
    Phone,      // a phone or e-mail of kind `part`, to the first phone slot left
    Category,   // the groups a record belongs to
    SlotLabel,  // "phoneN label": the label of slot `index`
    Shown,      // "shown phone": the slot shown in the list
    Rest,       // feeds no field: its values go to the note
  };
  Kind kind = Kind::Field;
  std::uint8_t field = 0;  // Field: the contact field
  std::uint8_t part = 0;
  std::uint16_t rank = 0;   // among the columns of one target, the lowest not empty wins
  std::uint32_t index = 0;  // of the group, or of the numbered phone or e-mail
  bool preferred = false;   // Phone: the export marks it as the one to show ("Primary Phone")
  // FullName: a value "Family, Given" is split into the two names; Street:
  // a value of the parts of a whole address is split into them (a row of
  // kWholeAddresses, from 1).
  std::uint8_t split = 0;
  NoteRule note = NoteRule::Keep;  // Rest: how the note takes its values
};

// The kinds of phone numbers and e-mail addresses (see builder.hpp).
using contact::kPhoneKinds;
using contact::label_of;
using contact::PhoneKind;
// The kind a type or a name says ("Work Fax", "* Mobile", "Home Phone"):
// Other if it says none.
PhoneKind phone_kind(std::string_view text);

// The columns understood by their words that are kept to be shown: at most
// this many.
inline constexpr std::size_t kMaxWordColumns = 4096;

// Of the columns that feed no field, at most this many are kept for the
// note.
inline constexpr std::size_t kMaxRestColumns = 768;

// A column understood by its words.
struct Understood {
  std::size_t column = 0;
  Reading reading;
  Concept meaning = Concept::None;  // the reading's concept, as the header decides it
  std::string name;                 // as written
  bool read_as_utf8 = false;        // then read again if the header turns out not to be
  bool by_values = false;           // understood by its values, not its name
};

// The columns a header feeds, built name by name.
struct NameMap {
  bool identity = true;                   // no header: column k feeds contact field k
  std::vector<std::size_t> columns;       // the columns that feed something, ascending
  std::vector<Feed> feeds;                // what each of them feeds
  std::vector<std::string> names;         // each one's name, as written (header mode)
  std::vector<std::size_t> phone_order;   // the Phone feeds, in the order they fill the slots
  bool keep_rest = false;                 // columns that feed no field feed the note
  std::size_t rest_kept = 0;              // of the columns, those that feed only the note
  std::size_t groups = 0;                 // address groups; index 0 is chosen first
  std::vector<std::uint32_t> group_keys;  // of each group, in the order of Group
  bool typed_groups = false;              // some group's type orders the groups
  std::size_t numbered = 0;               // numbered phones and e-mails, in N order
  std::vector<bool> number_is_email;

  // Reading a header: names that are no keyword and no exporter's name are
  // read by their words where there is a vocabulary.
  const Vocabulary* vocabulary = nullptr;
  bool names_1252 = false;  // the names are in the code page (decoded with -e)
  const contact::CodePage* page = &contact::kWindows1252;  // of the archive's texts
  bool utf8 = true;                                        // every name read so far is UTF-8
  std::vector<Understood> words;                           // in column order
  std::size_t named = 0;                                   // columns with a name
  std::size_t understood = 0;  // columns understood: keywords, exporters' names or words
  std::size_t by_table = 0;    // columns understood by keywords or exporters' names
};

// The map of plain standard CSV: columns 1 to 20 in field order.
NameMap identity_names();

// An empty map for a header, then one call per header column: its number
// (from 1, ascending), its name (unquoted and trimmed), and whether the name
// is whole. Then finish_names before the records.
NameMap header_names(const Vocabulary* vocabulary = nullptr, bool names_1252 = false,
                     bool keep_rest = false);
void name_column(NameMap& map, std::size_t column, std::string_view name, bool whole);
void finish_names(NameMap& map);

// A value of one of the first records after a header, as the header's
// reader passes it (at most kMaxName bytes; `whole` if that is all of it).
struct SampledValue {
  std::size_t column = 0;
  std::string text;
  bool whole = true;
};
// A record's values that are not empty, in column order.
using SampledRecord = std::vector<SampledValue>;

// The records whose values a header's columns are judged by: the first
// this many after it; a judgement needs this many values at least.
inline constexpr std::size_t kSampleRecords = 20;
inline constexpr std::size_t kSampleLeast = 3;
// Columns past this one are not judged by their values.
inline constexpr std::size_t kSampleColumns = 1024;

// Reads a finished map's columns by the values of the first records too: a
// column that no name explains and whose every value is an e-mail address
// feeds the e-mails, one whose every value is a phone number the phones (of
// kind Other); a full name column whose every value is "Family, Given",
// where no column gives the given name, is split into the two. `names`
// are the header's names, as far as they are kept.
void read_by_values(NameMap& map, std::size_t width, std::span<const std::string> names,
                    std::span<const SampledRecord> records);

// What a value is, as read_by_values judges it.
bool looks_like_email(std::string_view value);
bool looks_like_phone(std::string_view value);
// "Okonkwo, Adaeze": the family and the given name, trimmed of spaces.
std::optional<std::pair<std::string_view, std::string_view>> family_given(std::string_view value);

// Whether a record with these texts (in the order of map.columns) holds
// something of a contact: a name, company, phone, e-mail, address or note
// of its own. One that does not is no contact.
bool has_contact_field(const NameMap& map, std::span<const std::string_view> texts);
// The columns whose values make a contact, ascending.
std::vector<std::size_t> contact_columns(const NameMap& map);

// The most bytes a record keeps of a column's value, for a column whose
// value is never a field's text: one that feeds only the note keeps one
// byte more than a note holds (the note is then cut), a type, label or shown
// phone as many as a field holds. 0 for the others, whose longer values are
// an error.
std::size_t longest_kept(const Feed& feed);

// Whether some column feeds a contact field (types and labels alone do not).
bool feeds_a_field(const NameMap& map);

// What a column understood by its words feeds, if anything.
std::optional<Feed> word_feed(Concept meaning, const Reading& reading);

// The column map of a header whose every contact field has one column at
// most, with no name that is only a fallback, no numbered phone or e-mail,
// one address group at most and no second street line: then the rules come
// down to a map, but for the phones that fill the slots by kind (Phone
// feeds), which a record places itself (see place_phones). Its columns are
// all below `limit`.
std::optional<contact::ColumnMap> simple_map(const NameMap& map, std::size_t limit);

// Which header columns feed what, to show how a header was read: for each
// contact field its columns' numbers in the order they are chosen; the
// numbered phones, which feed phone1 to phone4 by their type; the columns
// that feed nothing are the rest.
struct Feeding {
  std::array<std::vector<std::size_t>, contact::kFields + 1> fields;
  std::vector<std::size_t> phones;  // named phones and e-mails, in the order they fill slots
  std::vector<std::size_t> typed_phones;
  std::vector<std::size_t> phone_types;  // the columns that give their types
  std::vector<std::size_t> group_types;  // the columns that order the address groups
  std::vector<std::size_t> categories;   // the column that gives the category
  std::vector<std::size_t> slot_labels;  // the columns that give labels and the shown phone
  std::vector<std::size_t> rest;         // the columns whose values go to the note
  std::vector<Understood> words;         // how the columns understood by words read
};
Feeding feeding(const NameMap& map);

// A phone of a header that comes down to a map, by its column.
struct MappedPhone {
  std::size_t column = 0;
  PhoneKind kind = PhoneKind::Other;
  bool preferred = false;
};
std::vector<MappedPhone> mapped_phones(const NameMap& map);

// The groups a category column's value names, split at ";", "," and " ::: "
// and trimmed of spaces; system groups ("* myContacts") are dropped. The
// first is the record's category, the others go to its note. A value that
// is the run's own category (categories[0]) is that one group.
void split_groups(std::string_view value, std::vector<std::string_view>& groups,
                  std::span<const std::string> categories);

// The best text so far for one target: the lowest rank that is not empty.
struct Pick {
  std::string_view text;
  std::uint16_t rank = 0xFFFF;
  std::size_t feed = 0;  // where it came from
};

// What picking a record's fields needs, kept from record to record.
struct Picks {
  std::vector<std::array<Pick, 7>> groups;    // street lines 1 to 3, city, state, zip, country
  std::vector<std::string_view> group_types;  // of each group, if typed
  std::vector<std::pair<std::uint32_t, std::size_t>> group_order;  // (order, group)
  std::vector<std::array<Pick, 3>> numbered;                       // value, type, label
  std::string street;                          // the chosen group's street lines, joined
  std::vector<std::string_view> groups_named;  // by the category column
  // With the plan, the category values split last and where their groups
  // lie in them: a list's records name few values. They hold for the run's
  // own category `split_own` (none if `split_none`).
  struct Split {
    std::string value;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> at;
  };
  std::array<Split, 8> splits;
  std::size_t splits_kept = 0, next_split = 0;
  std::string split_own;
  bool split_none = false;
  // The labels of a map's columns in the note, taken once for the map: set
  // `labelled` to null when the map's names change.
  const NameMap* labelled = nullptr;
  std::vector<std::string> unnamed;  // "column N", for columns without a name
  std::vector<std::string_view> labels, phone_labels;
  // With them, the plan of the map: which columns (by their place in
  // map.columns) each step of picking looks at; the others it would pass
  // over. Without `planned` (set before the first record), every step looks
  // at every column.
  bool planned = true;
  std::vector<std::uint32_t> gathered;  // values of fields, names, groups, types and labels
  std::vector<std::uint32_t> address;   // street lines and places
  // The category and the columns for the note, with what each is for as
  // the header decides it.
  struct RestColumn {
    std::uint32_t at = 0;
    Feed::Kind kind = Feed::Kind::Rest;
    NoteRule note = NoteRule::Keep;
  };
  std::vector<RestColumn> rest;
  contact::Builder builder;
};

using contact::category_entry;
using contact::cut_note;
using contact::kMaxText;
using contact::NoteTally;

// Picks a record's contact fields and extras from the texts of its kept
// columns (in the order of map.columns). The texts of `out` are views into
// `texts` or into `picks`, valid until the next call. A record's category
// is entry k + 1 for categories[k], the first being the run's own (-c, or
// Unfiled); one past them goes to the note, and the record to the first.
// With map.keep_rest, values that have no place of their own are added to
// the note as "Name: value" lines.
void pick_fields(const NameMap& map, std::span<const std::string_view> texts, Picks& picks,
                 contact::Texts& out, contact::Extras& extras,
                 std::span<const std::string> categories, NoteTally& tally);

}  // namespace csv
