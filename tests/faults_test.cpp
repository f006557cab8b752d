// Hostile inputs and failing files, each run as a process: the status, the
// message, no crash, and memory that does not grow with the input.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support.hpp"

namespace {

using support::read_file;
using support::run_csvbook;
using support::TempDir;
using support::write_file;

// Peak memory of a conversion of a one-line list: the program's fixed cost in
// this build. A hostile input may add little to it, whatever its size.
long baseline_rss_kib() {
  const TempDir dir;
  write_file(dir.path("in.csv"), "Doe,John\n");
  return run_csvbook({dir.path("in.csv"), dir.path("out.aba")}).max_rss_kib;
}

// The most a run may report: its fixed cost, or this process's own memory if
// that is larger (see support::Result), plus a little.
long memory_bound(long baseline) { return std::max(baseline, support::resident_kib()) + 4 * 1024; }

TEST(Faults, DirectoryAsInputIsRefused) {
  const TempDir dir;
  const std::string out = dir.path("out.aba");
  const support::Result r = run_csvbook({dir.path(""), out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "csvbook: can't open input file " + dir.path("") + "\n");
  EXPECT_FALSE(support::exists(out));
}

TEST(Faults, OutputNamingTheInputIsRefused) {
  const TempDir dir;
  const std::string in = dir.path("in.csv");
  const std::string contacts = "Doe,John\n";
  write_file(in, contacts);
  ASSERT_EQ(::symlink(in.c_str(), dir.path("link.aba").c_str()), 0);
  ASSERT_EQ(::link(in.c_str(), dir.path("hard.aba").c_str()), 0);
  for (const std::string& out :
       {in, dir.path("link.aba"), dir.path("hard.aba"), dir.path("./in.csv")}) {
    const support::Result r = run_csvbook({in, out});
    EXPECT_EQ(r.status, 1) << out;
    EXPECT_EQ(r.out, "csvbook: output file " + out + " is the input file\n");
    EXPECT_EQ(read_file(in), contacts);
  }
}

TEST(Faults, OutputThatCannotBeWritten) {
  const TempDir dir;
  const std::string in = dir.path("in.csv");
  write_file(in, "Doe,John\n");
  struct Case {
    std::string out;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"/dev/full", "csvbook: can't write output file /dev/full\n"},
      {dir.path("no/such/dir.aba"), "csvbook: can't open output file " + dir.path("no/such/dir.aba") + "\n"},
      {dir.path(""), "csvbook: can't open output file " + dir.path("") + "\n"},
  };
  for (const Case& c : cases) {
    const support::Result r = run_csvbook({in, c.out});
    EXPECT_EQ(r.status, 1) << c.out;
    EXPECT_EQ(r.out, c.message);
  }
}

TEST(Faults, ReadErrorIsNotTheEndOfTheInput) {
  // Reading a process's own memory at offset 0 fails: nothing is mapped there.
  const TempDir dir;
  const support::Result r = run_csvbook({"/proc/self/mem", dir.path("out.aba")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "csvbook: can't read input file /proc/self/mem\n");
}

// Serves `contents[i]` to the i-th reader that opens the FIFO, waiting for
// each reader to close it before serving the next.
void serve_fifo(const std::string& fifo, const std::vector<std::string>& contents) {
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ::inotify_add_watch(watch, fifo.c_str(), IN_CLOSE_NOWRITE);
  for (const std::string& content : contents) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) break;
    if (::write(fd, content.data(), content.size()) < 0) break;
    ::close(fd);
    pollfd p{watch, POLLIN, 0};
    if (::poll(&p, 1, 10000) <= 0) break;  // the reader closed its end
    char events[4096];
    if (::read(watch, events, sizeof events) < 0) break;
  }
  ::close(watch);
}

