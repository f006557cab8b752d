// Numbered stretches of work converted by several threads at once, each
// into buffers of its own, while the calling thread writes the buffers out
// in the order of the stretches: the output is the same as one thread's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "archive/writer.hpp"

namespace run {

// A worker hands its output over once it holds this many bytes.
inline constexpr std::size_t kChunk = 512 * 1024;

struct InOrder {
  std::size_t stretches = 0;
  std::size_t threads = 1;
  // Converts a stretch into `out`, in worker `worker` (from 0 to threads - 1;
  // one stretch at a time in each), calling pass() whenever `out` holds
  // kChunk bytes or more: pass() hands them to the writer and empties `out`.
  std::function<void(std::size_t worker, std::size_t stretch, archive::Sink& out,
                     const std::function<void()>& pass)>
      convert;
  // Writes bytes out, in the calling thread.
  std::function<void(std::span<const std::uint8_t>)> write;
};

// Runs the work. Whatever a conversion or a write throws comes out of it,
// the first in the order of the output, once every worker has stopped.
void convert_in_order(const InOrder& work);

}  // namespace run
