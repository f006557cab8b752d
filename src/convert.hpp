// Turning reads of a contact list into archive records, shared by the file
// run and by the whole conversion of a list held in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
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
  bool in_order = true;                         // cols is the identity
  std::uint32_t number = 1;                     // of the next record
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
  std::vector<csv::MappedPhone> phones;  // which fill the map's free slots, record by record
  csv::StdCut cut;
  std::uint32_t number = 1;  // of the next record
  // The run's category entries (the first its own), and what records put
  // in their notes.
  std::span<const std::string> categories;
  csv::NoteTally tally;
  // The header's names as read (in UTF-8), to show how they were taken; the
  // first kShownNames of them.
  std::vector<std::string> header;
  std::size_t header_width = 0;
  std::uint64_t header_line = 0;  // where it starts

  // Finding the header: with a vocabulary, names are also read by their
  // words, and the header is the first of the first kHeaderSearch records
  // that reads as one (see reads_as_header); if none does, the first.
  const csv::Vocabulary* vocabulary = nullptr;
  bool names_1252 = false;          // the input is decoded into Windows-1252
  bool keep_rest = true;            // values without a place of their own go to the note
  std::size_t passed_over = 0;      // records before the header
  std::uint64_t data_before = 0;    // records read in the search that are data
  std::uint64_t too_long_line = 0;  // of the first of them with a kept field too long
  struct Search {
    std::uint64_t records = 0;
    std::uint64_t names = 0;  // read after the first record
    csv::NameMap first;
    std::vector<std::string> first_header;
    std::size_t first_width = 0;
    std::uint64_t first_line = 0;
    std::vector<std::size_t> long_columns;  // of the record being read
    std::vector<std::pair<std::uint64_t, std::vector<std::size_t>>> long_fields;  // of later ones
  } search;
};

inline constexpr std::size_t kShownNames = 4096;

// Takes a record's category value: a new category becomes the next entry,
// while there is room for it; `records` counts each entry's records.
void take_category(std::vector<std::string>& categories, std::vector<std::uint64_t>& records,
                   std::string_view value, std::vector<std::string_view>& groups);

// The column that gives the records' categories, if there is one.
std::optional<std::size_t> category_column(const csv::NameMap& names);
inline constexpr std::uint64_t kHeaderSearch = 100;
// The names of the records after the first that the search reads at most:
// past them it stops, and the first record is the header.
inline constexpr std::uint64_t kSearchedNames = 1 << 20;

// A record reads as a header when at least two of its columns and at least
// half of its names are understood; so does a first record whose every
// name is a keyword or an exporter's name.
bool reads_as_header(const csv::NameMap& names, bool first);

// Sets up a pass: the separator, and the columns a record keeps. In header
// mode, the header is read first with std_read_header. A `decoded` input
// has had its byte-order mark dealt with; one read from the `middle` has
// no start to look at.
void std_begin(StdConversion& conv, char sep, bool decoded = false, bool middle = false);

// Header mode. With `learn`, the header is found and its names build
// conv.names (and passed_over, data_before and too_long_line are set);
// otherwise they were learnt by the first pass and one record is read
// past. Record once it is read.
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
  bool sep_fixed = false;  // chosen by the user: a "sep=" line does not change it
  bool keep_rest = true;   // standard CSV with a header: values without a place go to notes
};

enum class Outcome { Converted, EmptyInput, TooManyLines, BadInput, HeaderFeedsNothing };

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
