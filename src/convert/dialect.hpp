// A dialect of contact list, as a run reads it. Each dialect is one class
// behind this interface, in a file of its own here, joining its reading
// rules (in src/csv/) to the archive writer. The run, its workers and what
// -v tells are written once, against the interface; make_dialect() is the
// one place that chooses a dialect.
//
// Both passes give a dialect the input as it comes, a buffer at a time: a
// step reads from the front of `pending` (which lies in a frame, see
// csv::kLinePadding, and is followed by more input unless `eof`), sets
// `used` to the bytes it took, and says what came of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/writer.hpp"
#include "csv/decode.hpp"
#include "csv/names.hpp"
#include "csv/standard.hpp"
#include "error.hpp"

namespace convert {

using csv::Step;  // Record, More, End, Error

enum class Kind : std::uint8_t {
  Plain,     // the default dialect: lines of at most 1022 bytes, columns by fixed rules
  Standard,  // standard CSV (-s)
  VCard,     // vCard 2.1, 3.0 and 4.0 (-V), a card a record
};

// Where the separator came from.
enum class SepFrom : std::uint8_t { Comma, Option, Line, Header };

// What a run is asked to read, as the options say.
struct Rules {
  Kind kind = Kind::Plain;
  bool header = false;
  char sep = ',';
  bool sep_given = false;  // by the user: a "sep=" line does not change it
  bool find_sep = false;   // else, without a "sep=" line, it is found from the header
  bool keep_rest = true;   // with a header: values without a place go to the note
  // The archive's texts: a decoder turns the input into it; bytes copied as
  // they are are taken to be in it.
  const contact::CodePage* page = &contact::kWindows1252;
};

// A failure of the list on `line` (from 1, as the readers number their
// lines), as the library carries it: the line breaks before that line.
inline error::Error at_line(error::Kind kind, std::uint64_t line) {
  return {.kind = kind, .breaks = line > 0 ? line - 1 : 0};
}

// Characters that a dialect decoded itself (a vCard's values in a
// character set of their own) and that have no Windows-1252 form: how
// many, and the line of the first.
struct Approximated {
  std::uint64_t count = 0;
  std::uint64_t first_line = 0;
  std::uint16_t fits = csv::DecodeCounts::kAllPages;  // see csv::DecodeCounts
};

// What the head taught, as -v tells it.
struct Head {
  std::vector<std::string> names;  // the header's, as read (UTF-8), as far as they are kept
  std::size_t width = 0;           // its columns
  csv::Feeding feeding;            // which columns feed what
  std::size_t passed_over = 0;     // records before the header
  bool notes_rest = false;         // values without a place of their own go to the note
  // Where the names are a vCard's properties: the lines passed over that
  // hold none (with no colon, or outside cards).
  std::optional<std::uint64_t> lines_passed_over;
};

// The conversion pass's reader of one stretch.
class Converter {
 public:
  virtual ~Converter() = default;
  // From the input's start: passes over what the counting pass took as the
  // head. Record once it is passed.
  virtual Step pass_head(std::string_view pending, bool eof, std::size_t& used) = 0;
  // Reads the next record and writes it to `out`.
  virtual Step convert_next(std::string_view pending, bool eof, std::size_t& used,
                            archive::Sink& out) = 0;
  // Whether it stands where a record starts, with nothing of one read.
  virtual bool at_record_start() const = 0;
  // What the records converted so far put in their notes.
  virtual csv::NoteTally tally() const = 0;
};

// What the head taught, and what -v tells of it.
struct HeadFacts {
  bool header = false;      // the records follow a header
  std::optional<char> sep;  // none where records have no columns (cards)
  SepFrom sep_from = SepFrom::Comma;
  std::uint64_t records = 0;  // records read with the head that are data
  // Whether the records name their categories: the archive's header, which
  // lists them, is then known only once they are all counted; and whether
  // they can be counted in chunks all the same (see Dialect::take_chunk).
  bool names_categories = false;
  bool categories_in_chunks = false;
  // The names, what each column feeds, the records passed over; for cards,
  // the properties met, known once the count is done.
  Head shown;
};

// What a count taught.
struct Counted {
  // The line breaks it has read past (of the records, and of the head if it
  // read one): a line counted by a fork is one of its own.
  std::uint64_t breaks = 0;
  std::optional<std::uint64_t> skipped;  // records skipped as empty, where it skips them
  // Records skipped as no contact: their values feed nothing but the
  // note's leftovers (see csv::has_contact_field).
  std::uint64_t without_contact = 0;
  // The category entries (the first the run's own) and each one's records.
  std::vector<std::string> categories;
  std::vector<std::uint64_t> category_records;
  Approximated approximated;  // what it decoded itself, where it does
  // After Error (or End from read_head): what is wrong, its line breaks
  // counted from where this counter started; the run fills the path.
  error::Error fault;
};

// The counting pass's reader, which learns what the conversion needs.
class Dialect {
 public:
  virtual ~Dialect() = default;

