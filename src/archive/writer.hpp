// The address archive: value encoders, the archive header and the records.
// Every writer appends to a Sink; the caller decides where the bytes go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "contact.hpp"

namespace archive {

// Bytes written so far, in order. It grows as needed and is reused after
// clear(), so a run that drains it regularly allocates nothing per record.
struct Sink {
  std::vector<std::uint8_t> buf;
  std::size_t size = 0;
};

// Makes room for n more bytes and returns where they go.
std::uint8_t* grow(Sink& out, std::size_t n);
std::span<const std::uint8_t> bytes(const Sink& out);
void clear(Sink& out);
// Drops the first n bytes, n at most out.size.
void drop_front(Sink& out, std::size_t n);

inline constexpr std::uint32_t kFieldsPerRecord = 30;

// The longest string the archive can hold: its long form has a 16-bit length.
inline constexpr std::size_t kMaxString = 0xFFFF;

// The most records whose entry count (records times 30) fits in 32 bits.
inline constexpr std::uint64_t kMaxRecords = 0xFFFFFFFFu / kFieldsPerRecord;

void aba_char(Sink& out, std::uint8_t chr);
void aba_shrt(Sink& out, std::uint32_t val);  // low 16 bits, low byte first
void aba_long(Sink& out, std::uint32_t val);  // low byte first
// A length-prefixed string; text beyond kMaxString bytes is not written.
void aba_cstr(Sink& out, std::string_view str);

inline constexpr std::string_view kUnfiledName = "Unfiled";

// The archive header; without a category the records are "Unfiled". The
// names are texts of `page`: a short name is cut between its characters.
void aba_header(Sink& out, std::optional<std::string_view> category,
                const contact::CodePage& page = contact::kWindows1252);
// With several categories: entry k (from 1) is categories[k - 1].
void aba_header(Sink& out, std::span<const std::string_view> categories,
                const contact::CodePage& page = contact::kWindows1252);
inline constexpr std::size_t kMostCategories = 16;  // what the desktop software keeps

// One record: contact field k's text is texts[k]. `source`, if given, is a
// buffer that holds the texts and whose bytes may all be read, also past a
// text's end: short texts in it are copied faster. The bytes written are the
// same.
void aba_record(Sink& out, std::uint32_t number, const contact::Texts& texts,
                std::string_view source = {}, const contact::Extras& extras = {});

// Sets the extras of a record just written with the layout's own, whose
// texts are `texts`.
void aba_patch_extras(std::uint8_t* record, const contact::Texts& texts,
                      const contact::Extras& extras);

// The record of a line's columns: contact field k takes its text from
// flds[cols[k]]; a column the slots do not reach reads as empty.
void aba_record(Sink& out, std::uint32_t number, std::span<const std::string_view> flds,
                const contact::ColumnMap& cols, std::string_view source = {});

}  // namespace archive
