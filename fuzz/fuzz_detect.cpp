// What -a finds, on arbitrary bytes: the UTF-8 check agrees with the
// decoder, however the bytes are cut; the high lines are those a plain loop
// picks; the separator found does not depend on the bytes past the text; and
// the character set chosen is one the decoder opens.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "check.hpp"
#include "csv/columns.hpp"
#include "csv/decode.hpp"
#include "csv/detect.hpp"
#include "csv/standard.hpp"

namespace {

bool decoder_reads_utf8(std::string_view text) {
  static const csv::DecoderPtr d = csv::open_decoder("UTF-8");
  csv::reset(*d);
  std::string out(text.size() * 4 + 64, '\0');
  const csv::Decoded r = csv::decode(*d, text, true, out.data(), out.size());
  return !r.invalid && r.used == text.size();
}

std::string plain_high_lines(std::string_view text) {
  std::string sample;
  while (!text.empty()) {
    const std::size_t lf = text.find('\n');
    const std::string_view line =
        text.substr(0, lf == std::string_view::npos ? text.size() : lf + 1);
    for (char c : line)
      if (static_cast<unsigned char>(c) >= 0x80) {
        sample += line;
        break;
      }
    text.remove_prefix(line.size());
  }
  return sample;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);

  csv::Utf8Check check;
  check.add(text.substr(0, cut));
  check.add(text.substr(cut));
  FUZZ_CHECK(check.whole() == decoder_reads_utf8(text));

  csv::HighLines lines;
  lines.add(text.substr(0, cut));
  lines.add(text.substr(cut));
  FUZZ_CHECK(lines.take() == plain_high_lines(text));

  char found = 0;
  for (const char edge : {'\0', '"', ';', '\n'}) {
    const std::string frame = edge + std::string(text) + std::string(csv::kLinePadding, edge);
    const char sep = csv::std_find_separator(std::string_view(frame.data() + 1, size), true);
    FUZZ_CHECK(found == 0 || sep == found);
    found = sep;
  }

  // Opening a decoder is slow; each set is tried once.
  static std::set<std::string> opened;
  const std::string chosen = csv::choose_charset(text).name;
  if (opened.insert(chosen).second) FUZZ_CHECK(csv::open_decoder(chosen) != nullptr);
  return 0;
}
