// The two passes of a run. The counting pass reads the header, counts the
// records (the archive states their number before them) and notes
// checkpoints: places where a record starts, about every 512 KiB, from
// which the conversion can be taken up by a reader of its own; in a regular
// file it counts in chunks on every core. The conversion pass turns the
// records of a stretch between checkpoints into archive records, and checks
// that the stretch still holds what was counted. Both are written against
// the dialect's interface (convert/dialect.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/writer.hpp"
#include "convert/dialect.hpp"
#include "run/destination.hpp"
#include "run/input.hpp"
#include "run/request.hpp"

namespace run {

struct Checkpoint {
  std::uint64_t offset = 0;   // in the input, from its start; just after a line feed
  std::uint64_t records = 0;  // before it
  std::uint64_t lines = 0;    // line feeds of the decoded text before it, with -e
  std::uint64_t hash = 0;     // of the input from the checkpoint before (or the start)
};

// Past this many, every second one goes and they are twice as far apart.
inline constexpr std::size_t kMostCheckpoints = 1 << 16;

// A run's rules, and what the counting pass learns of the input.
struct Job {
  Job() = default;
  explicit Job(const Request& r)
      : rules(r.rules), find_charset(r.find_charset), find_dialect(r.find_dialect) {}

  convert::Rules rules;
  bool find_charset = false;  // -a: unless the source names its character set
  bool find_dialect = false;  // -a: a file of cards is read as vCard
  char sep = ',';             // as the counting pass found it
  convert::SepFrom sep_from = convert::SepFrom::Comma;
  // The counting pass's reader, once it has read the head: it makes the
  // conversion's.
  std::shared_ptr<const convert::Dialect> dialect;

  std::uint64_t records = 0;
  std::optional<std::uint64_t> skipped;  // empty records, in a dialect that skips them
  std::uint64_t without_contact = 0;     // records skipped as holding no contact field
  // The category entries, the first the run's own (-c, or Unfiled), and
  // each one's records; more than one with a category column.
  std::vector<std::string> categories;
  std::vector<std::uint64_t> category_records;
  // What the records put in their notes, added up stretch by stretch.
  struct Notes {
    Notes() = default;
    Notes(const Notes& other) : total(other.total) {}
    Notes& operator=(const Notes& other) {
      total = other.total;
      return *this;
    }
    void add(const csv::NoteTally& t) {
      const std::lock_guard<std::mutex> lock(m);
      total.add(t);
    }
    csv::NoteTally total;  // once every stretch is converted
    std::mutex m;
  };
  mutable Notes notes;
  std::vector<Checkpoint> checkpoints;
  std::uint64_t last_hash = 0;  // of the input after the last checkpoint
  std::string
      lead;  // with -e: what a decoder taking up the input after a checkpoint is given first
  csv::DecodeCounts decoded;  // with -e
  // Counted in chunks: the bytes that chunks read on, one after another on
  // one thread, where their successors' counts could not be taken.
  std::uint64_t read_on_one_thread = 0;
};

// The counting pass, which notes a checkpoint about every `spacing` bytes
// (0: none): in job.checkpoints, or, if it is given, by calling
// on_checkpoint with each.
void count_pass(Reader& in, Job& job, std::uint64_t spacing,
                const std::function<void(const Checkpoint&)>& on_checkpoint = {});

struct Chunk;
class Noter;

// The counting pass in two steps: the head (a "sep=" line, the header),
// then the records, with checkpoints about every `spacing` bytes (0: none;
// count() is given the same).
class Counting {
 public:
  Counting(Reader& in, Job& job, std::uint64_t spacing);
  void read_head();
  void count(std::uint64_t spacing,
             const std::function<void(const Checkpoint&)>& on_checkpoint = {});
  // Whether the records name categories: then the header, which lists
  // them, can be written only once they are counted.
  bool categories() const;
  // Whether count_in_chunks can count the records: a regular input, not
  // decoded, whose records name no categories.
  bool can_count_in_chunks(const Source& src) const;
  // Counts the records with `threads` at once, in chunks cut at line feeds,
  // with checkpoints about every `spacing` bytes (not 0) and at the chunks'
  // starts.
  void count_in_chunks(const Source& src, std::size_t threads, std::uint64_t spacing);

