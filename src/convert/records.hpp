// Archive records written from texts that lie in a framed input, shared by
// the dialects that cut records where they lie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/record.hpp"
#include "archive/writer.hpp"
#include "contact.hpp"
#include "csv/columns.hpp"
#include "csv/names.hpp"

namespace convert {

// The texts of a record cut where it lies in a framed input, as the record
// writer takes them: the record's room is bounded by its length, and the
// frame's padding allows a fixed-size copy of every short text in it. In
// plain order, column k feeds field k and the record ends with its columns;
// otherwise the map says which column feeds each field. Columns gives the
// record's columns: count(), column(k), empty(), private_text(t), and
// whether a text lies in the frame (in_frame(t)).
template <bool FieldOrder, class Columns>
struct FramedTexts {
  Columns columns;  // by value: one indirection less per text
  const csv::ColumnMap& cols;

  [[gnu::always_inline]] std::size_t count() const {
    return FieldOrder ? columns.count() : std::size_t{csv::kContactFields};
  }
  template <std::size_t K>
  [[gnu::always_inline]] std::string_view text() const {
    std::string_view t;
    if constexpr (FieldOrder) {
      t = columns.column(K);
    } else {
      // A field whose column the record lacks is empty; like every column,
      // the empty text points into the frame.
      const auto column = static_cast<std::size_t>(cols[K]);
      t = column - 1 < columns.count() ? columns.column(column) : columns.empty();
    }
    if constexpr (K == contact::kPrivate) return columns.private_text(t);
    return t;
  }
  [[gnu::always_inline]] std::uint8_t* put(std::uint8_t* p, std::string_view text) const {
    using namespace archive::detail;
    static_assert(kOverRead <= csv::kLinePadding);
    return ((text.size() < kOverRead) & columns.in_frame(text)) ? put_short_text(p, text)
                                                                : put_cstr(p, text);
  }
};

template <bool FieldOrder>
void put_framed(archive::Sink& out, std::uint32_t number, auto columns, const csv::ColumnMap& cols,
                std::size_t length) {
  // With a map, one column may feed several fields.
  archive::detail::put_record(out, number,
                              FramedTexts<FieldOrder, decltype(columns)>{columns, cols},
                              FieldOrder ? length : length * csv::kContactFields);
}

// Counts a record under its category, the first group it names (or none):
// a new one becomes the next entry while there is room for it; `records`
// counts each entry's records.
inline void file_under(std::vector<std::string>& categories, std::vector<std::uint64_t>& records,
                       std::string_view group) {
  std::uint32_t entry = group.empty() ? 1 : csv::category_entry(group, categories);
  if (entry == 0 && categories.size() < archive::kMostCategories) {
    categories.emplace_back(group);
    entry = static_cast<std::uint32_t>(categories.size());
  }
  if (entry == 0) entry = 1;
  if (records.size() < categories.size()) records.resize(categories.size());
  ++records[entry - 1];
}

// The record of a framed line's cut columns, through the column map.
void record_from_cuts(archive::Sink& out, std::uint32_t number, std::string_view line,
                      const csv::Cuts& cuts, const csv::ColumnMap& cols);

}  // namespace convert
