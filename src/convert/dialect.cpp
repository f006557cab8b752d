/*
 * Maps a run's rules to the reader that carries them out; make_dialect() goes by rules.kind alone,
 * so what kind_of_list() finds takes effect only once it is stored there.
 */
#include "convert/dialect.hpp"

#include "vcard/reader.hpp"

namespace convert {

// These factories are declared in no header: a signature changed where one is defined must change
// here too, or linking fails.
std::unique_ptr<Dialect> make_plain(const Rules& rules, std::string_view category);
std::unique_ptr<Dialect> make_standard(const Rules& rules, std::string_view category, bool decoded);
std::unique_ptr<Dialect> make_vcard(const Rules& rules, std::string_view category,
                                    std::string_view charset);

std::unique_ptr<Dialect> make_dialect(const Rules& rules, std::string_view category, bool decoded,
                                      std::string_view charset) {
  switch (rules.kind) {
    case Kind::Plain: return make_plain(rules, category);
    case Kind::Standard: return make_standard(rules, category, decoded);
    // Only cards use `charset`; the literal outlives the call, so a view of it stays valid.
    case Kind::VCard: return make_vcard(rules, category, charset.empty() ? "UTF-8" : charset);
  }
  return nullptr;
}

Kind kind_of_list(std::string_view start, Kind asked) {
  // An asked VCard stays VCard even where the start does not look like cards.
  return vcard::looks_like_cards(start) ? Kind::VCard : asked;
}

}  // namespace convert
