/*
 * Decodes an address archive in order from a byte source, through one buffer held in the Reader.
 * The take functions ask have() for bytes, decode them and step forward; the functions above them
 * compare the values with what the layout allows. Every failure ends in fail(), which stores the
 * fault and returns false, so a false travels straight up to the caller. read_head must succeed
 * before read_record, which needs the record count and the categories it stores. A failure does
 * not rewind the reader, so reading cannot be taken up again after one.
 */
#include "archive/reader.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "archive/record.hpp"

namespace archive {

namespace {

using detail::kRecordLayout;
using error::Kind;

// Larger than the longest request made here, a string of 65535 bytes with its 3 length bytes.
constexpr std::size_t kBufferSize = 256 * 1024;
constexpr std::size_t kMaxCategories = 256;

// The record field whose integer names the record's category.
constexpr std::size_t kCategoryField = 24;
// The phone slots' labels, before each phone, and the slot shown.
constexpr std::size_t kFirstLabelField = 7;
// Labels sit at fields 7, 9, 11, 13 and 15, for slots 0 to 4; the phones' texts lie between them.
constexpr std::size_t kLastLabelField = 15;
constexpr std::size_t kShownField = 29;

bool fail(Reader& r, error::Error fault) {
  r.fault = std::move(fault);
  return false;
}

bool fail(Reader& r, Kind kind, std::uint64_t at, std::uint64_t value = 0,
          std::uint64_t expected = 0) {
  return fail(r, error::Error{.kind = kind, .byte = at, .value = value, .expected = expected});
}

// A fault in the record being read.
bool fail_in_record(Reader& r, Kind kind, std::uint64_t at, std::size_t field,
                    std::uint64_t value = 0, std::uint64_t expected = 0) {
  // r.read counts finished records, so the one in progress is numbered one more, from 1; the field
  // number stays counted from 0.
  return fail(r, error::Error{.kind = kind,
                              .byte = at,
                              .record = r.read + 1,
                              .field = field,
                              .value = value,
                              .expected = expected});
}

// Makes n bytes available at r.buf[r.beg]; false at the end of the source.
bool have(Reader& r, std::size_t n) {
  // Moving the unread bytes to the front changes r.beg and may reallocate the buffer, so a pointer
  // into it must be taken after this call, not before.
  if (r.end - r.beg >= n) return true;
  std::memmove(r.buf.data(), r.buf.data() + r.beg, r.end - r.beg);
  r.end -= r.beg;
  r.beg = 0;
  if (r.buf.size() < n) r.buf.resize(n);
  // The source may give fewer bytes than asked, hence the loop. It is offered all the free room,
  // not just n, so one call can serve many small takes.
  while (r.end < n) {
    const std::size_t got = r.source(r.buf.data() + r.end, r.buf.size() - r.end);
    if (got == 0) return false;
    r.end += got;
  }
  return true;
}

// The fault's place is where the source ran dry: the bytes taken plus those still unread in the
// buffer.
bool cut_short(Reader& r) { return fail(r, Kind::CutShort, r.at + (r.end - r.beg)); }

bool take_long(Reader& r, std::uint32_t& v) {
  if (!have(r, 4)) return cut_short(r);
  const std::uint8_t* p = r.buf.data() + r.beg;
  // Least significant byte first, whatever the host's order: 2C 01 00 00 gives 300.
  v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
      std::uint32_t{p[3]} << 24;
  // Both move together, but r.at is the offset in the archive and keeps growing, while r.beg falls
  // back to 0 when the buffer is refilled.
  r.beg += 4;
  r.at += 4;
  return true;
}

bool take_short(Reader& r, std::uint32_t& v) {
  if (!have(r, 2)) return cut_short(r);
  const std::uint8_t* p = r.buf.data() + r.beg;
  v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
  r.beg += 2;
  r.at += 2;
  return true;
}

bool take_string(Reader& r, std::string& s) {
  const std::uint64_t start = r.at;
  if (!have(r, 1)) return cut_short(r);
  std::size_t len = r.buf[r.beg];
  std::size_t prefix = 1;
  // A first byte of FF means the length is in the next two bytes, low byte first: FF 2C 01 is 300
  // bytes of text after a prefix of 3. Any smaller byte is the length itself.
  if (len == 0xFF) {
    if (!have(r, 3)) return cut_short(r);
    len = std::size_t{r.buf[r.beg + 1]} | std::size_t{r.buf[r.beg + 2]} << 8;
    prefix = 3;
  }
  // Tested against the declared size before the text is fetched, so a wrong length is reported at
  // the string's start and not as a source that ended early.
  if (start + prefix + len > r.size) return fail(r, Kind::StringPastEnd, start);
  if (!have(r, prefix + len)) return cut_short(r);
  s.assign(reinterpret_cast<const char*>(r.buf.data() + r.beg + prefix), len);
  r.beg += prefix + len;
  r.at += prefix + len;
  return true;
}

// A long that the layout fixes.
bool expect_long(Reader& r, std::uint32_t expected, Kind which) {
  const std::uint64_t at = r.at;
  std::uint32_t v = 0;
  if (!take_long(r, v)) return false;
  if (v != expected) return fail(r, which, at, v, expected);
  return true;
}

bool read_categories(Reader& r) {
  const std::uint64_t at = r.at;
  std::uint32_t count = 0;
  if (!take_long(r, count)) return false;
  // Zero is refused too, since each record has to name a category from this list.
  if (count == 0 || count > kMaxCategories) return fail(r, Kind::CategoryCount, at, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    CategoryEntry c;
    const std::uint64_t entry_at = r.at;
    if (!take_long(r, c.index) || !take_long(r, c.id) || !take_long(r, c.dirty) ||
        !take_string(r, c.name) || !take_string(r, c.short_name))
      return false;
    // read_record looks a category up by its index, so two entries with the same index would make
    // that ambiguous.
    for (const CategoryEntry& before : r.head.categories)
      if (before.index == c.index) return fail(r, Kind::CategoryTwice, entry_at, c.index);
    r.head.categories.push_back(std::move(c));
  }
  return true;
}

bool read_field_types(Reader& r) {
  const std::uint64_t at = r.at;
  std::uint32_t count = 0;
  if (!take_short(r, count)) return false;
  if (count != kFieldsPerRecord) return fail(r, Kind::TypeCount, at, count);
  // The types are shorts here; each record repeats them as longs, which read_record checks against
  // the same table.
  for (const auto& field : kRecordLayout) {
    const std::uint64_t type_at = r.at;
    std::uint32_t type = 0;
    if (!take_short(r, type)) return false;
    if (type != field.type) return fail(r, Kind::TypeList, type_at, type, field.type);
  }
  return true;
}

}  // namespace

// Nothing is read yet: the buffer has its size but beg and end are 0, so the first take calls the
// source.
Reader open_reader(ByteSource source, std::uint64_t size) {
  Reader r;
  r.source = std::move(source);
  r.size = size;
  r.buf.resize(kBufferSize);
  return r;
}

bool read_head(Reader& r) {
  if (!have(r, 4)) return cut_short(r);
  // The literal is in two pieces because B and A are hex digits and would otherwise be read as
  // part of the \x01 escape.
  if (std::memcmp(r.buf.data() + r.beg,
                  "\x00\x01"
                  "BA",
                  4) != 0)
    return fail(r, Kind::Signature, 0);
  r.beg += 4;
  r.at += 4;
  if (!take_string(r, r.head.file_name) || !take_string(r, r.head.labels)) return false;
  if (!expect_long(r, 0x81, Kind::ValueBeforeCategories) || !read_categories(r)) return false;
  for (const auto& [value, which] :
       {std::pair{0x4Au, Kind::ValueAfterCategories},
        std::pair{kFieldsPerRecord, Kind::FieldsPerRecord},
        std::pair{0u, Kind::FirstValueAfterFields}, std::pair{1u, Kind::SecondValueAfterFields},
        std::pair{2u, Kind::ThirdValueAfterFields}})
    if (!expect_long(r, value, which)) return false;
  if (!read_field_types(r)) return false;
  const std::uint64_t count_at = r.at;
  if (!take_long(r, r.head.entry_count)) return false;
  // The count is of fields, not records: 60 means 2 records, and 61 is refused.
  if (r.head.entry_count % kFieldsPerRecord != 0)
    return fail(r, Kind::EntryCount, count_at, r.head.entry_count);
  r.head.records = r.head.entry_count / kFieldsPerRecord;
  return true;
}

bool read_record(Reader& r, ArchiveRecord& rec) {
  // After the last record a false with no fault is the normal end, so callers must look at r.fault
  // to tell it from a failure.
  if (r.read == r.head.records) {
    if (have(r, 1)) return fail(r, Kind::BytesAfterLast, r.at);
    return false;
  }
  // A source that ends between records is reported as too few records; one that ends inside a
  // record is cut short.
  if (!have(r, 1)) return fail(r, Kind::TooFewRecords, r.at, r.read, r.head.records);
  for (std::size_t f = 0; f < kRecordLayout.size(); ++f) {
    const auto& field = kRecordLayout[f];
    const std::uint64_t at = r.at;
    std::uint32_t type = 0;
    if (!take_long(r, type)) return false;
    if (type != field.type) return fail_in_record(r, Kind::FieldType, at, f, type, field.type);
    const std::uint64_t value_at = r.at;
    std::uint32_t value = 0;
    if (!take_long(r, value)) return false;
    // A string field has a long of zero between its type and its length byte. Texts are handled
    // first, so the tests below see only integers and the boolean.
    if (field.type == detail::kString) {
      if (value != 0) return fail_in_record(r, Kind::NoZeroBeforeText, value_at, f);
      if (!take_string(r, rec.texts[field.value])) return false;
    } else if (f == 0) {
      rec.number = value;
    } else if (f >= kFirstLabelField && f <= kLastLabelField && (f - kFirstLabelField) % 2 == 0) {
      if (value >= contact::kLabelCount) return fail_in_record(r, Kind::Label, value_at, f, value);
      // Field 11 gives (11 - 7) / 2 = 2, the third slot. The range test above keeps the value fit
      // for a byte and for tables of labels.
      rec.extras.labels[(f - kFirstLabelField) / 2] = static_cast<std::uint8_t>(value);
    } else if (f == kShownField) {
      if (value < 1 || value > contact::kSlots)
        return fail_in_record(r, Kind::Shown, value_at, f, value);
      rec.extras.shown = static_cast<std::uint8_t>(value);
    } else if (f == kCategoryField) {
      const auto& cats = r.head.categories;
      const auto it = std::find_if(cats.begin(), cats.end(),
                                   [&](const CategoryEntry& c) { return c.index == value; });
      if (it == cats.end()) return fail_in_record(r, Kind::UnknownCategory, value_at, f, value);
      // The record names a category by its index, but rec.category is its position in the list:
      // with indexes 0, 5 and 7, a value of 5 gives position 1, while extras.category keeps the 5.
      rec.category = static_cast<std::uint32_t>(it - cats.begin());
      rec.extras.category = value;
    } else if (field.type == detail::kBoolean) {
      rec.private_flag = value != 0;
    }
  }
  // Counted only once all fields are in; after a failure rec may be partly filled.
  ++r.read;
  return true;
}

}  // namespace archive
