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

#include "archive_csv.hpp"
#include "check.hpp"
#include "convert.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr char kSeparators[4] = {',', ';', '\t', '|'};
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  Options opts;
  opts.standard = opts.header = true;
  opts.sep = kSeparators[data[0] & 3];
  opts.sep_fixed = true;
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
  archive::Sink out;
  if (convert_memory(input, opts, out) != Outcome::Converted) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(archive::bytes(out).data()), out.size);
  const std::optional<fuzz::ArchiveCsv> csv = fuzz::archive_csv(bytes);
  FUZZ_CHECK(csv.has_value());
  Options again;
  again.standard = again.header = true;
  again.category = csv->first_category;
  archive::Sink round;
  FUZZ_CHECK(convert_memory(csv->csv, again, round) == Outcome::Converted);
  FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(archive::bytes(round).data()),
                              round.size) == bytes);
  return 0;
}
