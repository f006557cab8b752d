// Where the archive and the messages go: never into each other; a file is
// replaced only by a whole archive; a failure to start a thread or to print
// is a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support.hpp"

namespace {

using support::read_file;
using support::run_csvbook;
using support::write_file;

const std::string kExamples = std::string(CSVBOOK_SOURCE_DIR) + "/examples/";

TEST(Output, MessagesNeverMixWithTheArchive) {
  const std::string golden =
      read_file(std::string(CSVBOOK_SOURCE_DIR) + "/tests/golden/contacts.aba");
  const std::string in = kExamples + "contacts.csv";
  for (const std::string out : {"/dev/stdout", "/proc/self/fd/1"}) {
    const support::Result r = run_csvbook({"-v", in, out});
    EXPECT_EQ(r.status, 0) << out;
    EXPECT_TRUE(support::same_bytes(r.out, golden)) << out;
    EXPECT_EQ(r.err, "csvbook: 12 contacts written to " + out + " (category Unfiled)\n");
  }

  // Through a pipe, with the approximations of -e.
  const support::TempDir dir;
  write_file(dir.path("in.csv"), "Łukasz,Wąsik\nAnn,Berg\n");
  ASSERT_EQ(run_csvbook({"-e", "UTF-8", dir.path("in.csv"), dir.path("file.aba")}).status, 0);
  support::RunOptions piped;
  piped.out_pipe = true;
  const support::Result r = run_csvbook({"-e", "UTF-8", dir.path("in.csv"), "/dev/stdout"}, piped);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(support::same_bytes(r.out, read_file(dir.path("file.aba"))));
  EXPECT_EQ(r.err, "csvbook: " + dir.path("in.csv") +
                       ": 2 characters have no Windows-1252 form and were approximated (the first "
                       "on line 1)\n");
}

TEST(Output, AMessageThatCannotBeWrittenIsAFailure) {
  const support::TempDir dir;
  support::RunOptions full;
  full.out_path = "/dev/full";
  const support::Result r =
      run_csvbook({"-v", kExamples + "contacts.csv", dir.path("out.aba")}, full);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "csvbook: can't write standard output\n");
  EXPECT_EQ(read_file(dir.path("out.aba")),
            read_file(std::string(CSVBOOK_SOURCE_DIR) + "/tests/golden/contacts.aba"));
  // Without a message there is nothing to lose.
  EXPECT_EQ(run_csvbook({kExamples + "contacts.csv", dir.path("out.aba")}, full).status, 0);
}

// No thread can start: the run fails, to a file and to standard output.
TEST(Output, AThreadThatCannotStart) {
  SKIP_WHERE_SANITIZED();
  if (std::thread::hardware_concurrency() < 2)
    GTEST_SKIP() << "on one processor a run starts no thread";
  const support::TempDir dir;
  support::write_long_list(dir.path("in.csv"));
  support::RunOptions limited = support::no_room_for_threads();
  for (const std::string& out : {dir.path("out.aba"), std::string("-")}) {
    limited.out_pipe = out == "-";
    const support::Result r = run_csvbook({"-j", "8", dir.path("in.csv"), out}, limited);
    EXPECT_EQ(r.status, 1) << out;
    const std::string message = "csvbook: can't start a thread: Resource temporarily unavailable\n";
    EXPECT_EQ(out == "-" ? r.err : r.out, message) << out;
  }
  EXPECT_EQ(read_file(dir.path("out.aba")), "");
}

std::set<std::string> names_in(const support::TempDir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path("")))
    names.insert(e.path().filename().string());
  return names;
}

const std::string kGolden = std::string(CSVBOOK_SOURCE_DIR) + "/tests/golden/contacts.aba";

// A run that fails once the output is open leaves the path holding an empty
// file, and no temporary file; one that fails before leaves the old archive.
TEST(Output, AFailedRunLeavesAnEmptyFile) {
  const support::TempDir dir;
  const std::string out = dir.path("out.aba");
  write_file(dir.path("bad.csv"), "First Name,Notes\nAnn,\"never closed\n");
  write_file(dir.path("big.csv"), std::string(300000, 'x') + "\n");
  const struct {
    std::vector<std::string> args;
    long size_limit;
    std::string message;
    std::string left;  // "old" or ""
  } cases[] = {
      {{"-s", "-h", dir.path("bad.csv"), out},
       0,
       "csvbook: " + dir.path("bad.csv") + ":2: unterminated quoted field\n",
       ""},
      {{"-j", "1", dir.path("big.csv"), out},
       4096,
       "csvbook: can't write output file " + out + "\n",
       ""},
      {{dir.path("missing.csv"), out},
       0,
       "csvbook: can't open input file " + dir.path("missing.csv") + "\n",
       "old"},
      {{"-c", std::string(70000, 'c'), dir.path("bad.csv"), out},
       0,
       "csvbook: category too long\n",
       "old"},
  };
  for (const auto& c : cases) {
    write_file(out, "old");
    support::RunOptions opts;
    opts.file_size_limit = c.size_limit;
    const support::Result r = run_csvbook(c.args, opts);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.message);
    EXPECT_EQ(read_file(out), c.left) << c.message;
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"bad.csv", "big.csv", "out.aba"}));
  }
  // Created if need be.
  std::filesystem::remove(out);
  EXPECT_EQ(run_csvbook({"-s", "-h", dir.path("bad.csv"), out}).status, 1);
  EXPECT_TRUE(support::exists(out));
  EXPECT_EQ(read_file(out), "");
}

