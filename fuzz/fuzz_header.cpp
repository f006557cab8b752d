// The header analysis on arbitrary bytes: entry 0 is 0, every other entry is
// 0 or a column of that header, and a mapped column carries the field's name.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "csv/columns.hpp"
#include "reference.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  csv::ColumnMap cols = csv::identity_map();
  csv::anal_header(line, cols);
  const auto names = reference::split(line, size + 1, false);

  FUZZ_CHECK(cols[0] == 0);
  for (int k = 1; k <= csv::kContactFields; ++k) {
    const int c = cols[static_cast<std::size_t>(k)];
    FUZZ_CHECK(c >= 0 && static_cast<std::size_t>(c) <= names.size());
    if (c != 0) FUZZ_CHECK(names[static_cast<std::size_t>(c) - 1] == csv::keyword(k));
    // The last column with the name wins.
    for (std::size_t later = static_cast<std::size_t>(c); later < names.size(); ++later)
      FUZZ_CHECK(names[later] != csv::keyword(k));
  }
  return 0;
}
