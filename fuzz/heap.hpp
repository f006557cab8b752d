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

inline void* count(void* p) {
  if (p == nullptr) return nullptr;
  const std::size_t n = malloc_usable_size(p);
  const std::size_t now = held.fetch_add(n) + n;
  for (std::size_t top = peak.load(); now > top && !peak.compare_exchange_weak(top, now);) {
  }
  return p;
}

inline void* take(std::size_t n, std::size_t align = 0) {
  const std::size_t size = n == 0 ? 1 : n;
  void* p = align == 0 ? std::malloc(size)
                       : std::aligned_alloc(align, (size + align - 1) / align * align);
  if (p == nullptr) throw std::bad_alloc();
  return count(p);
}

inline void* try_take(std::size_t n, std::size_t align = 0) noexcept {
  try {
    return take(n, align);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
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

// Every form, so that none is left to a sanitizer's own, whose blocks the
// others would free.
void* operator new(std::size_t n) { return heap::take(n); }
void* operator new[](std::size_t n) { return heap::take(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return heap::try_take(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return heap::try_take(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  return heap::take(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return heap::take(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return heap::try_take(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return heap::try_take(n, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { heap::give(p); }
void operator delete[](void* p) noexcept { heap::give(p); }
void operator delete(void* p, std::size_t) noexcept { heap::give(p); }
void operator delete[](void* p, std::size_t) noexcept { heap::give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { heap::give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { heap::give(p); }
void operator delete(void* p, std::align_val_t) noexcept { heap::give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { heap::give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { heap::give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { heap::give(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { heap::give(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { heap::give(p); }
