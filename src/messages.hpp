// The words of the programs' messages for what the library reports as
// values. Only the programs include this.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "csv/step.hpp"
#include "run/error.hpp"

namespace messages {

// The length of the valid UTF-8 character at the front of `text` (whose
// first byte is 0x80 or above), or 0 if there is none.
inline std::size_t utf8_length(std::string_view text) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = b(0);
  std::size_t n = 0;
  unsigned char low = 0x80;  // the second byte's range
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (n == 0 || text.size() < n || b(1) < low || b(1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (b(k) < 0x80 || b(k) > 0xBF) return 0;
  return n;
}

// The character set a message is written in.
enum class Charset : std::uint8_t { Utf8, Windows1252 };

// A message as it is printed: every byte that a terminal could take as a
// command (a control character: C0, DEL, C1), or that is no character of
// `set`, is written as \xHH, so that no text from the input can move the
// cursor or pass for a message of its own. In UTF-8, a C1 character shows
// both its bytes.
inline std::string shown(std::string_view text, Charset set = Charset::Utf8) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&](unsigned char b) {
    out.append("\\x").push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  };
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = byte(i);
    if (b < 0x20 || b == 0x7F) {
      escape(b);
      ++i;
    } else if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
    } else if (set == Charset::Windows1252) {
      // The five bytes it leaves undefined read as C1 controls elsewhere.
      if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
        escape(b);
      else
        out.push_back(static_cast<char>(b));
      ++i;
    } else {
      const std::size_t n = utf8_length(text.substr(i));
      const bool c1 = n == 2 && b == 0xC2 && byte(i + 1) < 0xA0;
      for (std::size_t k = 0; k < std::max<std::size_t>(n, 1); ++k)
        n == 0 || c1 ? escape(byte(i + k)) : out.push_back(text[i + k]);
      i += std::max<std::size_t>(n, 1);
    }
  }
  return out;
}

// What is wrong with a standard CSV list, as the message says it.
inline std::string_view list_error_text(csv::ListError e) {
  switch (e) {
    case csv::ListError::Unterminated: return "unterminated quoted field";
    case csv::ListError::TextAfterQuote: return "text after a closing quote";
    case csv::ListError::FieldTooLong: return "field longer than 65535 bytes";
    case csv::ListError::ZeroByte: return "zero byte in the text (is the file UTF-16?)";
    case csv::ListError::CardNotEnded: return "card not ended";
    case csv::ListError::EndOutsideCard: return "END:VCARD outside a card";
    case csv::ListError::BadQuotedPrintable: return "invalid quoted-printable text";
    case csv::ListError::Utf16:
    case csv::ListError::None: break;
  }
  return "unreadable";
}

// Said without allocating: memory may have run out again by then.
inline constexpr std::string_view kOutOfMemory = "out of memory";

// A failed run in words, without the program's name.
inline std::string message(const run::Error& e) {
  using run::ErrorKind;
  const std::string where = e.path + ":" + std::to_string(e.line) + ": ";
  switch (e.kind) {
    case ErrorKind::OpenInput: return "can't open input file " + e.path;
    case ErrorKind::ReadInput: return "can't read input file " + e.path;
    case ErrorKind::StoreInput: return "can't store input " + e.path + ": " + e.reason;
    case ErrorKind::InputChanged: return "input file " + e.path + " changed during conversion";
    case ErrorKind::OpenOutput: return "can't open output file " + e.path;
    case ErrorKind::WriteOutput: return "can't write output file " + e.path;
    case ErrorKind::OutputIsInput: return "output file " + e.path + " is the input file";
    case ErrorKind::UnknownCharset: return "unknown encoding " + e.charset;
    case ErrorKind::InvalidText: return where + "invalid " + e.charset + " text";
    case ErrorKind::EmptyInput: return "empty in-file";
    case ErrorKind::TooManyLines: return "too many lines in input file " + e.path;
    case ErrorKind::List:
      if (e.list == csv::ListError::Utf16) return e.path + " is UTF-16 text";
      return where + std::string(list_error_text(e.list));
    case ErrorKind::HeaderFeedsNothing:
      return where + "no column of the header names a contact field" +
             (e.charset.empty() ? "" : "; -t " + e.charset + " would read its names");
    case ErrorKind::ThreadStart: return "can't start a thread: " + e.reason;
    case ErrorKind::CategoryNotUtf8: return "category: invalid UTF-8 text";
    case ErrorKind::CategoryTooLong: return "category too long";
    case ErrorKind::OutOfMemory: return std::string(kOutOfMemory);
  }
  return "failed";
}

}  // namespace messages
