// How a record is laid out and written: the thirty typed fields, the bytes of
// the record whose texts are all empty, and the writer that fills that
// template with a record's texts. Shared by the archive writer and by the
// conversion's fast path, which hands its texts over without copying them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "archive/writer.hpp"
#include "contact.hpp"

namespace archive::detail {

// Type codes of record fields.
inline constexpr std::uint32_t kInteger = 1;
inline constexpr std::uint32_t kString = 5;
inline constexpr std::uint32_t kBoolean = 6;

enum class FieldFrom : std::uint8_t { Fixed, Number, Contact, Private };

inline constexpr std::size_t kPrivateField = contact::kPrivate;

struct RecordField {
  std::uint32_t type;
  FieldFrom source;
  std::uint32_t value;  // the fixed integer, or the contact field number
};

constexpr RecordField fixed(std::uint32_t value) { return {kInteger, FieldFrom::Fixed, value}; }
constexpr RecordField text_field(std::uint32_t field) {
  return {kString, FieldFrom::Contact, field};
}

// The thirty fields of every record, in order. The header's type list is
// written from this same table, so the two always agree.
inline constexpr std::array<RecordField, kFieldsPerRecord> kRecordLayout = {{
    {kInteger, FieldFrom::Number, 0},
    fixed(0),
    fixed(0x7FFFFFFF),
    text_field(1),  // name
    text_field(2),  // first
    text_field(3),  // title
    text_field(4),  // company
    fixed(0),
    text_field(5),  // phone1
    fixed(1),
    text_field(6),  // phone2
    fixed(2),
    text_field(7),  // phone3
    fixed(3),
    text_field(8),  // phone4
    fixed(4),
    text_field(9),   // phone5
    text_field(10),  // address
    text_field(11),  // city
    text_field(12),  // state
    text_field(13),  // zip
    text_field(14),  // country
    text_field(15),  // note
    {kBoolean, FieldFrom::Private, kPrivateField},
    fixed(1),
    text_field(17),  // custom1
    text_field(18),  // custom2
    text_field(19),  // custom3
    text_field(20),  // custom4
    fixed(1),
}};

inline constexpr std::string_view kArchiveName = "C:\\PalmAddress.aba";
inline constexpr std::string_view kLabels =
    "Custom 1\nCustom 2\nCustom 3\nCustom 4\n01234\n1\n\n\n\n1\n\n";
static_assert(kLabels.size() == 50);
inline constexpr std::array<std::uint8_t, 4> kSignature = {0x00, 0x01, 'B', 'A'};
inline constexpr std::string_view kUnfiled = kUnfiledName;
inline constexpr std::size_t kShortNameLength = 8;

inline std::uint8_t* put_char(std::uint8_t* p, std::uint32_t v) {
  *p = static_cast<std::uint8_t>(v & 0xFFu);
  return p + 1;
}

inline std::uint8_t* put_shrt(std::uint8_t* p, std::uint32_t v) {
  p = put_char(p, v);
  return put_char(p, v >> 8);
}

inline std::uint8_t* put_long(std::uint8_t* p, std::uint32_t v) {
  p = put_shrt(p, v);
  return put_shrt(p, v >> 16);
}

inline std::size_t cstr_size(std::string_view str) {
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

inline std::string_view slot(std::span<const std::string_view> flds, int column) {
  const auto at = static_cast<std::size_t>(column);  // a negative column wraps past the end
  return at < flds.size() ? flds[at] : std::string_view{};
}

inline bool is_private(std::string_view text) {
  const char c = text.empty() ? '\0' : text[0];
  return (c == '1') | (c == 't') | (c == 'T');
}

// A record's texts are mostly short. Where the caller says they lie in a
// buffer that may be read past their end, a short one is copied as a fixed
// kOverRead bytes; the sink keeps room for what lands past the text.
inline constexpr std::size_t kOverRead = 32;

struct Readable {
  std::uintptr_t begin = ~std::uintptr_t{0};  // nothing unless a buffer is given
  std::uintptr_t span = 0;  // a text may start this far after begin, kOverRead before the end
};

inline Readable readable_part(std::string_view buffer) {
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
  if ((str.size() < kOverRead) & (at - readable.begin <= readable.span))
    return put_short_text(p, str);
  return put_cstr(p, str);
}

constexpr std::size_t count_strings() {
  std::size_t n = 0;
  for (const RecordField& f : kRecordLayout) n += f.source == FieldFrom::Contact ? 1 : 0;
  return n;
}

inline constexpr std::size_t kStrings = count_strings();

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
    for (int shift = 0; shift < 32; shift += 8)
      t.bytes[at++] = static_cast<std::uint8_t>(v >> shift);
  };
  for (const RecordField& f : kRecordLayout) {
    put(f.type);
    if (f.source == FieldFrom::Number) t.number_at = at;
    if (f.source == FieldFrom::Private) {
      t.private_at = at;
      t.private_run = strings;
    }
    put(f.source == FieldFrom::Fixed ? f.value : 0);
    if (f.source == FieldFrom::Contact) {
      t.string_at[strings] = at;
      t.field[strings++] = f.value;
      t.bytes[at++] = 0;
    }
  }
  return t;
}

