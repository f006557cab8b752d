// The counting pass on every core. The input after the head is cut into
// chunks at line feeds, and each is counted by a fork of the dialect, as if
// a record started there. Where a chunk's predecessor ends inside a record
// (its last line feed lay inside quotes), the chunk is counted again from
// where that record starts after the cut. The chunks are then taken in
// order: the reader before a chunk that began inside a record reads on to
// where the second count starts, which is taken if the reader stands at a
// record's start there; else it reads on through the chunk. So every count
// taken starts where a single reader finds a record.
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "archive/writer.hpp"
#include "run/count.hpp"
#include "run/ordered.hpp"

namespace run {

namespace {

// The byte just after the first line feed at or after `at`, or kNoOffset.
std::uint64_t after_line_feed(const Source& src, std::uint64_t at, std::uint64_t size,
                              AlignedBytes& buf) {
  while (at < size) {
    const std::size_t got = read_list_at(src, buf.data(), buf.size(), at);
    if (got == 0) break;
    if (const void* lf = std::memchr(buf.data(), '\n', got))
      return at + static_cast<std::uint64_t>(static_cast<const char*>(lf) - buf.data()) + 1;
    at += got;
  }
  return kNoOffset;
}

}  // namespace

namespace {

// Buffers of one size, handed on from a chunk that is settled to the next
// that starts: the count in chunks allocates as many as are in use at once.
class Spares {
 public:
  Spares(std::size_t size, std::size_t before) : size_(size), before_(before) {}
  AlignedBytes take() {
    const std::lock_guard lock(m_);
    if (free_.empty()) return AlignedBytes(size_, before_);
    AlignedBytes b = std::move(free_.back());
    free_.pop_back();
    return b;
  }
  void give(AlignedBytes b) {
    if (b.size() != size_) return;
    const std::lock_guard lock(m_);
    free_.push_back(std::move(b));
  }

