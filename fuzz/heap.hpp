// The bytes a fuzz target holds through operator new, and the most it held
// at once since a mark: the memory bound its checks assert. Included by one
// file of each target, whose global operator new and delete it replaces.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace heap {

inline std::atomic<std::size_t> held{0};
inline std::atomic<std::size_t> peak{0};

inline void* take(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  const std::size_t now = held.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  for (std::size_t top = peak.load(); now > top && !peak.compare_exchange_weak(top, now);) {
  }
  return p;
}

inline void give(void* p) {
  if (p == nullptr) return;
  held.fetch_sub(malloc_usable_size(p));
  std::free(p);
}

// The most held since it was made, beyond what was held then.
class Mark {
 public:
  Mark() : start_(held.load()) { peak.store(start_); }
  std::size_t most() const { return peak.load() - start_; }

 private:
  std::size_t start_;
};

}  // namespace heap

void* operator new(std::size_t n) { return heap::take(n); }
void* operator new[](std::size_t n) { return heap::take(n); }
void operator delete(void* p) noexcept { heap::give(p); }
void operator delete[](void* p) noexcept { heap::give(p); }
void operator delete(void* p, std::size_t) noexcept { heap::give(p); }
void operator delete[](void* p, std::size_t) noexcept { heap::give(p); }
