// Finding the character set of a list that does not say it: by its
// byte-order mark, by being valid UTF-8 throughout, or else from a sample of
// its lines that hold bytes of 0x80 and above.
//
// A sample is read as Windows-1252 unless that reading is implausible for
// names and addresses; then as the set that libuchardet names, or a
// sibling of it that reads plausibly (see kSiblings in detect.cpp). A
// reading is implausible if it has
//   - bytes the set leaves undefined, or C1 control characters;
//   - a symbol with a letter right before and right after it (Polish "ł"
//     read as Windows-1252 is "³": "Wroc³aw"), but a guillemet;
//   - a line, corner or shade of a DOS screen (Polish "ł" read as IBM852
//     is "│");
//   - a word of three or more letters that are all accented Latin letters,
//     as Cyrillic and Greek read as a Latin set give ("Èâàí");
//   - "ì" or "ù" with a letter after it: the languages of Windows-1252 write
//     them at the end of a word only, where Czech "ě" and "ů", read as
//     Windows-1252, stand anywhere ("Vojtìch").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace csv {

// The character set (an iconv name) that the byte-order mark at the start of
// `first` (its first four bytes, or all there are) gives, if there is one.
std::optional<std::string_view> charset_of_mark(std::string_view first);

// Checks UTF-8 as it comes, in pieces cut anywhere: well-formed sequences
// only (no overlong forms, no surrogates, nothing above U+10FFFF), as the
// decoder reads them.
class Utf8Check {
 public:
  // False once the bytes so far are not the start of a UTF-8 text.
  bool add(std::string_view bytes);
  // Whether the bytes so far are a whole UTF-8 text.
  bool whole() const { return valid_ && pending_ == 0; }

 private:
  bool valid_ = true;
  std::uint8_t pending_ = 0;               // continuation bytes still to come
  std::uint8_t low_ = 0x80, high_ = 0xBF;  // the range of the next one
};

// The lines of an input that hold a byte of 0x80 or above, up to a limit,
// from pieces of the input cut anywhere.
class HighLines {
 public:
  static constexpr std::size_t kMost = 1 << 20;
  void add(std::string_view bytes);
  bool full() const { return sample_.size() >= kMost; }
  // The lines, each ending in a line feed but maybe the last.
  std::string take();

 private:
  void end_line();
  std::string sample_;
  std::string line_;  // so far, at most what the sample has room for
  bool high_ = false;
};

// How a set was chosen for a sample.
enum class Chosen : std::uint8_t {
  Detected,  // it reads the sample plausibly, or libuchardet names it
  Default,   // nothing plausible, and libuchardet names no set iconv knows
};

struct ChosenCharset {
  std::string name;  // as iconv knows it
  Chosen how = Chosen::Detected;
};

ChosenCharset choose_charset(std::string_view sample);

// Whether `sample` read in `charset` looks like names and addresses (see
// above); false too if iconv does not know the set or the sample is not text
// of it. A character cut by the end of the sample is no fault.
bool plausible(std::string_view sample, const std::string& charset);

// What libuchardet names for `sample` (upper case, as it writes them), or
// an empty string.
std::string uchardet_guess(std::string_view sample);

}  // namespace csv
