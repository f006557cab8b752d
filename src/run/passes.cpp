#include "run/passes.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "csv/detect.hpp"
#include "run/ordered.hpp"
#include "vcard/reader.hpp"

namespace run {

namespace {

// From the start, line feeds about every `spacing` bytes are candidates,
// where the input allows them.
void want_candidates(Reader& in, std::uint64_t spacing) {
  if (in.decoder == nullptr || !csv::line_feed_unit(*in.decoder).empty()) in.wanted = spacing;
}

// A decoder for `charset`, or the failure: an unknown set, or no memory.
csv::DecoderPtr decoder_for(const std::string& charset, const contact::CodePage& page,
                            bool stray_as_1252 = false) {
  csv::NoDecoder why{};
  csv::DecoderPtr d = csv::open_decoder(charset, page, why);
  if (d && stray_as_1252) csv::read_stray_bytes(*d);
  if (d) return d;
  if (why == csv::NoDecoder::OutOfMemory) fail(ErrorKind::OutOfMemory);
  fail(Error{.kind = ErrorKind::UnknownCharset, .charset = charset});
}

// Another decoder for the run's set, which one has been opened for already:
// failing now, it lacks the memory (iconv may say it does not know the set
// when it cannot load its module).
csv::DecoderPtr another_decoder(const Source& src, const contact::CodePage& page) {
  csv::DecoderPtr d = source_decoder(src, page);
  if (!d) fail(ErrorKind::OutOfMemory);
  return d;
}

// Keeps every second checkpoint: the stretches that now span two are
// hashed again, from the input.
void halve(std::vector<Checkpoint>& points, const Source& src) {
  for (std::size_t i = 0; 2 * i + 1 < points.size(); ++i) {
    points[i] = points[2 * i + 1];
    points[i].hash = hash_of(src, i == 0 ? 0 : points[i - 1].offset, points[i].offset);
  }
  points.resize(points.size() / 2);
}

}  // namespace

// Takes the candidates that the readers agree a record starts at, about
// every `spacing` bytes, and keeps their number bounded.
class Noter {
 public:
  Noter(Reader& in, Job& job, std::uint64_t spacing,
        const std::function<void(const Checkpoint&)>& on_checkpoint)
      : in_(in), job_(job), spacing_(spacing), on_checkpoint_(on_checkpoint) {
    want_candidates(in_, spacing_);
  }
  // The lead is known already (a chunk's noter: the run's first took it).
  void know_lead() { lead_known_ = true; }
  void take(const Candidate& c, std::uint64_t records) {
    if (in_.decoder != nullptr && !resumable()) return;
    const Checkpoint point{c.offset, records, c.lines, take_hash(in_)};
    in_.wanted = point.offset + spacing_;
    if (on_checkpoint_) return on_checkpoint_(point);
    std::vector<Checkpoint>& points = job_.checkpoints;
    points.push_back(point);
    if (points.size() == kMostCheckpoints) {
      halve(points, *in_.src);
      spacing_ *= 2;
      in_.wanted = points.back().offset + spacing_;
    }
  }

 private:
  // A decoder can take the input up after a line feed, and knows what to
  // be given first (learnt once, before the first checkpoint).
  bool resumable() {
    if (lead_known_) return true;
    const std::optional<std::string> lead = csv::resumption(*in_.decoder, in_.first_bytes);
    if (!lead) {
      in_.wanted = kNoOffset;
      return false;
    }
    job_.lead = *lead;
    lead_known_ = true;
    return true;
  }