 private:
  // Counts on to the end, or while `stop` (if given) stays false: false
  // then. A noter, if given, takes checkpoints.
  bool count_records(Noter* noter, const bool* stop);
  void finish_count();
  // What the chunks taken so far add up to.
  struct Chained {
    std::uint64_t records = 0;
    std::uint64_t lines = 0;  // line breaks
    std::uint64_t skipped = 0;
    std::uint64_t without_contact = 0;
    csv::DecodeCounts decoded;
    bool forked = false;  // the first chunk is a fork, not the head's reader
  };
  void chain(std::vector<std::unique_ptr<Chunk>>& chunks, Chained at);

  Reader& in_;
  Job& job_;
  std::shared_ptr<convert::Dialect> dialect_;
  std::uint64_t records_ = 0;
};

// From one checkpoint (or the start) to the next (or the end).
struct Stretch {
  std::size_t index = 0;
  std::uint64_t from = 0;
  std::uint64_t to = kNoOffset;  // kNoOffset: the end of the input
  std::uint64_t first = 0;       // records before it
  std::uint64_t records = 0;     // in it
  std::uint64_t lines = 0;       // see Checkpoint
  std::uint64_t hash = 0;        // of its bytes, as the counting pass read them
  bool final() const { return to == kNoOffset; }
};

std::vector<Stretch> stretches(const Job& job);

// Converts a stretch through `in` (with its own decoder if the input needs
// one) into `out`, calling drain() whenever `out` holds `drain_at` bytes or
// more. Fails if the stretch does not end where it was counted to, with the
// records counted.
void convert_stretch(const Job& job, const Source& src, const Stretch& s, Reader& in,
                     archive::Sink& out, std::size_t drain_at, const std::function<void()>& drain);

// The archive of a counted input, in order to write(): its header, then
// the records, converted by `threads` workers at once where the input has
// several stretches, else through `in` (the counting pass's reader) in this
// thread. Whatever fails, no worker is left running.
void write_archive(const Source& src, const Job& job, std::size_t threads, Reader& in,
                   const Write& write);

// A whole run: counts the input through `in` and writes its archive. With
// several threads and an output that can be written at an offset, the
// stretches are converted and written while the counting pass goes on, the
// header last; if the run fails, the output is emptied.
void convert_input(const Source& src, Reader& in, Job& job,
                   std::optional<std::string_view> category, std::size_t threads,
                   const Destination& dest, std::uint64_t spacing = kSpacing);

// How the character set of a run with -a was chosen.
enum class CharsetFrom : std::uint8_t {
  Option,    // -e
  Mark,      // the byte-order mark
  Utf8,      // the input is UTF-8 throughout
  Detected,  // from the lines with bytes of 0x80 and above
  Default,   // nothing else fits
};

struct FoundCharset {
  std::string name;
  CharsetFrom from = CharsetFrom::Option;
};

// A whole run that finds the input's character set, unless src.charset
// gives it: the byte-order mark's, else UTF-8 if the input is UTF-8
// throughout, else the one its lines with bytes of 0x80 and above show. The
// counting pass reads without a mark as UTF-8 until it finds text that is
// not, and is then taken again in the set found; no record is written before
// the set is settled.
FoundCharset convert_finding_charset(Source& src, Job& job,
                                     std::optional<std::string_view> category, std::size_t threads,
                                     const Destination& dest, std::uint64_t spacing = kSpacing);

// How far a file is looked into to tell whether it holds cards.
inline constexpr std::size_t kCardsLook = 4096;

// A whole run, as the program makes it: the input (whose character set is
// found first with request.find_charset, see convert_finding_charset; read
// as vCard with request.find_dialect if it holds cards) counted and
// converted into `dest`, then checked to be unchanged. Returns the
// character set read, how it was chosen, and what the run learnt.
struct Ran {
  FoundCharset charset;
  Job job;
};
Ran convert_list(Source& src, const Request& request, const Destination& dest);

}  // namespace run
