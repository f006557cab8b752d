// Where the archive and the messages go: never into each other; a file is
// replaced only by a whole archive; a failure to start a thread or to print
// is a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "reference.hpp"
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
                       "on line 1); -t Windows-1250 would keep them\n");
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
  EXPECT_FALSE(support::exists(dir.path("out.aba")));
}

std::set<std::string> names_in(const support::TempDir& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path("")))
    names.insert(e.path().filename().string());
  return names;
}

const std::string kGolden = std::string(CSVBOOK_SOURCE_DIR) + "/tests/golden/contacts.aba";

// A run that fails leaves the path as it found it: the previous archive,
// the file a symlink points to, or nothing; and no temporary file.
TEST(Output, AFailedRunKeepsWhatWasThere) {
  const support::TempDir dir;
  const std::string out = dir.path("out.aba");
  write_file(dir.path("bad.csv"), "First Name,Notes\nAnn,\"never closed\n");
  write_file(dir.path("big.csv"), std::string(300000, 'x') + "\n");
  support::write_long_list(dir.path("long.csv"));
  const std::set<std::string> inputs = {"bad.csv", "big.csv", "long.csv"};
  const struct {
    std::vector<std::string> args;
    long size_limit;
    std::string message;
  } cases[] = {
      {{"-s", "-h", dir.path("bad.csv"), out},
       0,
       "csvbook: " + dir.path("bad.csv") + ":2: unterminated quoted field\n"},
      {{"-j", "1", dir.path("big.csv"), out},
       4096,
       "csvbook: can't write output file " + out + "\n"},
      // Records written at offsets while the lines are counted.
      {{"-j", "4", dir.path("long.csv"), out},
       1 << 20,
       "csvbook: can't write output file " + out + "\n"},
      {{dir.path("missing.csv"), out},
       0,
       "csvbook: can't open input file " + dir.path("missing.csv") + "\n"},
      {{"-c", std::string(70000, 'c'), dir.path("bad.csv"), out},
       0,
       "csvbook: category too long\n"},
  };
  // Where the temporary file has no name, and where it has one.
  for (const auto& [existed, named] : {std::pair{true, false}, {false, false}, {true, true}}) {
    for (const auto& c : cases) {
      std::filesystem::remove(out);
      if (existed) write_file(out, "old");
      support::RunOptions opts;
      opts.file_size_limit = c.size_limit;
      opts.refuse_unnamed_files = named;
      const support::Result r = run_csvbook(c.args, opts);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, c.message);
      std::set<std::string> left = inputs;
      if (existed) {
        EXPECT_EQ(read_file(out), "old") << c.message;
        left.insert("out.aba");
      }
      EXPECT_EQ(names_in(dir), left) << c.message;
    }
  }

  // Through a symlink, the file it points to and the link stay.
  std::filesystem::remove(out);
  write_file(dir.path("target.aba"), "old");
  std::filesystem::create_symlink("target.aba", out);
  EXPECT_EQ(run_csvbook({"-s", "-h", dir.path("bad.csv"), out}).status, 1);
  EXPECT_TRUE(std::filesystem::is_symlink(out));
  EXPECT_EQ(read_file(dir.path("target.aba")), "old");
  std::filesystem::remove(out);
  std::filesystem::create_symlink("nothing.aba", out);
  EXPECT_EQ(run_csvbook({"-s", "-h", dir.path("bad.csv"), out}).status, 1);
  EXPECT_FALSE(support::exists(dir.path("nothing.aba")));
}

// What happens to the path while a run goes on is not undone when it
// fails: another run's archive stays, and a symlink planted meanwhile
// leads nowhere the run writes.
TEST(Output, AFailingRunLeavesWhatOthersDidMeanwhile) {
  const struct {
    const char* what;
    std::function<void(const support::TempDir&)> meanwhile;
    std::function<void(const support::TempDir&)> check;
  } cases[] = {
      {"another run",
       [](const support::TempDir& dir) {
         ASSERT_EQ(run_csvbook({kExamples + "contacts.csv", dir.path("out.aba")}).status, 0);
       },
       [](const support::TempDir& dir) {
         EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")), read_file(kGolden)));
       }},
      {"a symlink",
       [](const support::TempDir& dir) {
         write_file(dir.path("precious.txt"), "precious");
         std::filesystem::remove(dir.path("out.aba"));
         std::filesystem::create_symlink(dir.path("precious.txt"), dir.path("out.aba"));
       },
       [](const support::TempDir& dir) {
         EXPECT_EQ(read_file(dir.path("precious.txt")), "precious");
         EXPECT_TRUE(std::filesystem::is_symlink(dir.path("out.aba")));
       }},
  };
  for (const auto& c : cases) {
    const support::TempDir dir;
    write_file(dir.path("out.aba"), "old");
    support::RunOptions opts;
    // Read, then the unterminated field fails the run once the pipe closes.
    opts.input = "First Name,Notes\nAnn,\"never closed\n";
    opts.meanwhile = [&](pid_t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      c.meanwhile(dir);
    };
    const support::Result r = run_csvbook({"-s", "-h", "-", dir.path("out.aba")}, opts);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "csvbook: -:2: unterminated quoted field\n") << c.what;
    c.check(dir);
  }
}

