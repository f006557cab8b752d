// A whole run of the program's own entry, over a list held in memory and
// into memory: what the tests and the fuzz targets convert with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/destination.hpp"
#include "run/input.hpp"
#include "run/passes.hpp"
#include "run/request.hpp"

namespace memory_run {

// The options of a run, as the command line gives them.
using Options = run::Options;

struct Converted {
  std::string bytes;                // the archive, or what a failed run left
  std::optional<run::Error> error;  // why the run failed
  run::Ran ran;                     // what the run returned
  bool ok() const { return !error.has_value(); }
};

// The run of `input` (named "list.csv" in its errors), with the request
// the program makes of the same options.
inline Converted convert(std::string_view input, const Options& o = {}) {
  Converted c;
  std::vector<std::uint8_t> out;
  run::Source src;
  try {
    const run::Request request = run::make_request(o);
    c.ran.kind = request.rules.kind;
    run::open_memory(src, input, "list.csv", request.charset);
    c.ran = run::convert_list(src, request, run::memory_destination(out));
  } catch (const run::Failure& f) {
    c.error = f.error;
  }
  run::close_source(src);
  c.bytes.assign(out.begin(), out.end());
  return c;
}

}  // namespace memory_run
