// Hostile inputs and failing files, each run as a process: the status, the
// message, no crash, and memory that does not grow with the input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "reference.hpp"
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

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

// The most a run may report: its fixed cost, or this process's own memory if
// that is larger (see support::Result), plus a little. ThreadSanitizer adds
// memory of its own to every thread a run starts, so there the bound is
// only the flatness test's (Faults.ThreadsKeepMemoryFlat).
long memory_bound(long baseline) {
  if (kThreadSanitizer) return std::numeric_limits<long>::max();
  return std::max(baseline, support::resident_kib()) + 4 * 1024;
}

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
  // Open to a user without root's powers: a file's mode binds only those.
  ::chmod(dir.path("").c_str(), 0777);
  const std::string in = dir.path("in.csv");
  write_file(in, "Doe,John\n");
  ::chmod(in.c_str(), 0644);
  const std::string read_only = dir.path("read-only.aba");
  write_file(read_only, "the previous archive");
  ::chmod(read_only.c_str(), 0444);
  struct Case {
    std::string out;
    std::string message;
    bool unprivileged = false;  // run as a user who may not write a 0444 file
  };
  const std::vector<Case> cases = {
      {"/dev/full", "csvbook: can't write output file /dev/full\n"},
      {dir.path("no/such/dir.aba"),
       "csvbook: can't open output file " + dir.path("no/such/dir.aba") + "\n"},
      {dir.path(""), "csvbook: can't open output file " + dir.path("") + "\n"},
      // In a directory the user may write: not replaced by the archive.
      {read_only, "csvbook: can't open output file " + read_only + "\n", true},
  };
  const std::optional<std::string> user = support::unprivileged_user();
  bool skipped = false;
  for (const Case& c : cases) {
    support::RunOptions opts;
    if (c.unprivileged) {
      if (!user) {
        skipped = true;
        continue;
      }
      opts.user = *user;
    }
    const support::Result r = run_csvbook({in, c.out}, opts);
    EXPECT_EQ(r.status, 1) << c.out;
    EXPECT_EQ(r.out, c.message);
  }
  EXPECT_EQ(read_file(read_only), "the previous archive");
  if (skipped) GTEST_SKIP() << "no user without root's powers to run as";
}

TEST(Faults, ReadErrorIsNotTheEndOfTheInput) {
  // Reading a process's own memory at offset 0 fails: nothing is mapped there.
  const TempDir dir;
  const support::Result r = run_csvbook({"/proc/self/mem", dir.path("out.aba")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "csvbook: can't read input file /proc/self/mem\n");
}

// Runs `action` in a thread of its own once the program has read from
// `path`: while it converts, since it reads the list twice.
class OnFirstRead {
 public:
  OnFirstRead(const std::string& path, std::function<void()> action)
      : watch_(::inotify_init1(IN_CLOEXEC)) {
    ::inotify_add_watch(watch_, path.c_str(), IN_ACCESS);
    thread_ = std::thread([this, action = std::move(action)] {
      pollfd p{watch_, POLLIN, 0};
      if (::poll(&p, 1, 10000) > 0) action();
    });
  }
  ~OnFirstRead() {
    thread_.join();
    ::close(watch_);
  }
  OnFirstRead(const OnFirstRead&) = delete;
  OnFirstRead& operator=(const OnFirstRead&) = delete;

 private:
  int watch_;
  std::thread thread_;
};

// A list long enough that both passes take a while, with few records.
std::string long_list(std::string_view header) {
  std::string s(header);
  for (int i = 0; i < 10000; ++i)
    s += "Doe" + std::to_string(i) + ",John," + std::string(1000, 'x') + "\n";
  return s;
}

TEST(Faults, AFileReplacedMeanwhileIsConvertedAsFirstOpened) {
  const TempDir dir;
  const std::string in = dir.path("in.csv");
  const std::string first = long_list("name,first\n");
  write_file(in, first);
  write_file(dir.path("other.csv"), long_list("first,name\n"));
  {
    const OnFirstRead replace(in, [&] { std::filesystem::rename(dir.path("other.csv"), in); });
    const support::Result r = run_csvbook({"-h", in, dir.path("out.aba")});
    EXPECT_EQ(r.status, 0) << r.out;
  }
  EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")),
                                  reference::archive(first, true, nullptr)));
}

TEST(Faults, AFileWrittenInPlaceIsRefusedButOneReadIsNot) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool write;
  };
  for (const Case& c :
       {Case{"written", {}, true}, Case{"written, -s", {"-s"}, true}, Case{"read", {}, false}}) {
    const TempDir dir;
    const std::string in = dir.path("in.csv");
    write_file(in, long_list(""));
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {in, dir.path("out.aba")});
    support::Result r;
    {
      const OnFirstRead touch(in, [&] {
        std::fstream f(in, std::ios::in | std::ios::out | std::ios::binary);
        char byte = 0;
        f.read(&byte, 1);
        if (c.write) {
          f.seekp(0);
          f.write(&byte, 1);  // the same byte: only the times change
        }
      });
      r = run_csvbook(args);
    }
    EXPECT_EQ(r.status, c.write ? 1 : 0) << c.what;
    EXPECT_EQ(r.out, c.write ? "csvbook: input file " + in + " changed during conversion\n" : "")
        << c.what;
  }
}

