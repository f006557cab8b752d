// Standard CSV on arbitrary bytes, against the plain whole-input reading of
// its rules: the same records (also when those cut where they lie are read
// field by field) and the same count, fed whole and fed in pieces as a
// file's refills would cut them; the same error on the same line, and the
// same archive byte for byte; the run in memory that grows with the input
// only as the archive does. The first input byte chooses the separator (any
// but the comma given as with -d), where the pieces are cut and how many
// fields a cut record has found at once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "check.hpp"
#include "heap.hpp"
#include "memory_run.hpp"
#include "reference.hpp"

namespace {

constexpr char kSeparators[] = {',', ';', '\t', '|'};

std::string error_text(error::Kind e) {
  switch (e) {
    case error::Kind::Unterminated: return "unterminated quoted field";
    case error::Kind::TextAfterQuote: return "text after a closing quote";
    case error::Kind::FieldTooLong: return "field longer than 65535 bytes";
    case error::Kind::ZeroByte: return "zero byte in the text (is the file UTF-16?)";
    default: return "?";
  }
}

// Gives `step` the input in pieces of at most `piece` bytes, each in a frame
// of its own, as a file run gives them, until it asks for no more.
template <class Step>
void feed_in_pieces(std::string_view input, std::size_t piece, const Step& step) {
  std::string pending;
  std::size_t fed = 0;
  for (;;) {
    const bool eof = fed == input.size();
    std::string frame = "\"" + pending + std::string(csv::kLinePadding, '\n');
    std::size_t used = 0;
    const csv::Step s = step(std::string_view(frame.data() + 1, pending.size()), eof, used);
    pending.erase(0, used);
    if (s == csv::Step::Record) continue;
    if (s != csv::Step::More) return;
    FUZZ_CHECK(!eof);
    const std::size_t n = std::min(piece, input.size() - fed);
    pending.append(input.substr(fed, n));
    fed += n;
  }
}

void keep_twenty(csv::StdReader& r, char sep) {
  r.sep = sep;
  r.sep_fixed = sep != ',';  // as -d fixes it
  for (std::size_t k = 1; k <= 20; ++k) r.kept.push_back(k);
}

// The records' first 20 texts, read in pieces; stops at an error.
std::vector<std::vector<std::string>> read_in_pieces(std::string_view input, char sep,
                                                     std::size_t piece, csv::StdReader& r) {
  keep_twenty(r, sep);
  std::vector<std::vector<std::string>> records;
  feed_in_pieces(input, piece, [&](std::string_view pending, bool eof, std::size_t& used) {
    const csv::Step step = csv::std_next(r, pending, eof, used);
    if (step == csv::Step::Record) records.emplace_back(r.texts.begin(), r.texts.end());
    return step;
  });
  return records;
}

// The same, the records cut where they lie read field by field, their
// ends found for the first `wanted` fields only.
std::vector<std::vector<std::string>> cut_in_pieces(std::string_view input, char sep,
                                                    std::size_t piece, std::size_t wanted,
                                                    csv::StdReader& r) {
  keep_twenty(r, sep);
  std::vector<std::vector<std::string>> records;
  csv::StdCut cut;
  cut.wanted = wanted;
  feed_in_pieces(input, piece, [&](std::string_view pending, bool eof, std::size_t& used) {
    const csv::Step step = csv::std_next_cut(r, pending, eof, used, cut);
    if (step != csv::Step::Record) return step;
    if (cut.record == nullptr) {
      records.emplace_back(r.texts.begin(), r.texts.end());
      return step;
    }
    std::vector<std::string>& texts = records.emplace_back();
    for (std::size_t k = 1; k <= 20; ++k) texts.emplace_back(csv::std_cut_field(r, cut, k));
    return step;
  });
  return records;
}

// Counts the records in pieces, as the counting pass does.
std::uint64_t count_in_pieces(std::string_view input, char sep, std::size_t piece,
                              csv::StdReader& r) {
  keep_twenty(r, sep);
  r.texts_wanted = false;
  std::uint64_t records = 0;
  feed_in_pieces(input, piece, [&](std::string_view pending, bool eof, std::size_t& used) {
    return csv::std_count(r, pending, eof, used, records);
  });
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char sep = kSeparators[data[0] & 3];
  const std::size_t piece = 1 + std::size_t{data[0]} / 4 * 97;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  // A comma is the default, which a "sep=" line changes; another is given
  // with -d, which it does not.
  const bool sep_given = sep != ',';
  const reference::StdParse expected = reference::std_parse(input, sep, 20, sep_given);

  memory_run::Options opts;
  opts.standard = true;
  if (sep_given) opts.sep = sep;
  const heap::Mark mark;
  const memory_run::Converted run = memory_run::convert(input, opts);
  // A run holds its buffers, and what grows as the archive does.
  FUZZ_CHECK(mark.most() <= 512 * size + (2u << 20));
  const auto list_error = [&] { return run.error ? run.error->kind : error::Kind::None; };
  if (expected.utf16) {
    FUZZ_CHECK(list_error() == error::Kind::Utf16);
    return 0;
  }
  if (!expected.error.empty()) {
    FUZZ_CHECK(error_text(list_error()) == expected.error);
    FUZZ_CHECK(run.error->breaks + 1 == expected.error_line);
  } else {
    FUZZ_CHECK(run.ok());
    FUZZ_CHECK(run.bytes == reference::std_archive(expected.records, nullptr));
  }

  csv::StdReader counter;
  const std::uint64_t counted = count_in_pieces(input, sep, piece, counter);
  if (!expected.error.empty()) {
    FUZZ_CHECK(error_text(counter.error) == expected.error);
    FUZZ_CHECK(counter.error_line == expected.error_line);
  } else {
    FUZZ_CHECK(counter.error == error::Kind::None && counted == expected.records.size());
  }

  for (const bool by_field : {false, true}) {
    csv::StdReader r;
    const auto records = by_field ? cut_in_pieces(input, sep, piece, data[0] % 5, r)
                                  : read_in_pieces(input, sep, piece, r);
    if (!expected.error.empty()) {
      FUZZ_CHECK(r.error != error::Kind::None && error_text(r.error) == expected.error);
      FUZZ_CHECK(r.error_line == expected.error_line);
    }
    FUZZ_CHECK(records.size() <= expected.records.size());
    if (expected.error.empty()) FUZZ_CHECK(records.size() == expected.records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      std::vector<std::string> fields = expected.records[i].fields;
      fields.resize(20);
      FUZZ_CHECK(records[i] == fields);
    }
  }
  return 0;
}
