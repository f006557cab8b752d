#include "archive/writer.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace archive {

namespace {

// Type codes of record fields.
constexpr std::uint32_t kInteger = 1;
constexpr std::uint32_t kString = 5;
constexpr std::uint32_t kBoolean = 6;

enum class Source : std::uint8_t { Fixed, Number, Contact, Private };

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
    {kBoolean, Source::Private, 16},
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
  if (len == 0) return 1;
  return len < 0xFF ? 1 + len : 3 + len;
}

std::uint8_t* put_cstr(std::uint8_t* p, std::string_view str) {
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
  if (column < 0 || static_cast<std::size_t>(column) >= flds.size()) return {};
  return flds[static_cast<std::size_t>(column)];
}

bool is_private(std::string_view text) {
  return !text.empty() && (text[0] == '1' || text[0] == 't' || text[0] == 'T');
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
                const csv::ColumnMap& cols) {
  std::array<std::string_view, csv::kContactFields + 1> text;
  std::size_t size = 0;
  for (const RecordField& f : kRecordLayout) {
    size += 8;
    if (f.source == Source::Contact) {
      text[f.value] = slot(flds, cols[f.value]);
      size += cstr_size(text[f.value]);
    }
  }
  const bool private_flag = is_private(slot(flds, cols[16]));

  std::uint8_t* p = grow(out, size);
  for (const RecordField& f : kRecordLayout) {
    p = put_long(p, f.type);
    switch (f.source) {
      case Source::Fixed: p = put_long(p, f.value); break;
      case Source::Number: p = put_long(p, number); break;
      case Source::Private: p = put_long(p, private_flag ? 1 : 0); break;
      case Source::Contact:
        p = put_long(p, 0);
        p = put_cstr(p, text[f.value]);
        break;
    }
  }
}

}  // namespace archive
