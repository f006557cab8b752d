// The run split into stretches: where the counting pass puts checkpoints,
// the archive of several threads against the plain rules, a stretch that no
// longer holds what was counted, and failures with no thread left behind.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "csv/decode.hpp"
#include "reference.hpp"
#include "run/count.hpp"
#include "run/input.hpp"
#include "run/ordered.hpp"
#include "run/passes.hpp"
#include "run/request.hpp"
#include "support.hpp"

namespace {

struct Mode {
  bool header = false;
  bool standard = false;
  std::optional<std::string> charset;
};

struct Ran {
  std::vector<run::Checkpoint> checkpoints;
  std::string archive;
};

// A run of the program's own parts in this process, on a file in `mode`.
struct InProcess {
  run::Source src;
  csv::DecoderPtr decoder;
  run::Request request;
  run::Learnt learnt;
  run::Reader in = run::Reader::none();

  InProcess(const std::string& path, const Mode& mode) {
    run::Options o;
    o.header = mode.header;
    o.standard = mode.standard;
    o.charset = mode.charset;
    request = run::make_request(o);
    learnt = run::Learnt{request.rules};
    run::open_source(src, path, request.charset);
    if (request.charset) decoder = csv::open_decoder(*request.charset);
    in = run::Reader::counting(src, decoder.get());
  }
  ~InProcess() { run::close_source(src); }
  InProcess(const InProcess&) = delete;
  InProcess& operator=(const InProcess&) = delete;
};

void append(std::string& out, std::span<const std::uint8_t> b) {
  out.append(reinterpret_cast<const char*>(b.data()), b.size());
}

// Counted with checkpoints `spacing` bytes apart, changed by `tamper` if
// given, then converted by `threads`.
Ran run_file(const std::string& path, const Mode& mode, std::uint64_t spacing, std::size_t threads,
             const std::function<void(run::Learnt&)>& tamper = {},
             const std::function<void(std::string&)>& on_write = {}) {
  InProcess p(path, mode);
  run::count_pass(p.in, p.learnt, spacing);
  Ran ran;
  ran.checkpoints = p.learnt.count.checkpoints;
  if (tamper) tamper(p.learnt);
  run::write_archive(p.src, p.learnt, threads, p.in, [&](std::span<const std::uint8_t> bytes) {
    append(ran.archive, bytes);
    if (on_write) on_write(ran.archive);
  });
  return ran;
}

// A whole run as the program makes it, into memory that can be written at
// an offset: the records come while the lines are counted, the header last.
std::string run_at_once(const std::string& path, const Mode& mode, std::uint64_t spacing,
                        std::size_t threads) {
  InProcess p(path, mode);
  p.request.threads = threads;
  p.request.spacing = spacing;
  std::vector<std::uint8_t> out;
  run::convert_input(p.src, p.in, p.learnt, p.request, run::memory_destination(out));
  return {out.begin(), out.end()};
}

std::string plain_archive(std::string_view text) {
  return reference::archive(text, false, nullptr);
}
std::string standard_archive(std::string_view text) {
  return reference::std_archive(reference::std_parse(text).records, nullptr);
}

// Checkpoints as offset:records:lines.
std::string shown(const std::vector<run::Checkpoint>& points) {
  std::string s;
  for (const run::Checkpoint& c : points)
    s += (s.empty() ? "" : " ") + std::to_string(c.offset) + ":" + std::to_string(c.records) + ":" +
         std::to_string(c.line_feeds);
  return s;
}

TEST(Stretches, CheckpointsFallWhereTheRulesSay) {
  struct Case {
    const char* what;
    Mode mode;
    std::string input;
    std::uint64_t spacing;
    std::string checkpoints;  // offset:records:lines, after the first line feed from each target on
    std::string archive;      // of the text as Windows-1252, by the plain rules
  };
  const std::string utf16_text =
      std::string("\xFF\xFE\x41\x0A\x00\x41\x0A\x00\x62\x00\x0A\x00", 12);
  const std::vector<Case> cases = {
      {"lines",
       {},
       "Doe,John\nRoe,Jane\nPoe,Edgar\n",
       10,
       "18:2:0",
       plain_archive("Doe,John\nRoe,Jane\nPoe,Edgar\n")},
      {"a line read in 1022-byte pieces across the target",
       {},
       "a\n" + std::string(2500, 'x') + "\nb\n",
       100,
       "2503:4:0",
       plain_archive("a\n" + std::string(2500, 'x') + "\nb\n")},
      {"the last line has no line feed",
       {},
       "ab\ncd\nef",
       1,
       "3:1:0 6:2:0",
       plain_archive("ab\ncd\nef")},
      {"-s: a line feed inside quotes is passed over",
       {false, true, {}},
       "a,\"x\ny\nz\"\nb\n",
       5,
       "10:1:0",
       standard_archive("a,\"x\ny\nz\"\nb\n")},
      {"-s: CRLF, quoted too",
       {false, true, {}},
       "a\r\n\"q\r\nq\"\r\nb\r\n",
       3,
       "11:2:0",
       standard_archive("a\r\n\"q\r\nq\"\r\nb\r\n")},
      {"-s: empty records are not counted",
       {false, true, {}},
       "a\n\n\nb\nc\n",
       2,
       "3:1:0 6:2:0",
       standard_archive("a\n\n\nb\nc\n")},
      {"-s -h: after the header",
       {true, true, {}},
       "name,first\nDoe,John\n\"R\noe\",Jane\nPoe,Ed\n",
       1,
       "20:1:0 32:2:0 39:3:0",
       standard_archive("Doe,John\n\"R\noe\",Jane\nPoe,Ed\n")},
      {"-s -h: a header with a line feed inside quotes",
       {true, true, {}},
       "name,first,\"x\ny\"\nDoe,John\nRoe,Jane\n",
       1,
       "26:1:0 35:2:0",
       standard_archive("Doe,John\nRoe,Jane\n")},
      {"-s -h -e UTF-8: decoded up to the header's line feeds",
       {true, true, "UTF-8"},
       "name,first,\"x\ny\"\nDoe,John\nRoe,Jane\n",
       1,
       "17:0:2 26:1:3 35:2:4",
       standard_archive("Doe,John\nRoe,Jane\n")},
      {"-h: after the header",
       {true, false, {}},
       "first,name\nJohn,Doe\nJane,Roe\n",
       1,
       "20:1:0 29:2:0",
       reference::archive("first,name\nJohn,Doe\nJane,Roe\n", true, nullptr)},
      {"-e UTF-8: a target inside a character",
       {false, false, "UTF-8"},
       "ab\xC3\xA9\xC3\xA9\nc\xE2\x82\xAC\nd\n",
       3,
       "7:1:1 12:2:2",
       plain_archive("ab\xE9\xE9\nc\x80\nd\n")},
      {"-e UTF-16: a line feed's bytes between two characters are none",
       {false, false, "UTF-16"},
       utf16_text,
       1,
       "8:1:1 12:2:2",
       plain_archive("??\nb\n")},
      {"-e UTF-16LE, its mark dropped",
       {false, false, "UTF-16LE"},
       utf16_text,
       1,
       "8:1:1 12:2:2",
       plain_archive("??\nb\n")},
      {"-e UTF-16 with a big-endian mark",
       {false, false, "UTF-16"},
       std::string("\xFE\xFF\x0A\x41\x41\x00\x00\x0A\x00\x62\x00\x0A", 12),
       1,
       "8:1:1 12:2:2",
       plain_archive("??\nb\n")},
      {"-e UTF-32 with a big-endian mark",
       {false, false, "UTF-32"},
       std::string("\0\0\xFE\xFF\0\0\0A\0\0\0\n\0\0\0b\0\0\0\n", 20),
       1,
       "12:1:1 20:2:2",
       plain_archive("A\nb\n")},
      {"-e UTF-32 with a little-endian mark",
       {false, false, "UTF-32"},
       std::string("\xFF\xFE\0\0A\0\0\0\n\0\0\0b\0\0\0\n\0\0\0", 20),
       1,
       "12:1:1 20:2:2",
       plain_archive("A\nb\n")},
      {"-e ISO-8859-15",
       {false, true, "ISO-8859-15"},
       "\xA4,x\n\"y\nz\"\nw\n",
       2,
       "4:1:1 10:2:3",
       standard_archive("\x80,x\n\"y\nz\"\nw\n")},
      {"-e UTF-16 without a mark: no byte order to take up",
       {false, false, "UTF-16"},
       std::string("a\0\n\0b\0\n\0", 8),
       1,
       "",
       plain_archive("a\nb\n")},
      {"-e UTF-7 keeps state between characters",
       {false, false, "UTF-7"},
       "a\nb\nc\n",
       1,
       "",
       plain_archive("a\nb\nc\n")},
      {"-e ISO-2022-JP too",
       {false, false, "ISO-2022-JP"},
       "a\nb\nc\n",
       1,
       "",
       plain_archive("a\nb\nc\n")},
  };
  const support::TempDir dir;
  const std::string path = dir.path("in.csv");
  for (const Case& c : cases) {
    support::write_file(path, c.input);
    for (const std::size_t threads : {std::size_t{1}, std::size_t{3}}) {
      const Ran ran = run_file(path, c.mode, c.spacing, threads);
      EXPECT_EQ(shown(ran.checkpoints), c.checkpoints) << c.what;
      EXPECT_TRUE(support::same_bytes(ran.archive, c.archive)) << c.what << ", threads " << threads;
    }
  }
}

// Many stretches of a varied list, each converted by a reader of its own.
TEST(Stretches, ManyStretchesGiveTheArchiveOfThePlainRules) {
  std::string plain;
  std::string standard;
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    plain += i % 7 == 0 ? std::string(static_cast<std::size_t>(1500 + i % 300), 'x') + "\n"
                        : "Doe" + n + ",\"J, " + n + "\",x\n";
    standard += i % 5 == 0    ? "\"Doe\n" + n + "\",\"a \"\"b\"\"\"\r\n"
                : i % 11 == 0 ? "\r\n,,\n"
                              : "Roe" + n + ",y\n";
  }
  const support::TempDir dir;
  const std::string path = dir.path("in.csv");
  struct List {
    Mode mode;
    const std::string& text;
    std::string archive;
  };
  for (const List& list : {List{Mode{}, plain, plain_archive(plain)},
                           List{Mode{false, true, {}}, standard, standard_archive(standard)}}) {
    support::write_file(path, list.text);
    for (const std::size_t threads :
         {std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{16}}) {
      const Ran ran = run_file(path, list.mode, 1000, threads);
      EXPECT_GT(ran.checkpoints.size(), 20u);
      EXPECT_TRUE(support::same_bytes(ran.archive, list.archive)) << threads;
      EXPECT_TRUE(support::same_bytes(run_at_once(path, list.mode, 1000, threads), list.archive))
          << threads;
    }
  }
}

