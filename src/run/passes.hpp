// A whole run: the counting pass (run/count.hpp, run/chunks.cpp), then the
// conversion of the stretches between its checkpoints (run/stretches.hpp),
// or both at once where the output can be written at an offset; with -a,
// taken again in the character set found if the input is not UTF-8 after
// all. Nothing here knows one dialect from another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/dialect.hpp"
#include "csv/names.hpp"
#include "run/count.hpp"
#include "run/destination.hpp"
#include "run/facts.hpp"
#include "run/input.hpp"
#include "run/request.hpp"
#include "run/stretches.hpp"

namespace run {

// A whole run of a counting reader `in`: counts the input and writes its
// archive. With several threads and an output that can be written at an
// offset, the stretches are converted and written while the counting pass
// goes on, the header last; if the run fails, the output is emptied.
// Returns what the records put in their notes; none where the input read
// as UTF-8 on a guess is not UTF-8 after all, with nothing written.
std::optional<csv::NoteTally> convert_input(const Source& src, Reader& in, Learnt& learnt,
                                            const Request& request, const Destination& dest);

// How the character set of a run with -a was chosen.
enum class CharsetFrom : std::uint8_t {
  Option,    // -e
  Mark,      // the byte-order mark
  Utf8,      // the input is UTF-8 throughout
  Detected,  // from the lines with bytes of 0x80 and above
  Default,   // nothing else fits
};

struct FoundCharset {
  std::string name;
  CharsetFrom from = CharsetFrom::Option;
};

// What a whole run returns: the character set read and how it was chosen,
// the dialect read, what the head and the count learnt, and what the
// records put in their notes.
struct Ran {
  FoundCharset charset;
  convert::Kind kind = convert::Kind::Plain;
  HeadFacts head;
  CountFacts count;
  csv::NoteTally tally;
};

// A whole run, as the program makes it: the input counted and converted
// into `dest`, then checked to be unchanged. With request.find_charset, the
// input's character set is found first, unless the source names it: the
// byte-order mark's, else UTF-8 if the input is UTF-8 throughout, else the
// one its lines with bytes of 0x80 and above show. The counting pass reads
// without a mark as UTF-8 until it finds text that is not, and is then
// taken again in the set found; no record is written before the set is
// settled. With request.find_dialect a file of cards is read as vCard.
Ran convert_list(Source& src, const Request& request, const Destination& dest);

}  // namespace run
