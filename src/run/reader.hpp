// A reader of the input, or of a stretch of it, into a frame: one byte
// before the data and a line's padding after it, so that a record in it can
// be cut where it lies. The dialects take records from pending() and say
// how much they consume(); refill() moves what is left to the front and
// reads (or decodes) more after it. Every offset is from the list's start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "csv/columns.hpp"
#include "csv/decode.hpp"
#include "csv/step.hpp"
#include "run/input.hpp"

namespace run {

// Just after a line feed: where a stretch may start if the readers agree
// that a record starts there.
struct Candidate {
  std::size_t at = 0;            // in the reader's data
  std::uint64_t offset = 0;      // in the input
  std::uint64_t line_feeds = 0;  // before it, with -e
};

class Reader {
 public:
  // The counting pass's reader, which reads the input as it comes, decoded
  // by `decoder` if the input needs one. Read as UTF-8 on a guess, invalid
  // text ends the input, with not_utf8() set, where it would fail the run.
  static Reader counting(Source& src, csv::Decoder* decoder, bool guessing_utf8 = false);
  // A reader of stretches, each set with start(), decoded by `decoder` if
  // the input needs one.
  static Reader stretch(csv::Decoder* decoder);
  // A counting reader of the chunk [from, to) of a regular input, in
  // `frame` (and `raw`, with a decoder), read as `model` reads.
  static Reader chunk(const Source& src, std::uint64_t from, std::uint64_t to, AlignedBytes frame,
                      AlignedBytes raw, csv::Decoder* decoder, const Reader& model);
  // A reader that holds nothing yet, and no buffer.
  static Reader none();

  // Sets it to read the stretch [from, to) of the input (to: kNoOffset for
  // its end), hashing what it reads.
  void start(const Source& src, std::uint64_t from, std::uint64_t to);
  // A chunk read on: now up to `to`.
  void read_on_to(std::uint64_t to);

  std::string_view pending() const { return {frame_.data() + beg_, end_ - beg_}; }
  // What is pending before the candidate `c` (all that is without one).
  std::string_view pending_before(const std::optional<Candidate>& c) const {
    return {frame_.data() + beg_, (c ? c->at : end_) - beg_};
  }
  // Whether what was pending before `c` is all consumed.
  bool consumed_to(const Candidate& c) const { return beg_ == c.at; }
  void consume(std::size_t n) { beg_ += n; }
  bool eof() const { return eof_; }
  // Moves the unread data to the front and reads or decodes more after it.
  void refill();
  // The candidate in the unread data, if there is one: the counting pass
  // looks for them from the offset wanted on (see want_candidates_from).
  std::optional<Candidate> candidate();
  void want_candidates_from(std::uint64_t offset) { wanted_ = offset; }
  std::uint64_t wanted() const { return wanted_; }
  // Whether decoding stopped at a candidate, not yet taken: the data ends there.
  bool stopped_at_candidate() const { return decoded_.has_value(); }

  const Source& source() const { return *src_; }
  csv::Decoder* decoder() const { return decoder_; }
  // The offset just past what it has read, and of what it has not consumed.
  std::uint64_t read_to() const { return pos_; }
  std::uint64_t unconsumed_from() const { return pos_ - (end_ - beg_); }
  // The input's first few bytes, for its byte-order mark.
  const std::string& first_bytes() const { return first_bytes_; }
  bool guessing_utf8() const { return guessing_utf8_; }
  void settle_utf8() { guessing_utf8_ = false; }  // read whole as UTF-8
  bool not_utf8() const { return not_utf8_; }
  // Line feeds before the stretch, for messages.
  void set_line_base(std::uint64_t line_feeds) { line_base_ = line_feeds; }

  // The counting pass's hash of what it has taken since the last one, or
  // (`all`) of everything it has read; a stretch's of all it has read.
  std::uint64_t take_hash(bool all = false);
  // Hands what this counting reader has taken, hashed, over to `to`, which
  // hashes on from there.
  void hand_hash(Reader& to);
  // Lets its buffers go, for another reader to take.
  AlignedBytes release_frame();
  AlignedBytes release_raw();
  // Makes the input readable again from its start by a new counting
  // reader, after this one stopped part-way.
  void rewind(Source& src) const;

 private:
  Reader() = default;
  std::size_t read_some(char* to, std::size_t room);
  std::size_t replayed(char* to, std::size_t room);
  void hash_taken(bool all = false);
  std::uint64_t raw_offset(std::size_t i) const { return pos_ - (raw_end_ - i); }
  std::size_t raw_line_feed();
  void stop_invalid();
  void decode_more();

  const Source* src_ = nullptr;
  int fd_ = -1;
  bool sequential_ = false;          // read() as the input comes, copying it if need be
  bool counting_ = false;            // hashes what it has taken, not all it reads
  std::uint64_t pos_ = 0;            // the offset past what it has read
  std::uint64_t limit_ = kNoOffset;  // where the stretch ends
  std::uint64_t replay_ = 0;         // sequential: the first bytes, read from the copy
  bool guessing_utf8_ = false;
  bool not_utf8_ = false;
  // What the input holds, hashed: a stretch's reader hashes what it reads;
  // the counting pass what it has taken (its data before `hashed_`, or with
  // a decoder, its undecoded input before `hashed_`), so that a hash can be
  // taken where a checkpoint falls.
  ContentHash hash_;
  std::size_t hashed_ = 0;

  AlignedBytes frame_ = AlignedBytes(kInputBuffer + csv::kLinePadding, 1);
  std::size_t beg_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;

  // With -e, what is read goes to `raw_` and is decoded into the frame.
  csv::Decoder* decoder_ = nullptr;
  AlignedBytes raw_;
  std::size_t raw_beg_ = 0;
  std::size_t raw_end_ = 0;
  bool raw_eof_ = false;
  bool invalid_ = false;         // decoding stopped at bytes that are no text of the set
  std::uint64_t line_base_ = 0;  // line feeds before the stretch, for messages

  // The counting pass notes where a fresh reader could start. From offset
  // `wanted_` on, the next line feed (one not looked at before `searched_`)
  // is a candidate; decoding stops after it, so that it ends the data.
  std::uint64_t wanted_ = kNoOffset;
  std::uint64_t searched_ = 0;
  std::optional<Candidate> decoded_;  // where decoding stopped, until taken
  std::string first_bytes_;           // the input's first few, for its byte-order mark
};

// Takes a dialect's steps over the input until one is not More, or the
// stretch is used up: More then. The step sees the end of the input only if
// the stretch is `final`.
template <class Step>
csv::Step next_record(Reader& in, bool final, const Step& step) {
  for (;;) {
    std::size_t used = 0;
    const csv::Step s = step(in.pending(), in.eof() && final, used);
    in.consume(used);
    if (s != csv::Step::More || in.eof()) return s;
    in.refill();
  }
}

}  // namespace run
