// An archive's records as vCard 3.0 cards (UTF-8, CRLF, lines folded at 75
// bytes), which csvbook reads back into the same records: what a card's
// standard properties cannot say (the slots, the custom fields, the bytes
// its text cannot carry, an FN that names no one) goes in properties and
// parameters of csvbook's own, X-CSVBOOK-*.
#pragma once

#include <string>
#include <string_view>

#include "archive/reader.hpp"

namespace archive {

// Appends the card of a record filed under `category` (empty: none), whose
// texts are in `page`.
void put_card(std::string& out, const ArchiveRecord& rec, std::string_view category,
              const contact::CodePage& page = contact::kWindows1252);

}  // namespace archive
