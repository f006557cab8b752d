// An archive's records as standard CSV, which csvbook -s -h reads back into
// the same archive: the twenty keywords; the phone labels and the shown
// phone where some record's are not the layout's own; the category where
// the head has several.
#pragma once

#include <string>

#include "archive/reader.hpp"

namespace archive {

// Whether a record's phone labels or shown phone differ from the layout's
// own, so that the CSV needs their columns.
bool needs_slots(const ArchiveRecord& rec);

// Appends the first line: the keywords, then the slots' columns where
// `slots`, then the category where the head has several.
void put_csv_header(std::string& out, const ArchiveHead& head, bool slots);

// Appends one record's line, in the columns of put_csv_header.
void put_csv_record(std::string& out, const ArchiveHead& head, const ArchiveRecord& rec,
                    bool slots);

}  // namespace archive
