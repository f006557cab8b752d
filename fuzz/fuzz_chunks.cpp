// The counting pass in chunks against the one-thread count, on arbitrary
// lists: with 2, 3 or 16 threads and checkpoints a few bytes apart, a run
// gives the same archive, category entries and records under each, and the
// same error on the same line. This is the one target that starts threads,
// which its property is about. The first input byte chooses the dialect,
// the header, the character set and the spacing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "memory_run.hpp"

namespace {

bool same(const memory_run::Converted& a, const memory_run::Converted& b) {
  if (a.error.has_value() != b.error.has_value()) return false;
  if (a.error) return a.error->kind == b.error->kind && a.error->breaks == b.error->breaks;
  return a.bytes == b.bytes && a.ran.count.records == b.ran.count.records &&
         a.ran.count.skipped == b.ran.count.skipped &&
         a.ran.count.decoded.approximated == b.ran.count.decoded.approximated &&
         a.ran.count.decoded.first_line == b.ran.count.decoded.first_line &&
         a.ran.count.categories == b.ran.count.categories &&
         a.ran.count.category_records == b.ran.count.category_records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned options = data[0];
  const std::string_view list(reinterpret_cast<const char*>(data) + 1, size - 1);
  memory_run::Options opts;
  opts.standard = (options & 1) != 0;
  opts.header = (options & 2) != 0;
  if ((options & 12) == 4) opts.charset = "UTF-8";
  if ((options & 12) == 8) opts.charset = "ISO-8859-15";
  if ((options & 12) == 12 && opts.standard) opts.finding = opts.header = true;
  const memory_run::Converted one = memory_run::convert(list, opts);
  for (std::size_t threads : {2u, 3u, 16u}) {
    memory_run::Options chunked = opts;
    chunked.threads = threads;
    chunked.spacing = 8 + (options >> 4) * 8;
    FUZZ_CHECK(same(memory_run::convert(list, chunked), one));
  }
  return 0;
}
