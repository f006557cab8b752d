#include "archive/writer.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace archive {

namespace {

// Type codes of record fields.
constexpr std::uint32_t kInteger = 1;
constexpr std::uint32_t kString = 5;
constexpr std::uint32_t kBoolean = 6;

enum class Source : std::uint8_t { Fixed, Number, Contact, Private };

constexpr std::size_t kPrivateField = 16;  // the contact field that sets the flag

struct RecordField {
  std::uint32_t type;
  Source source;
  std::uint32_t value;  // the fixed integer, or the contact field number
};

constexpr RecordField fixed(std::uint32_t value) { return {kInteger, Source::Fixed, value}; }
constexpr RecordField contact(std::uint32_t field) { return {kString, Source::Contact, field}; }

// The thirty fields of every record, in order. The header's type list is
// written from this same table, so the two always agree.
constexpr std::array<RecordField, kFieldsPerRecord> kRecordLayout = {{
    {kInteger, Source::Number, 0},
    fixed(0),
    fixed(0x7FFFFFFF),
    contact(1),  // name
    contact(2),  // first
    contact(3),  // title
    contact(4),  // company
    fixed(0),
    contact(5),  // phone1
    fixed(1),
    contact(6),  // phone2
    fixed(2),
    contact(7),  // phone3
    fixed(3),
    contact(8),  // phone4
    fixed(4),
    contact(9),   // phone5
    contact(10),  // address
    contact(11),  // city
    contact(12),  // state
    contact(13),  // zip
    contact(14),  // country
    contact(15),  // note
    {kBoolean, Source::Private, kPrivateField},
    fixed(1),
    contact(17),  // custom1
    contact(18),  // custom2
    contact(19),  // custom3
    contact(20),  // custom4
    fixed(1),
}};

constexpr std::string_view kArchiveName = "C:\\PalmAddress.aba";
constexpr std::string_view kLabels =
    "Custom 1\nCustom 2\nCustom 3\nCustom 4\n01234\n1\n\n\n\n1\n\n";
static_assert(kLabels.size() == 50);
constexpr std::array<std::uint8_t, 4> kSignature = {0x00, 0x01, 'B', 'A'};
constexpr std::string_view kUnfiled = "Unfiled";
constexpr std::size_t kShortNameLength = 8;

std::uint8_t* put_char(std::uint8_t* p, std::uint32_t v) {
  *p = static_cast<std::uint8_t>(v & 0xFFu);
  return p + 1;
}

std::uint8_t* put_shrt(std::uint8_t* p, std::uint32_t v) {
  p = put_char(p, v);
  return put_char(p, v >> 8);
}

std::uint8_t* put_long(std::uint8_t* p, std::uint32_t v) {
  p = put_shrt(p, v);
  return put_shrt(p, v >> 16);
}

std::size_t cstr_size(std::string_view str) {
  const std::size_t len = std::min(str.size(), kMaxString);
  return 1 + len + (len >= 0xFF ? 2 : 0);
}

[[gnu::always_inline]] inline std::uint8_t* put_cstr(std::uint8_t* p, std::string_view str) {
  const std::size_t len = std::min(str.size(), kMaxString);
  const auto len32 = static_cast<std::uint32_t>(len);
  if (len < 0xFF) {
    p = put_char(p, len32);
  } else {
    p = put_char(p, 0xFF);
    p = put_shrt(p, len32);
  }
  if (len != 0) std::memcpy(p, str.data(), len);
  return p + len;
}

std::string_view slot(std::span<const std::string_view> flds, int column) {
  const auto at = static_cast<std::size_t>(column);  // a negative column wraps past the end
  return at < flds.size() ? flds[at] : std::string_view{};
}

bool is_private(std::string_view text) {
  const char c = text.empty() ? '\0' : text[0];
  return (c == '1') | (c == 't') | (c == 'T');
}

// A record's texts are mostly short. Where the caller says they lie in a
// buffer that may be read past their end, a short one is copied as a fixed
// kOverRead bytes; the sink keeps room for what lands past the text.
constexpr std::size_t kOverRead = 32;

struct Readable {
  std::uintptr_t begin = ~std::uintptr_t{0};  // nothing unless a buffer is given
  std::uintptr_t span = 0;  // a text may start this far after begin, kOverRead before the end
};

Readable readable_part(std::string_view buffer) {
  if (buffer.size() < kOverRead) return {};
  return {reinterpret_cast<std::uintptr_t>(buffer.data()), buffer.size() - kOverRead};
}

// A text shorter than kOverRead whose buffer goes on for kOverRead bytes.
[[gnu::always_inline]] inline std::uint8_t* put_short_text(std::uint8_t* p, std::string_view str) {
  *p = static_cast<std::uint8_t>(str.size());
  std::memcpy(p + 1, str.data(), kOverRead);
  return p + 1 + str.size();
}

[[gnu::always_inline]] inline std::uint8_t* put_record_text(std::uint8_t* p, std::string_view str,
                                                            Readable readable) {
  const auto at = reinterpret_cast<std::uintptr_t>(str.data());
  // One test: a text before the buffer wraps around to far past it.
  if ((str.size() < kOverRead) & (at - readable.begin <= readable.span)) return put_short_text(p, str);
  return put_cstr(p, str);
}

constexpr std::size_t count_strings() {
  std::size_t n = 0;
  for (const RecordField& f : kRecordLayout) n += f.source == Source::Contact ? 1 : 0;
  return n;
}

constexpr std::size_t kStrings = count_strings();

// Every record is the same bytes but for its number, its private flag and its
// strings. This is the record whose strings are all empty, with the places of
// those one-byte strings, so a record is written as constant runs between them.
struct RecordTemplate {
  std::array<std::uint8_t, 8 * kFieldsPerRecord + kStrings> bytes{};
  std::array<std::size_t, kStrings> string_at{};
  std::array<std::uint32_t, kStrings> field{};
  std::size_t number_at = 0;
  std::size_t private_at = 0;
  std::size_t private_run = 0;  // index of the string whose run holds the flag
};

constexpr RecordTemplate make_template() {
  RecordTemplate t;
  std::size_t at = 0;
  std::size_t strings = 0;
  const auto put = [&](std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) t.bytes[at++] = static_cast<std::uint8_t>(v >> shift);
  };
  for (const RecordField& f : kRecordLayout) {
    put(f.type);
    if (f.source == Source::Number) t.number_at = at;
    if (f.source == Source::Private) {
      t.private_at = at;
      t.private_run = strings;
    }
    put(f.source == Source::Fixed ? f.value : 0);
    if (f.source == Source::Contact) {
      t.string_at[strings] = at;
      t.field[strings++] = f.value;
      t.bytes[at++] = 0;
    }
  }
  return t;
}

