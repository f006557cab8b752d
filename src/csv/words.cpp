#include "csv/words.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "csv/columns.hpp"

namespace csv {

namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string joined(const std::vector<std::string>& words, std::size_t from, std::size_t count) {
  std::string key = words[from];
  for (std::size_t i = from + 1; i < from + count; ++i) key.append(1, ' ').append(words[i]);
  return key;
}

bool all_digits(std::string_view word) {
  return !word.empty() &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

enum class CharClass { Separator, Letter, Digit };

CharClass char_class(utf8proc_int32_t c) {
  switch (utf8proc_category(c)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO: return CharClass::Letter;
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO: return CharClass::Digit;
    default: return CharClass::Separator;
  }
}

// Letters that no decomposition takes to a letter of the Latin alphabet,
// folded as the conversion to Windows-1252 approximates them: a header read
// in Windows-1252 reads "Telefon służbowy" as "Telefon sluzbowy".
constexpr std::pair<std::string_view, std::string_view> kBaseLetters[] = {
    {"ł", "l"}, {"đ", "d"}, {"ı", "i"}, {"ħ", "h"}, {"ŧ", "t"}, {"ŋ", "n"},
};

std::string base_letters(std::string folded) {
  // All of them are two bytes led by 0xC4 or 0xC5.
  if (folded.find_first_of("\xC4\xC5") == std::string::npos) return folded;
  for (const auto& [letter, base] : kBaseLetters)
    for (std::size_t at = 0; (at = folded.find(letter, at)) != std::string::npos; at += base.size())
      folded.replace(at, letter.size(), base);
  return folded;
}

bool is_upper(utf8proc_int32_t c) { return utf8proc_category(c) == UTF8PROC_CATEGORY_LU; }
bool is_lower(utf8proc_int32_t c) { return utf8proc_category(c) == UTF8PROC_CATEGORY_LL; }

}  // namespace

std::string spaced_at_case(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size() + 8);
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  auto left = static_cast<utf8proc_ssize_t>(utf8.size());
  // The letter before this one, and the one before it.
  utf8proc_int32_t before = 0;
  utf8proc_int32_t last = 0;
  std::size_t last_at = 0;  // where `last` starts in `out`
  while (left > 0) {
    utf8proc_int32_t c = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(p, left, &c);
    if (n <= 0) return std::string(utf8);
    // "firstName": a word starts at a capital after a small letter;
    // "ZIPCode": and at the last capital of a run that a small letter ends.
    if (is_lower(c) && is_upper(last) && is_upper(before)) out.insert(last_at, 1, ' ');
    if (is_upper(c) && is_lower(last)) out += ' ';
    last_at = out.size();
    out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
    before = last;
    last = c;
    p += n;
    left -= n;
  }
  return out;
}

std::string fold(std::string_view utf8) {
  if (is_ascii(utf8)) {
    // NFKD and case folding leave ASCII as its lower case.
    return ascii_lowered(utf8);
  }
  utf8proc_uint8_t* out = nullptr;
  const auto options = static_cast<utf8proc_option_t>(UTF8PROC_COMPAT | UTF8PROC_DECOMPOSE |
                                                      UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK);
  const utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                   static_cast<utf8proc_ssize_t>(utf8.size()), &out, options);
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(out, &std::free);
  if (n < 0) return {};
  return base_letters({reinterpret_cast<const char*>(out), static_cast<std::size_t>(n)});
}

std::vector<std::string> split_words(std::string_view folded) {
  std::vector<std::string> words;
  CharClass last = CharClass::Separator;
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(folded.data());
  auto left = static_cast<utf8proc_ssize_t>(folded.size());
  while (left > 0) {
    utf8proc_int32_t c = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(p, left, &c);
    if (n <= 0) break;
    const CharClass now = char_class(c);
    if (now != CharClass::Separator) {
      if (now != last) words.emplace_back();
      words.back().append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
    }
    last = now;
    p += n;
    left -= n;
  }
  return words;
}

Vocabulary::Vocabulary() {
  for (const VocabularyRow& row : vocabulary_rows()) {
    const Meaning meaning{row.what, row.owner, row.alone};
    for (std::size_t at = 0; at <= row.words.size();) {
      std::size_t bar = row.words.find('|', at);
      if (bar == std::string_view::npos) bar = row.words.size();
      const std::vector<std::string> words = split_words(fold(row.words.substr(at, bar - at)));
      at = bar + 1;
      if (words.empty()) continue;
      std::size_t& longest = longest_from_[words[0]];
      longest = std::max(longest, words.size());
      const auto [it, added] = phrases_.emplace(joined(words, 0, words.size()), meaning);
      if (!added && !(it->second == meaning)) conflicts_.push_back(it->first);
    }
  }
}

std::optional<Reading> Vocabulary::read(std::string_view name) const {
  // A number is no word of a phrase: "E-mail 2 Display Name" is the phrase
  // "e-mail display name" of the second e-mail, not an e-mail and a name.
  std::vector<std::string> words = split_words(fold(spaced_at_case(name)));
  Reading r;
  std::erase_if(words, [&](const std::string& word) {
    if (!all_digits(word)) return false;
    if (r.ordinal == 0 && word.size() <= 6)
      r.ordinal = static_cast<std::uint32_t>(std::stoul(word));
    return true;
  });
  Concept alone = Concept::None;
  for (std::size_t i = 0; i < words.size();) {
    // The longest phrase that starts here.
    const auto first = longest_from_.find(words[i]);
    if (first == longest_from_.end()) return std::nullopt;
    const Meaning* m = nullptr;
    std::size_t length = std::min(first->second, words.size() - i);
    for (; length > 0; --length) {
      const auto it = phrases_.find(joined(words, i, length));
      if (it == phrases_.end()) continue;
      m = &it->second;
      break;
    }
    if (m == nullptr) return std::nullopt;
    i += length;
    if (r.owner == Owner::None) r.owner = m->owner;
    if (m->what == Concept::None) continue;
    if (m->alone) {
      if (alone == Concept::None) alone = m->what;
    } else if (r.what == Concept::None || m->what < r.what) {
      r.what = m->what;
    }
  }
  if (r.what == Concept::None) r.what = alone;
  if (r.what == Concept::None || r.what == Concept::Ignored) return std::nullopt;
  // A contact has one private flag: a numbered "private" is some other
  // field ("Özel 1", the Turkish mail client's first custom field), and its
  // values are kept in the note rather than read as the flag.
  if (r.what == Concept::Private && r.ordinal != 0) return std::nullopt;
  return r;
}

bool is_utf8(std::string_view text) {
  if (is_ascii(text)) return true;
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  auto left = static_cast<utf8proc_ssize_t>(text.size());
  while (left > 0) {
    utf8proc_int32_t c = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(p, left, &c);
    if (n <= 0 || c < 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

}  // namespace csv
