// What a run is asked to do, built once from the options and not changed
// while the run goes on: the program, the tests and the fuzz targets all
// build theirs with make_request().
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "contact.hpp"
#include "convert/dialect.hpp"

namespace run {

inline constexpr std::uint64_t kSpacing = 1 << 19;

// The options of a run, as the command line gives them.
struct Options {
  bool standard = false;                                   // -s
  bool header = false;                                     // -h
  std::optional<std::string> category;                     // -c, as given (UTF-8 with -e or -a)
  std::optional<char> sep;                                 // -d
  bool keep_rest = true;                                   // not -n
  bool finding = false;                                    // -a (with -s -h)
  bool vcard = false;                                      // -V
  std::optional<std::string> charset;                      // -e
  std::size_t threads = 1;                                 // -j, 1 or more
  std::uint64_t spacing = kSpacing;                        // between checkpoints
  const contact::CodePage* page = &contact::kWindows1252;  // -t
};

struct Request {
  convert::Rules rules;
  bool find_charset = false;  // -a: unless the source names its character set
  bool find_dialect = false;  // -a: a file of cards is read as vCard
  // The input's character set, where it is given (a file of cards is
  // UTF-8 unless it is said to be in another set).
  std::optional<std::string> charset;
  // The run's own category entry, in the archive's code page; none: Unfiled.
  std::optional<std::string> category;
  std::size_t threads = 1;
  std::uint64_t spacing = kSpacing;
};

// The request the options make, or the failure: a character set no decoder
// reads, a category that is no UTF-8 text or too long for the archive.
Request make_request(const Options& o);

}  // namespace run
