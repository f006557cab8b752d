// Turning reads of a contact list into archive records, shared by the file
// run and by the whole conversion of a list held in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "archive/writer.hpp"
#include "csv/columns.hpp"

struct Conversion {
  char sep = ',';
  csv::ColumnMap cols = csv::identity_map();
  csv::Slots flds{};
  std::size_t width = csv::slots_needed(cols);  // slots filled per line
  bool in_order = true;                          // cols is the identity
  std::uint32_t number = 1;                      // of the next record
};

// Takes a header read: its column names replace the column map.
void take_header(Conversion& conv, std::string_view read);

// The record of a framed line's cut columns, through the column map.
void record_from_cuts(archive::Sink& out, std::uint32_t number, std::string_view line,
                      const csv::Cuts& cuts, const csv::ColumnMap& cols);

// Converts the read at the front of `pending`, which lies in a frame (see
// csv::kLinePadding), and returns its length; 0 if `pending` holds no
// complete read, which at the end of the input (`eof`) means it is empty.
std::size_t convert_next_read(Conversion& conv, std::string_view pending, bool eof,
                              archive::Sink& out);

struct Options {
  bool header = false;
  std::optional<std::string_view> category;
};

enum class Outcome { Converted, EmptyInput, TooManyLines };

// The whole archive for a contact list held in memory, read by the same rules
// as a file. On failure `out` holds what a file run would have left behind.
Outcome convert_memory(std::string_view input, const Options& opts, archive::Sink& out);
