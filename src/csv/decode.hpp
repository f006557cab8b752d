// Reading a list written in another character set: its bytes become
// Windows-1252, the character set of the archive's texts, before lines or
// records are cut. The conversion is the C library's (iconv); a character
// that Windows-1252 lacks becomes its closest form, or "?".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace csv {

struct Decoder;
struct DecoderDeleter {
  void operator()(Decoder* d) const;
};
using DecoderPtr = std::unique_ptr<Decoder, DecoderDeleter>;

// A decoder from `charset` (any name iconv knows) to Windows-1252, or null
// if there is none.
DecoderPtr open_decoder(const std::string& charset);

// Why there is no decoder: iconv does not know the set, or it could not
// make the conversion (memory or descriptors ran out).
enum class NoDecoder : std::uint8_t { UnknownCharset, OutOfMemory };
// open_decoder, saying in `why` why it returns null.
DecoderPtr open_decoder(const std::string& charset, NoDecoder& why);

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
  std::uint64_t lines = 1;         // the line it is on (line feeds made, plus one)
  std::uint64_t approximated = 0;  // characters without a Windows-1252 form
  std::uint64_t first_line = 0;    // the line of the first of them
};
DecodeCounts counts(const Decoder& d);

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

// A whole UTF-8 text (such as the category) in Windows-1252; false if it
// is not UTF-8.
bool utf8_to_windows_1252(std::string_view text, std::string& out);

}  // namespace csv
