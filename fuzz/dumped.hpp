// An archive held in memory, read back strictly and written as standard CSV
// by abadump's own writer. Converted with -s -h and the first category, the
// CSV must give the archive again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "archive/csv.hpp"
#include "archive/reader.hpp"

namespace fuzz {

struct Dumped {
  std::string csv;
  std::string first_category;
};

inline archive::Reader memory_reader(std::string_view bytes) {
  return archive::open_reader(
      [bytes, at = std::size_t{0}](std::uint8_t* into, std::size_t n) mutable {
        n = std::min(n, bytes.size() - at);
        std::memcpy(into, bytes.data() + at, n);
        at += n;
        return n;
      },
      bytes.size());
}

// Nothing if the archive is not sound. Like abadump, it reads the archive
// through once to learn whether the slots need their columns.
inline std::optional<Dumped> dumped(std::string_view bytes) {
  archive::Reader check = memory_reader(bytes);
  if (!archive::read_head(check)) return std::nullopt;
  archive::ArchiveRecord rec;
  bool slots = false;
  while (archive::read_record(check, rec)) slots = slots || archive::needs_slots(rec);
  if (check.fault.kind != error::Kind::None) return std::nullopt;

  archive::Reader r = memory_reader(bytes);
  archive::read_head(r);
  Dumped out;
  out.first_category = r.head.categories[0].name;
  archive::put_csv_header(out.csv, r.head, slots);
  while (archive::read_record(r, rec)) archive::put_csv_record(out.csv, r.head, rec, slots);
  return out;
}

}  // namespace fuzz
