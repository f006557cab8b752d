#include "run/output.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

namespace run {

namespace {

// The temporary file's name, for the signal handler: the one piece of state
// a handler can reach. Set while the file exists.
char interrupted_temporary[PATH_MAX + 1];

extern "C" void remove_temporary_and_die(int sig) {
  if (interrupted_temporary[0] != '\0') ::unlink(interrupted_temporary);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

constexpr int kCleanedUpSignals[] = {SIGINT, SIGTERM, SIGHUP};

void remember_temporary(const std::string& name) {
  if (name.size() > PATH_MAX) return;
  std::memcpy(interrupted_temporary, name.c_str(), name.size() + 1);
  struct sigaction action {};
  action.sa_handler = remove_temporary_and_die;
  sigemptyset(&action.sa_mask);
  for (int sig : kCleanedUpSignals) {
    struct sigaction before {};
    // A signal ignored when the program started stays ignored.
    if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
      ::sigaction(sig, &action, nullptr);
  }
}

void forget_temporary() { interrupted_temporary[0] = '\0'; }

// The file a path names, through its symlinks (as far as they resolve).
std::string resolved(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0) return path;
    target.resize(static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    path = target[0] == '/' || slash == std::string::npos ? target
                                                          : path.substr(0, slash + 1) + target;
  }
  return path;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A temporary file beside `target` with its permission bits (or a new
// file's), or -1 where none can be made.
int open_temporary(const std::string& target, const struct stat* existing, std::string& name) {
  const std::size_t slash = target.rfind('/');
  name = (slash == std::string::npos ? std::string(".") : target.substr(0, slash)) +
         "/.csvbook-XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fchmod(fd, existing != nullptr ? existing->st_mode & 07777 : new_file_mode()) != 0) {
    ::close(fd);
    ::unlink(name.c_str());
    return -1;
  }
  return fd;
}

}  // namespace

Output::Output(const std::string& path) : path_(path) {
  if (path == kStandardOutput) {
    fd_ = STDOUT_FILENO;
    return;  // written in order, whatever it is
  }
  const std::string target = resolved(path);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  // A file that could not be written to in place is not replaced either.
  if ((exists && S_ISREG(st.st_mode) && ::access(target.c_str(), W_OK) == 0) ||
      (!exists && errno == ENOENT)) {
    // Nothing that can fail for memory comes between the temporary file and
    // the object that removes it.
    target_ = target;
    fd_ = open_temporary(target, exists ? &st : nullptr, temporary_);
    if (fd_ >= 0) {
      remember_temporary(temporary_);
      seekable_ = true;
      return;
    }
    temporary_.clear();
    target_.clear();
  }
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) fail(ErrorKind::OpenOutput, path);
  seekable_ = ::lseek(fd_, 0, SEEK_CUR) == 0;
}

Output::~Output() {
  if (committed_) return;
  if (fd_ >= 0 && fd_ != STDOUT_FILENO) ::close(fd_);
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  forget_temporary();
  // As a failed run in place would: the path holds an empty file.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd >= 0) ::close(fd);
}

void Output::fail_writing() const { fail(ErrorKind::WriteOutput, path_); }

// Writes all of `data`: where the file stands, or at offset `at`.
void Output::write(std::span<const std::uint8_t> data, std::optional<off_t> at) {
  std::size_t done = 0;
  while (done < data.size()) {
    const void* from = data.data() + done;
    const std::size_t n = data.size() - done;
    const ssize_t put =
        at ? ::pwrite(fd_, from, n, *at + static_cast<off_t>(done)) : ::write(fd_, from, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) fail_writing();
    done += static_cast<std::size_t>(put);
  }
}

Destination Output::destination() {
  Destination d;
  d.append = [this](std::span<const std::uint8_t> bytes) { write(bytes, std::nullopt); };
  if (!seekable_) return d;
  d.skip = [this](std::uint64_t n) {
    if (::lseek(fd_, static_cast<off_t>(n), SEEK_SET) < 0) fail_writing();
  };
  d.put_at_start = [this](std::span<const std::uint8_t> bytes) { write(bytes, 0); };
  // Only a file keeps what was written; the failure's own message stands.
  d.discard = [this] {
    if (::ftruncate(fd_, 0) != 0) return;
  };
  return d;
}

// A failed close is a failed write.
void Output::commit() {
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) fail_writing();
  if (!temporary_.empty()) {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail_writing();
    forget_temporary();
  }
  committed_ = true;
}

}  // namespace run