  Reader& in_;
  Job& job_;
  std::uint64_t spacing_;
  const std::function<void(const Checkpoint&)>& on_checkpoint_;
  bool lead_known_ = false;
};

namespace {

// What is wrong with the list, as the run reports it.
[[noreturn]] void fail_of(const Reader& in, const convert::ListFault& f) {
  using Kind = convert::ListFault::Kind;
  switch (f.kind) {
    case Kind::NoHeader: fail(ErrorKind::EmptyInput);
    case Kind::HeaderFeedsNothing: {
      // Names in letters the archive's set lacks read as nothing: the code
      // page that holds them, if one does, would read them.
      std::string keeping;
      if (in.decoder != nullptr) {
        const csv::DecodeCounts c = csv::counts(*in.decoder);
        if (const contact::CodePage* p = csv::fitting_page(c.fits); c.approximated > 0 && p)
          keeping = p->name;
      }
      fail(Error{.kind = ErrorKind::HeaderFeedsNothing,
                 .path = in.src->path,
                 .line = f.line,
                 .charset = keeping});
    }
    case Kind::Record: break;
    case Kind::Text:
      fail(Error{.kind = ErrorKind::InvalidText,
                 .path = in.src->path,
                 .line = f.line,
                 .charset = f.charset});
  }
  fail(Error{.kind = ErrorKind::List, .path = in.src->path, .line = f.line, .list = f.error});
}

// Adds what a dialect decoded itself to what the input's decoder made.
void add_approximated(csv::DecodeCounts& decoded, const convert::Approximated& own) {
  if (own.count == 0) return;
  if (decoded.approximated == 0 || own.first_line < decoded.first_line)
    decoded.first_line = own.first_line;
  decoded.approximated += own.count;
  decoded.fits &= own.fits;
}

}  // namespace

Counting::Counting(Reader& in, Job& job, std::uint64_t spacing) : in_(in), job_(job) {
  // Decoding the head already looks for them.
  if (spacing != 0) want_candidates(in_, spacing);
}

void Counting::read_head() {
  if (job_.categories.empty()) job_.categories.emplace_back(archive::kUnfiledName);
  dialect_ = convert::make_dialect(job_.rules, job_.categories[0], in_.decoder != nullptr,
                                   in_.src->charset.value_or(""));
  if (next_record(in_, true, [&](std::string_view p, bool eof, std::size_t& used) {
        dialect_->ends_at_checkpoint(in_.decoded.has_value());
        return dialect_->read_head(p, eof, used);
      }) != csv::Step::Record)
    fail_of(in_, dialect_->fault());
  records_ = dialect_->head_records();
  job_.sep = dialect_->separator();
  job_.sep_from = dialect_->sep_from();
  job_.dialect = dialect_;
}

void Counting::count(std::uint64_t spacing,
                     const std::function<void(const Checkpoint&)>& on_checkpoint) {
  std::optional<Noter> noter;
  if (spacing != 0) noter.emplace(in_, job_, spacing, on_checkpoint);
  count_records(noter ? &*noter : nullptr, nullptr);
  finish_count();
}

bool Counting::count_records(Noter* noter, const bool* stop) {
  // Counted block by block; a refill at a time, so that an endless input
  // stops at the limit.
  for (;;) {
    const std::optional<Candidate> c = noter ? candidate(in_) : std::nullopt;
    const std::size_t at = c ? c->at : in_.end;
    std::size_t used = 0;
    const csv::Step step =
        dialect_->count({in_.data() + in_.beg, at - in_.beg}, in_.eof && !c, used, records_);
    in_.beg += used;
    if (step == csv::Step::Error) fail_of(in_, dialect_->fault());
    if (records_ > archive::kMaxRecords) fail(ErrorKind::TooManyLines, in_.src->path);
    if (c) {
      if (in_.beg == c->at && dialect_->at_record_start()) noter->take(*c, records_);
      if (stop && *stop) return false;
      continue;
    }
    if (step == csv::Step::End) return true;
    refill(in_);
  }
}

// ---- The counting pass on every core. The input after the head is cut into
// chunks at line feeds, and each is counted by a fork of the dialect, as if
// a record started there. Where a chunk's predecessor ends inside a record
// (its last line feed lay inside quotes), the chunk is counted again from
// where that record ends if a quoted field was open at its start. The chunks
// are then taken in order: the reader before a chunk that began inside a
// record reads on to where the second count starts, which is taken if the
// reader stands at a record's start there; else it reads on through the
// chunk. So every count taken starts where a single reader finds a record.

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
  Reader in{Reader::Later{}};             // its buffers are made when its count starts
  std::vector<Checkpoint> points;         // records counted from the chunk's start
  std::function<void(const Checkpoint&)> on_checkpoint;
  std::optional<Noter> noter;
  std::uint64_t records = 0;
  bool failed = false;          // the dialect's Error
  bool ends_at_record = false;  // its last line feed ends a record
  std::exception_ptr error;     // a failure to read
  // Where its predecessor ended inside a record: the chunk from where that
  // record ends if a quoted field was open at its start, counted too.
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
  in.limit = to;
  in.eof = in.raw_eof = false;
  const bool final = to == kNoOffset;
  for (;;) {
    const std::optional<Candidate> c = candidate(in);
    const std::size_t stop = c ? c->at : in.end;
    std::size_t used = 0;
    const csv::Step step = k.dialect->count({in.data() + in.beg, stop - in.beg},
                                            final && in.eof && !c, used, k.records);
    in.beg += used;
    if (step == csv::Step::Error) {
      k.failed = true;
      return;
    }
    if (k.records > archive::kMaxRecords) break;
    if (c) {
      if (in.beg == c->at && k.dialect->at_record_start()) k.noter->take(*c, k.records);
      continue;
    }
    if (step == csv::Step::End || in.eof) break;
    refill(in);
  }
  k.ends_at_record = in.beg == in.end && k.dialect->at_record_start();
}