// Interrupted, a run removes its temporary file, leaves the previous archive
// as it was, and ends as the signal ends a process.
TEST(Output, ASignalLeavesThePreviousArchive) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    const support::TempDir dir;
    const std::string out = dir.path("out.aba");
    write_file(out, "the previous archive");
    support::RunOptions opts;
    opts.input = "Berg,Anna\nNilsen,Ole\n";  // and then nothing, until the signal
    opts.signal_after = std::make_pair(sig, 200);
    const support::Result r = run_csvbook({"-", out}, opts);
    EXPECT_EQ(r.signal, sig);
    EXPECT_EQ(read_file(out), "the previous archive") << sig;
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"out.aba"})) << sig;
  }
}

// The archive replaces the file a symlink points to, which keeps its
// permission bits; a new file takes a new file's.
TEST(Output, ASymlinkKeepsPointingAtTheArchive) {
  const support::TempDir dir;
  std::filesystem::create_directory(dir.path("sub"));
  const std::string target = dir.path("sub/target.aba");
  write_file(target, "old");
  ::chmod(target.c_str(), 0640);
  std::filesystem::create_symlink("sub/target.aba", dir.path("link.aba"));
  std::filesystem::create_symlink("sub/new.aba", dir.path("dangling.aba"));
  const std::string in = kExamples + "contacts.csv";
  ASSERT_EQ(run_csvbook({in, dir.path("link.aba")}).status, 0);
  ASSERT_EQ(run_csvbook({in, dir.path("dangling.aba")}).status, 0);
  ASSERT_EQ(run_csvbook({in, dir.path("plain.aba")}).status, 0);
  for (const std::string name : {"link.aba", "dangling.aba"})
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path(name))) << name;
  EXPECT_TRUE(support::same_bytes(read_file(target), read_file(kGolden)));
  EXPECT_TRUE(support::same_bytes(read_file(dir.path("sub/new.aba")), read_file(kGolden)));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_EQ(::stat(dir.path("plain.aba").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"sub", "link.aba", "dangling.aba", "plain.aba"}));
}

// The input read through a pipe from the very file the archive replaces is
// read whole first.
TEST(Output, APipedInputCanBeTheFileItReplaces) {
  const support::TempDir dir;
  std::string list;
  for (int i = 0; list.size() < (5 << 20); ++i) list += "Berg" + std::to_string(i) + ",Anna\n";
  write_file(dir.path("p.csv"), list);
  write_file(dir.path("copy.csv"), list);
  ASSERT_EQ(run_csvbook({dir.path("copy.csv"), dir.path("expected.aba")}).status, 0);
  const std::string command =
      "cat " + dir.path("p.csv") + " | " + CSVBOOK_EXE + " -j 8 - " + dir.path("p.csv");
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(
      support::same_bytes(read_file(dir.path("p.csv")), read_file(dir.path("expected.aba"))));
}

// -v on a header of a million columns: a few lines, in bounded memory.
TEST(Output, VerboseOnAWideHeaderIsBounded) {
  const support::TempDir dir;
  const std::size_t width = 1000000;
  std::string list = "First Name";
  for (std::size_t c = 2; c <= width; ++c) list += ",col" + std::to_string(c);
  list += "\nAnn" + std::string(width - 1, ',') + "\n";
  write_file(dir.path("wide.csv"), list);
  const support::Result r =
      run_csvbook({"-s", "-h", "-v", dir.path("wide.csv"), dir.path("out.aba")});
  ASSERT_EQ(r.status, 0);
  EXPECT_LT(r.out.size(), 16384u);
  const std::string idle = "csvbook: these columns feed nothing: ";
  const std::size_t at = r.out.find(idle);
  ASSERT_NE(at, std::string::npos) << r.out.substr(0, 1000);
  const std::string line = r.out.substr(at, r.out.find('\n', at) - at);
  const std::size_t named = static_cast<std::size_t>(std::count(line.begin(), line.end(), '"')) / 2;
  EXPECT_EQ(named, 50u);
  const std::string note = r.out.substr(r.out.find("the note, a line each <- "));
  const std::size_t noted =
      static_cast<std::size_t>(std::count(
          note.begin(), note.begin() + static_cast<std::ptrdiff_t>(note.find('\n')), '"')) /
      2;
  EXPECT_TRUE(line.ends_with(" and " + std::to_string(width - 1 - noted - named) + " more"))
      << line.substr(line.size() - 40);
  if (!support::kSanitized) {
    EXPECT_LT(r.max_rss_kib, support::resident_kib() + 20 * 1024);
  }
}

}  // namespace
