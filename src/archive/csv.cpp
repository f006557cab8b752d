/*
 * Appends CSV text to the caller's string and keeps no state between calls. The header and record
 * writers test `slots` and the number of categories in the same order, so one `slots` value and
 * one head must serve the whole output or the columns stop lining up.
 */
#include "archive/csv.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "contact.hpp"

namespace archive {

namespace {

// A field of standard CSV: quoted where a reader would otherwise change it.
void put_field(std::string& out, std::string_view text) {
  // A space matters only at either end: " a" is quoted, "a b" and an empty text are not.
  const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quoted) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    // A quote inside is doubled, so a"b comes out as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

bool several(const ArchiveHead& head) { return head.categories.size() > 1; }

}  // namespace

bool needs_slots(const ArchiveRecord& rec) {
  // The category is copied first, so that a difference in it alone doesn't ask for the slots'
  // columns.
  contact::Extras own;
  own.category = rec.extras.category;
  return !(rec.extras == own);
}

void put_csv_header(std::string& out, const ArchiveHead& head, bool slots) {
  for (int k = 1; k <= contact::kFields; ++k)
    out.append(k > 1 ? "," : "").append(contact::keyword(k));
  if (slots) {
    for (std::size_t s = 1; s <= contact::kSlots; ++s)
      out.append(",phone").append(std::to_string(s)).append(" label");
    out += ",shown phone";
  }
  out += several(head) ? ",category\n" : "\n";
}

void put_csv_record(std::string& out, const ArchiveHead& head, const ArchiveRecord& rec,
                    bool slots) {
  for (std::size_t k = 1; k <= contact::kFields; ++k) {
    if (k > 1) out += ',';
    // This column comes from the record's flag, not from its texts.
    if (k == contact::kPrivate)
      out += rec.private_flag ? '1' : '0';
    else
      put_field(out, rec.texts[k]);
  }
  if (slots) {
    for (std::uint8_t label : rec.extras.labels)
      out.append(",").append(contact::kLabelNames[label]);
    out.append(",").append(std::to_string(rec.extras.shown));
  }
  if (several(head)) {
    out += ',';
    put_field(out, head.categories[rec.category].name);
  }
  out += '\n';
}

}  // namespace archive
