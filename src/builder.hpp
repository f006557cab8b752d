// One record built from the values a dialect gathers, each handed over with
// what it means: a contact field, a phone or e-mail of some kind, a name,
// the groups it belongs to, or a value for the note. The builder places the
// phones in the slots, files the category, writes the note and counts what
// went into it. Every dialect (standard CSV with a header, cards) uses it, so
// that the same contact gives the same record whatever it was read from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contact.hpp"

namespace contact {

// The kinds of phone numbers and e-mail addresses, in the order in which
// they fill the phone slots, and each one's label.
enum class PhoneKind : std::uint8_t { Work, Mobile, Home, Email, Main, Fax, Pager, Other };
inline constexpr std::size_t kPhoneKinds = 8;
inline Label label_of(PhoneKind kind) {
  constexpr std::array<Label, kPhoneKinds> kLabelOf = {Label::Work,  Label::Mobile, Label::Home,
                                                       Label::Email, Label::Main,   Label::Fax,
                                                       Label::Pager, Label::Other};
  return kLabelOf[static_cast<std::size_t>(kind)];
}

// The longest text a field holds; a longer note is cut.
inline constexpr std::size_t kMaxText = 0xFFFF;

// What a run's records put in their notes, for -v and the closing message.
struct NoteTally {
  std::uint64_t values = 0;   // values added to notes
  std::vector<bool> columns;  // by source: the columns (or properties) that added some
  std::uint64_t cut = 0;      // notes cut at kMaxText bytes
  // Where the count does not tell them: the records filed under each
  // category entry.
  std::vector<std::uint64_t> filed;
  void add(const NoteTally& other);
};

// A note cut to the longest text a field holds (at a character's start if
// it is UTF-8 or the code page is a two-byte one), counted in the tally.
void cut_note(std::string& note, NoteTally& tally, const CodePage& page = kWindows1252);

// The entry of a category among the run's, or 0 if it has none: the first
// for an empty one or the run's own.
std::uint32_t category_entry(std::string_view category, std::span<const std::string> categories);

// Where a value stands if it goes to the note: under its label, at its
// place among the record's values (lines are written in that order), and
// the column or property it came from, which the tally counts.
struct Origin {
  std::string_view label;
  std::uint32_t order = 0;
  std::uint32_t source = 0;
};

// Whether a dialect's value says nothing (an exporter's placeholder for
// none): such a value is never noted. Asked only of values of at most
// `longest` bytes.
struct SaysNothing {
  bool (*test)(const void* context, std::string_view value, std::uint32_t source) = nullptr;
  const void* context = nullptr;
  std::size_t longest = 0;
};

// A phone number or e-mail address of a record.
struct Phone {
  std::string_view value;
  Origin origin;  // its label names its kind and owner, as the exporter does
  PhoneKind kind = PhoneKind::Other;
  bool preferred = false;  // the one the export marks to be shown
  bool labelled = true;    // gives its slot its kind's label; a keyword column keeps the slot's
  std::uint8_t slot = 0;   // a slot of its own (1 to 5), or 0 to be placed by its kind
};

// Where a record's phones went: the phone each slot holds, by its index.
struct Placed {
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  std::array<std::uint32_t, kSlots> phone = {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty};
  bool by_kind = false;        // some phone was placed by its kind
  std::uint8_t preferred = 0;  // the slot of the first preferred phone, from 1
};

// Places phones in the slots: those with a slot of their own in it, then one
// of each kind in the order of PhoneKind, then the second of each kind, and
// so on, each kind's in the order given; a value a slot holds already is not
// placed again. `order` is scratch space; the phones left without a slot are
// appended to `left` (by index) in the order they came to be placed.
void place_phones(std::span<const Phone> phones, Placed& placed, std::vector<std::uint64_t>& order,
                  std::vector<std::uint32_t>& left);

// Sets the slots' labels and the shown phone: the preferred one's slot, else
// the first filled; the first where no phone was placed by its kind.
void label_slots(std::span<const Phone> phones, const Placed& placed, Extras& extras);

// Builds one record after another. The values handed over are views that
// must stay valid until finish(); the record's texts are views into them
// and into the builder, valid until the next begin().
class Builder {
 public:
  // A record begins: its category is entry k + 1 for categories[k], the
  // first the run's own; with keep_rest, values without a field of their
  // own go to its note.
  void begin(std::span<const std::string> categories, bool keep_rest,
             const SaysNothing& says_nothing = {});

