// A whole run of the program's own entry, over a list held in memory and
// into memory: what the tests and the fuzz targets convert with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/dialect.hpp"
#include "run/input.hpp"
#include "run/passes.hpp"

namespace memory_run {

// The options of a run, as the command line gives them.
struct Options {
  bool standard = false;                  // -s
  bool header = false;                    // -h
  std::optional<std::string> category;    // -c
  std::optional<char> sep;                // -d
  bool keep_rest = true;                  // not -n
  bool finding = false;                   // -a (with -s -h)
  bool vcard = false;                     // -V
  std::optional<std::string> charset;     // -e
  std::size_t threads = 1;                // -j
  std::uint64_t spacing = run::kSpacing;  // between checkpoints
};

struct Converted {
  std::string bytes;                // the archive, or what a failed run left
  std::optional<run::Error> error;  // why the run failed
  run::Job job;                     // what the counting pass learnt
  run::FoundCharset charset;
  bool ok() const { return !error.has_value(); }
};

inline run::Job job_of(const Options& o) {
  run::Job job;
  job.rules.kind = o.vcard      ? convert::Kind::VCard
                   : o.standard ? convert::Kind::Standard
                                : convert::Kind::Plain;
  job.rules.header = o.header;
  job.rules.sep = o.sep.value_or(',');
  job.rules.sep_given = o.sep.has_value();
  job.rules.keep_rest = o.keep_rest;
  job.rules.find_sep = o.finding;
  job.find_charset = o.finding;
  job.find_dialect = o.finding;
  return job;
}

// The run of `input` (named "list.csv" in its errors).
inline Converted convert(std::string_view input, const Options& o = {}) {
  Converted c;
  c.job = job_of(o);
  std::vector<std::uint8_t> out;
  run::Source src;
  try {
    run::open_memory(src, input, "list.csv", o.charset);
    std::optional<std::string_view> category;
    if (o.category) category = *o.category;
    c.charset =
        run::convert_list(src, c.job, category, o.threads, run::memory_destination(out), o.spacing);
  } catch (const run::Failure& f) {
    c.error = f.error;
  }
  run::close_source(src);
  c.bytes.assign(out.begin(), out.end());
  return c;
}

}  // namespace memory_run