// A checkpoint moved, or its count changed, as if the file had changed
// between the passes: a stretch then ends early or late.
TEST(Stretches, AStretchThatEndsElsewhereIsAChangedInput) {
  std::string input;
  for (int i = 0; i < 200; ++i)
    input += "Doe" + std::to_string(1000 + i) + ",John\n";  // 13 bytes a line
  struct Case {
    const char* what;
    std::int64_t offset;   // added to the fifth checkpoint
    std::int64_t records;  // added to its count
  };
  const std::vector<Case> cases = {
      {"a line later", 13, 0}, {"a line earlier", -13, 0}, {"in the middle of a line", 5, 0},
      {"a record more", 0, 1}, {"a record fewer", 0, -1},
  };
  const support::TempDir dir;
  const std::string path = dir.path("in.csv");
  support::write_file(path, input);
  for (const Mode& mode : {Mode{}, Mode{false, true, {}}, Mode{false, false, "UTF-8"}}) {
    for (const Case& c : cases) {
      for (const std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
        const auto tamper = [&](run::Learnt& learnt) {
          ASSERT_GT(learnt.count.checkpoints.size(), 8u);
          run::Checkpoint& p = learnt.count.checkpoints[4];
          p.offset = static_cast<std::uint64_t>(static_cast<std::int64_t>(p.offset) + c.offset);
          p.records = static_cast<std::uint64_t>(static_cast<std::int64_t>(p.records) + c.records);
        };
        try {
          run_file(path, mode, 100, threads, tamper);
          ADD_FAILURE() << c.what << ": converted";
        } catch (const run::Failure& f) {
          EXPECT_TRUE(f.error.kind == run::ErrorKind::InputChanged && f.error.path == path)
              << c.what;
        }
      }
    }
  }
}

