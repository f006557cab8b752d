// A record costs no allocation: a run over a list twice as long makes as
// many allocations, give or take the few of a buffer that grows once more.
// Counted by the build of csvbook whose operator new counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support.hpp"

namespace {

using support::read_file;
using support::TempDir;
using support::write_file;

// A buffer that doubles grows once more for twice the records; a few
// buffers may.
constexpr unsigned long kGrowth = 8;

std::string example(const std::string& name) {
  return read_file(std::string(CSVBOOK_SOURCE_DIR) + "/examples/" + name);
}

// The lines after the first (the header's), which must end in a line break.
std::string body_of(const std::string& list) { return list.substr(list.find('\n') + 1); }

std::string repeated(const std::string& head, const std::string& body, int times) {
  std::string s = head;
  for (int i = 0; i < times; ++i) s += body;
  return s;
}

// Every shipped card, one file after another.
std::string every_card() {
  std::string cards;
  for (const auto& e :
       std::filesystem::directory_iterator(std::string(CSVBOOK_SOURCE_DIR) + "/examples/cards")) {
    cards += read_file(e.path().string());
    if (!cards.ends_with('\n')) cards += "\r\n";
  }
  return cards;
}

unsigned long allocations(const TempDir& dir, std::vector<std::string> args,
                          const std::string& list) {
  write_file(dir.path("in"), list);
  args.insert(args.end(), {"-j", "1", dir.path("in"), dir.path("out.aba")});
  support::RunOptions opts;
  opts.program = CSVBOOK_FAILING_NEW_EXE;
  opts.env = {{"CSVBOOK_NEW_COUNT", dir.path("count")}};
  const support::Result r = support::run_csvbook(args, opts);
  EXPECT_EQ(r.status, 0) << r.err;
  return std::stoul(read_file(dir.path("count")));
}

TEST(Allocations, NoneForEachRecordInAnyMode) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string head, body;  // the list is the head, then the body many times
  };
  const std::string outlook = example("exports/outlook.csv");
  const std::string russian = example("exports/outlook-ru.csv");
  const std::string google = example("exports/google.csv");
  const std::vector<Case> cases = {
      {"the plain list", {}, "", body_of(example("contacts.csv"))},
      {"standard CSV", {"-s"}, "", body_of(outlook)},
      {"a wide export", {"-s", "-h"}, outlook.substr(0, outlook.find('\n') + 1), body_of(outlook)},
      {"a wide export, -n",
       {"-s", "-h", "-n"},
       outlook.substr(0, outlook.find('\n') + 1),
       body_of(outlook)},
      {"an export read as it is", {"-a"}, google.substr(0, google.find('\n') + 1), body_of(google)},
      {"a decoded export", {"-a"}, russian.substr(0, russian.find('\n') + 1), body_of(russian)},
      {"cards", {"-V"}, "", every_card()},
  };
  const TempDir dir;
  for (const Case& c : cases) {
    const unsigned long once = allocations(dir, c.options, repeated(c.head, c.body, 200));
    const unsigned long twice = allocations(dir, c.options, repeated(c.head, c.body, 400));
    EXPECT_LE(twice, once + kGrowth) << c.what << ": " << once << " allocations, then " << twice;
  }
}

}  // namespace