// Serves `content` once to the reader that opens the FIFO.
void serve_fifo(const std::string& fifo, const std::string& content) {
  const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  for (std::size_t at = 0; at < content.size();) {
    const ssize_t put = ::write(fd, content.data() + at, content.size() - at);
    if (put <= 0) break;
    at += static_cast<std::size_t>(put);
  }
  ::close(fd);
}

TEST(Faults, InputThatCanBeReadOnlyOnce) {
  const std::string contacts =
      "name,first\nDoe,John\n\"Roe, Jr.\",Jane\r\n" + std::string(300000, ',') + "\nlast";
  const std::string expected = reference::archive(contacts, true, nullptr);
  const TempDir dir;
  const std::string fifo = dir.path("in.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer(serve_fifo, fifo, contacts);
  const support::Result from_fifo = run_csvbook({"-h", fifo, dir.path("fifo.aba")});
  writer.join();
  EXPECT_EQ(from_fifo.status, 0) << from_fifo.out;
  EXPECT_TRUE(support::same_bytes(read_file(dir.path("fifo.aba")), expected));

  support::RunOptions piped;
  piped.input = contacts;
  for (const std::string path : {"-", "/dev/stdin"}) {
    const support::Result r = run_csvbook({"-h", path, dir.path("piped.aba")}, piped);
    EXPECT_EQ(r.status, 0) << path << ": " << r.out;
    EXPECT_TRUE(support::same_bytes(read_file(dir.path("piped.aba")), expected)) << path;
  }
  const reference::StdParse parsed = reference::std_parse(contacts);
  const support::Result standard = run_csvbook({"-s", "--", "-", dir.path("piped.aba")}, piped);
  EXPECT_EQ(standard.status, 0) << standard.out;
  EXPECT_TRUE(support::same_bytes(read_file(dir.path("piped.aba")),
                                  reference::std_archive(parsed.records, nullptr)));
}

TEST(Faults, AnInputThatCannotBeStored) {
  const TempDir dir;
  support::RunOptions nowhere;
  nowhere.input = "Doe,John\n";
  nowhere.env = {{"TMPDIR", dir.path("no/such/dir")}};
  const support::Result r = run_csvbook({"-", dir.path("out.aba")}, nowhere);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "csvbook: can't store input -: No such file or directory\n");
  EXPECT_FALSE(support::exists(dir.path("out.aba")));

  // An endless input stops where its copy cannot grow, and the copy goes.
  const std::string tmp = dir.path("tmp");
  std::filesystem::create_directory(tmp);
  support::RunOptions limited;
  limited.env = {{"TMPDIR", tmp}};
  limited.file_size_limit = 64L << 20;
  const long bound = memory_bound(baseline_rss_kib());
  const support::Result endless = run_csvbook({"/dev/zero", dir.path("out.aba")}, limited);
  EXPECT_EQ(endless.status, 1);
  EXPECT_EQ(endless.out, "csvbook: can't store input /dev/zero: File too large\n");
  EXPECT_LT(endless.max_rss_kib, bound);
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

TEST(Faults, AFileSizeLimitOnTheOutputIsAMessage) {
  const TempDir dir;
  support::write_repeated(dir.path("in.csv"), '\n', 100000);  // 26 MB of empty records
  support::RunOptions limited;
  limited.file_size_limit = 1L << 20;
  const support::Result r = run_csvbook({dir.path("in.csv"), dir.path("out.aba")}, limited);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "csvbook: can't write output file " + dir.path("out.aba") + "\n");
}