std::size_t threads_running() {
  std::size_t n = 0;
  DIR* tasks = ::opendir("/proc/self/task");
  while (const dirent* e = ::readdir(tasks))
    if (e->d_name[0] != '.') ++n;
  ::closedir(tasks);
  return n;
}

// A thread that has been joined may be listed a moment longer: waits up to
// two seconds for the count to come down to `expected`.
std::size_t threads_left(std::size_t expected) {
  std::size_t n = threads_running();
  for (int i = 0; i < 200 && n > expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    n = threads_running();
  }
  return n;
}

// A byte changed between the passes, in a file of the same size whose
// times are put back and which gains a link meanwhile (so that its change
// time says nothing): the hash of the stretch that holds it tells.
TEST(Stretches, AChangedByteIsFoundByItsHash) {
  std::string input;
  for (int i = 0; i < 400; ++i) input += "Doe" + std::to_string(1000 + i) + ",John\n";
  const support::TempDir dir;
  const std::string path = dir.path("in.csv");
  for (const Mode& mode : {Mode{}, Mode{false, true, {}}, Mode{false, true, "UTF-8"}}) {
    for (const std::size_t threads : {std::size_t{1}, std::size_t{3}}) {
      support::write_file(path, input);
      ::unlink(dir.path("link.csv").c_str());
      const auto rewrite = [&](run::Learnt&) {
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        std::string changed = input;
        changed[13 * 300 + 1] = 'x';  // Doe1300 becomes Dxe1300
        support::write_file(path, changed);
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        ASSERT_EQ(::link(path.c_str(), dir.path("link.csv").c_str()), 0);
      };
      try {
        run_file(path, mode, 1000, threads, rewrite);
        ADD_FAILURE() << "the change went unnoticed, threads " << threads;
      } catch (const run::Failure& f) {
        EXPECT_TRUE(f.error.kind == run::ErrorKind::InputChanged && f.error.path == path);
      }
    }
  }
}

