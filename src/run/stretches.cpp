/*
 * Cuts the counted input at its checkpoints and converts each stretch into archive records, in
 * this thread or by several workers through Ordered. Each stretch is read from its own offset and
 * must match the count in its records, its end and its hash, or the run fails. The header and the
 * field count go out before any record.
 */
#include "run/stretches.hpp"

#include <algorithm>
#include <memory>
#include <string_view>

namespace run {

// Checkpoints must come in input order, as their record counts are running totals: at 100 and 250
// records they give stretches of 100 and 150, the second with `first` at 100. The hash belongs to
// the stretch that ends at `c`, the line feeds to the one that starts there.
Stretch Stretcher::up_to(const Checkpoint& c) {
  Stretch s = next_;
  s.to = c.offset;
  s.records = c.records - s.first;
  s.hash = c.hash;
  next_ = Stretch{s.index + 1, c.offset, kNoOffset, c.records, 0, c.line_feeds, 0};
  return s;
}

// `to` is still kNoOffset here, which makes this stretch final(); without checkpoints it is the
// whole input.
Stretch Stretcher::last(const CountFacts& count) const {
  Stretch s = next_;
  s.records = count.records - s.first;
  s.hash = count.last_hash.value_or(0);
  return s;
}

std::vector<Stretch> stretches(const CountFacts& count) {
  std::vector<Stretch> all;
  Stretcher cut;
  for (const Checkpoint& c : count.checkpoints) all.push_back(cut.up_to(c));
  all.push_back(cut.last(count));
  return all;
}

csv::NoteTally convert_stretch(const Learnt& learnt, const Source& src, const Stretch& s,
                               Reader& in, archive::Sink& out, std::size_t drain_at,
                               const std::function<void()>& drain) {
  in.start(src, s.from, s.to);
  if (csv::Decoder* d = in.decoder()) {
    // The decoder is kept from stretch to stretch, so its state is set anew for each.
    if (s.index == 0)
      csv::reset(*d);
    else
      csv::resume(*d, learnt.count.lead);
    in.set_line_base(s.line_feeds);
  }
  const std::unique_ptr<convert::Converter> conv =
      learnt.dialect->converter(s.first + 1, s.index > 0, learnt.count.categories);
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
      if (!in.pending().empty() || !conv->at_record_start()) fail_changed(src.path);
      break;
    }
    if (step == csv::Step::Error || ++converted > s.records) fail_changed(src.path);
    if (out.size >= drain_at) drain();
  }
  // Too few records end the loop without an error and are caught here; a change that keeps their
  // number is left to the hash.
  if (converted != s.records) fail_changed(src.path);
  // What it read is what was counted.
  if (in.take_hash() != s.hash) fail_changed(src.path);
  return conv->tally();
}

void put_header(archive::Sink& out, const Learnt& learnt) {
  const std::vector<std::string>& entries = learnt.count.categories;
  std::vector<std::string_view> names(entries.begin(), entries.end());
  archive::aba_header(out, names, *learnt.rules.page);
}

Work::Work(const Learnt& learnt, const Source& src, std::size_t threads, std::size_t in_flight,
           const Write& write)
    : learnt_(learnt), src_(src), readers_(threads), decoders_(threads), stretches_(in_flight) {
  plan_.threads = threads;
  plan_.in_flight = in_flight;
  plan_.write = write;
  // The plan holds `this`, so the Work must stay where it is while workers run.
  plan_.convert = [this](std::size_t w, std::size_t n, archive::Sink& out,
                         const std::function<void()>& pass) {
    return convert_stretch(learnt_, src_, stretches_[n % stretches_.size()], reader(w), out,
                           kHandOver, pass);
  };
}

Reader& Work::reader(std::size_t w) {
  if (readers_[w]) return *readers_[w];
  if (src_.charset) decoders_[w] = another_decoder(src_, *learnt_.rules.page);
  readers_[w] = std::make_unique<Reader>(Reader::stretch(decoders_[w].get()));
  return *readers_[w];
}

// The slot is filled within Ordered's call, not before it: with 4096 in flight, stretch 4097 takes
// the slot of stretch 1, which a worker may still need.
void Work::add(Ordered& ordered, const Stretch& s) {
  ordered.add([&] { stretches_[s.index % stretches_.size()] = s; });
}

namespace {

// Writes out whole blocks of this size and keeps the rest: every write then
// covers whole pages of the file, which the kernel takes in faster.
constexpr std::size_t kDrainAt = 256 * 1024;

csv::NoteTally write_in_parallel(const Source& src, const Learnt& learnt,
                                 const std::vector<Stretch>& parts, std::size_t threads,
                                 const Write& write) {
  // With a slot for each stretch none is reused, and 8 threads for 3 stretches become 3.
  Work work(learnt, src, std::min(threads, parts.size()), parts.size(), write);
  Ordered ordered(work.plan());
  for (const Stretch& s : parts) work.add(ordered, s);
  return ordered.finish();
}

}  // namespace

csv::NoteTally write_archive(const Source& src, const Learnt& learnt, std::size_t threads,
                             Reader& in, const Write& write) {
  archive::Sink out;
  out.buf.resize(kDrainAt + 64 * 1024);
  put_header(out, learnt);
  archive::aba_long(out,
                    static_cast<std::uint32_t>(learnt.count.records) * archive::kFieldsPerRecord);
  const std::vector<Stretch> parts = stretches(learnt.count);
  if (threads > 1 && parts.size() > 1) {
    // The workers' output does not pass through `out`, so the header must be written before they
    // start.
    write(archive::bytes(out));
    return write_in_parallel(src, learnt, parts, threads, write);
  }
  csv::NoteTally tally;
  for (const Stretch& s : parts)
    tally.add(convert_stretch(learnt, src, s, in, out, kDrainAt, [&] {
      // Called with at least kDrainAt bytes held: of 300 KiB, 256 are written and 44 move to the
      // front, to go out with later records, even those of the next stretch.
      write(archive::bytes(out).first(kDrainAt));
      archive::drop_front(out, kDrainAt);
    }));
  write(archive::bytes(out));
  return tally;
}

}  // namespace run