 private:
  std::size_t size_;
  std::size_t before_;
  std::mutex m_;
  std::vector<AlignedBytes> free_;
};

}  // namespace

struct ChunkBuffers {
  Spares frames{kInputBuffer + csv::kLinePadding, 1};
  Spares raws{kInputBuffer, 0};  // with -e
};

struct Chunk {
  ChunkBuffers* buffers = nullptr;
  std::uint64_t from = 0;
  std::uint64_t to = kNoOffset;
  convert::Dialect* dialect = nullptr;
  std::unique_ptr<convert::Dialect> own;  // the forks'
  csv::DecoderPtr decoder;                // with -e
  Reader in = Reader::none();             // its buffers are taken when its count starts
  std::vector<Checkpoint> points;         // records counted from the chunk's start
  std::string lead;                       // unused: the run's first noter learnt it
  std::optional<Noter> noter;
  std::uint64_t records = 0;
  bool failed = false;          // the dialect's Error
  bool not_utf8 = false;        // read as UTF-8 on a guess, it is not
  bool ends_at_record = false;  // its last line feed ends a record
  std::exception_ptr error;     // a failure to read
  // Where its predecessor ended inside a record: the chunk from where a
  // record starts after the cut, counted too.
  std::unique_ptr<Chunk> alt;
  // Once it will read no further: the hash of what it read since its last
  // checkpoint, and its decoder's counts; its buffers are let go.
  std::optional<std::uint64_t> tail_hash;
  std::optional<csv::DecodeCounts> decoded;
};

namespace {

// Counts a chunk's records on to `to` (kNoOffset: the end of the input).
void count_chunk(Chunk& k, std::uint64_t to) {
  Reader& in = k.in;
  in.read_on_to(to);
  // Past the most records an archive holds, the chain fails once it takes
  // the chunk.
  const Stop stop = count_on(in, *k.dialect, k.records, &*k.noter, to == kNoOffset, false);
  k.failed = stop == Stop::Fault;
  k.not_utf8 = stop == Stop::NotUtf8;
  if (k.failed || k.not_utf8) return;
  k.ends_at_record = in.pending().empty() && k.dialect->at_record_start();
}

// Takes what the chain needs of a chunk that will read no further, and lets
// its buffers go: however many chunks there are, only those being counted,
// and those that may read on, hold any.
void settle(Chunk& k) {
  k.tail_hash = k.in.take_hash(true);
  if (k.in.decoder()) k.decoded = csv::counts(*k.in.decoder());
  k.buffers->frames.give(k.in.release_frame());
  k.buffers->raws.give(k.in.release_raw());
  k.decoder.reset();
}

// count_chunk, keeping what fails for the chunk's turn in the chain; a
// chunk that ends where a record does, or fails, is settled.
void count_chunk_keeping(Chunk& k, std::uint64_t to) {
  try {
    count_chunk(k, to);
  } catch (...) {
    k.error = std::current_exception();
  }
  if (k.ends_at_record || k.failed || k.not_utf8 || k.error) settle(k);
}

// Sets a chunk up to count [from, to) with `dialect`.
void start_chunk(Chunk& k, const Source& src, const Learnt& learnt, std::uint64_t spacing,
                 const Reader& model) {
  AlignedBytes raw;
  if (model.decoder()) {
    k.decoder = another_decoder(src, *learnt.rules.page);
    raw = k.buffers->raws.take();
  }
  k.in = Reader::chunk(src, k.from, k.to, k.buffers->frames.take(), std::move(raw), k.decoder.get(),
                       model);
  if (k.decoder) csv::resume(*k.decoder, learnt.count.lead);
  k.noter.emplace(k.in, k.points, k.lead, spacing,
                  [&k](const Checkpoint& p) { k.points.push_back(p); });
  k.noter->know_lead();
  k.in.want_candidates_from(k.from + spacing);
}

// How far a chunk is read for the end of a record whose quoted field was open.
constexpr std::uint64_t kLookedForEnd = 1 << 20;

// Counts a chunk again from where the record open at its start ends, if a
// quoted field was open there, with a fork of `model`: its predecessor
// ended inside a record, so its start most likely lay inside quotes.
void count_alternative(Chunk& k, const convert::Dialect& model, const Source& src,
                       const Learnt& learnt, std::uint64_t spacing, const Reader& in) {
  try {
    AlignedBytes text(std::min<std::uint64_t>(kLookedForEnd, k.to - k.from) + 64);
    const std::size_t got = read_list_at(src, text.data(), text.size() - 64, k.from);
    const std::optional<std::size_t> end = model.record_after_cut({text.data(), got});
    if (!end || k.from + *end >= k.to) return;
    auto alt = std::make_unique<Chunk>();
    alt->buffers = k.buffers;
    alt->from = k.from + *end;
    alt->to = k.to;
    alt->own = model.fork();
    alt->dialect = alt->own.get();
    start_chunk(*alt, src, learnt, spacing, in);
    count_chunk(*alt, alt->to);
    if (alt->not_utf8) return;
    if (alt->ends_at_record || alt->failed) settle(*alt);
    k.alt = std::move(alt);
  } catch (...) {
    // Without it the chunk is counted on from its predecessor.
  }
}

// Counts every chunk, on `threads` threads with this one among them; as soon
// as a chunk ends inside a record (or fails), its successor is counted again
// from where that record ends (count_alternative).
void count_all(std::vector<std::unique_ptr<Chunk>>& chunks, std::size_t threads,
               const convert::Dialect& model, const Source& src, const Learnt& learnt,
               std::uint64_t spacing, Reader& in, bool hand_first) {
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::function<void()>> tasks;
  std::size_t unfinished = 0;
  std::exception_ptr failed;  // what a task let out (memory ran out): thrown here
  const auto push = [&](std::function<void()> task) {
    tasks.push_back(std::move(task));  // first: it may fail for memory
    ++unfinished;
    cv.notify_one();
  };
  {
    const std::lock_guard lock(m);
    for (std::size_t i = 0; i < chunks.size(); ++i)
      push([&, i] {
        Chunk& k = *chunks[i];
        try {
          start_chunk(k, src, learnt, spacing, in);
          // What the head's reader hashed goes on in the first chunk's.
          if (i == 0 && hand_first) in.hand_hash(k.in);
        } catch (...) {
          k.error = std::current_exception();
          return;
        }
        count_chunk_keeping(k, k.to);
        // A chunk that failed may have been counted from the wrong place (a
        // file of cards cut inside a card meets its END:VCARD first): its
        // successor may need the second count all the same.
        if (i + 1 == chunks.size() || k.ends_at_record || k.not_utf8 || k.error) return;
        try {
          const std::lock_guard again(m);
          push([&, i] { count_alternative(*chunks[i + 1], model, src, learnt, spacing, in); });
        } catch (const std::bad_alloc&) {
          // Without the second count, the chain reads on through the chunk.
        }
      });
  }
  const auto work = [&] {
    std::unique_lock lock(m);
    for (;;) {
      cv.wait(lock, [&] { return !tasks.empty() || unfinished == 0; });
      if (tasks.empty()) return;
      const std::function<void()> task = std::move(tasks.front());
      tasks.pop_front();
      lock.unlock();
      std::exception_ptr e;
      try {
        task();
      } catch (...) {
        e = std::current_exception();
      }
      lock.lock();
      if (e && !failed) failed = e;
      if (--unfinished == 0) cv.notify_all();
    }
  };
  std::vector<std::jthread> counters;
  counters.reserve(threads);
  for (std::size_t t = 1; t < std::min(threads, chunks.size()); ++t)
    counters.push_back(start_thread<std::jthread>(work));
  work();
  for (std::jthread& t : counters) t.join();
  if (failed) std::rethrow_exception(failed);
}

}  // namespace

bool Counting::count_in_chunks(const Source& src, std::size_t threads, std::uint64_t spacing) {
  const auto size = static_cast<std::uint64_t>(std::max<off_t>(src.st.st_size - src.start, 0));
  CountFacts base;
  base.records = records_;
  std::uint64_t start = in_.unconsumed_from();  // where the head ends
  const bool decoded = in_.decoder() != nullptr;
  if (decoded) {
    // A fresh decoder takes the input up only at a checkpoint: it is
    // counted here up to the first.
    std::optional<Checkpoint> first;
    Noter noter(in_, learnt_.count.checkpoints, learnt_.count.lead, spacing,
                [&](const Checkpoint& c) { first = c; });
    const Stop stop = count_on(in_, *dialect_, records_, &noter, true, true);
    if (stop != Stop::Candidate) return finish(stop);
    base = own_facts(false);
    base.checkpoints.push_back(*first);
    start = first->offset;
  }
  const std::uint64_t body = size > start ? size - start : 0;
  const std::size_t n = chunks_for(body, spacing, threads);
  ChunkBuffers buffers;  // outlives the chunks
  std::vector<std::unique_ptr<Chunk>> chunks;
  chunks.push_back(std::make_unique<Chunk>());
  chunks[0]->from = start;
  AlignedBytes looked(64 * 1024);
  for (std::size_t i = 1; i < n; ++i) {
    const std::uint64_t cut = after_line_feed(src, start + body / n * i, size, looked);
    if (cut >= size || cut <= chunks.back()->from) continue;
    chunks.back()->to = cut;
    chunks.push_back(std::make_unique<Chunk>());
    chunks.back()->from = cut;
  }
  // Undecoded, the first chunk goes on with the head's reader and what it
  // hashed; decoded, it starts afresh at the checkpoint, which holds the
  // hash. Each chunk's reader is set up when its count starts.
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    Chunk& k = *chunks[i];
    k.buffers = &buffers;
    if (i == 0 && !decoded) {
      k.dialect = dialect_.get();
    } else {
      k.own = dialect_->fork();
      k.dialect = k.own.get();
    }
  }
  // Forks for the second counts come from one made now, which counts nothing.
  const std::unique_ptr<convert::Dialect> model = dialect_->fork();
  count_all(chunks, threads, *model, src, learnt_, spacing, in_, !decoded);
  return chain(chunks, std::move(base), !decoded);
}

