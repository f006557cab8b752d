#include "contact.hpp"

#include <iconv.h>

#include <cstdint>
#include <string>

namespace contact {

namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(std::intptr_t{-1});

std::string converted(iconv_t to, std::string_view text) {
  iconv(to, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  std::string piece(4 * text.size() + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  for (;;) {
    char* put = piece.data();
    std::size_t put_left = piece.size();
    const std::size_t r = iconv(to, &in, &in_left, &put, &put_left);
    // Windows-1255 and 1258 hold a letter back until they know no accent
    // follows: the end gives it out.
    if (r != static_cast<std::size_t>(-1) || in_left == 0)
      iconv(to, nullptr, nullptr, &put, &put_left);
    out.append(piece.data(), static_cast<std::size_t>(put - piece.data()));
    if (r != static_cast<std::size_t>(-1) || in_left == 0) break;
    // A byte that begins no character, or a lead byte the text ends with.
    out += utf8_from_windows_1252(std::string_view(in, 1));
    ++in;
    --in_left;
  }
  return out;
}

bool is_windows_1252(const CodePage& page) { return page.iconv == kWindows1252.iconv; }

}  // namespace

void utf8_from_code_page(std::span<std::string> texts, const CodePage& from) {
  const iconv_t to =
      is_windows_1252(from) ? kNoConversion : iconv_open("UTF-8", std::string(from.iconv).c_str());
  for (std::string& text : texts)
    text = to == kNoConversion ? utf8_from_windows_1252(text) : converted(to, text);
  if (to != kNoConversion) iconv_close(to);
}

std::string utf8_from_code_page(std::string_view text, const CodePage& from) {
  std::string one(text);
  utf8_from_code_page(std::span<std::string>(&one, 1), from);
  return one;
}

}  // namespace contact