TEST(Faults, InputChangingBetweenThePasses) {
  const std::vector<std::vector<std::string>> cases = {
      {"Doe\nRoe\n", "Doe\n"},
      {"Doe\n", "Doe\nRoe\n"},
  };
  for (const std::vector<std::string>& contents : cases) {
    const TempDir dir;
    const std::string fifo = dir.path("in.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer(serve_fifo, fifo, contents);
    const support::Result r = run_csvbook({fifo, dir.path("out.aba")});
    writer.join();
    EXPECT_EQ(r.status, 1) << contents[0].size() << " then " << contents[1].size();
    EXPECT_EQ(r.out, "csvbook: input file " + fifo + " changed during conversion\n");
  }
}

TEST(Faults, InputFromAFifoThatStaysTheSame) {
  const TempDir dir;
  const std::string fifo = dir.path("in.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer(serve_fifo, fifo, std::vector<std::string>{"Doe\nRoe\n", "Doe\nRoe\n"});
  const support::Result r = run_csvbook({fifo, dir.path("out.aba")});
  writer.join();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

TEST(Faults, TooManyLinesForTheEntryCount) {
  const TempDir dir;
  const std::string in = dir.path("in.csv");
  const std::string out = dir.path("out.aba");
  support::write_repeated(in, '\n', 143'165'577);
  const long bound = memory_bound(baseline_rss_kib());
  const support::Result r = run_csvbook({in, out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "csvbook: too many lines in input file " + in + "\n");
  EXPECT_LT(r.max_rss_kib, bound);
}

// Archive size for a list of reads whose columns are all empty.
std::uintmax_t empty_records(std::size_t reads) { return 196 + 259 * reads; }

TEST(Faults, HostileInputsConvertInBoundedMemory) {
  struct Case {
    std::string what;
    char byte;
    std::size_t count;
  };
  const std::vector<Case> cases = {
      {"50 MB line of spaces, no line feed", ' ', 50u << 20},
      {"quotes only", '"', 100'000},
      {"zero bytes only", '\0', 100'000},
      {"commas only", ',', 100'000},
  };
  const long baseline = baseline_rss_kib();
  for (const Case& c : cases) {
    const TempDir dir;
    const std::string in = dir.path("in.csv");
    const std::string out = dir.path("out.aba");
    support::write_repeated(in, c.byte, c.count);
    const long bound = memory_bound(baseline);
    const support::Result r = run_csvbook({in, out});
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    // Every column of these is empty; each 1022 bytes are a record of their own.
    EXPECT_EQ(std::filesystem::file_size(out), empty_records((c.count + 1021) / 1022)) << c.what;
    EXPECT_LT(r.max_rss_kib, bound) << c.what;
  }
}

TEST(Faults, HundredThousandColumnsUnderAHeader) {
  std::string header = "name";
  for (int k = 0; k < 99'999; ++k) header += ",c";
  std::string row = "Doe";
  for (int k = 0; k < 99'999; ++k) row += ",v";
  const TempDir dir;
  const std::string in = dir.path("in.csv");
  write_file(in, header + "\n" + row + "\n");
  const long baseline = baseline_rss_kib();
  for (const std::vector<std::string>& opts : {std::vector<std::string>{}, {"-h"}}) {
    std::vector<std::string> args = opts;
    args.push_back(in);
    args.push_back(dir.path("out.aba"));
    const long bound = memory_bound(baseline);
    const support::Result r = run_csvbook(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_LT(r.max_rss_kib, bound);
  }
}

}  // namespace

namespace {

TEST(Faults, StandardCsvInBoundedMemory) {
  struct Case {
    std::string what;
    std::vector<std::string> options;
    std::string head;  // before the filler
    char filler;
    std::size_t count;
    std::string tail;
    int status;
  };
  const std::vector<Case> cases = {
      {"a 10 MB field that feeds nothing", {"-s"}, std::string(25, ',') + "\"", 'x', 10u << 20, "\"\r\nnext\r\n", 0},
      {"a 10 MB field that never ends", {"-s"}, "a,\"", ',', 10u << 20, "", 1},
      {"10 MB of separators", {"-s", "-d", ";"}, "", ';', 10u << 20, "\n", 0},
      {"a header of 200,000 e-mail columns", {"-s", "-h"}, "email", 'e', 0, "", 0},
  };
  std::string wide = "email";
  for (int k = 0; k < 200'000; ++k) wide += ",email";
  const long baseline = baseline_rss_kib();
  for (const Case& c : cases) {
    const TempDir dir;
    const std::string in = dir.path("in.csv");
    {
      std::ofstream f(in, std::ios::binary);
      f << (c.count == 0 ? wide + "\n" + wide.substr(0, 200000) + "\n" : c.head);
    }
    if (c.count != 0) {
      std::ofstream f(in, std::ios::binary | std::ios::app);
      const std::string chunk(1 << 20, c.filler);
      for (std::size_t left = c.count; left > 0; left -= std::min(left, chunk.size()))
        f.write(chunk.data(), static_cast<std::streamsize>(std::min(left, chunk.size())));
      f << c.tail;
    }
    std::vector<std::string> args = c.options;
    args.push_back(in);
    args.push_back(dir.path("out.aba"));
    const long bound = memory_bound(baseline);
    const support::Result r = run_csvbook(args);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.out;
    EXPECT_LT(r.max_rss_kib, bound) << c.what;
  }
}

}  // namespace
