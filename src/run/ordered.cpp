#include "run/ordered.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace run {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// Buffers in all, however many workers: the memory stays bounded.
constexpr std::size_t kMostBuffers = 64;
constexpr std::size_t kBuffersPerWorker = 8;
// A buffer's size: a chunk and the record that takes it past kChunk. Sized
// at once, a buffer does not grow by doubling.
constexpr std::size_t kBufferSize = kChunk + 64 * 1024;

// Thrown in a worker when the run stops before its stretch is written.
struct Stopped {};

struct Chunk {
  std::size_t buffer = kNone;  // none: nothing to write
  bool last = false;           // of its stretch
  std::exception_ptr error;    // what ended its stretch instead
};

// Workers take stretches in order, fill buffers from a shared pool and
// queue them; the writer takes the queue of the worker whose stretch comes
// next. A worker ahead of the writer may not take the pool's last buffer:
// that one is kept for the stretch being written, which must go on.
class Pipeline {
 public:
  explicit Pipeline(const InOrder& work)
      : work_(work),
        pool_(std::min(kMostBuffers, kBuffersPerWorker * work.threads)),
        queues_(work.threads),
        owner_(work.stretches, kNone),
        end_(work.stretches) {
    for (std::size_t b = 0; b < pool_.size(); ++b) free_.push_back(b);
  }

  void run() {
    struct Joiner {
      Pipeline& p;
      std::vector<std::thread> threads;
      ~Joiner() {
        {
          const std::lock_guard lock(p.m_);
          p.stop_ = true;
        }
        p.to_workers_.notify_all();
        for (std::thread& t : threads) t.join();
      }
    } joiner{*this, {}};
    for (std::size_t w = 0; w < work_.threads; ++w) joiner.threads.emplace_back([this, w] { work(w); });
    while (head_ < work_.stretches) write_next();
  }

 private:
  void write_next() {
    Chunk c;
    {
      std::unique_lock lock(m_);
      to_writer_.wait(lock, [&] { return owner_[head_] != kNone && !queues_[owner_[head_]].empty(); });
      std::deque<Chunk>& q = queues_[owner_[head_]];
      c = std::move(q.front());
      q.pop_front();
    }
    if (c.error) std::rethrow_exception(c.error);
    if (c.buffer != kNone) {
      work_.write(archive::bytes(pool_[c.buffer]));
      archive::clear(pool_[c.buffer]);
    }
    {
      const std::lock_guard lock(m_);
      if (c.buffer != kNone) free_.push_back(c.buffer);
      if (c.last) ++head_;
    }
    to_workers_.notify_all();
  }

  void work(std::size_t w) {
    archive::Sink out;
    out.buf.resize(kBufferSize);
    for (;;) {
      std::size_t s;
      {
        const std::lock_guard lock(m_);
        if (stop_ || next_ >= end_) return;
        s = next_++;
        owner_[s] = w;
      }
      to_writer_.notify_one();
      try {
        work_.convert(w, s, out, [&] { pass(w, s, out, false); });
        pass(w, s, out, true);
      } catch (const Stopped&) {
        return;
      } catch (...) {
        archive::clear(out);
        {
          const std::lock_guard lock(m_);
          queues_[w].push_back({kNone, true, std::current_exception()});
          end_ = std::min(end_, s + 1);  // nothing after it is written
        }
        to_writer_.notify_one();
        return;
      }
    }
  }

  // Queues what `out` holds, in a buffer from the pool, and empties it.
  void pass(std::size_t w, std::size_t s, archive::Sink& out, bool last) {
    std::unique_lock lock(m_);
    if (out.size == 0 && last) {
      queues_[w].push_back({kNone, true, {}});
    } else {
      to_workers_.wait(lock, [&] { return stop_ || free_.size() > 1 || (!free_.empty() && s == head_); });
      if (stop_) throw Stopped{};
      const std::size_t b = free_.back();
      free_.pop_back();
      std::swap(pool_[b], out);
      queues_[w].push_back({b, last, {}});
    }
    lock.unlock();
    to_writer_.notify_one();
    // A buffer from the pool is sized when it is first used.
    if (out.buf.size() < kBufferSize) out.buf.resize(kBufferSize);
  }

  const InOrder& work_;
  std::mutex m_;
  std::condition_variable to_writer_;
  std::condition_variable to_workers_;
  std::vector<archive::Sink> pool_;
  std::vector<std::size_t> free_;
  std::vector<std::deque<Chunk>> queues_;  // by worker
  std::vector<std::size_t> owner_;         // by stretch: its worker
  std::size_t next_ = 0;                   // the next stretch to take
  std::size_t head_ = 0;                   // the stretch being written
  std::size_t end_;                        // no stretch from here on is taken
  bool stop_ = false;
};

}  // namespace

void convert_in_order(const InOrder& work) {
  Pipeline p(work);
  p.run();
}

}  // namespace run