constexpr RecordTemplate kTemplate = make_template();
static_assert(kTemplate.bytes.size() == 259);
static_assert(kTemplate.number_at < kTemplate.string_at[0]);
static_assert(kTemplate.private_run < kStrings);

// The template with room to copy whole 16-byte blocks from any place in it.
constexpr std::size_t kBlock = 16;

constexpr std::array<std::uint8_t, kTemplate.bytes.size() + kBlock> padded_template() {
  std::array<std::uint8_t, kTemplate.bytes.size() + kBlock> bytes{};
  for (std::size_t i = 0; i < kTemplate.bytes.size(); ++i) bytes[i] = kTemplate.bytes[i];
  return bytes;
}

constexpr auto kPaddedTemplate = padded_template();

// Copies template bytes [From, From + N) as whole blocks, so up to kBlock - 1
// bytes past them are written too; the record room allows for them.
template <std::size_t From, std::size_t N, std::size_t... B>
[[gnu::always_inline]] inline void copy_blocks(std::uint8_t* p, std::index_sequence<B...>) {
  (std::memcpy(p + B * kBlock, kPaddedTemplate.data() + From + B * kBlock, kBlock), ...);
}

template <std::size_t From, std::size_t N>
[[gnu::always_inline]] inline void copy_template(std::uint8_t* p) {
  copy_blocks<From, N>(p, std::make_index_sequence<(N + kBlock - 1) / kBlock>{});
}

// Where the constant run before string J starts in the template.
template <std::size_t J>
constexpr std::size_t run_from() {
  if constexpr (J == 0) return 0;
  else return kTemplate.string_at[J - 1] + 1;
}

// Writes the constant run before string J, then the string; the private flag
// is written into the run that holds it.
template <std::size_t J>
[[gnu::always_inline]] inline std::uint8_t* put_string(std::uint8_t* p, std::string_view text,
                                                       bool private_flag, Readable readable) {
  constexpr std::size_t from = run_from<J>();
  constexpr std::size_t run = kTemplate.string_at[J] - from;
  copy_template<from, run>(p);
  if constexpr (J == kTemplate.private_run) put_long(p + (kTemplate.private_at - from), private_flag ? 1 : 0);
  return put_record_text(p + run, text, readable);
}

// Room a record needs besides its texts: its constant bytes, the long form of
// every length, and what a short text's fixed-size copy or a template block
// writes past them.
constexpr std::size_t kRecordRoom = kTemplate.bytes.size() + 2 * kStrings + kOverRead;
static_assert(kBlock <= kOverRead);

