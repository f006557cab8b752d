#include "convert.hpp"

#include <algorithm>
#include <span>

void take_header(Conversion& conv, std::string_view read) {
  csv::anal_header(csv::without_line_feed(read), conv.cols);
  conv.width = csv::slots_needed(conv.cols);
}

void convert_read(Conversion& conv, std::string_view read, archive::Sink& out) {
  const std::span<std::string_view> flds(conv.flds.data(), conv.width);
  std::fill(flds.begin(), flds.end(), std::string_view{});
  csv::anal_record(csv::without_line_feed(read), flds);
  archive::aba_record(out, conv.number, flds, conv.cols);
  ++conv.number;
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

  std::uint64_t lines = 0;
  for (std::string_view rest = input; !rest.empty(); next_read(rest))
    if (++lines > archive::kMaxRecords) return Outcome::TooManyLines;
  archive::aba_long(out, static_cast<std::uint32_t>(lines) * archive::kFieldsPerRecord);

  while (!input.empty()) convert_read(conv, next_read(input), out);
  return Outcome::Converted;
}