// Rewritten in place with the same bytes and its modification time put
// back: nothing reads differently, but its change time moved, and the end
// of the run says so.
TEST(Stretches, ARewriteWithItsTimePutBackIsAChange) {
  const std::string input = "Doe,John\nRoe,Jane\n";
  const support::TempDir dir;
  const std::string path = dir.path("in.csv");
  support::write_file(path, input);
  InProcess p(path, {});
  run::count_pass(p.in, p.learnt, 0);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a later change time
  support::write_file(path, input);
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  std::string archive;
  run::write_archive(p.src, p.learnt, 1, p.in,
                     [&](std::span<const std::uint8_t> bytes) { append(archive, bytes); });
  EXPECT_TRUE(support::same_bytes(archive, plain_archive(input)));
  try {
    run::check_unchanged(p.src);
    ADD_FAILURE() << "the change time went unnoticed";
  } catch (const run::Failure& f) {
    EXPECT_TRUE(f.error.kind == run::ErrorKind::InputChanged && f.error.path == path);
  }
}

// Past kMostCheckpoints, every second checkpoint goes: the stretches that
// span two are hashed again, and still agree with what the workers read.
TEST(Stretches, MergedStretchesAreHashedAgain) {
  std::string input;
  for (std::size_t i = 0; i < run::kMostCheckpoints + 5000; ++i)
    input += "D" + std::to_string(100000 + i) + "\n";
  const support::TempDir dir;
  const std::string path = dir.path("in.csv");
  support::write_file(path, input);
  const Ran ran = run_file(path, {}, 1, 4);
  EXPECT_LT(ran.checkpoints.size(), run::kMostCheckpoints);
  EXPECT_TRUE(support::same_bytes(ran.archive, plain_archive(input)));
}

