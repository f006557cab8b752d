// A file of cards read by a card reader as a run feeds one: the input in a
// padded frame, given a refill at a time at the cuts chosen; all a reader
// says of it written out, so that two readers can be compared byte for
// byte. Used by the tests and the vCard fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "csv/columns.hpp"
#include "vcard/fields.hpp"
#include "vcard/reader.hpp"

namespace card_reads {

inline void add_field(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += ':';
  out += text;
}

// Everything a card holds, each text with its length before it.
inline std::string shown(const vcard::Card& c) {
  std::string s = "card " + std::to_string(c.line) + " skipped " + std::to_string(c.skipped) +
                  " dropped " + std::to_string(c.dropped) + " kinds " + c.kinds.to_string();
  for (const std::size_t p : c.pooled) s += " " + std::to_string(p);
  for (const vcard::Property& p : c.taken()) {
    s += "\n  " + std::to_string(p.line) + " kind " + std::to_string(p.kind) +
         (p.decoded ? " decoded " : " ");
    add_field(s, p.group);
    add_field(s, p.name);
    for (const vcard::Param& param : p.params) {
      s += " ;";
      add_field(s, param.name);
      for (const std::string& v : param.values) {
        s += ",";
        add_field(s, v);
      }
    }
    s += " = ";
    add_field(s, p.value);
  }
  return s + "\n";
}

struct Options {
  bool count = false;              // read as the counting pass does
  bool middle = false;             // started in the middle of a file
  bool no_card = false;            // given no card to fill
  std::uint64_t* whole = nullptr;  // adds the cards a fast reader read in one go
};

// What `Reader` reads of `file`, fed at the `cuts` in turn (the last one
// repeated; 0 stands for 1): each card, how it ends, the lines it counted.
template <class Reader>
std::string read_all(std::string_view file, std::span<const std::size_t> cuts, Options o = {}) {
  // Whatever lies past the input is read as bytes that mean most.
  std::string frame(file);
  for (std::size_t i = 0; i < csv::kLinePadding; ++i) frame += "\r\n:\"; \t="[i % 8];
  Reader r(vcard::classify);
  if (o.count) r.keep_only(vcard::read_in_count);
  if (o.middle) r.start_in_middle();
  vcard::Card card;
  std::string out;
  std::size_t beg = 0, end = 0, turn = 0;
  const auto refill = [&] {
    const std::size_t cut = cuts.empty() ? file.size() : cuts[std::min(turn++, cuts.size() - 1)];
    end = std::min(file.size(), end + std::max<std::size_t>(cut, 1));
  };
  refill();
  for (;;) {
    std::size_t used = 0;
    const bool eof = end == file.size();
    const csv::Step step =
        r.next({frame.data() + beg, end - beg}, eof, used, o.no_card ? nullptr : &card);
    if (used > end - beg) return out + "used past the input\n";
    beg += used;
    if (step == csv::Step::Record) {
      out += o.no_card ? "card\n" : shown(card);
      if (!r.between_cards()) out += "not between cards after one\n";
      continue;
    }
    if (step == csv::Step::More) {
      if (eof) return out + "more at the end\n";
      refill();
      continue;
    }
    if constexpr (requires { r.whole; })
      if (o.whole) *o.whole += r.whole;
    out += step == csv::Step::End ? "end"
                                  : "error " + std::to_string(static_cast<int>(r.error)) + " on " +
                                        std::to_string(r.error_line);
    return out + " at line " + std::to_string(r.line) + ", " + std::to_string(r.lines_outside) +
           " outside\n";
  }
}

}  // namespace card_reads
