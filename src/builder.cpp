/*
 * Settles one record from the values collected for it. Between begin() and finish() values are
 * mostly just stored as views, and the ones that lose out are queued in lines_ as candidates for
 * the note. finish() then settles the names, the phones and the category, and writes the note
 * last, because those steps queue more lines and because a line is dropped where the settled
 * fields already say it. order_ is scratch space that the phones and the note use in turn, both
 * sorting 64-bit keys with an index in the low half.
 */
#include "builder.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>

#include "csv/noise.hpp"
#include "csv/words.hpp"

namespace contact {

void NoteTally::add(const NoteTally& other) {
  values += other.values;
  cut += other.cut;
  // The two tallies may have met different numbers of sources, so the shorter vector grows first;
  // entries that only this tally has stay as they are.
  if (columns.size() < other.columns.size()) columns.resize(other.columns.size());
  for (std::size_t i = 0; i < other.columns.size(); ++i)
    columns[i] = columns[i] || other.columns[i];
  if (filed.size() < other.filed.size()) filed.resize(other.filed.size());
  for (std::size_t i = 0; i < other.filed.size(); ++i) filed[i] += other.filed[i];
}

// note[at] is the first byte to be dropped, so the cut is clean when that byte begins a character.
// With a three-byte character at 65534 to 65536, note[65535] is a continuation byte, at steps back
// to 65534 and the whole character goes. The UTF-8 test comes first because in a single-byte code
// page the bytes 0x80 to 0xBF are characters of their own.
void cut_note(std::string& note, NoteTally& tally, const CodePage& page) {
  if (note.size() <= kMaxText) return;
  std::size_t at = kMaxText;
  if (page.two_byte())
    at = whole_length(note, kMaxText, page);
  else if (csv::is_utf8(note))
    while (at > 0 && (static_cast<unsigned char>(note[at]) & 0xC0) == 0x80) --at;
  note.resize(at);
  ++tally.cut;
}

std::uint32_t category_entry(std::string_view category, std::span<const std::string> categories) {
  if (category.empty()) return 1;
  // Entries count from 1, which leaves 0 free to mean not found; names must match byte for byte,
  // and of equal ones the first wins.
  for (std::size_t k = 0; k < categories.size(); ++k)
    if (categories[k] == category) return static_cast<std::uint32_t>(k + 1);
  return 0;
}

namespace {

// Keys sorted: by insertion where they are few, as a record's are.
void sort_keys(std::vector<std::uint64_t>& keys) {
  // No two keys are equal, since each carries its own index in the low 32 bits, so std::sort,
  // though not stable, gives the same order as the insertion below.
  if (keys.size() > 24) return std::sort(keys.begin(), keys.end());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const std::uint64_t key = keys[i];
    std::size_t j = i;
    for (; j > 0 && keys[j - 1] > key; --j) keys[j] = keys[j - 1];
    keys[j] = key;
  }
}

// Whether two texts are the same, the last bytes compared first: phone
// numbers and values of one column differ there more often than not.
bool same_text(std::string_view a, std::string_view b) {
  // The empty test guards back(), which needs at least one byte.
  return a.size() == b.size() && (a.empty() || (a.back() == b.back() && a == b));
}

}  // namespace

