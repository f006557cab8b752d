#include "convert.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>

void take_header(Conversion& conv, std::string_view read) {
  csv::anal_header(csv::without_line_feed(read), conv.cols);
  conv.width = csv::slots_needed(conv.cols);
  conv.in_order = conv.cols == csv::identity_map();
}

namespace {

void convert_line(Conversion& conv, std::string_view line, archive::Sink& out) {
  if (conv.in_order) {
    csv::Cuts cuts;
    if (csv::cut_whole_columns(line, csv::kContactFields, cuts)) {
      archive::aba_record_cut(out, conv.number++, cuts);
      return;
    }
  }
  const std::span<std::string_view> flds(conv.flds.data(), conv.width);  // slot 0 and more
  const std::size_t filled = csv::anal_framed_record(line, flds);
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

void convert_read(Conversion& conv, std::string_view read, archive::Sink& out) {
  read = csv::without_line_feed(read.substr(0, csv::kMaxRead));
  std::memcpy(conv.line.data() + 1, read.data(), read.size());
  convert_line(conv, {conv.line.data() + 1, read.size()}, out);
}

void convert_framed_read(Conversion& conv, std::string_view read, archive::Sink& out) {
  convert_line(conv, csv::without_line_feed(read.substr(0, csv::kMaxRead)), out);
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

  while (!input.empty()) convert_read(conv, next_read(input), out);
  return Outcome::Converted;
}