// Each worker may run eight buffers ahead of the writer, but however many
// workers there are, they share 32.
TEST(Stretches, WorkersShareAPoolOfAtMost32Buffers) {
  const std::vector<std::pair<std::size_t, std::size_t>> cases = {
      {1, 8}, {2, 16}, {3, 24}, {4, 32}, {5, 32}, {8, 32}, {256, 32}};
  for (const auto& [threads, buffers] : cases)
    EXPECT_EQ(run::pool_buffers(threads), buffers) << threads << " threads";
}

// The count in chunks cuts a list into chunks of at least four stretches,
// and at most two for each thread.
TEST(Stretches, ChunksAreFourStretchesLongAndTwoForEachThread) {
  struct Case {
    std::uint64_t body;
    std::size_t threads;
    std::size_t chunks;
  };
  constexpr std::uint64_t s = run::kSpacing;
  for (const Case& c :
       {Case{0, 8, 1}, Case{4 * s - 1, 8, 1}, Case{8 * s - 1, 8, 1}, Case{8 * s, 8, 2},
        Case{12 * s, 8, 3}, Case{64 * s - 1, 8, 15}, Case{64 * s, 8, 16}, Case{1000 * s, 8, 16},
        Case{1000 * s, 2, 4}, Case{1000 * s, 5, 10}})
    EXPECT_EQ(run::chunks_for(c.body, s, c.threads), c.chunks)
        << c.body << " bytes, " << c.threads << " threads";
}

TEST(Stretches, AFailureLeavesNoThreadRunning) {
  std::string input;
  for (int i = 0; i < 100000; ++i) input += "Doe" + std::to_string(i) + ",John,\"Main St, 1\"\n";
  const support::TempDir dir;
  const std::string path = dir.path("in.csv");
  support::write_file(path, input);
  std::thread([] {}).join();  // a sanitizer starts a thread of its own with the first
  const std::size_t before = threads_left(1);
  std::size_t most = 0;
  try {
    run_file(path, {}, 64 * 1024, 7, {}, [&](std::string& written) {
      most = std::max(most, threads_running());
      if (written.size() > 3'000'000) run::fail(run::ErrorKind::WriteOutput, "out.aba");
    });
    ADD_FAILURE() << "the write error was lost";
  } catch (const run::Failure& f) {
    EXPECT_TRUE(f.error.kind == run::ErrorKind::WriteOutput && f.error.path == "out.aba");
  }
  EXPECT_GE(most, before + 8);  // seven workers and the writer
  EXPECT_EQ(threads_left(before), before);

  // A worker's failure, while the others go on and the writer waits.
  try {
    run_file(path, {}, 64 * 1024, 7,
             [](run::Learnt& learnt) { learnt.count.checkpoints[20].records += 1; });
    ADD_FAILURE() << "the changed stretch was not seen";
  } catch (const run::Failure& f) {
    EXPECT_TRUE(f.error.kind == run::ErrorKind::InputChanged && f.error.path == path);
  }
  EXPECT_EQ(threads_left(before), before);
}

}  // namespace
