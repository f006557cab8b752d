#include "convert/dialect.hpp"

namespace convert {

std::unique_ptr<Dialect> make_plain(const Rules& rules, std::string_view category);
std::unique_ptr<Dialect> make_standard(const Rules& rules, std::string_view category, bool decoded);

std::unique_ptr<Dialect> make_dialect(const Rules& rules, std::string_view category, bool decoded) {
  switch (rules.kind) {
    case Kind::Plain: return make_plain(rules, category);
    case Kind::Standard: return make_standard(rules, category, decoded);
  }
  return nullptr;
}

}  // namespace convert