// Where the record goes on, and where the sink's buffer ends. Passed by
// value: the byte stores may alias anything in memory.
struct Cursor {
  std::uint8_t* p;
  std::uint8_t* end;
};

// Before each text there must be room for it and for all the record has left
// besides its texts.
bool has_room(Cursor c, std::size_t text) {
  return static_cast<std::size_t>(c.end - c.p) >= kRecordRoom + text;
}

Cursor room_for(Sink& out, std::uint8_t* p, std::size_t text) {
  const auto used = static_cast<std::size_t>(p - out.buf.data());
  if (out.buf.size() - used < kRecordRoom + text)
    out.buf.resize(std::max(out.buf.size() * 2, used + kRecordRoom + text));
  return {out.buf.data() + used, out.buf.data() + out.buf.size()};
}

template <std::size_t J>
[[gnu::always_inline]] inline Cursor put_field(Sink& out, Cursor c, std::string_view text,
                                               bool private_flag, Readable readable) {
  if (!has_room(c, text.size())) [[unlikely]]
    c = room_for(out, c.p, text.size());
  c.p = put_string<J>(c.p, text, private_flag, readable);
  return c;
}

// All strings of a record with their runs, the state passed along by value.
template <std::size_t... J>
Cursor put_strings(Sink& out, Cursor c, std::span<const std::string_view> flds,
                   const csv::ColumnMap& cols, bool private_flag, Readable readable,
                   std::index_sequence<J...>) {
  ((c = put_field<J>(out, c, slot(flds, cols[kTemplate.field[J]]), private_flag, readable)), ...);
  return c;
}

// Columns in their plain order: column k feeds contact field k. What each
// column adds to a record is a run of template bytes (up to the text it
// feeds, or through the private flag), then its text; a record whose line ends
// early goes on with the template from where its last column left it.
struct ColumnStep {
  std::size_t from = 0;  // the run, in the template
  std::size_t run = 0;
  bool text = false;     // false for the private column, whose run ends with the flag
};

struct InOrderSteps {
  std::array<ColumnStep, csv::kContactFields + 1> step{};  // entry 0 unused
  std::array<std::size_t, csv::kContactFields + 1> after{};  // template left off, after k columns
};

constexpr InOrderSteps make_in_order_steps() {
  InOrderSteps s;
  std::size_t at = 0;
  for (std::size_t k = 1; k <= csv::kContactFields; ++k) {
    ColumnStep& step = s.step[k];
    step.from = at;
    if (k == kPrivateField) {
      at = kTemplate.private_at + 4;
    } else {
      std::size_t j = 0;
      while (kTemplate.field[j] != k) ++j;
      step.text = true;
      at = kTemplate.string_at[j];
    }
    if (at < step.from) throw "contact fields out of template order";
    step.run = at - step.from;
    if (step.text) ++at;  // the empty text's length byte
    s.after[k] = at;
  }
  return s;
}

constexpr InOrderSteps kInOrder = make_in_order_steps();

// The texts of a record in plain order, as views anywhere: room is made, and
// where the text may be read, before each one.
struct ViewTexts {
  std::span<const std::string_view> columns;
  Readable readable;

  std::size_t count() const { return columns.size(); }
  template <std::size_t K>
  std::string_view text() const {
    return columns[K - 1];
  }
  Cursor room(Sink& out, Cursor c, std::size_t text) const {
    if (!has_room(c, text)) [[unlikely]]
      c = room_for(out, c.p, text);
    return c;
  }
  std::uint8_t* put(std::uint8_t* p, std::string_view text) const {
    return put_record_text(p, text, readable);
  }
};

// The texts as cut from a framed line: they lie within the line, so one
// check makes room for the whole record, and the frame's padding allows a
// fixed-size copy of every short one.
struct CutTexts {
  const csv::Cuts& cuts;

  std::size_t count() const { return cuts.columns; }
  template <std::size_t K>
  [[gnu::always_inline]] std::string_view text() const {
    return csv::column_text(cuts, K);
  }
  Cursor room(Sink&, Cursor c, std::size_t) const { return c; }
  [[gnu::always_inline]] std::uint8_t* put(std::uint8_t* p, std::string_view text) const {
    static_assert(kOverRead <= csv::kLinePadding);
    return text.size() < kOverRead ? put_short_text(p, text) : put_cstr(p, text);
  }
  // All texts lie before the end of the last column.
  std::size_t text_bound() const { return cuts.columns == 0 ? 0 : cuts.end[cuts.columns - 1]; }
};