inline constexpr RecordTemplate kTemplate = make_template();
static_assert(kTemplate.bytes.size() == 259);
static_assert(kTemplate.number_at < kTemplate.string_at[0]);
static_assert(kTemplate.private_run < kStrings);

// The template with room to copy whole 16-byte blocks from any place in it.
inline constexpr std::size_t kBlock = 16;

constexpr std::array<std::uint8_t, kTemplate.bytes.size() + kBlock> padded_template() {
  std::array<std::uint8_t, kTemplate.bytes.size() + kBlock> bytes{};
  for (std::size_t i = 0; i < kTemplate.bytes.size(); ++i) bytes[i] = kTemplate.bytes[i];
  return bytes;
}

inline constexpr auto kPaddedTemplate = padded_template();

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

// Room a record needs besides its texts: its constant bytes, the long form of
// every length, and what a short text's fixed-size copy or a template block
// writes past them.
inline constexpr std::size_t kRecordRoom = kTemplate.bytes.size() + 2 * kStrings + kOverRead;
static_assert(kBlock <= kOverRead);

// Makes room at the end of the sink for a record whose texts add up to at
// most `texts` bytes, and returns where it goes.
inline std::uint8_t* room_for_record(Sink& out, std::size_t texts) {
  if (out.buf.size() - out.size < kRecordRoom + texts)
    out.buf.resize(std::max(out.buf.size() * 2, out.size + kRecordRoom + texts));
  return out.buf.data() + out.size;
}

// Contact fields come in the template's order. What each field adds to a
// record is a run of template bytes (up to its text, or through the private
// flag), then its text; a record whose texts end early goes on with the
// template from where its last text left it.
struct FieldStep {
  std::size_t from = 0;  // the run, in the template
  std::size_t run = 0;
  bool text = false;  // false for the private field, whose run ends with the flag
};

struct FieldSteps {
  std::array<FieldStep, contact::kFields + 1> step{};     // entry 0 unused
  std::array<std::size_t, contact::kFields + 1> after{};  // template left off, after k fields
};

constexpr FieldSteps make_field_steps() {
  FieldSteps s;
  std::size_t at = 0;
  for (std::size_t k = 1; k <= contact::kFields; ++k) {
    FieldStep& step = s.step[k];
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

inline constexpr FieldSteps kSteps = make_field_steps();

// Field K of a record and the fields after it; once the texts run out
// (count()), the rest of the template. Texts gives each field's text
// (text<K>()) and writes it (put()).
template <std::size_t K, class Texts>
[[gnu::always_inline]] inline std::uint8_t* put_fields(std::uint8_t* p, const Texts& texts) {
  if constexpr (K <= contact::kFields) {
    if (K <= texts.count()) {
      const std::string_view text = texts.template text<K>();
      constexpr FieldStep step = kSteps.step[K];
      copy_template<step.from, step.run>(p);
      p += step.run;
      if constexpr (step.text)
        p = texts.put(p, text);
      else
        put_long(p - 4, is_private(text) ? 1 : 0);
      return put_fields<K + 1>(p, texts);
    }
  }
  constexpr std::size_t tail_from = kSteps.after[K - 1];
  constexpr std::size_t tail = kTemplate.bytes.size() - tail_from;
  copy_template<tail_from, tail>(p);
  return p + tail;
}

// Appends a record whose texts add up to at most `text_bytes`.
template <class Texts>
void put_record(Sink& out, std::uint32_t number, const Texts& texts, std::size_t text_bytes) {
  std::uint8_t* const record = room_for_record(out, text_bytes);
  std::uint8_t* const end = put_fields<1>(record, texts);
  put_long(record + kTemplate.number_at, number);
  out.size = static_cast<std::size_t>(end - out.buf.data());
}

}  // namespace archive::detail
