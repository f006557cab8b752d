// The counting pass. It reads the head, counts the records (the archive
// states their number before them) and notes checkpoints: places where a
// record starts, about every 512 KiB, from which the conversion can be
// taken up by a reader of its own. In a regular file it counts in chunks on
// every core (run/chunks.cpp). Written against the dialect's interface
// (convert/dialect.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/dialect.hpp"
#include "run/facts.hpp"
#include "run/input.hpp"
#include "run/reader.hpp"
#include "run/request.hpp"

namespace run {

struct Chunk;

// What the run has learnt of its input, and the dialect that learnt it,
// which makes the conversion's readers.
struct Learnt {
  Learnt() = default;
  explicit Learnt(const convert::Rules& r) : rules(r) {}

  convert::Rules rules;  // the request's, read as vCard where -a found cards
  std::shared_ptr<const convert::Dialect> dialect;
  HeadFacts head;
  CountFacts count;
};

using OnCheckpoint = std::function<void(const Checkpoint&)>;

// Takes the candidates that the readers agree a record starts at, about
// every `spacing` bytes, and keeps their number bounded: into `points`, or,
// if it is given, by calling on_checkpoint with each.
class Noter {
 public:
  Noter(Reader& in, std::vector<Checkpoint>& points, std::string& lead, std::uint64_t spacing,
        OnCheckpoint on_checkpoint);
  // The lead is known already (a chunk's noter: the run's first took it).
  void know_lead() { lead_known_ = true; }
  // Notes a checkpoint at `c`, with `records` before it, where a reader
  // could start there: whether it did.
  bool take(const Candidate& c, std::uint64_t records);

 private:
  bool resumable();

  Reader& in_;
  std::vector<Checkpoint>& points_;
  std::string& lead_;
  std::uint64_t spacing_;
  OnCheckpoint on_checkpoint_;
  bool lead_known_ = false;
};

// Keeps every second checkpoint: the stretches that now span two are
// hashed again, from the input.
void halve(std::vector<Checkpoint>& points, const Source& src);

// From the start, line feeds about every `spacing` bytes are candidates,
// where the input allows them.
void want_candidates(Reader& in, std::uint64_t spacing);

// How a count stopped: at the end of what it was to read, at a candidate
// it was to stop at, at what the dialect finds wrong, or with more records
// than an archive holds; or where a guess that the input is UTF-8 is wrong.
enum class Stop : std::uint8_t { End, Candidate, Fault, Full, NotUtf8 };

// The one counting loop: counts the records of `in` with `dialect` into
// `records`, a refill at a time, until the end of the input (or of the
// stretch, if it is not `final`). A noter, if given, takes the checkpoints;
// with `stop_at_candidate` the count stops after the first it takes.
Stop count_on(Reader& in, convert::Dialect& dialect, std::uint64_t& records, Noter* noter,
              bool final, bool stop_at_candidate);

// What is wrong with the list, as the run reports it: the dialect's error
// with the input's path, and for a header that feeds nothing the code page
// that would read its names.
[[noreturn]] void fail_of(const Reader& in, error::Error e);

// The counting pass in two steps: the head (a "sep=" line, the header),
// then the records, with checkpoints about every `spacing` bytes (0: none;
// count() is given the same).
// How many chunks count_in_chunks cuts `body` bytes into, with checkpoints
// about every `spacing` bytes, for `threads` threads.
std::size_t chunks_for(std::uint64_t body, std::uint64_t spacing, std::size_t threads);

class Counting {
 public:
  Counting(Reader& in, Learnt& learnt, std::string_view category, std::uint64_t spacing);
  // Each step is false where the input read as UTF-8 on a guess is not:
  // the run can be taken again in another character set.
  bool read_head();
  bool count(std::uint64_t spacing, const OnCheckpoint& on_checkpoint = {});
  // Whether count_in_chunks can count the records: a regular input, in a
  // set whose line feed is the byte itself, whose records name no
  // categories or can be counted in chunks all the same.
  bool can_count_in_chunks(const Source& src) const;
  // Counts the records with `threads` at once, in chunks cut at line feeds,
  // with checkpoints about every `spacing` bytes (not 0) and at the chunks'
  // starts.
  bool count_in_chunks(const Source& src, std::size_t threads, std::uint64_t spacing);

 private:
  // The end of a count on this thread alone.
  bool finish(Stop stop);
  // Takes the count of a chunk that is settled, in order, after `at`.
  // The first chunk may be counted by the head's reader.
  bool take(Chunk& k, CountFacts& at, bool head_reader);
  bool chain(std::vector<std::unique_ptr<Chunk>>& chunks, CountFacts at, bool head_reader);
  // The facts of what the dialect of the head's reader has counted.
  CountFacts own_facts(bool all_hashed);
  // The joined facts of the count become the run's, with what only the
  // head's dialect knows.
  void publish(CountFacts joined);

  Reader& in_;
  Learnt& learnt_;
  std::string category_;
  std::shared_ptr<convert::Dialect> dialect_;
  std::uint64_t records_ = 0;
};

// The counting pass, which notes a checkpoint about every `spacing` bytes
// (0: none): in the count's facts, or, if it is given, by calling
// on_checkpoint with each. False as Counting's steps are.
bool count_pass(Reader& in, Learnt& learnt, std::uint64_t spacing,
                const OnCheckpoint& on_checkpoint = {});

}  // namespace run
