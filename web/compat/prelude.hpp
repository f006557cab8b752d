// Included before every source of the page's build, so that the run's code
// compiles unchanged against emscripten's libraries.
#pragma once

// Emscripten's iconv (musl's) knows no "//TRANSLIT" suffix and approximates
// otherwise than glibc's: iconv is the page's own (web/compat/iconv.c).
#define iconv_open csvbook_web_iconv_open
#define iconv csvbook_web_iconv
#define iconv_close csvbook_web_iconv_close

// Emscripten's C++ library has no std::jthread. The page runs on one thread,
// so none is ever started there; this stands in for the type: a std::thread
// joined when it goes.

#include <thread>
#include <utility>

namespace std {

class jthread {
 public:
  jthread() noexcept = default;
  template <class F>
  explicit jthread(F&& f) : t_(std::forward<F>(f)) {}
  jthread(jthread&&) noexcept = default;
  jthread& operator=(jthread&& other) noexcept {
    if (t_.joinable()) t_.join();
    t_ = std::move(other.t_);
    return *this;
  }
  ~jthread() {
    if (t_.joinable()) t_.join();
  }
  bool joinable() const noexcept { return t_.joinable(); }
  void join() { t_.join(); }

 private:
  std::thread t_;
};

}  // namespace std
