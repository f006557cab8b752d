// The archive's file. A regular file (or a path that names nothing yet) is
// replaced only when the archive is whole: the archive is written to a
// temporary file beside the file the path resolves to, unnamed where the
// filesystem allows it, and renamed over that file at the end. A run that
// fails leaves the path as it found it. Anything else (standard output, a
// device, a FIFO, a descriptor's file that has no name) is written in place.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "run/destination.hpp"

namespace run {

inline constexpr std::string_view kStandardOutput = "-";

class Output {
 public:
  // Opens the output ("-" is standard output), or fails.
  explicit Output(const std::string& path);
  // A run that did not commit removes its temporary file and nothing else.
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Where the records go; a seekable output takes them before their count.
  Destination destination();
  // The archive is whole: the file is closed and put in its place. From
  // then on SIGINT, SIGTERM and SIGHUP wait, so that a run ended by one
  // never leaves the new archive in place.
  void commit();

 private:
  bool open_temporary(const std::string& target, const struct stat* existing);
  bool name_temporary();
  bool put_in_place();
  void write(std::span<const std::uint8_t> data, std::optional<off_t> at);
  [[noreturn]] void fail_writing() const;

  std::string path_;
  int fd_ = -1;
  bool seekable_ = false;  // a file or a device written at any offset, /dev/null among them
  std::string target_;     // the file a temporary one replaces
  bool unnamed_ = false;   // the temporary file has no name until it is whole
  std::string temporary_;  // its name while it has one, until it is renamed
  bool committed_ = false;
};

}  // namespace run