// Works in two passes: phones that ask for a free slot get it first, wherever they stand in the
// list, and only then are the others spread over what remains. A phone whose slot is taken already
// joins the others. `left` is only appended to, so the caller clears it.
void place_phones(std::span<const Phone> phones, Placed& placed, std::vector<std::uint64_t>& order,
                  std::vector<std::uint32_t>& left) {
  placed = {};
  order.clear();
  // By their round (the how-manieth of their kind), then kind, then as given.
  std::array<std::uint32_t, kPhoneKinds> round{};
  std::uint32_t filled = 0;  // a bit for each slot that holds a phone
  for (std::size_t i = 0; i < phones.size(); ++i) {
    const Phone& p = phones[i];
    if (p.value.empty()) continue;
    if (p.slot >= 1 && p.slot <= kSlots && placed.phone[p.slot - 1] == Placed::kEmpty) {
      placed.phone[p.slot - 1] = static_cast<std::uint32_t>(i);
      filled |= std::uint32_t{1} << (p.slot - 1);
      if (p.preferred && placed.preferred == 0) placed.preferred = p.slot;
      continue;
    }
    const auto kind = static_cast<std::size_t>(p.kind);
    // Two Work numbers and a Mobile get the keys 0, 8 and 1 (round times 8 plus kind), so the
    // Mobile goes between the two Work numbers.
    const std::uint64_t key = std::uint64_t{round[kind]++} * kPhoneKinds + kind;
    order.push_back(key << 32 | i);
  }
  sort_keys(order);
  constexpr std::uint32_t kAllSlots = (std::uint32_t{1} << kSlots) - 1;
  for (const std::uint64_t key : order) {
    const auto i = static_cast<std::uint32_t>(key & 0xFFFFFFFF);
    const std::string_view value = phones[i].value;
    bool held = false;
    // Each turn looks at the lowest bit still set, then clears it with f &= f - 1, so only filled
    // slots are compared.
    for (std::uint32_t f = filled; f != 0 && !held; f &= f - 1)
      held = same_text(phones[placed.phone[static_cast<std::size_t>(std::countr_zero(f))]].value,
                       value);
    // Tested before the slots are found full, so that a repeated number is dropped and does not
    // end up in `left` and then in the note.
    if (held) continue;
    if (filled == kAllSlots) {
      left.push_back(i);
      continue;
    }
    // The lowest clear bit is the first empty slot: with slots 1 and 3 filled (binary 101) it is
    // bit 1, slot 2. It is below kSlots because the full case was handled above.
    const auto free = static_cast<std::size_t>(std::countr_zero(~filled));
    filled |= std::uint32_t{1} << free;
    placed.phone[free] = i;
    placed.by_kind = true;
    if (phones[i].preferred && placed.preferred == 0)
      placed.preferred = static_cast<std::uint8_t>(free + 1);
  }
}

void label_slots(std::span<const Phone> phones, const Placed& placed, Extras& extras) {
  for (std::size_t s = 0; s < kSlots; ++s)
    if (placed.phone[s] != Placed::kEmpty && phones[placed.phone[s]].labelled)
      extras.labels[s] = label_of(phones[placed.phone[s]].kind);
  // With every phone in a slot of its own and none preferred, extras.shown keeps the value it came
  // with.
  if (!placed.by_kind && placed.preferred == 0) return;
  extras.shown = placed.preferred;
  for (std::size_t s = 0; s < kSlots && extras.shown == 0; ++s)
    if (placed.phone[s] != Placed::kEmpty) extras.shown = static_cast<std::uint8_t>(s + 1);
  if (extras.shown == 0) extras.shown = 1;
}

void Builder::begin(std::span<const std::string> categories, bool keep_rest,
                    const SaysNothing& says_nothing) {
  categories_ = categories;
  keep_rest_ = keep_rest;
  says_nothing_ = says_nothing;
  organisation_ = false;
  shown_ = 0;
  slot_labels_ = {};
  given_fields_ = 0;  // the fields' candidates are taken as empty
  full_ = {};
  family_ = given_ = {};
  name_parts_.clear();
  phones_.clear();
  groups_ = {};
  lines_.clear();
}

void Builder::full_name(std::string_view value, const Origin& origin, std::uint16_t rank,
                        std::string_view family, std::string_view given) {
  if (value.empty()) return;
  // An unset full_ has rank 0xFFFF, so a first name of any lower rank takes its place. The strict
  // comparison keeps the earlier of equal ranks, and family_ and given_ change with the winner
  // because they are its split.
  if (rank < full_.rank) {
    if (!full_.value.empty()) add_line(full_.value, full_.origin, Line::FullName);
    full_ = {value, origin, rank};
    family_ = family;
    given_ = given;
  } else {
    add_line(value, origin, Line::FullName);
  }
}