// Whether files made in `dir` can have no name (O_TMPFILE).
bool takes_unnamed_files(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Interrupted, a run removes its temporary file, leaves the previous archive
// as it was, and ends as the signal ends a process. Where the temporary
// file has no name, nothing shows while the run goes on, and even SIGKILL
// leaves nothing behind; where the filesystem refuses that, it has one.
TEST(Output, ASignalLeavesThePreviousArchive) {
  for (const bool refused : {false, true}) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
      const support::TempDir dir;
      const bool unnamed = !refused && takes_unnamed_files(dir.path(""));
      if (sig == SIGKILL && !unnamed) continue;
      const std::string out = dir.path("out.aba");
      write_file(out, "the previous archive");
      support::RunOptions opts;
      opts.input = "Berg,Anna\nNilsen,Ole\n";  // and then nothing, until the signal
      opts.refuse_unnamed_files = refused;
      std::set<std::string> meanwhile;
      opts.meanwhile = [&](pid_t pid) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        meanwhile = names_in(dir);
        ::kill(pid, sig);
      };
      const support::Result r = run_csvbook({"-", out}, opts);
      const std::string what = std::to_string(sig) + (refused ? ", named" : "");
      EXPECT_EQ(r.signal, sig) << what;
      EXPECT_EQ(read_file(out), "the previous archive") << what;
      EXPECT_EQ(names_in(dir), (std::set<std::string>{"out.aba"})) << what;
      if (unnamed) {
        EXPECT_EQ(meanwhile, (std::set<std::string>{"out.aba"})) << what;
      } else {
        ASSERT_EQ(meanwhile.size(), 2u) << what;
        EXPECT_TRUE(meanwhile.begin()->starts_with(".csvbook-")) << what;
      }
    }
  }
}

// A signal ignored when the run started (nohup, trap '' INT) stays ignored,
// and the run finishes with the new archive.
TEST(Output, ASignalIgnoredAtStartStaysIgnored) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    const support::TempDir dir;
    const std::string out = dir.path("out.aba");
    write_file(out, "the previous archive");
    support::RunOptions opts;
    opts.input = "Berg,Anna\nNilsen,Ole\n";  // and then nothing, until the signal
    opts.signal_after = std::make_pair(sig, 200);
    opts.ignored_signals = {sig};
    const support::Result r = run_csvbook({"-", out}, opts);
    EXPECT_EQ(r.signal, 0) << sig;
    EXPECT_EQ(r.status, 0) << sig << ": " << r.out;
    EXPECT_TRUE(
        support::same_bytes(read_file(out), reference::archive(*opts.input, false, nullptr, ',')))
        << sig;
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"out.aba"})) << sig;
  }
}

// Waits until `name` is renamed into the directory `watch` looks at.
bool renamed_in(int watch, std::string_view name) {
  alignas(inotify_event) char buf[4096];
  for (pollfd p{watch, POLLIN, 0}; ::poll(&p, 1, 10000) > 0;) {
    const ssize_t got = ::read(watch, buf, sizeof buf);
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      if ((e->mask & IN_MOVED_TO) != 0 && e->len > 0 && name == e->name) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  return false;
}

// Wherever a signal falls, the way the run ends tells what is on disk: ended
// by the signal, the previous archive; exit status 0, the new one. A signal
// that comes once the new archive is being renamed into place finds the run
// done. Never a temporary file.
TEST(Output, TheStatusTellsWhatIsOnDisk) {
  const std::string golden = read_file(kGolden);
  const std::string in = kExamples + "contacts.csv";
  // Spread over the run, from before the program starts to after it ends.
  for (int micros = 0; micros <= 3000; micros += 150) {
    const support::TempDir dir;
    write_file(dir.path("out.aba"), "old");
    support::RunOptions opts;
    opts.refuse_unnamed_files = micros % 300 != 0;
    opts.meanwhile = [&](pid_t pid) {
      std::this_thread::sleep_for(std::chrono::microseconds(micros));
      ::kill(pid, SIGTERM);
    };
    const support::Result r = run_csvbook({in, dir.path("out.aba")}, opts);
    EXPECT_TRUE(r.signal == SIGTERM || r.status == 0) << micros;
    const std::string now = read_file(dir.path("out.aba"));
    if (r.signal == SIGTERM) {
      EXPECT_EQ(now, "old") << micros;
    } else {
      EXPECT_TRUE(support::same_bytes(now, golden)) << micros;
    }
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"out.aba"})) << micros;
  }
  // The rename of the archive over a large file, which it frees, takes a
  // while; the signal is sent as soon as the rename shows.
  for (int trial = 0; trial < 5; ++trial) {
    const support::TempDir dir;
    support::write_repeated(dir.path("out.aba"), 'o', 32u << 20);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(watch, dir.path("").c_str(), IN_MOVED_TO), 0);
    support::RunOptions opts;
    bool seen = false;
    opts.meanwhile = [&](pid_t pid) {
      seen = renamed_in(watch, "out.aba");
      ::kill(pid, SIGTERM);
    };
    const support::Result r = run_csvbook({in, dir.path("out.aba")}, opts);
    ::close(watch);
    EXPECT_TRUE(seen) << trial;
    EXPECT_EQ(r.signal, 0) << trial;
    EXPECT_EQ(r.status, 0) << trial;
    EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")), golden)) << trial;
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"out.aba"})) << trial;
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
