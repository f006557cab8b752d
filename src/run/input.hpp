// The input list as a run reads it: opened once, read through by the
// counting pass (and copied if it cannot be read again), then read again,
// whole or stretch by stretch, by the conversion, through the readers of
// run/reader.hpp.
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
#include "run/failure.hpp"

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
  const char* data() const { return const_cast<AlignedBytes*>(this)->data(); }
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

// Reads the list at `at` (from its start) into `to`: how many bytes came,
// 0 at its end.
std::size_t read_list_at(const Source& src, char* to, std::size_t room, std::uint64_t at);

// The input's own reads, which the readers (run/reader.hpp) make: where the
// list begins in what is read again; a read of `fd` at `at` from the file's
// start; a read as the input comes, copied if it cannot be read again.
std::uint64_t start_of(const Source& src);
std::size_t read_at(const Source& src, int fd, char* to, std::size_t room, std::uint64_t at);
std::size_t read_on(const Source& src, char* to, std::size_t room);
[[noreturn]] void fail_reading(const Source& src);

}  // namespace run
