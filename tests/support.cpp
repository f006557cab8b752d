/*
 * Starts a program in a child process under chosen conditions and reports how it ended, with file,
 * character set and byte helpers for the tests around it. Both public runners hand over to one
 * function, which forks, lets the child set up its streams, limits and user before the exec, and
 * meanwhile feeds input and collects output in the parent. The result is put together only after
 * the child has been waited for. Failures in the parent's setup throw, while those in the child
 * show up as exit status 127.
 */
#include "support.hpp"

#include <fcntl.h>
#include <grp.h>
#include <iconv.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <locale.h>
#include <pwd.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace support {

std::span<const std::uint8_t> as_bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so the template is a writable string and dir_ is set from
  // it only afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "csvbook-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl;
}

TempDir::~TempDir() {
  // With an error code the removal reports failure instead of throwing out of a destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string TempDir::path(std::string_view name) const { return (dir_ / name).string(); }

void write_file(const std::string& path, std::string_view content) {
  std::ofstream f(path, std::ios::binary);
  f.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool exists(const std::string& path) {
  std::error_code ec;
  // The link itself is looked at, not its target, so a dangling symbolic link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::string in_charset(const std::string& utf8, const std::string& charset, bool approximated) {
  // Transliteration depends on the locale's character type, so a UTF-8 locale is set for this
  // thread only and put back before it is freed.
  const locale_t utf8_locale = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
  const locale_t before = uselocale(utf8_locale);
  const iconv_t cd = iconv_open((approximated ? charset + "//TRANSLIT" : charset).c_str(), "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charset;
  // Room for four bytes for each input byte and a little more; what iconv leaves unused is cut off
  // at the end.
  std::string out(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* put = out.data();
  std::size_t put_left = out.size();
  EXPECT_NE(iconv(cd, &in, &in_left, &put, &put_left), static_cast<std::size_t>(-1)) << charset;
  iconv_close(cd);
  uselocale(before);
  freelocale(utf8_locale);
  out.resize(out.size() - put_left);
  return out;
}

namespace {

// From now on openat() with O_TMPFILE fails with EOPNOTSUPP. The flags are
// the call's third argument, whose low 32 bits come first on this machine.
bool refuse_unnamed_files() {
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
  constexpr std::uint32_t kUnnamed = 020000000;  // O_TMPFILE without O_DIRECTORY
  // Any call but openat jumps three statements ahead to the final allow. For openat the flags are
  // loaded, and a set bit falls through to the error while a clear one skips it. Testing the one
  // bit leaves ordinary opens of directories alone.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamed, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // Without privileges the kernel takes a filter only after no_new_privs is set. The filter stays
  // in force across the exec.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

Result run_program(const char* program, const std::vector<std::string>& args,
                   const RunOptions& opts);

}  // namespace

// Empty means already unprivileged, so no switch of user is needed; no value means running as root
// with no such user to switch to.
std::optional<std::string> unprivileged_user() {
  if (::geteuid() != 0) return "";
  if (::getpwnam("nobody") == nullptr) return std::nullopt;
  return "nobody";
}

Result run_csvbook(const std::vector<std::string>& args, const RunOptions& opts) {
  return run_program(CSVBOOK_EXE, args, opts);
}

Result run_abadump(const std::vector<std::string>& args, const RunOptions& opts) {
  return run_program(ABADUMP_EXE, args, opts);
}

namespace {

Result run_program(const char* program, const std::vector<std::string>& args,
                   const RunOptions& opts) {
  // Looked up before the fork: the child only calls what is safe there.
  std::optional<std::pair<uid_t, gid_t>> user;
  if (!opts.user.empty()) {
    const passwd* pw = ::getpwnam(opts.user.c_str());
    if (pw == nullptr) throw std::runtime_error("no user " + opts.user);
    user.emplace(pw->pw_uid, pw->pw_gid);
  }
  // Lives until the return, so the captured output is read before the directory goes.
  const TempDir scratch;
  const std::string out_path = scratch.path("stdout");
  const std::string err_path = scratch.path("stderr");
  std::string exe = opts.program.value_or(program);
  // execv wants writable strings; argv points into these copies, which must stay unchanged until
  // the fork.
  std::vector<std::string> copies(args);
  std::vector<char*> argv{exe.data()};
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipe_fds[2] = {-1, -1};
  if (opts.input && ::pipe(pipe_fds) != 0) throw std::runtime_error("cannot make a pipe");
  int out_fds[2] = {-1, -1};
  if (opts.out_pipe && ::pipe(out_fds) != 0) throw std::runtime_error("cannot make a pipe");
  // fork rather than posix_spawn: a child sharing this process's memory
  // would report this process's peak as its own.
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    const int in = opts.input ? pipe_fds[0] : ::open("/dev/null", O_RDONLY);
    // A given path is opened without O_CREAT, so it must exist already, and output is added at its
    // end.
    const int out = opts.out_pipe   ? out_fds[1]
                    : opts.out_path ? ::open(opts.out_path->c_str(), O_WRONLY | O_APPEND)
                                    : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0)
      ::_exit(127);
    // If the child kept its own copy of the write end, its standard input would never reach end of
    // file.
    if (opts.input) {
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
    }
    if (opts.out_pipe) {
      ::close(out_fds[0]);
      ::close(out_fds[1]);
    }
    for (const auto& [name, value] : opts.env) ::setenv(name.c_str(), value.c_str(), 1);
    if (opts.file_size_limit > 0) {
      const rlimit limit{static_cast<rlim_t>(opts.file_size_limit),
                         static_cast<rlim_t>(opts.file_size_limit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    // Takes the lowest CPU this process may use: with CPUs 2 and 3 allowed it picks 2, where a
    // fixed 0 would be refused.
    if (opts.one_cpu) {
      cpu_set_t set;
      CPU_ZERO(&set);
      if (::sched_getaffinity(0, sizeof set, &set) != 0) ::_exit(127);
      std::size_t first = 0;
      while (!CPU_ISSET(first, &set)) ++first;
      CPU_ZERO(&set);
      CPU_SET(first, &set);
      if (::sched_setaffinity(0, sizeof set, &set) != 0) ::_exit(127);
    }
    for (const auto& [resource, value] : opts.limits) {
      const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
      if (::setrlimit(static_cast<__rlimit_resource_t>(resource), &limit) != 0) ::_exit(127);
    }
    if (opts.refuse_unnamed_files && !refuse_unnamed_files()) ::_exit(127);
    for (const int sig : opts.ignored_signals) ::signal(sig, SIG_IGN);
    // The user changes last: after setuid the child could no longer change its groups or raise
    // hard limits. The output files are already open by then, so the new user needs no access to
    // the scratch directory.
    if (user &&
        (::setgroups(0, nullptr) != 0 || ::setgid(user->second) != 0 || ::setuid(user->first) != 0))
      ::_exit(127);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  std::string piped;
  std::thread drain;
  if (opts.out_pipe) {
    ::close(out_fds[1]);
    // Reads alongside the feeding below; otherwise a full output pipe could block the child while
    // this process blocks writing its input. It ends when the last write end closes, and piped may
    // be read only after the join.
    drain = std::thread([fd = out_fds[0], &piped] {
      std::array<char, 1 << 16> buf;
      for (ssize_t got; (got = ::read(fd, buf.data(), buf.size())) > 0;)
        piped.append(buf.data(), static_cast<std::size_t>(got));
      ::close(fd);
    });
  }
  if (opts.input) {
    // The program may stop reading early; a write to a closed pipe fails
    // with EPIPE (SIGPIPE is ignored while feeding it).
    ::close(pipe_fds[0]);
    const auto old = ::signal(SIGPIPE, SIG_IGN);
    for (std::size_t at = 0; at < opts.input->size();) {
      const ssize_t put = ::write(pipe_fds[1], opts.input->data() + at, opts.input->size() - at);
      if (put <= 0) break;
      at += static_cast<std::size_t>(put);
    }
    // The input pipe is still open here and during the signal, so the program cannot yet have seen
    // the end of its input.
    if (opts.meanwhile) opts.meanwhile(pid);
    if (opts.signal_after) {
      std::this_thread::sleep_for(std::chrono::milliseconds(opts.signal_after->second));
      ::kill(pid, opts.signal_after->first);
    }
    ::close(pipe_fds[1]);
    ::signal(SIGPIPE, old);
  }
  if (!opts.input && opts.meanwhile) opts.meanwhile(pid);
  int wstatus = 0;
  // wait4 gives the usage of this one child, not a maximum over all children so far.
  struct rusage usage {};
  ::wait4(pid, &wstatus, 0, &usage);
  if (drain.joinable()) drain.join();
  Result r;
  r.max_rss_kib = usage.ru_maxrss;
  // Exit code 3 gives status 3 and signal 0; death by SIGKILL gives status -1 and signal 9.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  r.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  r.out = opts.out_pipe ? piped : opts.out_path ? "" : read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

}  // namespace

RunOptions no_room_for_threads() {
  RunOptions opts;
  // glibc takes the stack limit as the default size of a thread's stack: 1 GiB each within 1.5 GiB
  // of address space, so two cannot fit.
  opts.limits = {{RLIMIT_STACK, 1L << 30}, {RLIMIT_AS, 3L << 29}};
  return opts;
}

// Only whole lines are written, so the size is rounded up: at 28 bytes a line, asking for 100
// gives 112.
void write_long_list(const std::string& path, std::size_t bytes) {
  std::string list;
  while (list.size() < bytes) list += "Berg,Anna,,,+47 22 55 50 10\n";
  write_file(path, list);
}

void write_repeated(const std::string& path, char byte, std::size_t count) {
  std::ofstream f(path, std::ios::binary);
  // Writing by the mebibyte keeps this process's memory small however large the count.
  const std::string chunk(1 << 20, byte);
  for (std::size_t left = count; left > 0;) {
    const std::size_t n = std::min(left, chunk.size());
    f.write(chunk.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  if (!f) throw std::runtime_error("cannot write " + path);
}

long resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long size = 0;
  long resident = 0;
  statm >> size >> resident;
  // statm counts in pages; with 4096-byte pages the factor is 4.
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

::testing::AssertionResult same_bytes(std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // If one text is the start of the other, this stops at the shorter one's length: "ab" against
  // "abc" gives offset 2.
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected, first difference at offset " << at;
}

// Spaces and line feeds are passed over even within a pair, so "01 4A" and "014 A" both give the
// bytes 0x01 and 0x4A. A digit left over at the end throws.
std::string hex(std::string_view pairs) {
  std::string bytes;
  std::string digits;
  for (char c : pairs) {
    if (c == ' ' || c == '\n') continue;
    digits += c;
    if (digits.size() == 2) {
      bytes += static_cast<char>(std::stoi(digits, nullptr, 16));
      digits.clear();
    }
  }
  if (!digits.empty()) throw std::invalid_argument("odd number of hex digits");
  return bytes;
}

}  // namespace support
