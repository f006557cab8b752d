// What makes a run fail, as a value: its kind and where it happened. The
// programs word it; the library never does.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "csv/step.hpp"

namespace run {

enum class ErrorKind : std::uint8_t {
  OpenInput,           // path
  ReadInput,           // path
  StoreInput,          // path; reason: why the copy of an input read once failed
  InputChanged,        // path
  OpenOutput,          // path
  WriteOutput,         // path
  OutputIsInput,       // path: the output's
  UnknownCharset,      // charset
  InvalidText,         // path, line, charset
  EmptyInput,          // a header was wanted
  TooManyLines,        // path
  List,                // path, line and list: what is wrong with a standard CSV list
  HeaderFeedsNothing,  // path, line: the header's; charset: a code page that would read it
  ThreadStart,         // reason
  CategoryNotUtf8,     // the category given
  CategoryTooLong,
  OutOfMemory,  // an allocation failed, in any thread
};

struct Error {
  ErrorKind kind = ErrorKind::OpenInput;
  std::string path{};
  std::uint64_t line = 0;
  std::string charset{};
  std::string reason{};
  csv::ListError list = csv::ListError::None;
};

class Failure : public std::exception {
 public:
  explicit Failure(Error e) : error(std::move(e)) {}
  const char* what() const noexcept override { return "csvbook run failed"; }
  Error error;
};

[[noreturn]] inline void fail(Error e) { throw Failure(std::move(e)); }
[[noreturn]] inline void fail(ErrorKind kind, std::string path = {}) {
  fail(Error{.kind = kind, .path = std::move(path)});
}

}  // namespace run
