// The card reader a run uses: a card that lies whole in the buffer given,
// as most do, is read there in one go, its lines found 64 bytes at a time
// by the lists' scanner; any other (one cut by the buffer's end, one with
// a quote or a zero byte where it is rare, a line too long) is read by the
// general CardReader, whose results the fast one gives in every case.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vcard/reader.hpp"

namespace vcard {

class FastCardReader : public CardReader {
 public:
  explicit FastCardReader(Classify classify = nullptr) : CardReader(classify) {}

  // As CardReader::next, but `pending` must lie in a frame: its
  // csv::kLinePadding bytes past the end may be read, whatever they are.
  Step next(std::string_view pending, bool eof, std::size_t& used, Card* card);

  std::uint64_t whole = 0;  // cards read in one go

 private:
  // A content line's head: what its name and parameters say.
  struct Head {
    std::size_t colon = 0;  // from the line's start
    std::size_t name_end = 0;
    std::size_t dot = 0;  // the end of its group, or npos
    Kind kind;
    // Its name as written, blanks around it gone; of up to eight bytes, in
    // upper case in `upper` (else in name_).
    std::string_view name;
    std::array<char, 8> upper{};
    bool quoted = false;            // a quote in its parameters
    bool quoted_printable = false;  // its lines go on after a soft break
    bool encoded = false;           // its parameters name an encoding
    bool decoded = false;           // its value may be quoted-printable
  };
  bool take_card(std::string_view text, bool eof, std::size_t& used, Card* card);
  Kind kind_of(Head& h);
  Kind learn_kind(const Head& h, std::uint64_t key);
  std::string_view upper_name(const Head& h) const;
  bool read_head(std::string_view first, std::size_t colon, Head& h);
  bool room_for(std::uint8_t kind, std::uint8_t pool, std::size_t bytes);
  bool take_property(std::string_view text, const Head& h, std::uint64_t at);
  void name_only(const Head& h, std::uint64_t at);

  // The kinds of names of up to eight bytes, as classify_ gave them.
  struct Known {
    std::uint64_t key = 0;  // the name's bytes, upper case (a name holds no zero byte)
    bool set = false;
    Kind kind;
  };
  static constexpr int kKnownBits = 6;
  std::array<Known, std::size_t{1} << kKnownBits> known_{};
  // A key's slot: the top bits of a multiplicative hash.
  Known& known_at(std::uint64_t key) {
    return known_[(key * 0x9E3779B97F4A7C15u) >> (64 - kKnownBits)];
  }
  Card card_;
  std::string name_;     // of the line being read, upper case, if longer than eight bytes
  std::string joined_;   // a line of several, unfolded
  std::string decoded_;  // a quoted-printable value
};

}  // namespace vcard
