// What every dialect's reader says of a step over its input.
#pragma once

#include <cstdint>

namespace csv {

enum class Step : std::uint8_t {
  Record,  // a record was read
  More,    // the bytes given are used up (or too few to tell): give more
  End,     // the input has no record left
  Error,   // the reader says what is wrong, and where
};

}  // namespace csv
