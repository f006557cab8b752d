#include "run/ordered.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace run {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// Buffers in all, however many workers: the memory stays bounded, and the
// buffers (18 MiB) can stay in a last-level cache of 32 MiB. With 64
// (36 MiB), eight workers converted hardly faster than four.
constexpr std::size_t kMostBuffers = 32;
constexpr std::size_t kBuffersPerWorker = 8;
// A buffer's size: what is handed over and the record that takes it past
// kHandOver. Sized
// at once, a buffer does not grow by doubling.
constexpr std::size_t kBufferSize = kHandOver + 64 * 1024;

// Thrown in a worker when the run stops before its stretch is written.
struct Stopped {};

}  // namespace

std::size_t pool_buffers(std::size_t threads) {
  return std::min(kMostBuffers, kBuffersPerWorker * threads);
}

// Workers take stretches in order, fill buffers from a shared pool and
// queue them; the writer takes the queue of the worker whose stretch comes
// next. A worker ahead of the writer may not take the pool's last buffer:
// that one is kept for the stretch being written, which must go on.
Ordered::Ordered(const OrderedWork& work)
    : work_(work),
      for_buffer_(work.threads),
      wants_buffer_(work.threads, 0),
      pool_(pool_buffers(work.threads)),
      queues_(work.threads),
      owner_(work.in_flight, kNone) {
  for (std::size_t b = 0; b < pool_.size(); ++b) free_.push_back(b);
  threads_.reserve(work.threads);  // a thread started is always kept, to be joined
  writer_ = start_thread([this] { write_all(); });
}

Ordered::~Ordered() {
  stop({});
  for (std::thread& t : threads_) t.join();
  if (writer_.joinable()) writer_.join();
}

void Ordered::stop(std::exception_ptr why) {
  {
    const std::lock_guard lock(m_);
    stopping_ = true;
    if (why && !failure_) failure_ = std::move(why);
  }
  to_workers_.notify_all();
  to_writer_.notify_all();
  to_adder_.notify_all();
  for (std::condition_variable& cv : for_buffer_) cv.notify_all();
}

// Under the lock: the worker of the stretch being written if it waits for a
// buffer, else any worker that waits and may take one.
void Ordered::wake_for_buffer() {
  if (free_.empty()) return;
  const std::size_t head_owner = owner_[head_ % work_.in_flight];
  if (head_owner != kNone && wants_buffer_[head_owner]) return for_buffer_[head_owner].notify_one();
  if (free_.size() < 2) return;
  for (std::size_t w = 0; w < wants_buffer_.size(); ++w)
    if (wants_buffer_[w]) return for_buffer_[w].notify_one();
}

void Ordered::throw_failure() {
  std::exception_ptr why;
  {
    const std::lock_guard lock(m_);
    why = failure_;
  }
  if (why) std::rethrow_exception(why);
}

void Ordered::add(const std::function<void()>& fill) {
  {
    std::unique_lock lock(m_);
    to_adder_.wait(lock, [&] { return stopping_ || added_ - head_ < work_.in_flight; });
    if (stopping_) {
      lock.unlock();
      throw_failure();
      throw std::runtime_error("stretches added to a stopped run");  // only a failure stops one
    }
  }
  fill();
  {
    const std::lock_guard lock(m_);
    ++added_;
  }
  to_workers_.notify_all();
  // A worker more for each stretch, up to the number asked for: a short
  // list starts few.
  if (threads_.size() < work_.threads) {
    const std::size_t w = threads_.size();
    threads_.push_back(start_thread([this, w] { run_worker(w); }));
  }
}

csv::NoteTally Ordered::finish() {
  {
    const std::lock_guard lock(m_);
    ended_ = true;
  }
  to_workers_.notify_all();
  to_writer_.notify_all();
  writer_.join();
  throw_failure();
  return std::move(tally_);
}

void Ordered::write_all() {
  try {
    while (write_next()) {
    }
  } catch (...) {
    stop(std::current_exception());
  }
}

// Writes the next chunk; false once every stretch is written.
bool Ordered::write_next() {
  Handed c;
  {
    std::unique_lock lock(m_);
    const auto ready = [&] {
      const std::size_t w = owner_[head_ % work_.in_flight];
      return stopping_ || (ended_ && head_ == added_) || (w != kNone && !queues_[w].empty());
    };
    to_writer_.wait(lock, ready);
    if (stopping_ || head_ == added_) return false;
    std::deque<Handed>& q = queues_[owner_[head_ % work_.in_flight]];
    c = std::move(q.front());
    q.pop_front();
  }
  if (c.error) std::rethrow_exception(c.error);
  if (c.buffer != kNone) {
    work_.write(archive::bytes(pool_[c.buffer]));
    archive::clear(pool_[c.buffer]);
  }
  if (c.last) tally_.add(c.tally);
  {
    const std::lock_guard lock(m_);
    if (c.buffer != kNone) free_.push_back(c.buffer);
    if (c.last) owner_[head_++ % work_.in_flight] = kNone;
    wake_for_buffer();
  }
  if (c.last) to_adder_.notify_one();
  return true;
}

// Whatever fails in a worker, memory among it, goes to the writer, or stops
// the run: nothing leaves the thread.
void Ordered::run_worker(std::size_t w) {
  try {
    convert_all(w);
  } catch (...) {
    stop(std::current_exception());
  }
}

void Ordered::convert_all(std::size_t w) {
  archive::Sink out;
  for (;;) {
    std::size_t s;
    {
      std::unique_lock lock(m_);
      to_workers_.wait(lock, [&] { return stopping_ || next_ < added_ || ended_; });
      if (stopping_ || next_ >= end_ || next_ >= added_) return;
      s = next_++;
      owner_[s % work_.in_flight] = w;
    }
    to_writer_.notify_one();
    try {
      // A buffer from the pool is sized when it is first used.
      if (out.buf.size() < kBufferSize) out.buf.resize(kBufferSize);
      csv::NoteTally tally = work_.convert(w, s, out, [&] { pass(w, s, out, false); });
      pass(w, s, out, true, std::move(tally));
    } catch (const Stopped&) {
      return;
    } catch (...) {
      archive::clear(out);
      {
        const std::lock_guard lock(m_);
        queues_[w].push_back({kNone, true, std::current_exception(), {}});
        end_ = std::min(end_, s + 1);  // nothing after it is written
      }
      to_writer_.notify_one();
      return;
    }
  }
}

// Queues what `out` holds, in a buffer from the pool, and empties it.
void Ordered::pass(std::size_t w, std::size_t s, archive::Sink& out, bool last,
                   csv::NoteTally tally) {
  std::unique_lock lock(m_);
  if (out.size == 0 && last) {
    queues_[w].push_back({kNone, true, {}, std::move(tally)});
  } else {
    wants_buffer_[w] = 1;
    for_buffer_[w].wait(
        lock, [&] { return stopping_ || free_.size() > 1 || (!free_.empty() && s == head_); });
    wants_buffer_[w] = 0;
    if (stopping_) throw Stopped{};
    const std::size_t b = free_.back();
    free_.pop_back();
    std::swap(pool_[b], out);
    queues_[w].push_back({b, last, {}, std::move(tally)});
  }
  lock.unlock();
  to_writer_.notify_one();
  // Within the stretch, the buffer is sized now; after its last chunk, only
  // when the next is taken, so that nothing can fail for the stretch once
  // its last chunk is queued.
  if (!last && out.buf.size() < kBufferSize) out.buf.resize(kBufferSize);
}

}  // namespace run
