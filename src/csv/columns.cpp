#include "csv/columns.hpp"

#include <algorithm>
#include <cstring>

namespace csv {

namespace {

constexpr std::array<std::string_view, kContactFields + 1> kKeywords = {
    "",        "name",    "first",   "title",   "company", "phone1",  "phone2",
    "phone3",  "phone4",  "phone5",  "address", "city",    "state",   "zip",
    "country", "note",    "private", "custom1", "custom2", "custom3", "custom4",
};

// A line's text ends at its first zero byte, as a C string would.
std::string_view up_to_zero(std::string_view line) {
  const void* zero = std::memchr(line.data(), '\0', line.size());
  if (zero == nullptr) return line;
  return line.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - line.data()));
}

// Cuts the column that starts at p and moves p past its terminator. A quote
// opens a column only as its first byte; a quoted column ends at the next
// quote, and the byte after that quote is skipped whatever it is.
std::string_view cut_column(std::string_view line, std::size_t& p) {
  const bool inStr = line[p] == '"';
  if (inStr) ++p;
  const std::size_t start = p;
  std::size_t stop = line.find(inStr ? '"' : ',', start);
  if (stop == std::string_view::npos) stop = line.size();
  p = stop + (inStr ? 2 : 1);
  return line.substr(start, stop - start);
}

std::string_view trim_spaces(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  if (last == std::string_view::npos) return {};
  return text.substr(0, last + 1).substr(text.find_first_not_of(' '));
}

int field_named(std::string_view name) {
  for (int k = 1; k <= kContactFields; ++k)
    if (kKeywords[static_cast<std::size_t>(k)] == name) return k;
  return 0;
}

}  // namespace

std::size_t read_length(std::string_view pending, bool eof) {
  const std::size_t limit = std::min(pending.size(), kMaxRead);
  const void* lf = std::memchr(pending.data(), '\n', limit);
  if (lf != nullptr) return static_cast<std::size_t>(static_cast<const char*>(lf) - pending.data()) + 1;
  if (pending.size() >= kMaxRead) return kMaxRead;
  return eof ? pending.size() : 0;
}

std::string_view without_line_feed(std::string_view read) {
  if (!read.empty() && read.back() == '\n') read.remove_suffix(1);
  return read;
}

ColumnMap identity_map() {
  ColumnMap cols{};
  for (int k = 0; k <= kContactFields; ++k) cols[static_cast<std::size_t>(k)] = k;
  return cols;
}

std::size_t slots_needed(const ColumnMap& cols) {
  const int widest = *std::max_element(cols.begin(), cols.end());
  return std::min(static_cast<std::size_t>(widest) + 1, kSlotCount);
}

std::string_view keyword(int field) {
  if (field < 1 || field > kContactFields) return {};
  return kKeywords[static_cast<std::size_t>(field)];
}

void anal_record(std::string_view rec, std::span<std::string_view> flds) {
  rec = up_to_zero(rec);
  std::size_t p = 0;
  for (std::size_t i = 1; p < rec.size() && i < flds.size(); ++i)
    flds[i] = trim_spaces(cut_column(rec, p));
}

void anal_header(std::string_view rec, ColumnMap& cols) {
  cols.fill(0);
  rec = up_to_zero(rec);
  std::size_t p = 0;
  for (int column = 1; p < rec.size(); ++column) {
    const int field = field_named(cut_column(rec, p));
    if (field != 0) cols[static_cast<std::size_t>(field)] = column;
  }
}

}  // namespace csv
