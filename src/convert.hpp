// Turning reads of a contact list into archive records, shared by the file
// run and by the whole conversion of a list held in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "archive/writer.hpp"
#include "csv/columns.hpp"
#include "csv/names.hpp"
#include "csv/standard.hpp"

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

// Standard CSV, record by record. Each pass has a conversion of its own; the
// column names that the first pass learns from a header, the second takes
// over.
struct StdConversion {
  csv::StdReader reader;
  csv::NameMap names = csv::identity_names();
  csv::Picks picks;
  // Where the names come down to a map, records are written from where
  // they lie if they can be.
  std::optional<csv::ColumnMap> cols = csv::identity_map();
  csv::StdCut cut;
  std::uint32_t number = 1;  // of the next record
  // The header's names as read, to show how they were taken; the first
  // kShownNames of them.
  std::vector<std::string> header;
  std::size_t header_width = 0;
};

inline constexpr std::size_t kShownNames = 4096;

// Sets up a pass: the separator, and the columns a record keeps. In header
// mode, the header is read first with std_read_header. A `decoded` input
// has had its byte-order mark dealt with.
void std_begin(StdConversion& conv, char sep, bool decoded = false);

// Header mode: the first record not skipped names the columns. With
// `learn`, its names build conv.names; otherwise they were learnt by the
// first pass and the header is only read past. Record once it is read.
csv::StdStep std_read_header(StdConversion& conv, std::string_view pending, bool eof,
                             std::size_t& used, bool learn);

// Reads the next record and converts it (see csv::std_next for `pending`,
// `eof` and `used`).
csv::StdStep std_convert_next(StdConversion& conv, std::string_view pending, bool eof,
                              std::size_t& used, archive::Sink& out);

struct Options {
  bool header = false;
  std::optional<std::string_view> category;
  bool standard = false;
  char sep = ',';
};

enum class Outcome { Converted, EmptyInput, TooManyLines, BadInput };

// What is wrong with a standard CSV input, and on which line.
struct Problem {
  csv::StdError error = csv::StdError::None;
  std::uint64_t line = 0;
};

// The whole archive for a contact list held in memory, read by the same rules
// as a file. On failure `out` holds what a file run would have left behind,
// and `problem` what is wrong with a standard CSV input.
Outcome convert_memory(std::string_view input, const Options& opts, archive::Sink& out,
                       Problem* problem = nullptr);