// Column K of a record in plain order and the columns after it; once the
// columns run out, the rest of the template.
template <std::size_t K, class Texts>
[[gnu::always_inline]] inline std::uint8_t* put_in_order(Sink& out, Cursor c, const Texts& texts) {
  if constexpr (K <= csv::kContactFields) {
    if (K <= texts.count()) {
      const std::string_view text = texts.template text<K>();
      c = texts.room(out, c, text.size());
      constexpr ColumnStep step = kInOrder.step[K];
      copy_template<step.from, step.run>(c.p);
      c.p += step.run;
      if constexpr (step.text)
        c.p = texts.put(c.p, text);
      else
        put_long(c.p - 4, is_private(text) ? 1 : 0);
      return put_in_order<K + 1>(out, c, texts);
    }
  }
  constexpr std::size_t tail_from = kInOrder.after[K - 1];
  constexpr std::size_t tail = kTemplate.bytes.size() - tail_from;
  copy_template<tail_from, tail>(c.p);
  return c.p + tail;
}

template <class Texts>
void put_record_in_order(Sink& out, std::uint32_t number, const Texts& texts, std::size_t room) {
  const std::size_t record_at = out.size;
  const Cursor c = room_for(out, out.buf.data() + record_at, room);
  std::uint8_t* const end = put_in_order<1>(out, c, texts);
  put_long(out.buf.data() + record_at + kTemplate.number_at, number);
  out.size = static_cast<std::size_t>(end - out.buf.data());
}

}  // namespace

std::uint8_t* grow(Sink& out, std::size_t n) {
  if (out.buf.size() - out.size < n) out.buf.resize(std::max(out.buf.size() * 2, out.size + n));
  std::uint8_t* at = out.buf.data() + out.size;
  out.size += n;
  return at;
}

std::span<const std::uint8_t> bytes(const Sink& out) { return {out.buf.data(), out.size}; }

void clear(Sink& out) { out.size = 0; }

void drop_front(Sink& out, std::size_t n) {
  std::memmove(out.buf.data(), out.buf.data() + n, out.size - n);
  out.size -= n;
}

void aba_char(Sink& out, std::uint8_t chr) { put_char(grow(out, 1), chr); }
void aba_shrt(Sink& out, std::uint32_t val) { put_shrt(grow(out, 2), val); }
void aba_long(Sink& out, std::uint32_t val) { put_long(grow(out, 4), val); }
void aba_cstr(Sink& out, std::string_view str) { put_cstr(grow(out, cstr_size(str)), str); }

void aba_header(Sink& out, std::optional<std::string_view> category) {
  for (std::uint8_t b : kSignature) aba_char(out, b);
  aba_cstr(out, kArchiveName);
  aba_cstr(out, kLabels);
  aba_long(out, 0x81);
  aba_long(out, 1);  // one category entry follows
  aba_long(out, 1);
  aba_long(out, 1);
  aba_long(out, 0);
  const std::string_view name = category.value_or(kUnfiled);
  aba_cstr(out, name);
  aba_cstr(out, name.substr(0, kShortNameLength));
  aba_long(out, 0x4A);
  aba_long(out, kFieldsPerRecord);
  aba_long(out, 0);
  aba_long(out, 1);
  aba_long(out, 2);
  aba_shrt(out, kFieldsPerRecord);
  for (const RecordField& f : kRecordLayout) aba_shrt(out, f.type);
}

void aba_record(Sink& out, std::uint32_t number, std::span<const std::string_view> flds,
                const csv::ColumnMap& cols, std::string_view source) {
  const bool private_flag = is_private(slot(flds, cols[kPrivateField]));
  const std::size_t record_at = out.size;
  Cursor c = room_for(out, out.buf.data() + record_at, 0);
  c = put_strings(out, c, flds, cols, private_flag, readable_part(source),
                  std::make_index_sequence<kStrings>{});
  constexpr std::size_t tail_from = run_from<kStrings>();
  constexpr std::size_t tail = kTemplate.bytes.size() - tail_from;
  copy_template<tail_from, tail>(c.p);
  put_long(out.buf.data() + record_at + kTemplate.number_at, number);
  out.size = static_cast<std::size_t>(c.p - out.buf.data()) + tail;
}

void aba_record_in_order(Sink& out, std::uint32_t number, std::span<const std::string_view> columns,
                         std::string_view source) {
  const std::span<const std::string_view> used = columns.first(std::min(columns.size(), std::size_t{csv::kContactFields}));
  put_record_in_order(out, number, ViewTexts{used, readable_part(source)}, 0);
}

void aba_record_cut(Sink& out, std::uint32_t number, const csv::Cuts& cuts) {
  const CutTexts texts{cuts};
  put_record_in_order(out, number, texts, texts.text_bound());
}

}  // namespace archive
