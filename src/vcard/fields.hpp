// What a vCard's properties give a contact: its names, company and title,
// its phones and e-mails in the labelled slots, one address, the note with
// whatever has no field of its own, and its categories. The properties and
// what each feeds are one table (kProperties in fields.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "builder.hpp"
#include "contact.hpp"
#include "csv/decode.hpp"
#include "csv/names.hpp"
#include "vcard/reader.hpp"

namespace vcard {

// What a card's properties feed is told in the lists' own terms.
using csv::DecodeCounts;
using csv::Decoded;
using csv::Decoder;
using csv::DecoderPtr;
using csv::Feeding;
using csv::NoteTally;
using csv::PhoneKind;

// What a reader is to know of a property by its name: its kind is its
// row of the table, plus one (255 for a property the table lacks); its
// lines are passed over unread for photos, keys and what only machines
// read (UID, REV, PRODID...).
CardReader::Kind classify(std::string_view name);
bool passed_over(std::string_view name);
// Whether a count reads a property of this kind whole: the categories, and
// the version, by which encoded values are read.
bool read_in_count(std::uint8_t kind);

// The table's row of a property (upper case), or nothing if it has none;
// and the rows, by name, that -v shows as a header's columns.
std::optional<std::size_t> property_row(std::string_view name);
std::string_view property_name(std::size_t row);
// Rows for a tally's columns: the table's, the last for any other property.
inline constexpr std::size_t kPropertyRows = 128;

// Which contact fields each of `names` (the properties seen, by name) feeds,
// as a header's columns feed them; column k is names[k - 1].
Feeding property_feeding(std::span<const std::string> names);

// Turns the bytes of values given as quoted-printable or base64 into
// Windows-1252 text: a file's own text comes decoded, but such a value's
// bytes are in the character set its CHARSET= names; in a 2.1 card without
// one, in the file's (`file_charset`); else UTF-8.
class ValueText {
 public:
  explicit ValueText(std::string file_charset,
                     const contact::CodePage& page = contact::kWindows1252)
      : file_charset_(std::move(file_charset)), page_(&page) {}
  // False if the bytes are not text of the set.
  bool decode(std::string_view bytes, std::string_view charset, std::string& out);
  std::string_view file_charset() const { return file_charset_; }
  const contact::CodePage& page() const { return *page_; }
  // Lets the decoders go (a few MiB each); they are opened again as needed.
  void release() { decoders_.clear(); }
  // The decoders it holds: the last ones used, however many sets the cards
  // name.
  std::size_t held() const { return decoders_.size(); }
  static constexpr std::size_t kMostDecoders = 4;

  std::uint64_t approximated = 0;                // characters without a form in the code page
  std::uint64_t first_line = 0;                  // the line of the property with the first
  std::uint16_t fits = DecodeCounts::kAllPages;  // see DecodeCounts
  std::uint64_t line = 0;                        // of the value being decoded
  std::string decoded;                           // decode_values' own, reused from card to card

 private:
  struct Held {
    std::string name;    // in upper case, as iconv reads names
    DecoderPtr decoder;  // null for a set iconv does not know
    std::uint64_t used = 0;
  };
  Held* find(std::string_view charset);
  std::string file_charset_;
  const contact::CodePage* page_;  // the archive's
  std::vector<Held> decoders_;
  std::uint64_t uses_ = 0;
  // Whether the set last asked about is the archive's own code page.
  std::string page_charset_ = "\n";  // no set's name
  bool is_page_ = false;
};

// A value that is not text of its character set.
struct ValueFault {
  std::uint64_t line = 0;
  std::string charset;
};

// What abadump's own parameters say of a value as written (escaped, in the
// archive's code page), put into it: X-CSVBOOK-BYTES, where the bytes go
// back that a card's UTF-8 text cannot carry (each entry the count of the
// value's bytes since the last, "-", then the bytes in hex; entries that do
// not fit the value leave it as it is); X-CSVBOOK-NAME=NONE, an FN that
// names no one, only the card, and so gives nothing.
void put_own_escapes(Property& p);

// Decodes the card's encoded values (quoted-printable, as the reader left
// them, and base64) into Windows-1252, in place.
std::optional<ValueFault> decode_values(Card& card, ValueText& text);

// What reading a card needs besides the builder (fields.cpp's own).
struct CardScratch;

// A card's contact, its texts in Windows-1252 as the archive takes them:
// views into the card and into what is kept here, valid until the next.
struct CardContact {
  contact::Texts texts;
  contact::Extras extras;
  std::vector<std::string_view> groups;  // CATEGORIES, as named
  // Reused from card to card.
  contact::Builder builder;
  std::shared_ptr<CardScratch> scratch;
  std::string_view category() const {
    return groups.empty() ? std::string_view() : std::string_view(groups[0]);
  }
};

// The categories a card names, in order: the first is its category. As
// views into the card and into `scratch`, whose storage is reused: valid
// until the card or `scratch` is used again. Or copied.
struct GroupScratch {
  std::deque<std::string> texts;  // values unescaped
  std::size_t used = 0;
  std::vector<std::string_view> named;
};
void card_groups(const Card& card, std::vector<std::string_view>& groups,
                 std::span<const std::string> categories, GroupScratch& scratch);
void card_groups(const Card& card, std::vector<std::string>& groups,
                 std::span<const std::string> categories);

// The contact of a card whose values are decoded. A record's category is
// entry k + 1 for categories[k], as for pick_fields. With `keep_rest`,
// values that have no place of their own are added to the note as
// "Label: value" lines.
void card_contact(const Card& card, std::span<const std::string> categories, bool keep_rest,
                  CardContact& out, NoteTally& tally,
                  const contact::CodePage& page = contact::kWindows1252);

}  // namespace vcard
