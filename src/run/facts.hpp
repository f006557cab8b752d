// What the counting pass learns of the input, returned by value: the head's
// facts once the head is read, the count's once the records are counted.
// A count in chunks joins its chunks' facts with CountFacts::append(), in
// the order of the chunks, as the one-thread count publishes its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/dialect.hpp"
#include "csv/decode.hpp"

namespace run {

struct Checkpoint {
  std::uint64_t offset = 0;      // in the input, from its start; just after a line feed
  std::uint64_t records = 0;     // before it
  std::uint64_t line_feeds = 0;  // of the decoded text before it, with -e
  std::uint64_t hash = 0;        // of the input from the checkpoint before (or the start)
};

// Past this many, every second one goes and they are twice as far apart.
inline constexpr std::size_t kMostCheckpoints = 1 << 16;

// What the head taught (see convert/dialect.hpp).
using HeadFacts = convert::HeadFacts;

struct CountFacts {
  std::uint64_t records = 0;
  std::uint64_t breaks = 0;              // line breaks the dialect read
  std::optional<std::uint64_t> skipped;  // empty records, in a dialect that skips them
  std::uint64_t without_contact = 0;     // records skipped as holding no contact field
  // The category entries, the first the run's own (-c, or Unfiled), and
  // each one's records; more than one with a category column.
  std::vector<std::string> categories;
  std::vector<std::uint64_t> category_records;
  std::vector<Checkpoint> checkpoints;
  // Of the input after the last checkpoint; none before any input is hashed.
  std::optional<std::uint64_t> last_hash;
  // With -e: what a decoder taking up the input after a checkpoint is given first.
  std::string lead;
  csv::DecodeCounts decoded;  // with -e
  // Counted in chunks: the bytes that chunks read on, one after another on
  // one thread, where their successors' counts could not be taken.
  std::uint64_t read_on_one_thread = 0;

  // Joins the facts of the count that comes next, from `from` on: its
  // checkpoints, records and line breaks follow these, and where these hashed
  // input, a checkpoint at `from` ends it.
  void append(const CountFacts& next, std::uint64_t from);
};

}  // namespace run