void Builder::name_part(std::string_view value, const Origin& origin) {
  if (value.empty()) return;
  // Kept even when the rest is not, since restates() counts these words among the record's names.
  name_parts_.push_back(value);
  add_line(value, origin, Line::Plain);
}

void Builder::groups(std::span<const std::string_view> named, const Origin& origin) {
  // Only the span is kept, so the array of names must live until finish(), as must their texts; a
  // second call replaces the first.
  groups_ = named;
  groups_origin_ = origin;
}

// `slot` counts from 0 here, unlike in show() and Phone::slot. The label is stored plus one, so
// that label 0 can be told from none given; values out of range are ignored.
void Builder::slot_label(std::size_t slot, std::uint8_t label) {
  if (slot < kSlots && label < kLabelCount)
    slot_labels_[slot] = static_cast<std::uint8_t>(label + 1);
}

void Builder::take_names(Texts& out) {
  // Only fields with their bit set are read; the others may still hold views from an earlier
  // record.
  for (std::uint32_t given = given_fields_; given != 0; given &= given - 1) {
    const auto k = static_cast<std::size_t>(std::countr_zero(given));
    out[k] = fields_[k].value;
  }
  if (full_.value.empty()) return;
  const bool by_full = out[kName].empty() && out[kFirst].empty() && !organisation_;
  if (!by_full) {
    add_line(full_.value, full_.origin, Line::FullName);
    return;
  }
  out[kName] = full_.value;
  if (!family_.empty() || !given_.empty()) {
    out[kName] = family_;
    out[kFirst] = given_;
  }
}

void Builder::take_phones(Texts& out, Extras& extras) {
  // The keyword columns' phones keep their slots and the slots' labels.
  constexpr std::uint32_t kPhoneFields = ((std::uint32_t{1} << kSlots) - 1) << kPhone1;
  // The mask has kSlots bits starting at kPhone1, so the field kPhone1 + 2 becomes a phone with
  // slot 3. Being unlabelled, it leaves that slot's label alone.
  for (std::uint32_t given = given_fields_ & kPhoneFields; given != 0; given &= given - 1) {
    const auto k = static_cast<std::size_t>(std::countr_zero(given));
    const Candidate& c = fields_[k];
    phones_.push_back({c.value, c.origin, PhoneKind::Other, false, false,
                       static_cast<std::uint8_t>(k - kPhone1 + 1)});
  }
  Placed placed;
  left_.clear();
  place_phones(phones_, placed, order_, left_);
  for (std::size_t s = 0; s < kSlots; ++s)
    if (placed.phone[s] != Placed::kEmpty) out[kPhone1 + s] = phones_[placed.phone[s]].value;
  label_slots(phones_, placed, extras);
  // What the record states outright comes after label_slots(), so that it overrides the shown slot
  // and the labels derived from the phones.
  if (shown_ >= 1 && shown_ <= kSlots) extras.shown = shown_;
  for (std::size_t s = 0; s < kSlots; ++s)
    if (slot_labels_[s] != 0) extras.labels[s] = static_cast<std::uint8_t>(slot_labels_[s] - 1);
  // Those left go to the note as they were given, where their places tie.
  std::sort(left_.begin(), left_.end());
  for (const std::uint32_t i : left_) add_line(phones_[i].value, phones_[i].origin, Line::Plain);
}

void Builder::take_category(Extras& extras) {
  if (!groups_.empty()) extras.category = category_entry(groups_[0], categories_);
  const bool first_kept = extras.category != 0;
  if (extras.category == 0) extras.category = 1;  // past the entries: the name goes to the note
  // If the first group has no entry, all of them are queued for the note, even a later one that
  // does have an entry: the category is taken from the first alone.
  for (std::size_t g = first_kept ? 1 : 0; g < groups_.size(); ++g)
    add_line(groups_[g], groups_origin_, Line::Plain);
}

