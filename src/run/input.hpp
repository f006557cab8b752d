// The input list as a run reads it: opened once, read through by the
// counting pass (and copied if it cannot be read again), then read again,
// whole or stretch by stretch, by the conversion. Every read lands in a
// framed buffer, where the readers of src/csv/ take records as they lie.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "csv/columns.hpp"
#include "csv/decode.hpp"
#include "csv/step.hpp"
#include "run/error.hpp"

struct XXH3_state_s;

namespace run {

[[noreturn]] void fail_changed(const std::string& path);

inline constexpr std::size_t kInputBuffer = 256 * 1024;
inline constexpr std::uint64_t kNoOffset = std::numeric_limits<std::uint64_t>::max();

// The input as opened for the run.
struct Source {
  std::string path;
  int fd = -1;               // the input
  struct stat st {};         // as the run began
  off_t start = 0;           // where the list begins in a regular file
  int copy = -1;             // the copy of an input that can be read only once, read again instead
  std::uint64_t copied = 0;  // bytes the copy holds before a counting pass begins
  bool copied_all = false;   // and whether they are the whole input
  std::optional<std::string> charset;  // with -e, or as -a found it
  // Found by -a to be UTF-8, the input's bytes that are not are read as
  // Windows-1252 (csv::read_stray_bytes).
  bool stray_as_1252 = false;
};

// A decoder of the input's character set, as the run reads it; null if
// there is none.
csv::DecoderPtr source_decoder(const Source& src, const contact::CodePage& page);
// A decoder for `charset`, or the failure: an unknown set, or no memory.
csv::DecoderPtr decoder_for(const std::string& charset, const contact::CodePage& page,
                            bool stray_as_1252 = false);
// Another decoder for the run's set, which one has been opened for already:
// failing now, it lacks the memory.
csv::DecoderPtr another_decoder(const Source& src, const contact::CodePage& page);

// Opens the input ("-" is standard input), or fails.
void open_source(Source& src, const std::string& path, std::optional<std::string> charset);
// An input that holds `bytes`, as a regular file that lives in memory,
// named `path` in messages.
void open_memory(Source& src, std::string_view bytes, const std::string& path,
                 std::optional<std::string> charset);
// The first `n` bytes of the input (fewer if it is shorter), which the
// counting pass reads again.
std::string first_bytes(Source& src, std::size_t n);
// Copies the whole of an input that can be read only once into its copy.
void copy_whole(Source& src);
// The lines of the input that hold bytes of 0x80 and above, up to
// csv::HighLines::kMost of them, read from its start. An input read only
// once is read on (and copied) for them at most kReadAhead bytes past what
// has been read.
inline constexpr std::uint64_t kReadAhead = 64 << 20;
std::string high_lines(Source& src);
// Fails if a regular input has been written to since the run began.
void check_unchanged(const Source& src);
void close_source(Source& src);

// The XXH3 hash of bytes given in pieces, since it was last taken.
class ContentHash {
 public:
  ContentHash();
  void add(const char* bytes, std::size_t n);
  std::uint64_t take();  // and start again

 private:
  struct Free {
    void operator()(XXH3_state_s* state) const;
  };
  std::unique_ptr<XXH3_state_s, Free> state_;
};

// The hash of [from, to) of the input, read again.
std::uint64_t hash_of(const Source& src, std::uint64_t from, std::uint64_t to);

// Just after a line feed: where a stretch may start if the readers agree
// that a record starts there.
struct Candidate {
  std::size_t at = 0;        // in the reader's data
  std::uint64_t offset = 0;  // in the input, from its start
  std::uint64_t lines = 0;   // line feeds before it, with -e
};

// Bytes that start at a multiple of 64, with `before` bytes readable ahead
// of them. A read lands there: the kernel copies into a place 1 to 31 bytes
// past a page's start four times slower than into one at its start, and a
// vector's bytes lie 16 or 17 bytes past it.
class AlignedBytes {
 public:
  static constexpr std::size_t kAlign = 64;
  explicit AlignedBytes(std::size_t size = 0, std::size_t before = 0)
      : before_(before), size_(size), bytes_(before + kAlign + size) {}
  char* data() {
    const auto at = reinterpret_cast<std::uintptr_t>(bytes_.data() + before_);
    return bytes_.data() + before_ + (kAlign - at % kAlign) % kAlign;
  }
  std::size_t size() const { return size_; }
  void resize(std::size_t size) {
    size_ = size;
    bytes_.resize(before_ + kAlign + size);
  }

