// Reading an address archive back, strictly: every value the layout fixes
// is checked, and every length against the end of the file. Records are
// read one at a time from a source, so memory stays flat whatever the
// archive's size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "contact.hpp"

namespace archive {

// Reads up to n bytes into the buffer; returns how many, 0 at the end.
using ByteSource = std::function<std::size_t(std::uint8_t* into, std::size_t n)>;

struct CategoryEntry {
  std::uint32_t index = 0;  // what a record's category field names
  std::uint32_t id = 0;
  std::uint32_t dirty = 0;
  std::string name;
  std::string short_name;
};

struct ArchiveHead {
  std::string file_name;
  std::string labels;
  std::vector<CategoryEntry> categories;
  std::uint32_t entry_count = 0;
  std::uint64_t records = 0;  // entry_count / 30
};

struct ArchiveRecord {
  std::uint32_t number = 0;
  std::uint32_t category = 0;  // an index of the head's categories
  bool private_flag = false;
  contact::Extras extras;  // labels 0 to 7, the shown phone 1 to 5, the entry's index
  std::array<std::string, contact::kFields + 1> texts;  // entry 0 and the private field unused
};

// What can be wrong with an archive.
enum class Fault : std::uint8_t {
  None,
  CutShort,          // the file ends inside a value
  StringPastEnd,     // a string's length reaches past the file's end
  Signature,         // no archive's signature
  FixedValue,        // a value the layout fixes (which: `fixed`) is `value`, not `expected`
  CategoryCount,     // `value` categories
  CategoryTwice,     // category index `value` comes twice
  TypeCount,         // `value` field types, not 30
  TypeList,          // field type `value` where `expected` belongs
  EntryCount,        // `value` entries, no multiple of 30
  BytesAfterLast,    // bytes follow the last record
  TooFewRecords,     // the entry count says `expected` records, there are `value`
  FieldType,         // `record`'s `field` has type `value`, not `expected`
  NoZeroBeforeText,  // `record`'s `field` has no zero before its text
  Label,             // `record`'s `field` is label `value`
  Shown,             // `record` shows phone `value`
  UnknownCategory,   // `record` names category `value`, which the head lacks
};

// The values that the layout fixes, in their order in the head.
enum class Fixed : std::uint8_t {
  BeforeCategories,
  AfterCategories,
  FieldsPerRecord,
  FirstAfter,
  SecondAfter,
  ThirdAfter
};

// What is wrong, at which byte of the file, and the numbers that tell more.
struct ReadFault {
  Fault fault = Fault::None;
  std::uint64_t at = 0;
  std::uint64_t record = 0;  // from 1
  std::uint64_t field = 0;   // of the record, from 0
  std::uint64_t value = 0;   // as found
  std::uint64_t expected = 0;
  Fixed fixed = Fixed::BeforeCategories;
};

struct Reader {
  ByteSource source;
  std::uint64_t size = 0;  // of the whole archive, for the string lengths
  std::uint64_t at = 0;    // bytes taken so far
  std::uint64_t read = 0;  // records read so far
  std::vector<std::uint8_t> buf;
  std::size_t beg = 0;
  std::size_t end = 0;
  ArchiveHead head;
  ReadFault fault;
};

// A reader of an archive of `size` bytes from `source`.
Reader open_reader(ByteSource source, std::uint64_t size);

// Reads and checks the head: false, with r.fault set, if it is wrong.
bool read_head(Reader& r);

// Reads the next record into `rec`: false at the end, or with r.fault set
// if something is wrong (too few records, a wrong value, bytes after the
// last record).
bool read_record(Reader& r, ArchiveRecord& rec);

}  // namespace archive
