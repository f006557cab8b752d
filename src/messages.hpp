// The words of the programs' messages for what the library reports as
// values. Only the programs include this (and the test of its table).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "error.hpp"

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

// Said without allocating: memory may have run out again by then.
inline constexpr std::string_view kOutOfMemory = "out of memory";

// How a kind of failure is worded, without the program's name. A list's
// line is numbered from 1 here, from the line breaks before it.
struct Wording {
  error::Kind kind;
  std::string (*words)(const error::Error& e);
};

namespace detail {

using error::Error;
using error::Kind;

inline std::string n(std::uint64_t v) { return std::to_string(v); }
inline std::string on_line(const Error& e) { return e.path + ":" + n(e.breaks + 1) + ": "; }
// An archive's fault: its file, what is wrong, and where.
inline std::string in_archive(const Error& e, const std::string& what) {
  return e.path + ": " + what + " at byte " + n(e.byte);
}
inline std::string in_field(const Error& e) {
  return "record " + n(e.record) + " field " + n(e.field);
}
inline std::string fixed(const Error& e, std::string_view which) {
  return in_archive(e, std::string(which) + " is " + n(e.value) + ", not " + n(e.expected));
}

// Row k is kind k's.
inline constexpr std::array<Wording, error::kKinds> kWordings = {{
    {Kind::None, [](const Error&) { return std::string("failed"); }},
    {Kind::OpenInput, [](const Error& e) { return "can't open input file " + e.path; }},
    {Kind::ReadInput, [](const Error& e) { return "can't read input file " + e.path; }},
    {Kind::StoreInput,
     [](const Error& e) { return "can't store input " + e.path + ": " + e.reason; }},
    {Kind::InputChanged,
     [](const Error& e) { return "input file " + e.path + " changed during conversion"; }},
    {Kind::OpenOutput, [](const Error& e) { return "can't open output file " + e.path; }},
    {Kind::WriteOutput, [](const Error& e) { return "can't write output file " + e.path; }},
    {Kind::OutputIsInput,
     [](const Error& e) { return "output file " + e.path + " is the input file"; }},
    {Kind::UnknownCharset, [](const Error& e) { return "unknown encoding " + e.charset; }},
    {Kind::ThreadStart, [](const Error& e) { return "can't start a thread: " + e.reason; }},
    {Kind::OutOfMemory, [](const Error&) { return std::string(kOutOfMemory); }},
    {Kind::CategoryNotUtf8,
     [](const Error&) { return std::string("category: invalid UTF-8 text"); }},
    {Kind::CategoryTooLong, [](const Error&) { return std::string("category too long"); }},
    {Kind::EmptyInput, [](const Error&) { return std::string("empty in-file"); }},
    {Kind::TooManyLines, [](const Error& e) { return "too many lines in input file " + e.path; }},
    {Kind::InvalidText,
     [](const Error& e) { return on_line(e) + "invalid " + e.charset + " text"; }},
    {Kind::HeaderFeedsNothing,
     [](const Error& e) {
       return on_line(e) + "no column of the header names a contact field" +
              (e.charset.empty() ? "" : "; -t " + e.charset + " would read its names");
     }},
    {Kind::Unterminated, [](const Error& e) { return on_line(e) + "unterminated quoted field"; }},
    {Kind::TextAfterQuote,
     [](const Error& e) { return on_line(e) + "text after a closing quote"; }},
    {Kind::FieldTooLong,
     [](const Error& e) { return on_line(e) + "field longer than 65535 bytes"; }},
    {Kind::ZeroByte,
     [](const Error& e) { return on_line(e) + "zero byte in the text (is the file UTF-16?)"; }},
    {Kind::Utf16, [](const Error& e) { return e.path + " is UTF-16 text"; }},
    {Kind::CardNotEnded, [](const Error& e) { return on_line(e) + "card not ended"; }},
    {Kind::EndOutsideCard, [](const Error& e) { return on_line(e) + "END:VCARD outside a card"; }},
    {Kind::BadQuotedPrintable,
     [](const Error& e) { return on_line(e) + "invalid quoted-printable text"; }},
    {Kind::CutShort, [](const Error& e) { return in_archive(e, "cut short"); }},
    {Kind::StringPastEnd,
     [](const Error& e) { return in_archive(e, "a string runs past the end of the file"); }},
    {Kind::Signature,
     [](const Error& e) { return in_archive(e, "no address archive: its signature is wrong"); }},
    {Kind::ValueBeforeCategories,
     [](const Error& e) { return fixed(e, "the value before the categories"); }},
    {Kind::ValueAfterCategories,
     [](const Error& e) { return fixed(e, "the value after the categories"); }},
    {Kind::FieldsPerRecord,
     [](const Error& e) { return fixed(e, "the number of fields per record"); }},
    {Kind::FirstValueAfterFields,
     [](const Error& e) { return fixed(e, "the first value after it"); }},
    {Kind::SecondValueAfterFields,
     [](const Error& e) { return fixed(e, "the second value after it"); }},
    {Kind::ThirdValueAfterFields,
     [](const Error& e) { return fixed(e, "the third value after it"); }},
    {Kind::CategoryCount,
     [](const Error& e) {
       return in_archive(e, "the category count is " + n(e.value) + ", not 1 to 256");
     }},
    {Kind::CategoryTwice,
     [](const Error& e) { return in_archive(e, "category index " + n(e.value) + " comes twice"); }},
    {Kind::TypeCount,
     [](const Error& e) {
       return in_archive(e, "the field type count is " + n(e.value) + ", not 30");
     }},
    {Kind::TypeList,
     [](const Error& e) {
       return in_archive(
           e, "the field type list has " + n(e.value) + " where " + n(e.expected) + " belongs");
     }},
    {Kind::EntryCount,
     [](const Error& e) {
       return in_archive(e, "the entry count " + n(e.value) + " is no multiple of 30");
     }},
    {Kind::BytesAfterLast,
     [](const Error& e) { return in_archive(e, "bytes follow the last record"); }},
    {Kind::TooFewRecords,
     [](const Error& e) {
       return in_archive(
           e, "the entry count says " + n(e.expected) + " records, there are " + n(e.value));
     }},
    {Kind::FieldType,
     [](const Error& e) {
       return in_archive(e, in_field(e) + " has type " + n(e.value) + ", not " + n(e.expected));
     }},
    {Kind::NoZeroBeforeText,
     [](const Error& e) { return in_archive(e, in_field(e) + " has no zero before its text"); }},
    {Kind::Label,
     [](const Error& e) {
       return in_archive(e, in_field(e) + " is label " + n(e.value) + ", not 0 to 7");
     }},
    {Kind::Shown,
     [](const Error& e) {
       return in_archive(e,
                         "record " + n(e.record) + " shows phone " + n(e.value) + ", not 1 to 5");
     }},
    {Kind::UnknownCategory,
     [](const Error& e) {
       return in_archive(
           e, "record " + n(e.record) + " names category " + n(e.value) + ", which the head lacks");
     }},
}};

}  // namespace detail

using detail::kWordings;

// A failure in words, without the program's name.
inline std::string message(const error::Error& e) {
  return kWordings[static_cast<std::size_t>(e.kind)].words(e);
}

}  // namespace messages
