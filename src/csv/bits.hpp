// Bit tricks for the readers that look at 64 bytes of input at a time: bit
// i of a mask stands for byte i.
#pragma once

#include <cstddef>
#include <cstdint>

// CSVBOOK_PORTABLE builds the plain loops that other processors use, so that
// they can be tested here too.
#if defined(__SSE2__) && !defined(CSVBOOK_PORTABLE)
#define CSVBOOK_SSE2 1
#include <emmintrin.h>
#endif

namespace csv::bits {

// Bit i: whether an odd number of the bits 0..i of x are set.
inline std::uint64_t prefix_parity(std::uint64_t x) {
  for (unsigned shift = 1; shift < 64; shift *= 2) x ^= x << shift;
  return x;
}

// The bits below bit n (n at most 64).
inline std::uint64_t below(std::size_t n) {
  return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// All ones if the top bit of x is set, else zero.
inline std::uint64_t spread_top(std::uint64_t x) {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(x) >> 63);
}

// The number of bits set in x, for masks that have few: without a popcount
// instruction in the baseline instruction set, a loop over the bits is faster.
inline std::uint64_t sparse_count(std::uint64_t x) {
  std::uint64_t n = 0;
  for (; x != 0; x &= x - 1) ++n;
  return n;
}

}  // namespace csv::bits