// Takes what the chain needs of a chunk that will read no further, and lets
// its buffers go: however many chunks there are, only those being counted,
// and those that may read on, hold any.
void settle(Chunk& k) {
  k.tail_hash = take_hash(k.in, true);
  if (k.in.decoder) k.decoded = csv::counts(*k.in.decoder);
  k.buffers->frames.give(std::exchange(k.in.frame, AlignedBytes(0, 1)));
  k.buffers->raws.give(std::exchange(k.in.raw, AlignedBytes()));
  k.in.decoder = nullptr;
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
  if (k.ends_at_record || k.failed || k.error) settle(k);
}

// Sets a chunk up to count [from, to) with `dialect`.
void start_chunk(Chunk& k, const Source& src, Job& job, std::uint64_t spacing,
                 const Reader& model) {
  k.in.frame = k.buffers->frames.take();
  if (model.decoder) {
    k.decoder = another_decoder(src, *job.rules.page);
    k.in.decoder = k.decoder.get();
    k.in.raw = k.buffers->raws.take();
  }
  read_stretch(k.in, src, k.from, k.to);
  if (k.in.decoder) csv::resume(*k.in.decoder, job.lead);
  k.in.counting = true;
  k.in.taken = k.from;  // its candidates' offsets are the input's
  k.in.guessing_utf8 = model.guessing_utf8;
  k.in.first_bytes = model.first_bytes;
  k.on_checkpoint = [&k](const Checkpoint& p) { k.points.push_back(p); };
  k.noter.emplace(k.in, job, spacing, k.on_checkpoint);
  k.noter->know_lead();
  k.in.wanted = k.from + spacing;
}

// How far a chunk is read for the end of a record whose quoted field was open.
constexpr std::uint64_t kLookedForEnd = 1 << 20;

