#include "archive/reader.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "archive/record.hpp"

namespace archive {

namespace {

using detail::kRecordLayout;

constexpr std::size_t kBufferSize = 256 * 1024;
constexpr std::size_t kMaxCategories = 256;

// The record field whose integer names the record's category.
constexpr std::size_t kCategoryField = 24;
// The phone slots' labels, before each phone, and the slot shown.
constexpr std::size_t kFirstLabelField = 7;
constexpr std::size_t kLastLabelField = 15;
constexpr std::size_t kShownField = 29;

bool fail(Reader& r, std::string what, std::uint64_t at) {
  r.fault = {std::move(what), at};
  return false;
}

// Makes n bytes available at r.buf[r.beg]; false at the end of the source.
bool have(Reader& r, std::size_t n) {
  if (r.end - r.beg >= n) return true;
  std::memmove(r.buf.data(), r.buf.data() + r.beg, r.end - r.beg);
  r.end -= r.beg;
  r.beg = 0;
  if (r.buf.size() < n) r.buf.resize(n);
  while (r.end < n) {
    const std::size_t got = r.source(r.buf.data() + r.end, r.buf.size() - r.end);
    if (got == 0) return false;
    r.end += got;
  }
  return true;
}

bool cut_short(Reader& r) { return fail(r, "cut short", r.at + (r.end - r.beg)); }

bool take_long(Reader& r, std::uint32_t& v) {
  if (!have(r, 4)) return cut_short(r);
  const std::uint8_t* p = r.buf.data() + r.beg;
  v = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
      std::uint32_t{p[3]} << 24;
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
  if (len == 0xFF) {
    if (!have(r, 3)) return cut_short(r);
    len = std::size_t{r.buf[r.beg + 1]} | std::size_t{r.buf[r.beg + 2]} << 8;
    prefix = 3;
  }
  if (start + prefix + len > r.size)
    return fail(r, "a string runs past the end of the file", start);
  if (!have(r, prefix + len)) return cut_short(r);
  s.assign(reinterpret_cast<const char*>(r.buf.data() + r.beg + prefix), len);
  r.beg += prefix + len;
  r.at += prefix + len;
  return true;
}

// A long that the layout fixes.
bool expect_long(Reader& r, std::uint32_t expected, std::string_view what) {
  const std::uint64_t at = r.at;
  std::uint32_t v = 0;
  if (!take_long(r, v)) return false;
  if (v != expected)
    return fail(
        r, std::string(what) + " is " + std::to_string(v) + ", not " + std::to_string(expected),
        at);
  return true;
}

bool read_categories(Reader& r) {
  const std::uint64_t at = r.at;
  std::uint32_t count = 0;
  if (!take_long(r, count)) return false;
  if (count == 0 || count > kMaxCategories)
    return fail(r, "the category count is " + std::to_string(count) + ", not 1 to 256", at);
  for (std::uint32_t i = 0; i < count; ++i) {
    CategoryEntry c;
    const std::uint64_t entry_at = r.at;
    if (!take_long(r, c.index) || !take_long(r, c.id) || !take_long(r, c.dirty) ||
        !take_string(r, c.name) || !take_string(r, c.short_name))
      return false;
    for (const CategoryEntry& before : r.head.categories)
      if (before.index == c.index)
        return fail(r, "category index " + std::to_string(c.index) + " comes twice", entry_at);
    r.head.categories.push_back(std::move(c));
  }
  return true;
}

bool read_field_types(Reader& r) {
  const std::uint64_t at = r.at;
  std::uint32_t count = 0;
  if (!take_short(r, count)) return false;
  if (count != kFieldsPerRecord)
    return fail(r, "the field type count is " + std::to_string(count) + ", not 30", at);
  for (const auto& field : kRecordLayout) {
    const std::uint64_t type_at = r.at;
    std::uint32_t type = 0;
    if (!take_short(r, type)) return false;
    if (type != field.type)
      return fail(r,
                  "the field type list has " + std::to_string(type) + " where " +
                      std::to_string(field.type) + " belongs",
                  type_at);
  }
  return true;
}

}  // namespace

Reader open_reader(Source source, std::uint64_t size) {
  Reader r;
  r.source = std::move(source);
  r.size = size;
  r.buf.resize(kBufferSize);
  return r;
}

bool read_head(Reader& r) {
  if (!have(r, 4)) return cut_short(r);
  if (std::memcmp(r.buf.data() + r.beg,
                  "\x00\x01"
                  "BA",
                  4) != 0)
    return fail(r, "no address archive: its signature is wrong", 0);
  r.beg += 4;
  r.at += 4;
  if (!take_string(r, r.head.file_name) || !take_string(r, r.head.labels)) return false;
  if (!expect_long(r, 0x81, "the value before the categories") || !read_categories(r)) return false;
  for (const auto& [value, what] :
       {std::pair{0x4Au, "the value after the categories"},
        std::pair{kFieldsPerRecord, "the number of fields per record"},
        std::pair{0u, "the first value after it"}, std::pair{1u, "the second value after it"},
        std::pair{2u, "the third value after it"}})
    if (!expect_long(r, value, what)) return false;
  if (!read_field_types(r)) return false;
  const std::uint64_t count_at = r.at;
  if (!take_long(r, r.head.entry_count)) return false;
  if (r.head.entry_count % kFieldsPerRecord != 0)
    return fail(r,
                "the entry count " + std::to_string(r.head.entry_count) + " is no multiple of 30",
                count_at);
  r.head.records = r.head.entry_count / kFieldsPerRecord;
  return true;
}

bool read_record(Reader& r, ArchiveRecord& rec) {
  if (r.read == r.head.records) {
    if (have(r, 1)) return fail(r, "bytes follow the last record", r.at);
    return false;
  }
  if (!have(r, 1))
    return fail(r,
                "the entry count says " + std::to_string(r.head.records) + " records, there are " +
                    std::to_string(r.read),
                r.at);
  for (std::size_t f = 0; f < kRecordLayout.size(); ++f) {
    const auto& field = kRecordLayout[f];
    const std::uint64_t at = r.at;
    std::uint32_t type = 0;
    if (!take_long(r, type)) return false;
    if (type != field.type)
      return fail(r,
                  "record " + std::to_string(r.read + 1) + " field " + std::to_string(f) +
                      " has type " + std::to_string(type) + ", not " + std::to_string(field.type),
                  at);
    const std::uint64_t value_at = r.at;
    std::uint32_t value = 0;
    if (!take_long(r, value)) return false;
    if (field.type == detail::kString) {
      if (value != 0)
        return fail(r,
                    "record " + std::to_string(r.read + 1) + " field " + std::to_string(f) +
                        " has no zero before its text",
                    value_at);
      if (!take_string(r, rec.texts[field.value])) return false;
    } else if (f == 0) {
      rec.number = value;
    } else if (f >= kFirstLabelField && f <= kLastLabelField && (f - kFirstLabelField) % 2 == 0) {
      if (value >= contact::kLabelCount)
        return fail(r,
                    "record " + std::to_string(r.read + 1) + " field " + std::to_string(f) +
                        " is label " + std::to_string(value) + ", not 0 to 7",
                    value_at);
      rec.extras.labels[(f - kFirstLabelField) / 2] = static_cast<std::uint8_t>(value);
    } else if (f == kShownField) {
      if (value < 1 || value > contact::kSlots)
        return fail(r,
                    "record " + std::to_string(r.read + 1) + " shows phone " +
                        std::to_string(value) + ", not 1 to 5",
                    value_at);
      rec.extras.shown = static_cast<std::uint8_t>(value);
    } else if (f == kCategoryField) {
      const auto& cats = r.head.categories;
      const auto it = std::find_if(cats.begin(), cats.end(),
                                   [&](const CategoryEntry& c) { return c.index == value; });
      if (it == cats.end())
        return fail(r,
                    "record " + std::to_string(r.read + 1) + " names category " +
                        std::to_string(value) + ", which the head lacks",
                    value_at);
      rec.category = static_cast<std::uint32_t>(it - cats.begin());
      rec.extras.category = value;
    } else if (field.type == detail::kBoolean) {
      rec.private_flag = value != 0;
    }
  }
  ++r.read;
  return true;
}

}  // namespace archive
