// How a run fails: it throws its error (error.hpp) to the program, from any
// thread. The programs word it; the library never does.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "error.hpp"

namespace run {

using Error = error::Error;
using ErrorKind = error::Kind;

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
