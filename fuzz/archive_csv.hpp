// An archive read back strictly and written as standard CSV, as abadump
// writes it: the twenty keywords; the phone labels and the shown phone where
// some record's are not the layout's own; the category where there are
// several. Converted with -s -h and the first category, it must give the
// archive again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/reader.hpp"
#include "archive/vcard.hpp"
#include "archive/writer.hpp"
#include "contact.hpp"

namespace fuzz {

inline void put_csv_field(std::string& csv, const std::string& t) {
  if (t.find_first_of(",\"\r\n") == std::string::npos &&
      (t.empty() || (t.front() != ' ' && t.back() != ' '))) {
    csv += t;
    return;
  }
  csv += '"';
  for (char c : t) csv.append(c == '"' ? 2 : 1, c);
  csv += '"';
}

struct ArchiveCsv {
  std::string csv;
  std::string first_category;
};

// Nothing if the archive is not sound.
inline std::optional<ArchiveCsv> archive_csv(std::string_view bytes) {
  std::vector<archive::ArchiveRecord> records;
  std::size_t at = 0;
  archive::Reader r = archive::open_reader(
      [&](std::uint8_t* into, std::size_t n) {
        n = std::min(n, bytes.size() - at);
        std::memcpy(into, bytes.data() + at, n);
        at += n;
        return n;
      },
      bytes.size());
  if (!archive::read_head(r)) return std::nullopt;
  archive::ArchiveRecord rec;
  bool slots = false;
  while (archive::read_record(r, rec)) {
    contact::Extras own;
    own.category = rec.extras.category;
    slots = slots || !(rec.extras == own);
    records.push_back(rec);
  }
  if (r.fault.fault != archive::Fault::None) return std::nullopt;
  const bool several = r.head.categories.size() > 1;
  ArchiveCsv out;
  out.first_category = r.head.categories[0].name;
  for (int k = 1; k <= contact::kFields; ++k)
    out.csv.append(k > 1 ? "," : "").append(contact::keyword(k));
  if (slots)
    out.csv += ",phone1 label,phone2 label,phone3 label,phone4 label,phone5 label,shown phone";
  out.csv += several ? ",category\n" : "\n";
  for (const archive::ArchiveRecord& a : records) {
    for (std::size_t k = 1; k <= contact::kFields; ++k) {
      if (k > 1) out.csv += ',';
      if (k == contact::kPrivate)
        out.csv += a.private_flag ? '1' : '0';
      else
        put_csv_field(out.csv, a.texts[k]);
    }
    if (slots) {
      for (std::uint8_t label : a.extras.labels)
        out.csv.append(",").append(contact::kLabelNames[label]);
      out.csv.append(",").append(std::to_string(a.extras.shown));
    }
    if (several) {
      out.csv += ',';
      put_csv_field(out.csv, r.head.categories[a.category].name);
    }
    out.csv += '\n';
  }
  return out;
}

// The same archive's records as abadump -V writes them.
inline std::string archive_cards(std::string_view bytes) {
  std::size_t at = 0;
  archive::Reader r = archive::open_reader(
      [&](std::uint8_t* into, std::size_t n) {
        n = std::min(n, bytes.size() - at);
        std::memcpy(into, bytes.data() + at, n);
        at += n;
        return n;
      },
      bytes.size());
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