  // Reads what comes before the first record (a byte-order mark, a "sep="
  // line, the header). Record once it is read; End where a header was
  // wanted and there is none. Where the pending input ends where the
  // counting pass may note a checkpoint (`at_checkpoint`), a head that looks
  // ahead looks no further, so that the place is not passed over.
  virtual Step read_head(std::string_view pending, bool eof, std::size_t& used,
                         bool at_checkpoint) = 0;
  virtual HeadFacts head() const = 0;

  // Counts the records from the front of `pending`, adding them to
  // `records`: More, End or Error.
  virtual Step count(std::string_view pending, bool eof, std::size_t& used,
                     std::uint64_t& records) = 0;
  // Whether it stands where a record starts: a converter started afresh
  // there reads the same records.
  virtual bool at_record_start() const = 0;
  virtual Counted counted() const = 0;
  // A counter of the records from a place in the middle of the input where
  // a record starts, as this one would count them from there: its breaks,
  // records and skipped records are its own, from none.
  virtual std::unique_ptr<Dialect> fork() const = 0;
  // Where records that name their categories are counted in chunks: each
  // chunk's fork keeps what the categories need, and this takes the chunks
  // over in order (breaks_before: the line breaks before the chunk). The
  // records of each entry are then the converters' to count
  // (NoteTally::filed).
  virtual void take_chunk(const Dialect& counted, std::uint64_t breaks_before) {
    (void)counted;
    (void)breaks_before;
  }
  // Where a record starts in `text` (which lies in a frame), taken to begin
  // at a cut inside a record: for a quoted field open at the cut, just past
  // the first line feed after it that ends a record; for cards, the next
  // BEGIN:VCARD. None if `text` holds no such place, or records never span
  // a line feed.
  virtual std::optional<std::size_t> record_after_cut(std::string_view text) const = 0;

  // A converter of a stretch whose first record is number `first`, from the
  // input's start or (`middle`) from a checkpoint. It takes only what the
  // head taught, so converters can be made while the count goes on.
  virtual std::unique_ptr<Converter> converter(std::uint64_t first, bool middle,
                                               std::span<const std::string> categories) const = 0;
};

// How far the start of a list is looked into to tell its dialect.
inline constexpr std::size_t kKindLook = 4096;
// The dialect of a list that starts with `start`, found: cards are read as
// vCard, anything else as `asked`.
Kind kind_of_list(std::string_view start, Kind asked);

// The dialect that `rules` ask for. The run files its records under
// `category` unless they name their own; a `decoded` input comes through a
// decoder from `charset` into Windows-1252, its byte-order mark dealt with.
std::unique_ptr<Dialect> make_dialect(const Rules& rules, std::string_view category, bool decoded,
                                      std::string_view charset = {});

}  // namespace convert