namespace {

// The facts of a chunk that is settled.
CountFacts facts_of(const Chunk& k) {
  CountFacts f;
  f.records = k.records;
  const convert::Counted counted = k.dialect->counted();
  f.breaks = counted.breaks;
  f.skipped = counted.skipped;
  f.without_contact = counted.without_contact;
  f.checkpoints = k.points;
  f.last_hash = k.tail_hash;
  if (k.decoded) f.decoded = *k.decoded;
  return f;
}

}  // namespace

bool Counting::take(Chunk& k, CountFacts& at, bool head_reader) {
  if (k.not_utf8) return false;
  if (k.error) {
    try {
      std::rethrow_exception(k.error);
    } catch (Failure& f) {
      if (f.error.kind == ErrorKind::InvalidText) f.error.breaks += at.decoded.line_feeds;
      throw;
    }
  }
  if (k.failed) {
    error::Error f = k.dialect->counted().fault;
    if (!head_reader) f.breaks += at.breaks;
    fail_of(in_, f);
  }
  if (k.dialect != dialect_.get() && learnt_.head.categories_in_chunks)
    dialect_->take_chunk(*k.dialect, head_reader ? 0 : at.breaks);
  if (!k.tail_hash) settle(k);
  at.append(facts_of(k), k.from);
  if (at.records > archive::kMaxRecords) fail(ErrorKind::TooManyLines, in_.source().path);
  return true;
}

bool Counting::chain(std::vector<std::unique_ptr<Chunk>>& chunks, CountFacts at, bool head_reader) {
  const auto take_next = [&](Chunk& k) {
    const bool taken = take(k, at, head_reader);
    head_reader = false;
    return taken;
  };
  const auto read_on = [&](Chunk& k, std::uint64_t to) {
    const std::uint64_t before = k.in.read_to();
    count_chunk_keeping(k, to);
    at.read_on_one_thread += k.in.read_to() - before;
  };
  Chunk* active = chunks[0].get();
  for (std::size_t i = 1; i < chunks.size(); ++i) {
    Chunk& k = *chunks[i];
    const auto settled = [&] {
      return active->failed || active->not_utf8 || active->error || active->ends_at_record;
    };
    if (settled()) {
      if (!take_next(*active)) return false;
      active = &k;
      continue;
    }
    // The chunk started inside a record: the reader before it reads on,
    // to where a record starts after the cut, else through it.
    if (k.alt) {
      read_on(*active, k.alt->from);
      if (settled()) {
        if (!take_next(*active)) return false;
        active = k.alt.get();
        continue;
      }
    }
    read_on(*active, k.to);
  }
  if (!take_next(*active)) return false;
  while (at.checkpoints.size() >= kMostCheckpoints) halve(at.checkpoints, in_.source());
  publish(std::move(at));
  return true;
}

}  // namespace run
