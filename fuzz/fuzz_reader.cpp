// The archive reader on arbitrary bytes: it never reads past what it was
// given, a fault lies within the file, and whatever it accepts the test
// tree's own reader decodes to the same texts. The same bytes taken as a
// contact list convert to an archive that it reads back whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "aba_reader.hpp"
#include "archive/reader.hpp"
#include "check.hpp"
#include "memory_run.hpp"

namespace {

// Reads an archive held in memory, in pieces of a few bytes, and checks it
// against the test tree's reader. Returns whether it was accepted.
bool read_back(std::span<const std::uint8_t> bytes, std::size_t piece) {
  std::size_t at = 0;
  archive::Reader r = archive::open_reader(
      [&](std::uint8_t* into, std::size_t n) {
        n = std::min({n, piece, bytes.size() - at});
        std::memcpy(into, bytes.data() + at, n);
        at += n;
        return n;
      },
      bytes.size());
  std::vector<archive::ArchiveRecord> records;
  archive::ArchiveRecord rec;
  if (archive::read_head(r))
    while (archive::read_record(r, rec)) records.push_back(rec);
  if (r.fault.kind != error::Kind::None) {
    FUZZ_CHECK(r.fault.byte <= bytes.size());
    return false;
  }
  // The test tree's reader takes category entries only as csvbook writes
  // them (k, k, not dirty, the name's first 8 bytes, at most 16); the desktop
  // software's may be otherwise, and abadump reads them all the same.
  const auto& cats = r.head.categories;
  bool as_written = cats.size() <= 16;
  for (std::size_t k = 0; k < cats.size() && as_written; ++k)
    as_written = cats[k].index == k + 1 && cats[k].id == k + 1 && cats[k].dirty == 0 &&
                 cats[k].short_name == cats[k].name.substr(0, 8);
  if (!as_written) return true;
  aba_reader::Archive a;
  FUZZ_CHECK(aba_reader::read_archive(bytes, a).empty());
  FUZZ_CHECK(a.records.size() == records.size() && records.size() == r.head.records);
  for (std::size_t i = 0; i < records.size(); ++i) {
    FUZZ_CHECK(a.records[i][0].value == records[i].number);
    FUZZ_CHECK((a.records[i][23].value != 0) == records[i].private_flag);
    for (int k = 1; k <= 20; ++k)
      if (k != 16)
        FUZZ_CHECK(aba_reader::contact_text(a.records[i], k) ==
                   records[i].texts[static_cast<std::size_t>(k)]);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 64;
  read_back(bytes, piece);

  memory_run::Options opts;
  opts.standard = size > 0 && (data[0] & 1) != 0;
  const memory_run::Converted run =
      memory_run::convert({reinterpret_cast<const char*>(data), size}, opts);
  if (run.ok())
    FUZZ_CHECK(read_back(
        {reinterpret_cast<const std::uint8_t*>(run.bytes.data()), run.bytes.size()}, piece));
  return 0;
}
