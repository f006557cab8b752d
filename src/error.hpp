// What makes a run or the reading of an archive fail, as a value: its kind
// and where it happened. Every part of the library reports its failures in
// these words, and only the programs turn them into messages (messages.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace error {

// What went wrong; the context each kind fills is noted beside it.
enum class Kind : std::uint8_t {
  None,

  // The run's files and resources.
  OpenInput,        // path
  ReadInput,        // path
  StoreInput,       // path; reason: why the copy of an input read once failed
  InputChanged,     // path
  OpenOutput,       // path
  WriteOutput,      // path
  OutputIsInput,    // path: the output's
  UnknownCharset,   // charset
  ThreadStart,      // reason
  OutOfMemory,      // an allocation failed, in any thread
  CategoryNotUtf8,  // the category given
  CategoryTooLong,

  // The list. Each of these carries path and breaks: the line breaks
  // before the line where it happened (the record's start, for a record).
  EmptyInput,          // a header was wanted and the list is empty (no path)
  TooManyLines,        // more records than an archive holds (no line)
  InvalidText,         // charset: the set that the text is no text of
  HeaderFeedsNothing,  // no column of the header names a field; charset: a code page that would
  Unterminated,        // the input ends inside quotes
  TextAfterQuote,      // something other than spaces between a closing quote and the separator
  FieldTooLong,        // a kept field of more than 65535 bytes
  ZeroByte,
  Utf16,               // the input starts with a UTF-16 byte-order mark (no line)
  CardNotEnded,        // a card without its END:VCARD
  EndOutsideCard,      // END:VCARD with no card begun
  BadQuotedPrintable,  // quoted-printable text with an "=" that begins no byte

  // The archive read back. Each of these carries byte: where in the file;
  // path is the program's to fill.
  CutShort,                // the file ends inside a value
  StringPastEnd,           // a string's length reaches past the file's end
  Signature,               // no archive's signature
  ValueBeforeCategories,   // a value the layout fixes is `value`, not `expected`
  ValueAfterCategories,    // the same
  FieldsPerRecord,         // the same
  FirstValueAfterFields,   // the same
  SecondValueAfterFields,  // the same
  ThirdValueAfterFields,   // the same
  CategoryCount,           // `value` categories
  CategoryTwice,           // category index `value` comes twice
  TypeCount,               // `value` field types, not 30
  TypeList,                // field type `value` where `expected` belongs
  EntryCount,              // `value` entries, no multiple of 30
  BytesAfterLast,          // bytes follow the last record
  TooFewRecords,           // the entry count says `expected` records, there are `value`
  FieldType,               // `record`'s `field` has type `value`, not `expected`
  NoZeroBeforeText,        // `record`'s `field` has no zero before its text
  Label,                   // `record`'s `field` is label `value`
  Shown,                   // `record` shows phone `value`
  UnknownCategory,         // `record` names category `value`, which the head lacks
};

// The number of kinds, for tables indexed by kind.
inline constexpr std::size_t kKinds = static_cast<std::size_t>(Kind::UnknownCategory) + 1;

// A failure and its context: only what its kind notes is filled.
struct Error {
  Kind kind = Kind::None;
  std::string path{};
  std::uint64_t breaks = 0;  // line breaks before the line where it happened
  std::uint64_t byte = 0;    // of the archive, from 0
  std::uint64_t record = 0;  // of the archive, from 1
  std::uint64_t field = 0;   // of the record, from 0
  std::uint64_t value = 0;   // as found
  std::uint64_t expected = 0;
  std::string charset{};
  std::string reason{};
};

}  // namespace error
