#include "contact.hpp"

#include <iconv.h>

#include <cstdint>
#include <string>

namespace contact {

std::string utf8_from_code_page(std::string_view text, const CodePage& from) {
  if (&from == &kWindows1252 || from.iconv == kWindows1252.iconv)
    return utf8_from_windows_1252(text);
  const iconv_t to = iconv_open("UTF-8", std::string(from.iconv).c_str());
  if (to == reinterpret_cast<iconv_t>(std::intptr_t{-1})) return utf8_from_windows_1252(text);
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
  iconv_close(to);
  return out;
}

}  // namespace contact
