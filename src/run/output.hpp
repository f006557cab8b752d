// The archive's file. A regular file (or a path that names nothing yet) is
// replaced only when the archive is whole: the archive is written to a
// temporary file beside the file the path resolves to, and renamed over it
// at the end. Anything else (standard output, a device, a FIFO) is written
// in place.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "run/passes.hpp"

namespace run {

inline constexpr std::string_view kStandardOutput = "-";

class Output {
 public:
  // Opens the output ("-" is standard output), or fails.
  explicit Output(const std::string& path);
  // A run that did not commit leaves the path holding an empty file; the
  // temporary file goes.
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Where the records go; a seekable output takes them before their count.
  Destination destination();
  // The archive is whole: the file is closed and put in its place.
  void commit();

 private:
  void write(std::span<const std::uint8_t> data, std::optional<off_t> at);
  [[noreturn]] void fail_writing() const;

  std::string path_;
  int fd_ = -1;
  bool seekable_ = false;  // a file or a device written at any offset, /dev/null among them
  std::string target_;     // the file a temporary one replaces
  std::string temporary_;  // that one, until it is renamed
  bool committed_ = false;
};

}  // namespace run
