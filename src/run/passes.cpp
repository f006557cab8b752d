#include "run/passes.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <new>

#include "archive/writer.hpp"
#include "csv/detect.hpp"
#include "run/ordered.hpp"

namespace run {

namespace {

// The stretches are converted and written as the counting pass notes them;
// the header, with the count, comes last.
csv::NoteTally convert_at_once(const Source& src, Counting& counting, const Learnt& learnt,
                               std::size_t threads, const Destination& dest,
                               std::uint64_t spacing) {
  archive::Sink header;
  put_header(header, learnt);
  dest.skip(header.size + 4);
  Work work(learnt, src, threads, kAhead, dest.append);
  std::optional<Ordered> ordered(std::in_place, work.plan());
  Stretcher cut;
  csv::NoteTally tally;
  try {
    // Never read on a guess (see convert_input), the count ends or fails.
    counting.count(spacing, [&](const Checkpoint& c) { work.add(*ordered, cut.up_to(c)); });
    work.add(*ordered, cut.last(learnt.count));
    tally = ordered->finish();
  } catch (...) {
    // Records without their header are no archive, whatever stopped them.
    ordered.reset();  // every worker stops first
    dest.discard();
    throw;
  }
  archive::aba_long(header,
                    static_cast<std::uint32_t>(learnt.count.records) * archive::kFieldsPerRecord);
  dest.put_at_start(archive::bytes(header));
  return tally;
}

}  // namespace

std::optional<csv::NoteTally> convert_input(const Source& src, Reader& in, Learnt& learnt,
                                            const Request& request, const Destination& dest) {
  std::size_t threads = request.threads;
  const std::uint64_t spacing = request.spacing;
  // A file of less than two stretches is converted by this thread alone.
  const auto size = static_cast<std::uint64_t>(std::max<off_t>(src.st.st_size - src.start, 0));
  if (S_ISREG(src.st.st_mode) && size < 2 * spacing) threads = 1;
  Counting counting(in, learnt,
                    request.category ? std::string_view(*request.category) : archive::kUnfiledName,
                    threads > 1 ? spacing : 0);
  if (!counting.read_head()) return std::nullopt;
  if (threads > 1 && counting.can_count_in_chunks(src)) {
    if (!counting.count_in_chunks(src, threads, spacing)) return std::nullopt;
    return write_archive(src, learnt, threads, in, dest.append);
  }
  // An input read as UTF-8 on a guess is regular, and counted in chunks
  // (above), or read once: then it is counted whole before a record is
  // converted, as it can be read twice at once only from its copy.
  if (threads > 1 && dest.skip && !learnt.head.names_categories && !in.guessing_utf8())
    return convert_at_once(src, counting, learnt, threads, dest, spacing);
  if (!counting.count(threads > 1 ? spacing : 0)) return std::nullopt;
  in.settle_utf8();  // the whole input has been read as UTF-8
  return write_archive(src, learnt, threads, in, dest.append);
}

namespace {

// The set a run with -a starts in: the given one, the byte-order mark's,
// else UTF-8 on a guess.
FoundCharset first_guess(Source& src, bool& guess) {
  guess = false;
  if (src.charset) return {*src.charset, CharsetFrom::Option};
  if (const auto mark = csv::charset_of_mark(first_bytes(src, 4)))
    return {std::string(*mark), CharsetFrom::Mark};
  guess = true;
  return {"UTF-8", CharsetFrom::Utf8};
}

// A whole run that finds the input's character set, unless src.charset
// gives it (see convert_list), into `ran`.
void convert_finding_charset(Source& src, const Request& request, const convert::Rules& rules,
                             const Destination& dest, Ran& ran) {
  bool guess = false;
  FoundCharset found = first_guess(src, guess);
  for (;;) {
    src.charset = found.name;
    // Found, not given, a UTF-8 input may hold a stray byte from another set.
    src.stray_as_1252 = found.from != CharsetFrom::Option && !guess && csv::names_utf8(found.name);
    const csv::DecoderPtr decoder = decoder_for(found.name, *rules.page, src.stray_as_1252);
    Reader in = Reader::counting(src, decoder.get(), guess);
    Learnt learnt{rules};
    if (std::optional<csv::NoteTally> tally = convert_input(src, in, learnt, request, dest)) {
      ran.tally = std::move(*tally);
      ran.charset = found;
      ran.head = std::move(learnt.head);
      ran.count = std::move(learnt.count);
      return;
    }
    // Not UTF-8 after all: nothing is written before the count ends.
    in.rewind(src);
    const csv::ChosenCharset chosen = csv::choose_charset(high_lines(src));
    found = {chosen.name,
             chosen.how == csv::Chosen::Default ? CharsetFrom::Default : CharsetFrom::Detected};
    guess = false;
  }
}

void convert_list_failing(Source& src, const Request& request, const Destination& dest, Ran& ran) {
  convert::Rules rules = request.rules;
  if (request.find_dialect)
    rules.kind = convert::kind_of_list(first_bytes(src, convert::kKindLook), rules.kind);
  ran.kind = rules.kind;
  if (request.find_charset) {
    convert_finding_charset(src, request, rules, dest, ran);
  } else {
    csv::DecoderPtr decoder;
    if (src.charset) {
      decoder = decoder_for(*src.charset, *rules.page);
      ran.charset.name = *src.charset;
    }
    Reader in = Reader::counting(src, decoder.get());
    Learnt learnt{rules};
    // Not read on a guess, the count ends or fails.
    ran.tally = *convert_input(src, in, learnt, request, dest);
    ran.head = std::move(learnt.head);
    ran.count = std::move(learnt.count);
  }
  // Counted in chunks, the records of each category are the converters'.
  if (ran.head.names_categories && ran.count.category_records.empty())
    ran.count.category_records = ran.tally.filed;
  check_unchanged(src);
}

}  // namespace

// An allocation that fails, in this thread or in a worker (whose failure is
// rethrown here), fails the run as any failure does.
Ran convert_list(Source& src, const Request& request, const Destination& dest) {
  try {
    Ran ran;
    convert_list_failing(src, request, dest, ran);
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
