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
#include "error.hpp"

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

struct Reader {
  ByteSource source;
  std::uint64_t size = 0;  // of the whole archive, for the string lengths
  std::uint64_t at = 0;    // bytes taken so far
  std::uint64_t read = 0;  // records read so far
  std::vector<std::uint8_t> buf;
  std::size_t beg = 0;
  std::size_t end = 0;
  ArchiveHead head;
  error::Error fault;  // what is wrong: kind None while nothing is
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
