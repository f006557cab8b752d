// Standard CSV with a header of any names, converted in memory with -s -h:
// the archive it gives is sound (labels, the shown phone and every
// category entry in range), and written back as abadump writes it, it
// converts to the same archive. The first input byte chooses the
// separator, whether values without a place go to the note, and a -c
// category taken from the next bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check.hpp"
#include "dumped.hpp"
#include "memory_run.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr char kSeparators[4] = {',', ';', '\t', '|'};
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  memory_run::Options opts;
  opts.standard = opts.header = true;
  opts.sep = kSeparators[data[0] & 3];
  opts.keep_rest = (data[0] & 4) == 0;
  std::string category;
  if ((data[0] & 8) != 0) {
    category = rest.substr(0, data[0] >> 4);
    rest.remove_prefix(category.size());
    // An argument holds no zero byte.
    if (category.find('\0') != std::string::npos) return 0;
    opts.category = category;
  }
  const std::string input(rest);
  const memory_run::Converted run = memory_run::convert(input, opts);
  if (!run.ok()) return 0;
  const std::optional<fuzz::Dumped> csv = fuzz::dumped(run.bytes);
  FUZZ_CHECK(csv.has_value());
  memory_run::Options again;
  again.standard = again.header = true;
  again.category = std::string(csv->first_category);
  const memory_run::Converted round = memory_run::convert(csv->csv, again);
  FUZZ_CHECK(round.ok() && round.bytes == run.bytes);
  return 0;
}