 private:
  std::size_t before_;
  std::size_t size_;
  std::vector<char> bytes_;
};

// A stretch of the input read into a frame: one byte before the data and a
// line's padding after it, so that a record in it can be cut where it lies.
struct Reader {
  Reader() = default;
  // A reader whose buffer is made when it is first set to read.
  struct Later {};
  explicit Reader(Later) : frame(0, 1) {}

  const Source* src = nullptr;
  int fd = -1;
  bool sequential = false;          // read() as the input comes, copying it if need be
  bool counting = false;            // hashes what it has taken, not all it reads (see hash)
  std::uint64_t pos = 0;            // the next offset to read (pread), from src->start
  std::uint64_t limit = kNoOffset;  // where the stretch ends
  std::uint64_t taken = 0;          // bytes read so far, from the start of the stretch
  std::uint64_t replay = 0;         // sequential: the first bytes, read from the copy
  // Read as UTF-8 on a guess: invalid text ends the input, not_utf8 set,
  // where it would fail the run; the count can be taken again in another set.
  bool guessing_utf8 = false;
  bool not_utf8 = false;
  // What the input holds, hashed: a stretch's reader hashes what it reads;
  // the counting pass what it has taken (its data before `hashed`, or with
  // a decoder, its undecoded input before `hashed`), so that a hash can be
  // taken where a checkpoint falls.
  ContentHash hash;
  std::size_t hashed = 0;

  AlignedBytes frame = AlignedBytes(kInputBuffer + csv::kLinePadding, 1);
  char* data() { return frame.data(); }
  std::size_t beg = 0;
  std::size_t end = 0;
  bool eof = false;

  // With -e, what is read goes to `raw` and is decoded into the frame.
  csv::Decoder* decoder = nullptr;
  AlignedBytes raw;
  std::size_t raw_beg = 0;
  std::size_t raw_end = 0;
  bool raw_eof = false;
  bool invalid = false;         // decoding stopped at bytes that are no text of the set
  std::uint64_t line_base = 0;  // line feeds before the stretch, for messages

  // The counting pass notes where a fresh reader could start. From offset
  // `wanted` on, the next line feed (one not looked at before `searched`)
  // is a candidate; decoding stops after it, so that it ends the data.
  std::uint64_t wanted = kNoOffset;
  std::uint64_t searched = 0;
  std::optional<Candidate> decoded;  // where decoding stopped, until taken
  std::string first_bytes;           // the input's first few, for its byte-order mark
};

// The counting pass's reader, which reads the input as it comes, decoded
// by `decoder` if the input needs one.
Reader counting_reader(Source& src, csv::Decoder* decoder);
// The counting pass's hash of what it has taken since the last one, or
// (`all`) of everything it has read.
std::uint64_t take_hash(Reader& in, bool all = false);

// Reads the list at `at` (from its start) into `to`: how many bytes came,
// 0 at its end.
std::size_t read_list_at(const Source& src, char* to, std::size_t room, std::uint64_t at);

// Hands what the counting reader `from` has taken, hashed, over to `to`,
// which hashes on from there.
void hand_hash(Reader& from, Reader& to);

// Makes the input readable again from its start by a new counting reader,
// after `in` stopped part-way.
void rewind(Source& src, const Reader& in);
// A reader of [from, to) of the input (to: kNoOffset for its end).
void read_stretch(Reader& in, const Source& src, std::uint64_t from, std::uint64_t to);

// Moves the unread data to the front and reads or decodes more after it.
void refill(Reader& in);

// The candidate in the unread data, if there is one.
std::optional<Candidate> candidate(Reader& in);

// Takes a dialect's steps over the input until one is not More, or the
// stretch is used up: More then. The step sees the end of the input only if the
// stretch is `final`.
template <class Step>
csv::Step next_record(Reader& in, bool final, const Step& step) {
  for (;;) {
    std::size_t used = 0;
    const csv::Step s =
        step(std::string_view(in.data() + in.beg, in.end - in.beg), in.eof && final, used);
    in.beg += used;
    if (s != csv::Step::More || in.eof) return s;
    refill(in);
  }
}

}  // namespace run
