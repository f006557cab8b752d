#include "run/count.hpp"

#include <algorithm>
#include <utility>

#include "archive/writer.hpp"

namespace run {

void want_candidates(Reader& in, std::uint64_t spacing) {
  if (in.decoder() == nullptr || !csv::line_feed_unit(*in.decoder()).empty())
    in.want_candidates_from(spacing);
}

void halve(std::vector<Checkpoint>& points, const Source& src) {
  for (std::size_t i = 0; 2 * i + 1 < points.size(); ++i) {
    points[i] = points[2 * i + 1];
    points[i].hash = hash_of(src, i == 0 ? 0 : points[i - 1].offset, points[i].offset);
  }
  points.resize(points.size() / 2);
}

Noter::Noter(Reader& in, std::vector<Checkpoint>& points, std::string& lead, std::uint64_t spacing,
             OnCheckpoint on_checkpoint)
    : in_(in),
      points_(points),
      lead_(lead),
      spacing_(spacing),
      on_checkpoint_(std::move(on_checkpoint)) {
  want_candidates(in_, spacing_);
}

bool Noter::take(const Candidate& c, std::uint64_t records) {
  if (in_.decoder() != nullptr && !resumable()) return false;
  const Checkpoint point{c.offset, records, c.line_feeds, in_.take_hash()};
  in_.want_candidates_from(point.offset + spacing_);
  if (on_checkpoint_) {
    on_checkpoint_(point);
    return true;
  }
  points_.push_back(point);
  if (points_.size() == kMostCheckpoints) {
    halve(points_, in_.source());
    spacing_ *= 2;
    in_.want_candidates_from(points_.back().offset + spacing_);
  }
  return true;
}

// A decoder can take the input up after a line feed, and knows what to be
// given first (learnt once, before the first checkpoint).
bool Noter::resumable() {
  if (lead_known_) return true;
  const std::optional<std::string> lead = csv::resumption(*in_.decoder(), in_.first_bytes());
  if (!lead) {
    in_.want_candidates_from(kNoOffset);
    return false;
  }
  lead_ = *lead;
  lead_known_ = true;
  return true;
}

Stop count_on(Reader& in, convert::Dialect& dialect, std::uint64_t& records, Noter* noter,
              bool final, bool stop_at_candidate) {
  // Counted block by block; a refill at a time, so that an endless input
  // stops at the limit.
  for (;;) {
    const std::optional<Candidate> c = noter ? in.candidate() : std::nullopt;
    std::size_t used = 0;
    const csv::Step step =
        dialect.count(in.pending_before(c), final && in.eof() && !c, used, records);
    in.consume(used);
    if (step == csv::Step::Error) return Stop::Fault;
    if (records > archive::kMaxRecords) return Stop::Full;
    if (c) {
      if (in.consumed_to(*c) && dialect.at_record_start() && noter->take(*c, records) &&
          stop_at_candidate)
        return Stop::Candidate;
      continue;
    }
    if (step == csv::Step::End || in.eof()) return Stop::End;
    in.refill();
    if (in.not_utf8()) return Stop::NotUtf8;
  }
}

void fail_of(const Reader& in, error::Error e) {
  if (e.kind != ErrorKind::EmptyInput) e.path = in.source().path;
  if (e.kind == ErrorKind::HeaderFeedsNothing && in.decoder() != nullptr) {
    // Names in letters the archive's set lacks read as nothing: the code
    // page that holds them, if one does, would read them.
    const csv::DecodeCounts c = csv::counts(*in.decoder());
    if (const contact::CodePage* p = csv::fitting_page(c.fits); c.approximated > 0 && p)
      e.charset = p->name;
  }
  fail(std::move(e));
}

namespace {

// Adds what a dialect decoded itself to what the input's decoder made.
void add_approximated(csv::DecodeCounts& decoded, const convert::Approximated& own) {
  if (own.count == 0) return;
  if (decoded.approximated == 0 || own.first_line < decoded.first_line)
    decoded.first_line = own.first_line;
  decoded.approximated += own.count;
  decoded.fits &= own.fits;
}

// Adds what a chunk's decoder made, after `lines_before` line feeds, to what
// the chunks before it made.
void add_decoded(csv::DecodeCounts& at, const csv::DecodeCounts& c, std::uint64_t lines_before) {
  if (at.approximated == 0 && c.approximated > 0) at.first_line = lines_before + c.first_line;
  at.approximated += c.approximated;
  at.fits &= c.fits;
  if (at.stray == 0 && c.stray > 0) at.stray_line = lines_before + c.stray_line;
  at.stray += c.stray;
  at.line_feeds += c.line_feeds;
}

}  // namespace

void CountFacts::append(const CountFacts& next, std::uint64_t from) {
  const std::uint64_t decoded_lines = decoded.line_feeds;  // before `from`
  if (last_hash) checkpoints.push_back({from, records, decoded_lines, *last_hash});
  for (Checkpoint p : next.checkpoints) {
    p.records += records;
    p.line_feeds += decoded_lines;
    checkpoints.push_back(p);
  }
  records += next.records;
  breaks += next.breaks;
  if (next.skipped) skipped = skipped.value_or(0) + *next.skipped;
  without_contact += next.without_contact;
  add_decoded(decoded, next.decoded, decoded_lines);
  last_hash = next.last_hash;
  read_on_one_thread += next.read_on_one_thread;
}

Counting::Counting(Reader& in, Learnt& learnt, std::string_view category, std::uint64_t spacing)
    : in_(in), learnt_(learnt), category_(category) {
  // Decoding the head already looks for them.
  if (spacing != 0) want_candidates(in_, spacing);
}

bool Counting::read_head() {
  learnt_.count.categories = {category_};
  dialect_ = convert::make_dialect(learnt_.rules, category_, in_.decoder() != nullptr,
                                   in_.source().charset.value_or(""));
  const csv::Step step =
      next_record(in_, true, [&](std::string_view p, bool eof, std::size_t& used) {
        return dialect_->read_head(p, eof, used, in_.stopped_at_candidate());
      });
  if (in_.not_utf8()) return false;
  if (step != csv::Step::Record) fail_of(in_, dialect_->counted().fault);
  learnt_.head = dialect_->head();
  records_ = learnt_.head.records;
  learnt_.dialect = dialect_;
  return true;
}

bool Counting::count(std::uint64_t spacing, const OnCheckpoint& on_checkpoint) {
  std::optional<Noter> noter;
  CountFacts& c = learnt_.count;
  if (spacing != 0) noter.emplace(in_, c.checkpoints, c.lead, spacing, on_checkpoint);
  return finish(count_on(in_, *dialect_, records_, noter ? &*noter : nullptr, true, false));
}

bool Counting::finish(Stop stop) {
  CountFacts& c = learnt_.count;
  if (stop == Stop::NotUtf8) return false;
  if (stop == Stop::Fault) fail_of(in_, dialect_->counted().fault);
  if (stop == Stop::Full) fail(ErrorKind::TooManyLines, in_.source().path);
  CountFacts counted = own_facts(true);
  counted.checkpoints = std::move(c.checkpoints);
  CountFacts joined;
  joined.append(counted, 0);
  publish(std::move(joined));
  return true;
}

CountFacts Counting::own_facts(bool all_hashed) {
  CountFacts f;
  f.records = records_;
  const convert::Counted counted = dialect_->counted();
  f.breaks = counted.breaks;
  f.skipped = counted.skipped;
  f.without_contact = counted.without_contact;
  if (in_.decoder()) f.decoded = csv::counts(*in_.decoder());
  if (all_hashed) f.last_hash = in_.take_hash(true);
  return f;
}

void Counting::publish(CountFacts joined) {
  convert::Counted counted = dialect_->counted();
  const HeadFacts head = dialect_->head();
  CountFacts& c = learnt_.count;
  c.records = joined.records;
  c.breaks = joined.breaks;
  c.skipped = counted.skipped ? joined.skipped : std::nullopt;
  c.without_contact = joined.without_contact;
  // Workers may be converting meanwhile: the entries change only where the
  // records name them, and then no worker starts before the count ends.
  if (head.names_categories) {
    c.categories = std::move(counted.categories);
    c.category_records = std::move(counted.category_records);
  }
  c.checkpoints = std::move(joined.checkpoints);
  c.decoded = in_.decoder() ? joined.decoded : csv::DecodeCounts{};
  add_approximated(c.decoded, counted.approximated);
  c.last_hash = joined.last_hash;
  c.read_on_one_thread = joined.read_on_one_thread;
  learnt_.head.shown = head.shown;
}

// Chunks of at least four stretches each, two for each thread: a cut that
// falls inside quotes then costs a small chunk's second count, and a thread
// held up elsewhere leaves half its share to the others. A chunk cut inside
// a record keeps its buffers until the chain takes it (with cards, nearly
// every chunk): with four for each thread, eight threads counting cards
// held 64 MiB.
std::size_t chunks_for(std::uint64_t body, std::uint64_t spacing, std::size_t threads) {
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(body / (4 * spacing), 1, 2 * threads));
}

bool Counting::can_count_in_chunks(const Source& src) const {
  return S_ISREG(src.st.st_mode) && src.copy < 0 &&
         (!learnt_.head.names_categories || learnt_.head.categories_in_chunks) &&
         (in_.decoder() == nullptr || csv::line_feed_unit(*in_.decoder()) == "\n");
}

bool count_pass(Reader& in, Learnt& learnt, std::uint64_t spacing,
                const OnCheckpoint& on_checkpoint) {
  Counting counting(
      in, learnt,
      learnt.count.categories.empty() ? archive::kUnfiledName : learnt.count.categories[0],
      spacing);
  return counting.read_head() && counting.count(spacing, on_checkpoint);
}

}  // namespace run
