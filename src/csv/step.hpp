// What every dialect's reader says of a step over its input, and what can
// be wrong with a list.
#pragma once

#include <cstdint>

namespace csv {

enum class Step : std::uint8_t {
  Record,  // a record was read
  More,    // the bytes given are used up (or too few to tell): give more
  End,     // the input has no record left
  Error,   // the reader says what is wrong, and where
};

enum class ListError : std::uint8_t {
  None,
  Unterminated,    // the input ends inside quotes
  TextAfterQuote,  // something other than spaces between a closing quote and the separator
  FieldTooLong,    // a kept field of more than 65535 bytes
  ZeroByte,
  Utf16,               // the input starts with a UTF-16 byte-order mark
  CardNotEnded,        // vCard: a card without its END:VCARD
  EndOutsideCard,      // vCard: END:VCARD with no card begun
  BadQuotedPrintable,  // vCard: quoted-printable text with an "=" that begins no byte
};

}  // namespace csv
