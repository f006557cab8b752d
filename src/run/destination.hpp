// Where an archive goes: appended to in order, and, where the output can be
// written at an offset, with room left for the header that comes last.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace run {

using Write = std::function<void(std::span<const std::uint8_t>)>;

struct Destination {
  Write append;
  // Set where the output can be written at an offset: skip(n) leaves room
  // for the header, which put_at_start() writes once the records are
  // counted; discard() empties the output.
  std::function<void(std::uint64_t)> skip;
  Write put_at_start;
  std::function<void()> discard;
};

// A destination in memory, which can be written at an offset.
Destination memory_destination(std::vector<std::uint8_t>& bytes);

}  // namespace run
