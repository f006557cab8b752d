// Numbered stretches of work converted by several threads at once, each
// into buffers of its own, while a writer thread writes the buffers out in
// the order of the stretches: the output is the same as one thread's.
// Stretches can be added while the work goes on.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "archive/writer.hpp"
#include "csv/names.hpp"
#include "run/input.hpp"

namespace run {

// A thread running `f`, or a failure (ThreadStart, with the system's reason).
template <class Thread = std::thread, class F>
Thread start_thread(F&& f) {
  try {
    return Thread(std::forward<F>(f));
  } catch (const std::system_error& e) {
    fail(Error{.kind = ErrorKind::ThreadStart, .reason = e.code().message()});
  }
}

// A worker hands its output over, in one of the writer's buffers, once it
// holds this many bytes.
inline constexpr std::size_t kHandOver = 512 * 1024;

// The buffers of kChunk bytes and more that `threads` workers share with
// the writer.
std::size_t pool_buffers(std::size_t threads);

// The work of an ordered run: how many workers, how far they may run
// ahead, how each stretch is converted and where the output goes.
struct OrderedWork {
  std::size_t threads = 1;
  // At most this many stretches are added and not yet written.
  std::size_t in_flight = 1;
  // Converts a stretch into `out`, in worker `worker` (from 0 to threads - 1;
  // one stretch at a time in each), calling pass() whenever `out` holds
  // kHandOver bytes or more: pass() hands them to the writer and empties
  // `out`. Returns what the stretch's records put in their notes.
  std::function<csv::NoteTally(std::size_t worker, std::size_t stretch, archive::Sink& out,
                               const std::function<void()>& pass)>
      convert;
  // Writes bytes out, in the writer's thread.
  std::function<void(std::span<const std::uint8_t>)> write;
};

class Ordered {
 public:
  // Starts the writer; the workers start as stretches are added.
  explicit Ordered(const OrderedWork& work);
  // Stops them, whatever they are doing, and waits until they have.
  ~Ordered();
  Ordered(const Ordered&) = delete;
  Ordered& operator=(const Ordered&) = delete;

  // Adds the next stretch, once fewer than in_flight are unwritten: fill()
  // sets it up before any worker may take it. If the work has failed
  // meanwhile, throws what failed instead.
  void add(const std::function<void()>& fill);
  // No stretch comes after those added: waits until all are written, and
  // throws whatever failed first in the order of the output. Returns the
  // stretches' tallies, added up in their order.
  csv::NoteTally finish();

 private:
  // A buffer's bytes handed to the writer.
  struct Handed {
    std::size_t buffer;        // kNone: nothing to write
    bool last;                 // of its stretch
    std::exception_ptr error;  // what ended its stretch instead
    csv::NoteTally tally{};    // the stretch's, with its last
  };
  void run_worker(std::size_t w);
  void convert_all(std::size_t w);
  void write_all();
  bool write_next();
  void pass(std::size_t w, std::size_t s, archive::Sink& out, bool last, csv::NoteTally tally = {});
  void stop(std::exception_ptr why);
  void throw_failure();
  void wake_for_buffer();

  const OrderedWork& work_;
  std::mutex m_;
  std::condition_variable to_writer_;
  std::condition_variable to_workers_;  // a stretch added, or the end
  std::condition_variable to_adder_;
  // A worker waiting for a buffer is woken alone, so that a freed buffer
  // does not wake them all.
  std::vector<std::condition_variable> for_buffer_;  // by worker
  std::vector<char> wants_buffer_;                   // by worker
  std::vector<archive::Sink> pool_;
  std::vector<std::size_t> free_;
  std::vector<std::deque<Handed>> queues_;          // by worker
  std::vector<std::size_t> owner_;                  // by stretch, modulo in_flight: its worker
  std::size_t added_ = 0;                           // stretches that can be taken
  bool ended_ = false;                              // no more will be added
  std::size_t next_ = 0;                            // the next stretch to take
  std::size_t head_ = 0;                            // the stretch being written
  std::size_t end_ = static_cast<std::size_t>(-1);  // no stretch from here on is taken
  bool stopping_ = false;
  std::exception_ptr failure_;
  csv::NoteTally tally_;  // the writer's: of the stretches written
  std::vector<std::thread> threads_;
  std::thread writer_;
};

}  // namespace run
