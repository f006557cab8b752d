// The conversion pass: the records of each stretch between checkpoints
// turned into archive records, by one thread or by several at once, each
// stretch checked to hold still what was counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "archive/writer.hpp"
#include "csv/names.hpp"
#include "run/count.hpp"
#include "run/destination.hpp"
#include "run/input.hpp"
#include "run/ordered.hpp"

namespace run {

// From one checkpoint (or the start) to the next (or the end).
struct Stretch {
  std::size_t index = 0;
  std::uint64_t from = 0;
  std::uint64_t to = kNoOffset;  // kNoOffset: the end of the input
  std::uint64_t first = 0;       // records before it
  std::uint64_t records = 0;     // in it
  std::uint64_t line_feeds = 0;  // see Checkpoint
  std::uint64_t hash = 0;        // of its bytes, as the counting pass read them
  bool final() const { return to == kNoOffset; }
};

// Stretches from checkpoints, one after the other.
class Stretcher {
 public:
  Stretch up_to(const Checkpoint& c);
  Stretch last(const CountFacts& count) const;

 private:
  Stretch next_;
};

std::vector<Stretch> stretches(const CountFacts& count);

// Converts a stretch through `in` (with its own decoder if the input needs
// one) into `out`, calling drain() whenever `out` holds `drain_at` bytes or
// more. Fails if the stretch does not end where it was counted to, with the
// records counted. Returns what its records put in their notes.
csv::NoteTally convert_stretch(const Learnt& learnt, const Source& src, const Stretch& s,
                               Reader& in, archive::Sink& out, std::size_t drain_at,
                               const std::function<void()>& drain);

// The archive's header, with the run's category entries.
void put_header(archive::Sink& out, const Learnt& learnt);

// How far the counting pass may run ahead of the writer, in stretches.
inline constexpr std::size_t kAhead = 4096;

// The stretches as they are added, for `threads` workers to convert, at
// most `in_flight` ahead of what is written.
class Work {
 public:
  Work(const Learnt& learnt, const Source& src, std::size_t threads, std::size_t in_flight,
       const Write& write);
  const OrderedWork& plan() const { return plan_; }
  void add(Ordered& ordered, const Stretch& s);

 private:
  Reader& reader(std::size_t w);

  const Learnt& learnt_;
  const Source& src_;
  // Each worker's reader, with a decoder of its own if the input needs one,
  // made by the worker when it first converts: a worker not started costs
  // nothing.
  std::vector<std::unique_ptr<Reader>> readers_;
  std::vector<csv::DecoderPtr> decoders_;
  std::vector<Stretch> stretches_;  // by number, modulo in_flight
  OrderedWork plan_;
};

// The archive of a counted input, in order to write(): its header, then
// the records, converted by `threads` workers at once where the input has
// several stretches, else through `in` (the counting pass's reader) in this
// thread. Whatever fails, no worker is left running. Returns what the
// records put in their notes.
csv::NoteTally write_archive(const Source& src, const Learnt& learnt, std::size_t threads,
                             Reader& in, const Write& write);

}  // namespace run