  // A value for contact field k: of several, the lowest rank wins (the
  // first of equal ranks); the others go to the note unless they say the
  // same.
  void field(std::size_t k, std::string_view value, const Origin& origin, std::uint16_t rank = 0);
  // A full name: the name where the record has no family and no given name
  // (split into the two where `family` or `given` is given), else a line
  // of the note unless every word of it is among the record's names.
  void full_name(std::string_view value, const Origin& origin, std::uint16_t rank = 0,
                 std::string_view family = {}, std::string_view given = {});
  // A part of the name with no field (middle name, prefix, suffix): to the
  // note, and a word a full name may use.
  void name_part(std::string_view value, const Origin& origin);
  // A name that is no candidate for the name (an e-mail's display name):
  // to the note unless every word of it is among the record's names and
  // e-mail addresses.
  void note_name(std::string_view value, const Origin& origin) {
    add_line(value, origin, Line::FullName);
  }
  // A formatted address: to the note unless every word of it is among the
  // chosen address's fields.
  void note_address(std::string_view value, const Origin& origin) {
    add_line(value, origin, Line::Address);
  }
  // An organisation's record: its name is the company's, no person's.
  void organisation() { organisation_ = true; }
  void phone(const Phone& p);
  // The groups the record belongs to, in order: the first is its category,
  // the others go to the note, and so does a first past the run's entries.
  void groups(std::span<const std::string_view> named, const Origin& origin);
  // A value for the note, under its label; `meaning` is the field it would
  // fill (0 for none): it is left out where that field holds the same.
  void note(std::string_view value, const Origin& origin, std::size_t meaning = 0);
  // Abadump's own columns: a slot's label, the slot shown.
  void slot_label(std::size_t slot, std::uint8_t label);
  void show(std::uint8_t slot) { shown_ = slot; }

  // The record: its texts (entry 0 unused) and extras. The note is cut past
  // kMaxText bytes, counted in the tally with the values added to it.
  void finish(Texts& out, Extras& extras, NoteTally& tally, const CodePage& page);

 private:
  struct Candidate {
    std::string_view value;
    Origin origin;
    std::uint16_t rank = 0xFFFF;
  };
  enum class Line : std::uint8_t { Plain, Field, FullName, Address };
  struct NoteLine {
    std::string_view value;
    Origin origin;
    Line what = Line::Plain;
    std::uint8_t field = 0;
  };
  void add_line(std::string_view value, const Origin& origin, Line what, std::size_t field = 0);
  void take_names(Texts& out);
  void take_phones(Texts& out, Extras& extras);
  void take_category(Extras& extras);
  bool left_out(const NoteLine& line, const Texts& out);
  bool restates(std::string_view full, const Texts& out);
  bool noted(const NoteLine& line, std::size_t before) const;
  void write_note(Texts& out, NoteTally& tally, const CodePage& page);

  std::span<const std::string> categories_;
  bool keep_rest_ = false;
  SaysNothing says_nothing_;
  std::uint32_t given_fields_ = 0;  // a bit for each field given a value
  bool organisation_ = false;
  std::uint8_t shown_ = 0;
  std::array<std::uint8_t, kSlots> slot_labels_{};  // one past the label, 0 for none
  std::array<Candidate, kFields + 1> fields_{};
  Candidate full_;
  std::string_view family_, given_;
  std::vector<std::string_view> name_parts_;
  std::vector<std::string_view> known_;  // the names and e-mails a full name may use
  std::vector<Phone> phones_;
  std::span<const std::string_view> groups_;
  Origin groups_origin_;
  std::vector<NoteLine> lines_;
  std::vector<std::uint64_t> order_;
  std::vector<std::uint32_t> left_;
  std::vector<std::uint32_t> written_;  // of lines_, those written, in order
  std::string note_;
};

inline void Builder::add_line(std::string_view value, const Origin& origin, Line what,
                              std::size_t field) {
  if (!keep_rest_ || value.empty()) return;
  if (value.size() <= says_nothing_.longest &&
      says_nothing_.test(says_nothing_.context, value, origin.source))
    return;
  lines_.push_back({value, origin, what, static_cast<std::uint8_t>(field)});
}

inline void Builder::field(std::size_t k, std::string_view value, const Origin& origin,
                           std::uint16_t rank) {
  if (value.empty()) return;
  Candidate& best = fields_[k];
  const std::uint32_t bit = std::uint32_t{1} << k;
  if ((given_fields_ & bit) == 0) {
    given_fields_ |= bit;
    best = {value, origin, rank};
  } else if (rank < best.rank) {
    if (!best.value.empty()) add_line(best.value, best.origin, Line::Field, k);
    best = {value, origin, rank};
  } else {
    add_line(value, origin, Line::Field, k);
  }
}

inline void Builder::phone(const Phone& p) {
  if (!p.value.empty()) phones_.push_back(p);
}

inline void Builder::note(std::string_view value, const Origin& origin, std::size_t meaning) {
  add_line(value, origin, meaning == 0 ? Line::Plain : Line::Field, meaning);
}

}  // namespace contact
