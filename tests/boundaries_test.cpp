// Cases at the edges of limits and counts, one each, that a slip by one
// would pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"

namespace {

using support::read_file;
using support::run_csvbook;
using support::write_file;

const std::string kGolden = std::string(CSVBOOK_SOURCE_DIR) + "/tests/golden/contacts.aba";

struct Dumped {
  int status = -1;
  std::string err;
};

Dumped abadump(const std::string& path, const support::TempDir& dir) {
  const std::string command =
      std::string(ABADUMP_EXE) + " '" + path + "' > /dev/null 2> " + dir.path("err");
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(dir.path("err"))};
}

// An archive cut inside a record, and one cut just after a string (its
// first, which ends at byte 23): the message names the byte where it ends.
TEST(Boundaries, AbadumpNamesTheByteWhereAnArchiveIsCut) {
  const support::TempDir dir;
  const std::string golden = read_file(kGolden);
  for (const std::size_t cut : {std::size_t{202}, std::size_t{23}}) {
    const std::string path = dir.path("cut.aba");
    write_file(path, golden.substr(0, cut));
    const Dumped d = abadump(path, dir);
    EXPECT_EQ(d.status, 1);
    EXPECT_EQ(d.err, "abadump: " + path + ": cut short at byte " + std::to_string(cut) + "\n");
  }
  write_file(dir.path("cut.aba"), golden.substr(0, 22));  // one byte short of that string
  EXPECT_EQ(
      abadump(dir.path("cut.aba"), dir).err,
      "abadump: " + dir.path("cut.aba") + ": a string runs past the end of the file at byte 4\n");
}

TEST(Boundaries, StandardCsvCounts) {
  const support::TempDir dir;
  const std::string in = dir.path("in.csv");
  const std::string out = dir.path("out.aba");
  const struct {
    std::vector<std::string> options;
    std::string input;
    int status;
    std::string message;  // IN stands for the input's path
  } cases[] = {
      // CRLF after a lone LF: three records, none of them empty.
      {{"-v", "-s"},
       "a\nb\r\nc\r\n",
       0,
       "csvbook: 3 contacts written to OUT (category Unfiled), 0 empty records skipped\n"},
      // A field of 65,536 bytes in the second record, not the first.
      {{"-s"},
       "a,b\nc," + std::string(65536, 'x') + "\n",
       1,
       "csvbook: IN:2: field longer than 65535 bytes\n"},
      {{"-s"}, "a,b\nc," + std::string(65535, 'x') + "\n", 0, ""},
      // A name of 258 bytes whose first 256 would read as "First Name":
      // it names nothing, though the map has room for it.
      {{"-v", "-s", "-h"},
       "Last Name,First Name" + std::string(247, ' ') + "x\nBerg,Ann\n",
       0,
       "csvbook: name <- \"Last Name\"\n"
       // -v shows the name's first 256 bytes.
       "csvbook: these columns feed nothing: \"First Name" +
           std::string(246, ' ') +
           "\"\n"
           "csvbook: 0 values kept in the notes, from 0 columns\n"
           "csvbook: 1 contacts written to OUT (category Unfiled), 0 empty records skipped\n"},
  };
  for (const auto& c : cases) {
    write_file(in, c.input);
    std::vector<std::string> args = c.options;
    args.push_back(in);
    args.push_back(out);
    const support::Result r = run_csvbook(args);
    EXPECT_EQ(r.status, c.status) << c.input.substr(0, 40);
    std::string expected = c.message;
    for (const auto& [name, path] : {std::pair<std::string, std::string>{"IN", in}, {"OUT", out}})
      // On from past each path put in, which may itself hold "IN" or "OUT"
      // (a temporary directory's random name).
      for (std::size_t at = expected.find(name); at != std::string::npos;
           at = expected.find(name, at + path.size()))
        expected.replace(at, name.size(), path);
    EXPECT_EQ(r.out, expected) << c.input.substr(0, 40);
  }
}

// On one processor, a run starts no thread by default: under a limit that
// lets none start, it still succeeds, where on all of them it fails.
TEST(Boundaries, TheDefaultThreadCountFollowsTheAffinity) {
  SKIP_WHERE_SANITIZED();
  const support::TempDir dir;
  support::write_long_list(dir.path("in.csv"));
  support::RunOptions limited = support::no_room_for_threads();
  limited.one_cpu = true;
  EXPECT_EQ(run_csvbook({dir.path("in.csv"), dir.path("out.aba")}, limited).status, 0);
  limited.one_cpu = false;
  if (run_csvbook({"-j", "2", dir.path("in.csv"), dir.path("out.aba")}, limited).status != 1)
    GTEST_SKIP() << "this machine starts a thread under the limit";
}

// -j asks for threads, but a run starts no more than there are processors:
// on one, -j 256 starts none, so a limit that lets none start does not fail
// it; on all of them, it writes the one thread's archive.
TEST(Boundaries, NoMoreThreadsThanProcessors) {
  SKIP_WHERE_SANITIZED();
  const support::TempDir dir;
  support::write_long_list(dir.path("in.csv"));
  ASSERT_EQ(run_csvbook({"-j", "1", dir.path("in.csv"), dir.path("one.aba")}).status, 0);
  const std::string one = support::read_file(dir.path("one.aba"));
  support::RunOptions limited = support::no_room_for_threads();
  limited.one_cpu = true;
  for (const std::string j : {"2", "16", "256"}) {
    for (const bool on_one : {true, false}) {
      std::filesystem::remove(dir.path("many.aba"));
      const support::Result r = run_csvbook({"-j", j, dir.path("in.csv"), dir.path("many.aba")},
                                            on_one ? limited : support::RunOptions{});
      EXPECT_EQ(r.status, 0) << "-j " << j << (on_one ? " on one processor: " : ": ") << r.out;
      EXPECT_TRUE(support::same_bytes(support::read_file(dir.path("many.aba")), one)) << j;
    }
  }
}

}  // namespace
