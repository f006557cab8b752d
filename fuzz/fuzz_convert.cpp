// A whole conversion in memory, decoded again by the test tree's own reader:
// the signature, the field types, entry count = 30 x records = 30 x reads,
// the 30 type codes of every record, and every string equal to the column the
// header (or the fixed order) names for it; then every byte against the plain
// rules. The first input byte chooses header mode and a category. The
// archive comes back through standard CSV and through cards.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "aba_reader.hpp"
#include "archive/reader.hpp"
#include "check.hpp"
#include "dumped.hpp"
#include "memory_run.hpp"
#include "reference.hpp"
#include "vcard3_check.hpp"

namespace {

constexpr std::uint16_t kTypes[30] = {1, 1, 1, 5, 5, 5, 5, 1, 5, 1, 5, 1, 5, 1, 5,
                                      1, 5, 5, 5, 5, 5, 5, 5, 6, 1, 5, 5, 5, 5, 1};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool header = data[0] & 1;
  std::string category;
  const bool has_category = data[0] & 2;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (has_category) {
    category = rest.substr(0, data[0] >> 2);
    rest.remove_prefix(category.size());
  }
  const std::string input(rest);

  memory_run::Options opts;
  opts.header = header;
  if (has_category) opts.category = category;
  const memory_run::Converted run = memory_run::convert(input, opts);
  const std::string& bytes = run.bytes;
  const std::span<const std::uint8_t> archive_bytes(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (header && input.empty()) {
    FUZZ_CHECK(run.error && run.error->kind == run::ErrorKind::EmptyInput && bytes.empty());
    return 0;
  }
  FUZZ_CHECK(run.ok());

  // The header is the whole first line, however long; the records are reads.
  std::string head;
  std::string_view body = input;
  if (header) {
    head = input.substr(0, input.find('\n') + 1);
    if (head.empty()) head = input;  // a line without a line feed
    body.remove_prefix(head.size());
  }
  const std::vector<std::string> reads = reference::reads(body);
  const std::vector<int> cols = reference::column_map(header ? &head : nullptr);

  aba_reader::Archive a;
  FUZZ_CHECK(aba_reader::read_archive(archive_bytes, a).empty());
  FUZZ_CHECK(a.category == (has_category ? category : "Unfiled"));
  FUZZ_CHECK(a.short_name == (has_category ? category.substr(0, 8) : "Unfiled"));
  FUZZ_CHECK(a.field_types == std::vector<std::uint16_t>(std::begin(kTypes), std::end(kTypes)));
  FUZZ_CHECK(a.entry_count == 30 * a.records.size());
  FUZZ_CHECK(a.records.size() == reads.size());
  for (std::size_t r = 0; r < reads.size(); ++r) {
    const auto& rec = a.records[r];
    FUZZ_CHECK(rec.size() == 30);
    for (std::size_t f = 0; f < 30; ++f) FUZZ_CHECK(rec[f].type == kTypes[f]);
    FUZZ_CHECK(rec[0].value == r + 1);
    const auto columns = reference::split(reference::without_line_feed(reads[r]), 100000);
    for (int k = 1; k <= 20; ++k) {
      if (k == 16) continue;
      const auto c = static_cast<std::size_t>(cols[static_cast<std::size_t>(k)]);
      const std::string expected = c >= 1 && c <= columns.size() ? columns[c - 1] : "";
      FUZZ_CHECK(aba_reader::contact_text(rec, k) == expected);
    }
  }
  FUZZ_CHECK(bytes == reference::archive(input, header, has_category ? &category : nullptr));

  // The round trip: the archive read back and written as standard CSV with
  // a header of the keywords converts to the same archive.
  const std::optional<fuzz::Dumped> csv = fuzz::dumped(bytes);
  FUZZ_CHECK(csv.has_value());
  memory_run::Options again;
  again.standard = again.header = true;
  again.category = has_category ? category : "Unfiled";
  const memory_run::Converted round = memory_run::convert(csv->csv, again);
  FUZZ_CHECK(round.ok() && round.bytes == bytes);

  // And through cards: valid ones, that say what the CSV says, and convert
  // to the same archive.
  const std::string cards = fuzz::archive_cards(bytes);
  const std::vector<std::string> problems = vcard3::check(cards, csv->csv);
  for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
  FUZZ_CHECK(problems.empty());
  // Cards are read as UTF-8, and so is -c beside them: a category with a
  // byte that Windows-1252 leaves undefined cannot be given there. Nor can
  // a zero byte, which no command line carries and a card's value may not
  // hold once decoded.
  const std::optional<std::string> category_utf8 =
      vcard3::recoded(again.category.value_or(""), "WINDOWS-1252", "UTF-8");
  if (!category_utf8 || category_utf8->find('\0') != std::string::npos) return 0;
  memory_run::Options as_cards;
  as_cards.vcard = true;
  as_cards.category = *category_utf8;
  const memory_run::Converted back = memory_run::convert(cards, as_cards);
  FUZZ_CHECK(back.ok() && back.bytes == bytes);
  return 0;
}