TEST(Faults, TooManyLinesForTheEntryCount) {
  const TempDir dir;
  const std::string in = dir.path("in.csv");
  const std::string out = dir.path("out.aba");
  support::write_repeated(in, '\n', 143'165'577);
  const long bound = memory_bound(baseline_rss_kib());
  const support::Result r = run_csvbook({"-j", "1", in, out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "csvbook: too many lines in input file " + in + "\n");
  EXPECT_LT(r.max_rss_kib, bound);
  EXPECT_FALSE(support::exists(out));
  // Threads write records while the lines are counted; none of them reach
  // the path.
  const support::Result threads = run_csvbook({"-j", "4", in, out});
  EXPECT_EQ(threads.status, 1);
  EXPECT_EQ(threads.out, r.out);
  EXPECT_FALSE(support::exists(out));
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
      {"a 10 MB field that feeds nothing",
       {"-s"},
       std::string(25, ',') + "\"",
       'x',
       10u << 20,
       "\"\r\nnext\r\n",
       0},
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

namespace {

// The same list at two sizes, converted by four threads: the larger takes
// no more memory, whatever the build adds to each thread.
TEST(Faults, ThreadsKeepMemoryFlat) {
  const TempDir dir;
  std::string block;
  for (int i = 0; i < 10000; ++i)
    block += "Doe" + std::to_string(i) + ",John,\"Main St, " + std::to_string(i) + "\",555 0100\n";
  long rss[2] = {0, 0};
  for (int size = 0; size < 2; ++size) {
    {
      std::ofstream f(dir.path("in.csv"), std::ios::binary);
      for (int k = 0; k < (size == 0 ? 20 : 80); ++k) f << block;  // 8 and 33 MB
    }
    for (const std::vector<std::string>& opts :
         {std::vector<std::string>{"-j", "4"}, {"-j", "4", "-s"}}) {
      std::vector<std::string> args = opts;
      args.insert(args.end(), {dir.path("in.csv"), dir.path("out.aba")});
      const support::Result r = run_csvbook(args);
      EXPECT_EQ(r.status, 0) << r.out;
      rss[size] = std::max(rss[size], r.max_rss_kib);
    }
  }
  // Under ThreadSanitizer a run's peak also holds the tool's record of what
  // each thread did, which grows with the work: the same run of the 8 MB list
  // peaks anywhere from 101 to 139 MiB there. The other builds hold the bound
  // to 4 MiB.
  const long slack = kThreadSanitizer ? 40 * 1024 : 4 * 1024;
  EXPECT_LT(rss[1], std::max(rss[0], support::resident_kib()) + slack);
}

}  // namespace

namespace {

// Files in `dir` that a run left besides its input and output.
std::vector<std::string> left_behind(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path("")))
    if (const std::string n = e.path().filename().string(); n != "in.csv" && n != "out.aba")
      names.push_back(n);
  return names;
}

// Every allocation of a run, one at a time, fails as memory running out
// makes one fail, in the main thread or in a counting or converting
// thread: the run either goes on to its own end (a second count is only
// an aid) or stops with one message and status 1, and leaves what any
// failed run leaves: no temporary file, no part of an archive. It never
// ends by a signal (std::terminate), hangs, or says anything else.
TEST(Faults, AnAllocationThatFailsEndsTheRunWithOneMessage) {
  const TempDir dir;
  std::string list = "name,first,phone1\n";
  for (int i = 0; list.size() < (1300u << 10); ++i)
    list += "Doe" + std::to_string(i) + ",John,555 " + std::to_string(i % 10000) + "\n";
  write_file(dir.path("in.csv"), list);
  const std::vector<std::vector<std::string>> modes = {
      {"-j", "1"},
      {"-j", "4"},
      {"-j", "4", "-s"},
      {"-j", "4", "-e", "UTF-8"},
      {"-j", "4", "-a", "-v"},
      {"-j", "4", "-s", "-h", "-c", "Work"},
  };
  for (const bool to_stdout : {false, true}) {
    for (const std::vector<std::string>& mode : modes) {
      // Written in order to a pipe, the threads' work is the same: two modes do.
      if (to_stdout && mode != modes[1] && mode != modes[3]) continue;
      std::vector<std::string> args = mode;
      args.insert(args.end(), {dir.path("in.csv"), to_stdout ? "-" : dir.path("out.aba")});
      support::RunOptions opts;
      opts.program = CSVBOOK_FAILING_NEW_EXE;
      opts.env = {{"CSVBOOK_NEW_COUNT", dir.path("count")}};
      const support::Result whole = support::run_csvbook(args, opts);
      ASSERT_EQ(whole.status, 0) << whole.out;
      const std::string archive = to_stdout ? whole.out : read_file(dir.path("out.aba"));
      const unsigned long made = std::stoul(read_file(dir.path("count")));
      std::filesystem::remove(dir.path("count"));
      // Every one of the first 200, then 100 spread over the rest.
      const unsigned long step = made <= 300 ? 1 : made / 100;
      std::size_t failed = 0;
      std::size_t tried = 0;
      for (unsigned long n = 1; n <= made + 2; n += n < 200 ? 1 : step) {
        const std::string what = mode[1] + " " + (mode.size() > 2 ? mode[2] : "") +
                                 (to_stdout ? " to -" : "") + ", allocation " + std::to_string(n);
        ++tried;
        write_file(dir.path("out.aba"), "old");
        opts.env = {{"CSVBOOK_FAILING_NEW", std::to_string(n)}};
        const support::Result r = support::run_csvbook(args, opts);
        EXPECT_EQ(r.signal, 0) << what << ": " << r.err;
        EXPECT_EQ(left_behind(dir), std::vector<std::string>{}) << what;
        const std::string out = to_stdout ? r.out : read_file(dir.path("out.aba"));
        if (r.status == 0) {
          EXPECT_TRUE(support::same_bytes(out, archive)) << what;
          EXPECT_EQ(to_stdout ? r.err : r.out, to_stdout ? whole.err : whole.out) << what;
          continue;
        }
        ++failed;
        EXPECT_EQ(r.status, 1) << what;
        EXPECT_EQ(to_stdout ? r.err : r.out, "csvbook: out of memory\n") << what;
        if (!to_stdout) {
          EXPECT_TRUE(out == "" || out == "old") << what << ": " << out.size();
        }
      }
      // Nearly every allocation is one the run needs.
      EXPECT_GT(failed, tried / 2) << mode[1];
    }
  }
}

}  // namespace