// Counts a chunk again from where the record open at its start ends, if a
// quoted field was open there, with a fork of `model`: its predecessor
// ended inside a record, so its start most likely lay inside quotes.
void count_alternative(Chunk& k, const convert::Dialect& model, const Source& src, Job& job,
                       std::uint64_t spacing, const Reader& in) {
  try {
    AlignedBytes text(std::min<std::uint64_t>(kLookedForEnd, k.to - k.from) + 64);
    const std::size_t got = read_list_at(src, text.data(), text.size() - 64, k.from);
    const std::optional<std::size_t> end = model.after_open_quote({text.data(), got});
    if (!end || k.from + *end >= k.to) return;
    auto alt = std::make_unique<Chunk>();
    alt->buffers = k.buffers;
    alt->from = k.from + *end;
    alt->to = k.to;
    alt->own = model.fork();
    alt->dialect = alt->own.get();
    start_chunk(*alt, src, job, spacing, in);
    count_chunk(*alt, alt->to);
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
               const convert::Dialect& model, const Source& src, Job& job, std::uint64_t spacing,
               Reader& in, bool hand_first) {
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
          start_chunk(k, src, job, spacing, in);
          // What the head's reader hashed goes on in the first chunk's.
          if (i == 0 && hand_first) hand_hash(in, k.in);
        } catch (...) {
          k.error = std::current_exception();
          return;
        }
        count_chunk_keeping(k, k.to);
        // A chunk that failed may have been counted from the wrong place (a
        // file of cards cut inside a card meets its END:VCARD first): its
        // successor may need the second count all the same.
        if (i + 1 == chunks.size() || k.ends_at_record || k.error) return;
        try {
          const std::lock_guard again(m);
          push([&, i] { count_alternative(*chunks[i + 1], model, src, job, spacing, in); });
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

bool Counting::can_count_in_chunks(const Source& src) const {
  return S_ISREG(src.st.st_mode) && src.copy < 0 &&
         (!dialect_->names_categories() || dialect_->takes_chunks()) &&
         (in_.decoder == nullptr || csv::line_feed_unit(*in_.decoder) == "\n");
}

void Counting::count_in_chunks(const Source& src, std::size_t threads, std::uint64_t spacing) {
  const auto size = static_cast<std::uint64_t>(std::max<off_t>(src.st.st_size - src.start, 0));
  Chained base;
  base.records = records_;
  std::uint64_t start = in_.taken - (in_.end - in_.beg);  // where the head ends
  const bool decoded = in_.decoder != nullptr;
  if (decoded) {
    // A fresh decoder takes the input up only at a checkpoint: it is
    // counted here up to the first.
    bool noted = false;
    std::optional<Checkpoint> first;
    const std::function<void(const Checkpoint&)> note_first = [&](const Checkpoint& c) {
      first = c;
      noted = true;
    };
    Noter noter(in_, job_, spacing, note_first);
    if (count_records(&noter, &noted)) return finish_count();
    job_.checkpoints.push_back(*first);
    start = first->offset;
    base.records = records_;
    base.lines = dialect_->lines();
    base.skipped = dialect_->skipped().value_or(0);
    base.without_contact = dialect_->without_contact();
    base.decoded = csv::counts(*in_.decoder);
  }
  // Chunks of at least a few stretches each, a few for each thread: a cut
  // that falls inside quotes then costs a small chunk's second count.
  const std::uint64_t body = size > start ? size - start : 0;
  const std::size_t n =
      static_cast<std::size_t>(std::clamp<std::uint64_t>(body / (4 * spacing), 1, 4 * threads));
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
  base.forked = decoded;
  // Forks for the second counts come from one made now, which counts nothing.
  const std::unique_ptr<convert::Dialect> model = dialect_->fork();
  count_all(chunks, threads, *model, src, job_, spacing, in_, !decoded);
  chain(chunks, base);
}

void Counting::finish_count() {
  job_.records = records_;
  job_.skipped = dialect_->skipped();
  job_.without_contact = dialect_->without_contact();
  // Workers may be converting meanwhile: the entries change only where the
  // records name them, and then no worker starts before the count ends.
  if (dialect_->names_categories()) {
    job_.categories = dialect_->categories();
    job_.category_records = dialect_->category_records();
  }
  if (in_.decoder) job_.decoded = csv::counts(*in_.decoder);
  add_approximated(job_.decoded, dialect_->approximated());
  job_.last_hash = take_hash(in_, true);
}

namespace {

// Adds what a chunk's decoder made, after `lines_before` line feeds, to what
// the chunks before it made.
void add_decoded(csv::DecodeCounts& at, const csv::DecodeCounts& c, std::uint64_t lines_before) {
  if (at.approximated == 0 && c.approximated > 0) at.first_line = lines_before + c.first_line;
  at.approximated += c.approximated;
  at.fits &= c.fits;
  if (at.stray == 0 && c.stray > 0) at.stray_line = lines_before + c.stray_line;
  at.stray += c.stray;
  at.lines += c.lines - 1;
}

}  // namespace

void Counting::chain(std::vector<std::unique_ptr<Chunk>>& chunks, Chained at) {
  std::optional<std::uint64_t> tail_hash;  // of the last chunk taken, from its last checkpoint
  bool first = !at.forked;                 // the first chunk is the head's reader's
  const auto take = [&](Chunk& k) {
    const std::uint64_t decoded_lines = at.decoded.lines - 1;  // line feeds before the chunk
    if (k.error) {
      try {
        std::rethrow_exception(k.error);
      } catch (Failure& f) {
        if (f.error.kind == ErrorKind::InvalidText) f.error.line += decoded_lines;
        throw;
      }
    }
    if (k.failed) {
      convert::ListFault f = k.dialect->fault();
      if (!first) f.line += at.lines;
      fail_of(in_, f);
    }
    if (tail_hash) job_.checkpoints.push_back({k.from, at.records, decoded_lines, *tail_hash});
    for (Checkpoint p : k.points) {
      p.records += at.records;
      p.lines += decoded_lines;
      job_.checkpoints.push_back(p);
    }
    if (k.dialect != dialect_.get() && dialect_->takes_chunks())
      dialect_->take_chunk(*k.dialect, first ? 0 : at.lines);
    at.records += k.records;
    if (at.records > archive::kMaxRecords) fail(ErrorKind::TooManyLines, in_.src->path);
    at.lines += k.dialect->lines();
    at.skipped += k.dialect->skipped().value_or(0);
    at.without_contact += k.dialect->without_contact();
    if (!k.tail_hash) settle(k);
    if (k.decoded) add_decoded(at.decoded, *k.decoded, decoded_lines);
    tail_hash = k.tail_hash;
    first = false;
  };
  const auto read_on = [&](Chunk& k, std::uint64_t to) {
    const std::uint64_t before = k.in.taken;
    count_chunk_keeping(k, to);
    job_.read_on_one_thread += k.in.taken - before;
  };
  Chunk* active = chunks[0].get();
  for (std::size_t i = 1; i < chunks.size(); ++i) {
    Chunk& k = *chunks[i];
    const auto settled = [&] { return active->failed || active->error || active->ends_at_record; };
    if (settled()) {
      take(*active);
      active = &k;
      continue;
    }
    // The chunk started inside a record: the reader before it reads on,
    // to where that record ends if a quoted field was open, else through it.
    if (k.alt) {
      read_on(*active, k.alt->from);
      if (settled()) {
        take(*active);
        active = k.alt.get();
        continue;
      }
    }
    read_on(*active, k.to);
  }
  take(*active);
  while (job_.checkpoints.size() >= kMostCheckpoints) halve(job_.checkpoints, *in_.src);
  job_.records = at.records;
  if (dialect_->skipped()) job_.skipped = at.skipped;
  job_.without_contact = at.without_contact;
  if (dialect_->names_categories()) job_.categories = dialect_->categories();
  if (in_.decoder) job_.decoded = at.decoded;
  add_approximated(job_.decoded, dialect_->approximated());
  job_.last_hash = *tail_hash;
}

bool Counting::categories() const { return dialect_->names_categories(); }

void count_pass(Reader& in, Job& job, std::uint64_t spacing,
                const std::function<void(const Checkpoint&)>& on_checkpoint) {
  Counting counting(in, job, spacing);
  counting.read_head();
  counting.count(spacing, on_checkpoint);
}

namespace {

// Stretches from checkpoints, one after the other.
class Stretcher {
 public:
  Stretch up_to(const Checkpoint& c) {
    Stretch s = next_;
    s.to = c.offset;
    s.records = c.records - s.first;
    s.hash = c.hash;
    next_ = Stretch{s.index + 1, c.offset, kNoOffset, c.records, 0, c.lines, 0};
    return s;
  }
  Stretch last(const Job& job) const {
    Stretch s = next_;
    s.records = job.records - s.first;
    s.hash = job.last_hash;
    return s;
  }

 private:
  Stretch next_;
};

}  // namespace

std::vector<Stretch> stretches(const Job& job) {
  std::vector<Stretch> all;
  Stretcher cut;
  for (const Checkpoint& c : job.checkpoints) all.push_back(cut.up_to(c));
  all.push_back(cut.last(job));
  return all;
}

void convert_stretch(const Job& job, const Source& src, const Stretch& s, Reader& in,
                     archive::Sink& out, std::size_t drain_at, const std::function<void()>& drain) {
  read_stretch(in, src, s.from, s.to);
  if (in.decoder) {
    if (s.index == 0)
      csv::reset(*in.decoder);
    else
      csv::resume(*in.decoder, job.lead);
    in.line_base = s.lines;
  }
  const std::unique_ptr<convert::Converter> conv =
      job.dialect->converter(s.first + 1, s.index > 0, job.categories);
  if (s.index == 0 &&
      next_record(in, s.final(), [&](std::string_view p, bool eof, std::size_t& used) {
        return conv->pass_head(p, eof, used);
      }) != csv::Step::Record)
    fail_changed(src.path);
  std::uint64_t converted = 0;
  for (;;) {
    const csv::Step step =
        next_record(in, s.final(), [&](std::string_view p, bool eof, std::size_t& used) {
          return conv->convert_next(p, eof, used, out);
        });
    if (step == csv::Step::End) break;
    if (step == csv::Step::More) {
      // A stretch ends with a record.
      if (in.beg != in.end || !conv->at_record_start()) fail_changed(src.path);
      break;
    }
    if (step == csv::Step::Error || ++converted > s.records) fail_changed(src.path);
    if (out.size >= drain_at) drain();
  }
  if (converted != s.records) fail_changed(src.path);
  job.notes.add(conv->tally());
  // What it read is what was counted.
  if (in.hash.take() != s.hash) fail_changed(src.path);
}

namespace {

// Writes out whole blocks of this size and keeps the rest: every write then
// covers whole pages of the file, which the kernel takes in faster.
constexpr std::size_t kDrainAt = 256 * 1024;

// Each worker's reader, with a decoder of its own if the input needs one,
// made by the worker when it first converts: a worker not started costs
// nothing.
struct Workers {
  std::vector<std::unique_ptr<Reader>> readers;
  std::vector<csv::DecoderPtr> decoders;

  explicit Workers(std::size_t threads) : readers(threads), decoders(threads) {}
  Reader& reader(const Source& src, const contact::CodePage& page, std::size_t w) {
    if (readers[w]) return *readers[w];
    readers[w] = std::make_unique<Reader>();
    if (src.charset) {
      decoders[w] = another_decoder(src, page);
      readers[w]->decoder = decoders[w].get();
      readers[w]->raw.resize(kInputBuffer);
    }
    return *readers[w];
  }
};

// The stretches as they are added, for the workers to convert.
struct Work {
  const Job& job;
  const Source& src;
  Workers workers;
  std::vector<Stretch> stretches;  // by number, modulo in_flight
  OrderedWork plan;

  Work(const Job& j, const Source& s, std::size_t threads, std::size_t in_flight,
       const Write& write)
      : job(j), src(s), workers(threads), stretches(in_flight) {
    plan.threads = threads;
    plan.in_flight = in_flight;
    plan.write = write;
    plan.convert = [this](std::size_t w, std::size_t n, archive::Sink& out,
                          const std::function<void()>& pass) {
      convert_stretch(job, src, stretches[n % stretches.size()],
                      workers.reader(src, *job.rules.page, w), out, kChunk, pass);
    };
  }
  void add(Ordered& ordered, const Stretch& s) {
    ordered.add([&] { stretches[s.index % stretches.size()] = s; });
  }
};

void write_in_parallel(const Source& src, const Job& job, const std::vector<Stretch>& parts,
                       std::size_t threads, const Write& write) {
  Work work(job, src, std::min(threads, parts.size()), parts.size(), write);
  Ordered ordered(work.plan);
  for (const Stretch& s : parts) work.add(ordered, s);
  ordered.finish();
}

// The archive's header, with the run's category entries.
void put_header(archive::Sink& out, const Job& job) {
  std::vector<std::string_view> names(job.categories.begin(), job.categories.end());
  archive::aba_header(out, names, *job.rules.page);
}

// How far the counting pass may run ahead of the writer, in stretches.
constexpr std::size_t kAhead = 4096;

// The stretches are converted and written as the counting pass notes them;
// the header, with the count, comes last. An input read as UTF-8 on a guess
// is checked throughout meanwhile, and nothing is written before it is
// known to be UTF-8.
void convert_at_once(const Source& src, Counting& counting, Job& job, std::size_t threads,
                     const Destination& dest, std::uint64_t spacing, bool guessing_utf8) {
  archive::Sink header;
  put_header(header, job);
  dest.skip(header.size + 4);
  std::future<bool> utf8;
  std::jthread checker;
  if (guessing_utf8) {
    std::packaged_task<bool()> check([&src] { return utf8_throughout(src); });
    utf8 = check.get_future();
    checker = start_thread<std::jthread>(std::move(check));
  }
  bool checked = false;
  Write append = dest.append;
  if (guessing_utf8)
    append = [&](std::span<const std::uint8_t> bytes) {
      if (!checked && !utf8.get()) throw NotUtf8{};
      checked = true;
      dest.append(bytes);
    };
  Work work(job, src, threads, kAhead, append);
  std::optional<Ordered> ordered(std::in_place, work.plan);
  Stretcher cut;
  try {
    counting.count(spacing, [&](const Checkpoint& c) { work.add(*ordered, cut.up_to(c)); });
    work.add(*ordered, cut.last(job));
    ordered->finish();
  } catch (...) {
    // Records without their header are no archive, whatever stopped them.
    ordered.reset();  // every worker stops first
    dest.discard();
    throw;
  }
  archive::aba_long(header, static_cast<std::uint32_t>(job.records) * archive::kFieldsPerRecord);
  dest.put_at_start(archive::bytes(header));
}

}  // namespace

void write_archive(const Source& src, const Job& job, std::size_t threads, Reader& in,
                   const Write& write) {
  archive::Sink out;
  out.buf.resize(kDrainAt + 64 * 1024);
  put_header(out, job);
  archive::aba_long(out, static_cast<std::uint32_t>(job.records) * archive::kFieldsPerRecord);
  const std::vector<Stretch> parts = stretches(job);
  if (threads > 1 && parts.size() > 1) {
    write(archive::bytes(out));
    write_in_parallel(src, job, parts, threads, write);
    return;
  }
  for (const Stretch& s : parts)
    convert_stretch(job, src, s, in, out, kDrainAt, [&] {
      write(archive::bytes(out).first(kDrainAt));
      archive::drop_front(out, kDrainAt);
    });
  write(archive::bytes(out));
}

void convert_input(const Source& src, Reader& in, Job& job,
                   std::optional<std::string_view> category, std::size_t threads,
                   const Destination& dest, std::uint64_t spacing) {
  // A file of less than two stretches is converted by this thread alone.
  const auto size = static_cast<std::uint64_t>(std::max<off_t>(src.st.st_size - src.start, 0));
  if (S_ISREG(src.st.st_mode) && size < 2 * spacing) threads = 1;
  job.categories = {std::string(category.value_or(archive::kUnfiledName))};
  Counting counting(in, job, threads > 1 ? spacing : 0);
  counting.read_head();
  if (threads > 1 && counting.can_count_in_chunks(src)) {
    counting.count_in_chunks(src, threads, spacing);
    return write_archive(src, job, threads, in, dest.append);
  }
  // An input read as UTF-8 on a guess can be checked while it is counted
  // only if it can be read twice at once.
  if (threads > 1 && dest.skip && !counting.categories() && (!in.guessing_utf8 || src.copy < 0))
    return convert_at_once(src, counting, job, threads, dest, spacing, in.guessing_utf8);
  counting.count(threads > 1 ? spacing : 0);
  in.guessing_utf8 = false;  // the whole input has been read as UTF-8
  write_archive(src, job, threads, in, dest.append);
}

FoundCharset convert_finding_charset(Source& src, Job& job,
                                     std::optional<std::string_view> category, std::size_t threads,
                                     const Destination& dest, std::uint64_t spacing) {
  FoundCharset found;
  bool guess = false;
  if (src.charset) {
    found = {*src.charset, CharsetFrom::Option};
  } else if (const auto mark = csv::charset_of_mark(first_bytes(src, 4))) {
    found = {std::string(*mark), CharsetFrom::Mark};
  } else {
    found = {"UTF-8", CharsetFrom::Utf8};
    guess = true;
  }
  const Job rules = job;
  for (;;) {
    src.charset = found.name;
    // Found, not given, a UTF-8 input may hold a stray byte from another set.
    src.stray_as_1252 = found.from != CharsetFrom::Option && !guess && csv::names_utf8(found.name);
    const csv::DecoderPtr decoder = decoder_for(found.name, *job.rules.page, src.stray_as_1252);
    Reader in = counting_reader(src, decoder.get());
    in.guessing_utf8 = guess;
    try {
      convert_input(src, in, job, category, threads, dest, spacing);
      return found;
    } catch (const NotUtf8&) {
      // Room may have been left for a header; nothing else is written
      // before the set is settled, unless the input changed meanwhile.
      if (dest.skip) {
        dest.discard();
        dest.skip(0);
      }
      rewind(src, in);
      job = rules;
      const csv::ChosenCharset chosen = csv::choose_charset(high_lines(src));
      found = {chosen.name,
               chosen.how == csv::Chosen::Default ? CharsetFrom::Default : CharsetFrom::Detected};
      guess = false;
    }
  }
}

namespace {

FoundCharset convert_list_failing(Source& src, Job& job, std::optional<std::string_view> category,
                                  std::size_t threads, const Destination& dest,
                                  std::uint64_t spacing) {
  FoundCharset found;
  if (job.find_dialect && vcard::looks_like_cards(first_bytes(src, kCardsLook)))
    job.rules.kind = convert::Kind::VCard;
  if (job.find_charset) {
    found = convert_finding_charset(src, job, category, threads, dest, spacing);
  } else {
    csv::DecoderPtr decoder;
    if (src.charset) {
      decoder = decoder_for(*src.charset, *job.rules.page);
      found.name = *src.charset;
    }
    Reader in = counting_reader(src, decoder.get());
    convert_input(src, in, job, category, threads, dest, spacing);
  }
  // Counted in chunks, the records of each category are the converters'.
  if (job.dialect && job.dialect->names_categories() && job.category_records.empty())
    job.category_records = job.notes.total.filed;
  check_unchanged(src);
  return found;
}

}  // namespace

// An allocation that fails, in this thread or in a worker (whose failure is
// rethrown here), fails the run as any failure does.
Ran convert_list(Source& src, const Request& request, const Destination& dest) {
  try {
    Ran ran{{}, Job(request)};
    ran.charset = convert_list_failing(src, ran.job, request.category, request.threads, dest,
                                       request.spacing);
    return ran;
  } catch (const std::bad_alloc&) {
    fail(ErrorKind::OutOfMemory);
  }
}

Destination memory_destination(std::vector<std::uint8_t>& bytes) {
  Destination d;
  d.append = [&bytes](std::span<const std::uint8_t> b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
  };
  d.skip = [&bytes](std::uint64_t n) { bytes.assign(n, 0); };
  d.put_at_start = [&bytes](std::span<const std::uint8_t> b) {
    std::copy(b.begin(), b.end(), bytes.begin());
  };
  d.discard = [&bytes] { bytes.clear(); };
  return d;
}

}  // namespace run
