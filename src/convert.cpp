#include "convert.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <vector>

void take_header(Conversion& conv, std::string_view read) {
  csv::anal_header(csv::without_line_feed(read), conv.cols);
  conv.width = csv::slots_needed(conv.cols);
  conv.in_order = conv.cols == csv::identity_map();
}

namespace {

// The record of a line through the slots: any column map, any line. The
// line's columns are taken from `cuts` if it was cut.
void convert_by_slots(Conversion& conv, std::string_view line, const csv::Cuts* cuts,
                      archive::Sink& out) {
  const std::span<std::string_view> flds(conv.flds.data(), conv.width);  // slot 0 and more
  const std::size_t filled = cuts ? csv::store_columns(*cuts, flds) : csv::anal_framed_record(line, flds);
  const std::string_view source(line.data(), line.size() + csv::kLinePadding);
  if (conv.in_order) {
    archive::aba_record_in_order(out, conv.number++, flds.subspan(1, filled), source);
    return;
  }
  // The slots the line has no column for are empty; like every column, the
  // empty text points into the frame.
  const std::string_view empty = line.substr(0, 0);
  flds[0] = empty;
  std::fill(flds.begin() + static_cast<std::ptrdiff_t>(filled + 1), flds.end(), empty);
  archive::aba_record(out, conv.number, flds, conv.cols, source);
  ++conv.number;
}

}  // namespace

std::size_t convert_next_read(Conversion& conv, std::string_view pending, bool eof,
                              archive::Sink& out) {
  csv::Cuts cuts;
  const csv::NextRead next = csv::cut_next_read(pending, eof, conv.width - 1, cuts);
  if (next.length == 0) return 0;
  if (next.cut && conv.in_order)
    archive::aba_record_cut(out, conv.number++, cuts);
  else
    convert_by_slots(conv, next.line, next.cut ? &cuts : nullptr, out);
  return next.length;
}

namespace {

// Cuts `input` into reads, one call at a time.
std::string_view next_read(std::string_view& input) {
  const std::string_view read = input.substr(0, csv::read_length(input, true));
  input.remove_prefix(read.size());
  return read;
}

}  // namespace

Outcome convert_memory(std::string_view input, const Options& opts, archive::Sink& out) {
  Conversion conv;
  if (opts.header) {
    if (input.empty()) return Outcome::EmptyInput;
    take_header(conv, next_read(input));
  }
  archive::aba_header(out, opts.category);

  csv::ReadCounter counter;
  csv::count_reads(counter, input);
  const std::uint64_t lines = csv::reads_counted(counter);
  if (lines > archive::kMaxRecords) return Outcome::TooManyLines;
  archive::aba_long(out, static_cast<std::uint32_t>(lines) * archive::kFieldsPerRecord);

  // The reads are converted in a frame, as a file run converts them.
  std::vector<char> frame(1 + input.size() + csv::kLinePadding);
  std::memcpy(frame.data() + 1, input.data(), input.size());
  std::string_view pending(frame.data() + 1, input.size());
  while (const std::size_t length = convert_next_read(conv, pending, true, out)) pending.remove_prefix(length);
  return Outcome::Converted;
}
