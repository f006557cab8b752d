// The column splitter on arbitrary bytes: no column longer than the line, no
// stored column with a space at either end, the same split twice, and the
// same columns as the plain rules give; also for the line in frames of bytes
// that would change its columns if they were read as part of it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.hpp"
#include "csv/columns.hpp"
#include "reference.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  csv::Slots first{};
  csv::Slots second{};
  const std::size_t stored = csv::anal_record(line, first);
  FUZZ_CHECK(csv::anal_record(line, second) == stored);
  FUZZ_CHECK(first[0].empty());

  const auto expected = reference::split(line, csv::kSlotCount - 1);
  FUZZ_CHECK(stored == expected.size());
  for (std::size_t k = 1; k < first.size(); ++k) {
    const std::string_view col = first[k];
    FUZZ_CHECK(col == second[k]);
    FUZZ_CHECK(col.size() <= line.size());
    FUZZ_CHECK(col.empty() || (col.front() != ' ' && col.back() != ' '));
    FUZZ_CHECK(col.empty() ||
               (col.data() >= line.data() && col.data() + col.size() <= line.data() + line.size()));
    FUZZ_CHECK(k <= stored ? col == expected[k - 1] : col.empty());
  }

  for (const char edge : {'"', ' ', '\n', '\0'}) {
    const std::string frame = edge + std::string(line) + std::string(csv::kLinePadding, edge);
    const std::string_view framed(frame.data() + 1, line.size());
    csv::Slots flds{};
    FUZZ_CHECK(csv::anal_framed_record(framed, flds) == stored);
    for (std::size_t k = 1; k <= stored; ++k) FUZZ_CHECK(flds[k] == expected[k - 1]);
  }
  return 0;
}
