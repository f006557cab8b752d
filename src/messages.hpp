// The words of the programs' messages for what the library reports as
// values. Only the programs include this.
#pragma once

#include <string>
#include <string_view>

#include "csv/standard.hpp"
#include "run/error.hpp"

namespace messages {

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
      return where + "no column of the header names a contact field";
    case ErrorKind::ThreadStart: return "can't start a thread: " + e.reason;
    case ErrorKind::CategoryNotUtf8: return "category: invalid UTF-8 text";
    case ErrorKind::CategoryTooLong: return "category too long";
  }
  return "failed";
}

}  // namespace messages
