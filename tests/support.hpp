// Helpers for tests that run the program as a process and look at its files.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace support {

std::span<const std::uint8_t> as_bytes(std::string_view s);

// A fresh directory, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path(std::string_view name) const;

 private:
  std::filesystem::path dir_;
};

// A UTF-8 text in another character set, by the C library; `approximated`,
// as the program approximates what the set lacks (iconv's transliteration,
// in a UTF-8 locale), else every character must be in the set.
std::string in_charset(const std::string& utf8, const std::string& charset,
                       bool approximated = false);

void write_file(const std::string& path, std::string_view content);
// A file of `count` copies of `byte`, written without holding it in memory.
void write_repeated(const std::string& path, char byte, std::size_t count);
std::string read_file(const std::string& path);
bool exists(const std::string& path);

struct Result {
  int status = -1;  // exit status, or -1 if the process did not exit normally
  int signal = 0;   // the signal that ended it, if one did
  std::string out;  // what it printed on standard output
  std::string err;  // and on standard error
  // Peak resident memory of the process. A forked child starts out with the
  // resident memory of this process, so it is never below resident_kib().
  long max_rss_kib = 0;
};

// How to run it besides its arguments.
struct RunOptions {
  std::optional<std::string> input;  // fed to its standard input through a pipe; else /dev/null
  std::vector<std::pair<std::string, std::string>> env;  // set in its environment
  long file_size_limit = 0;                  // bytes, for setrlimit(RLIMIT_FSIZE); 0: none
  std::vector<std::pair<int, long>> limits;  // other resources for setrlimit, and their limits
  bool one_cpu = false;                      // run on the first processor it may run on alone
  // Its standard output: a pipe, read as it comes, or this path opened for
  // appending; else a regular file.
  bool out_pipe = false;
  std::optional<std::string> out_path;
  // With `input`: once it is written, the pipe is held open this many
  // milliseconds and the signal sent, before the pipe is closed.
  std::optional<std::pair<int, int>> signal_after;
  // O_TMPFILE refused, as by a filesystem without it (EOPNOTSUPP).
  bool refuse_unnamed_files = false;
  // Called with its process id while it runs: once `input` is written (and
  // before `signal_after`), else as soon as it is started.
  std::function<void(pid_t)> meanwhile;
  std::vector<int> ignored_signals;    // ignored when it starts, as nohup leaves SIGHUP
  std::string user;                    // run as this user (a name), if not empty
  std::optional<std::string> program;  // run in csvbook's place (a build of it for tests)
};

// A user without root's powers to run the program as: "" where this process
// has none itself, "nobody" where root can become it, nothing where neither
// (the tests run as root in CI, where a file's mode would not stop them).
std::optional<std::string> unprivileged_user();

// Limits under which the program can start no thread: thread stacks as
// large as the address space has room for one of. The sanitizers need far
// more address space than that leaves, so tests that use it skip there.
RunOptions no_room_for_threads();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#define SKIP_WHERE_SANITIZED() \
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves"
#else
inline constexpr bool kSanitized = false;
#define SKIP_WHERE_SANITIZED() static_cast<void>(0)
#endif
// A list of at least `bytes` bytes (more than two stretches of it are
// converted by several threads), written to `path`.
void write_long_list(const std::string& path, std::size_t bytes = 3 << 20);

// Runs the program with these arguments, standard input /dev/null unless
// `opts` gives it.
Result run_csvbook(const std::vector<std::string>& args, const RunOptions& opts = {});
// The same for abadump.
Result run_abadump(const std::vector<std::string>& args, const RunOptions& opts = {});

// Compares two byte strings, reporting their sizes and first difference
// rather than their contents.
::testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected);

// This process's resident memory now.
long resident_kib();

// Bytes given as hex pairs, spaces ignored: "05 00 00 00".
std::string hex(std::string_view pairs);

}  // namespace support
