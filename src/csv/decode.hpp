// Reading a list written in another character set: its bytes become the
// archive's code page (Windows-1252 unless another is chosen) before lines
// or records are cut. The conversion is the C library's (iconv); a
// character that the code page lacks becomes its closest form, or "?".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "contact.hpp"

namespace csv {

struct Decoder;
struct DecoderDeleter {
  void operator()(Decoder* d) const;
};
using DecoderPtr = std::unique_ptr<Decoder, DecoderDeleter>;

// A decoder from `charset` (any name iconv knows) to the code page `to`, or
// null if there is none.
DecoderPtr open_decoder(const std::string& charset,
                        const contact::CodePage& to = contact::kWindows1252);

// Whether a character set's name is UTF-8's ("utf-8", "UTF8", "utf_8").
bool names_utf8(std::string_view charset);

// Why there is no decoder: iconv does not know the set, or it could not
// make the conversion (memory or descriptors ran out).
enum class NoDecoder : std::uint8_t { UnknownCharset, OutOfMemory };
// open_decoder, saying in `why` why it returns null.
DecoderPtr open_decoder(const std::string& charset, const contact::CodePage& to, NoDecoder& why);

struct Decoded {
  std::size_t used = 0;  // input bytes consumed
  std::size_t made = 0;  // output bytes written
  bool invalid = false;  // the input is not text of its character set here
};

// Decodes from the front of `in` into `out` (`room` bytes) as much as fits
// and is whole: a character cut by the end of `in` waits for more, unless
// `eof`. A byte-order mark at the very start is dropped.
Decoded decode(Decoder& d, std::string_view in, bool eof, char* out, std::size_t room);

// What the decoder has seen since it was opened or reset.
struct DecodeCounts {
  std::uint64_t line_feeds = 0;    // made so far
  std::uint64_t approximated = 0;  // characters without a form in the code page
  std::uint64_t first_line = 0;    // the line of the first of them
  // Decoding into Windows-1252: the code pages (bit k for contact::kCodePages[k])
  // that hold every one of them, and of those it met before a reset.
  std::uint16_t fits = kAllPages;
  static constexpr std::uint16_t kAllPages = (1u << contact::kCodePages.size()) - 1;
  std::uint64_t stray = 0;       // bytes read as Windows-1252 (see read_stray_bytes)
  std::uint64_t stray_line = 0;  // the line of the first of them
};

// The first code page that `fits` names (see DecodeCounts), or null.
const contact::CodePage* fitting_page(std::uint16_t fits);
DecodeCounts counts(const Decoder& d);

// A decoder from UTF-8 that reads each byte of an invalid sequence as the
// Windows-1252 character it would be there, counting them, instead of
// stopping: a UTF-8 export with a stray byte or two from another program.
void read_stray_bytes(Decoder& d);

// Back to the start of a stream, counts and all.
void reset(Decoder& d);

// Where a fresh decoder can take the input up, in the middle: just after a
// line feed, if the character set keeps no state from one character to the
// next (but the byte order that a mark at its start gives). Such a line
// feed is one code unit, which this returns (empty if there is none): it
// lies at a multiple of its size from the start of the input.
std::string_view line_feed_unit(const Decoder& d);

// What a decoder taking up this input in the middle must be given first (a
// byte-order mark like the one it starts with, or nothing), or nothing if
// the input cannot be taken up there.
std::optional<std::string> resumption(const Decoder& d, std::string_view first_bytes);

// Learns the input's byte order from its first bytes: where they hold the
// mark of the other byte order than iconv writes, the line feed's unit is
// the other way round too.
void take_byte_order(Decoder& d, std::string_view first_bytes);

// Sets the decoder to take an input up after a line feed: reset, then
// given `lead` (see resumption).
void resume(Decoder& d, std::string_view lead);

// Whether the decoder has given out all it has taken in.
bool holds_nothing(const Decoder& d);

// A whole UTF-8 text (such as the category) in Windows-1252, or in `to`;
// false if it is not UTF-8.
bool utf8_to_windows_1252(std::string_view text, std::string& out);
bool utf8_to_code_page(std::string_view text, const contact::CodePage& to, std::string& out);

}  // namespace csv
