// An archive held in memory, read back strictly and written as standard CSV
// by abadump's own writer, or as its cards. Converted with -s -h and the
// first category, the CSV must give the archive again.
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
#include "archive/vcard.hpp"
#include "archive/writer.hpp"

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

// The same archive's records as abadump -V writes them.
inline std::string archive_cards(std::string_view bytes) {
  archive::Reader r = memory_reader(bytes);
  std::string cards;
  if (!archive::read_head(r)) return cards;
  archive::ArchiveRecord rec;
  while (archive::read_record(r, rec)) {
    const std::string& name = r.head.categories[rec.category].name;
    const bool named = rec.category != 0 || name != archive::kUnfiledName;
    archive::put_card(cards, rec, named ? std::string_view(name) : std::string_view());
  }
  return cards;
}

}  // namespace fuzz