namespace {

bool blank(std::string_view value) {
  return value.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

bool Builder::restates(std::string_view full, const Texts& out) {
  if (organisation_ && full == out[kCompany]) return true;
  // Built at the first full name checked and then reused for the record's other lines. It holds at
  // least the two name fields once built, even if they are empty, so an empty known_ means not
  // built yet; write_note() clears it for each record.
  if (known_.empty()) {
    known_.assign({out[kName], out[kFirst]});
    known_.insert(known_.end(), name_parts_.begin(), name_parts_.end());
    for (const Phone& p : phones_)
      if (p.kind == PhoneKind::Email) known_.push_back(p.value);
  }
  return csv::name_adds_nothing(full, known_);
}

// Whether a line says what the record says already: the same field's value,
// a full name of its names, or a line written before with the same label
// and value.
bool Builder::left_out(const NoteLine& line, const Texts& out) {
  if (blank(line.value)) return true;
  switch (line.what) {
    case Line::Plain: return csv::bare_reference(line.value);
    case Line::Field: return out[line.field] == line.value;
    case Line::FullName: return restates(line.value, out);
    case Line::Address:
      return csv::address_adds_nothing(line.value, std::span(out).subspan(kAddress, 5));
  }
  return false;
}

// The same value under another label is not a repeat, since the label tells something too.
bool Builder::noted(const NoteLine& line, std::size_t before) const {
  for (std::size_t w = 0; w < before; ++w) {
    const NoteLine& other = lines_[written_[w]];
    if (same_text(other.value, line.value) && other.origin.label == line.origin.label) return true;
  }
  return false;
}

void Builder::write_note(Texts& out, NoteTally& tally, const CodePage& page) {
  if (lines_.empty()) return;
  order_.clear();
  // The place among the values fills the high half and the index the low half, so lines of equal
  // place keep the order in which they were queued.
  for (std::size_t i = 0; i < lines_.size(); ++i)
    order_.push_back(std::uint64_t{lines_[i].origin.order} << 32 | i);
  sort_keys(order_);
  written_.clear();
  known_.clear();
  const std::string_view own = out[kNote];
  const std::string_view eol = own.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
  constexpr std::string_view kAfterLabel = ": ";
  // The lines written are chosen first, so that the note is put together
  // in one piece of a size known.
  std::size_t size = own.size();
  for (const std::uint64_t key : order_) {
    const auto i = static_cast<std::uint32_t>(key & 0xFFFFFFFF);
    const NoteLine& line = lines_[i];
    if (left_out(line, out) || noted(line, written_.size())) continue;
    // An own note is set off by a blank line, hence two breaks before the first line; later lines
    // take one. Own text "Hi" with the line "Fax: 123" and "\n" gives 2 + 2 + 3 + 2 + 3 = 12
    // bytes. This sum must match what is put below, as the copying does not check for room.
    const std::size_t breaks = !written_.empty() ? 1 : own.empty() ? 0 : 2;
    size += breaks * eol.size() + line.origin.label.size() + kAfterLabel.size() + line.value.size();
    written_.push_back(i);
    ++tally.values;
    const std::size_t source = line.origin.source;
    if (tally.columns.size() <= source) tally.columns.resize(source + 1);
    tally.columns[source] = true;
  }
  if (written_.empty()) return;
  note_.clear();
  note_.resize(size);
  char* at = note_.data();
  const auto put = [&at](std::string_view text) {
    // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
    if (text.empty()) return;
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  put(own);
  if (!own.empty()) {
    put(eol);
    put(eol);
  }
  for (std::size_t w = 0; w < written_.size(); ++w) {
    const NoteLine& line = lines_[written_[w]];
    if (w > 0) put(eol);
    put(line.origin.label);
    put(kAfterLabel);
    put(line.value);
  }
  cut_note(note_, tally, page);
  // A view into note_, which the next note written overwrites.
  out[kNote] = note_;
}

// The texts and extras start afresh, while the tally is added to and so runs on over many records.
void Builder::finish(Texts& out, Extras& extras, NoteTally& tally, const CodePage& page) {
  out = {};
  extras = {};
  take_names(out);
  take_phones(out, extras);
  take_category(extras);
  write_note(out, tally, page);
}

}  // namespace contact
