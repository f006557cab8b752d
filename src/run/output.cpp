#include "run/output.hpp"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>
#include <vector>

#include "run/failure.hpp"

namespace run {

namespace {

// The temporary file's name, for the signal handler: the one piece of state
// a handler can reach. Set, with the signals blocked, while the file has a
// name.
char interrupted_temporary[PATH_MAX + 1];

extern "C" void remove_temporary_and_die(int sig) {
  if (interrupted_temporary[0] != '\0') ::unlink(interrupted_temporary);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

constexpr int kCleanedUpSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t cleaned_up_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kCleanedUpSignals) sigaddset(&set, sig);
  return set;
}

// Blocks the signals that remove the temporary file; returns the mask to
// restore.
sigset_t block_signals() {
  const sigset_t set = cleaned_up_signals();
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &set, &before);
  return before;
}

void restore_signals(const sigset_t& before) { ::pthread_sigmask(SIG_SETMASK, &before, nullptr); }

// In place before any temporary file exists, named or not.
void catch_signals() {
  struct sigaction action {};
  action.sa_handler = remove_temporary_and_die;
  action.sa_mask = cleaned_up_signals();
  for (int sig : kCleanedUpSignals) {
    struct sigaction before {};
    // A signal ignored when the program started stays ignored.
    if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
      ::sigaction(sig, &action, nullptr);
  }
}

// Called with the signals blocked.
bool remember_temporary(const std::string& name) {
  if (name.size() > PATH_MAX) return false;
  std::memcpy(interrupted_temporary, name.c_str(), name.size() + 1);
  return true;
}

void forget_temporary() { interrupted_temporary[0] = '\0'; }

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".")
         : slash == 0               ? std::string("/")
                                    : path.substr(0, slash);
}

// The kernel's rule for protected symlinks, applied whatever the system's
// setting: a link in a sticky, world-writable directory is followed only
// if its owner is the caller or the directory's owner. The link is read
// here, not opened, so the kernel would not apply it.
bool may_follow(const std::string& link, const struct stat& st) {
  struct stat dir {};
  if (::stat(directory_of(link).c_str(), &dir) != 0) return false;
  if ((dir.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
  return st.st_uid == ::geteuid() || st.st_uid == dir.st_uid;
}

// A link of /proc (/proc/self/fd/N) leads to an open file, whatever its
// text says: "/memfd:x (deleted)", "pipe:[7]", a path since renamed over.
bool is_magic_link(const std::string& link) {
  const int fd = ::open(link.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct statfs fs {};
  const bool magic = ::fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
  ::close(fd);
  return magic;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

struct Place {
  enum class Kind : std::uint8_t { File, InPlace, Refused };
  Kind kind = Kind::File;
  std::string path;  // the file to replace or create, or the link to write through
};

// Where the output path leads, one link at a time, as far as the kernel
// follows links (40).
Place place_of(std::string path) {
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {Place::Kind::File, path};
    if (hops == 40 || !may_follow(path, st)) return {Place::Kind::Refused, path};
    std::string text(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n <= 0) return {Place::Kind::File, path};
    text.resize(static_cast<std::size_t>(n));
    if (is_magic_link(path)) {
      if (!same_file(path, text)) return {Place::Kind::InPlace, path};
      path = text;
      continue;
    }
    const std::size_t slash = path.rfind('/');
    path = text[0] == '/' || slash == std::string::npos ? text : path.substr(0, slash + 1) + text;
  }
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A name for the temporary file that nothing has yet, most likely.
std::string fresh_name(const std::string& dir) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, 6> random{};
  if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size()))
    random.fill(static_cast<unsigned char>(::getpid()));
  std::string name = dir + "/.csvbook-";
  for (const unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
  return name;
}

std::string descriptor_link(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Gives the unnamed file `fd` the name `name`.
bool link_unnamed(int fd, const std::string& name) {
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  if (errno == EEXIST) return false;
  return ::linkat(AT_FDCWD, descriptor_link(fd).c_str(), AT_FDCWD, name.c_str(),
                  AT_SYMLINK_FOLLOW) == 0;
}

// All of `data` written to `fd` at offset `at`.
bool put_at(int fd, std::span<const char> data, off_t at) {
  while (!data.empty()) {
    const ssize_t put = ::pwrite(fd, data.data(), data.size(), at);
    if (put <= 0) return false;
    data = data.subspan(static_cast<std::size_t>(put));
    at += put;
  }
  return true;
}

// The whole of file `from` written over file `to`, which stays the same
// file: a bind mount can be written, not renamed over.
bool copy_over(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = in < 0 ? -1 : ::open(to.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  bool ok = out >= 0;
  std::vector<char> buf(ok ? 1 << 20 : 0);
  off_t at = 0;
  while (ok) {
    const ssize_t got = ::read(in, buf.data(), buf.size());
    if (got <= 0) {
      ok = got == 0 && ::ftruncate(out, at) == 0;
      break;
    }
    ok = put_at(out, std::span(buf).first(static_cast<std::size_t>(got)), at);
    at += got;
  }
  if (in >= 0) ::close(in);
  return out >= 0 && ::close(out) == 0 && ok;
}

}  // namespace

// A temporary file beside `target`, with the owner, group (where this
// process may give them) and permission bits of the file it replaces, or a
// new file's; false where none can be made.
bool Output::open_temporary(const std::string& target, const struct stat* existing) {
  catch_signals();
  const std::string dir = directory_of(target);
  fd_ = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Linked in through /proc at the end, so /proc must be there.
  if (fd_ >= 0 && ::access(descriptor_link(fd_).c_str(), F_OK) != 0)
    ::close(std::exchange(fd_, -1));
  unnamed_ = fd_ >= 0;
  if (!unnamed_) {
    std::string name = dir + "/.csvbook-XXXXXX";
    const sigset_t before = block_signals();
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0 && remember_temporary(name)) temporary_ = name;
    restore_signals(before);
    if (fd_ >= 0 && temporary_.empty()) {
      ::unlink(name.c_str());
      ::close(std::exchange(fd_, -1));
    }
  }
  if (fd_ < 0) return false;
  // Not allowed (EPERM), or an owner this user namespace cannot name
  // (EINVAL): the file is the caller's, as any new file.
  const bool owned = existing == nullptr ||
                     ::fchown(fd_, existing->st_uid, existing->st_gid) == 0 || errno == EPERM ||
                     errno == EINVAL;
  // After the owner, which may clear the set-user-ID and set-group-ID bits.
  if (owned &&
      ::fchmod(fd_, existing != nullptr ? existing->st_mode & 07777 : new_file_mode()) == 0)
    return true;
  ::close(std::exchange(fd_, -1));
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  forget_temporary();
  temporary_.clear();
  return false;
}

Output::Output(const std::string& path) : path_(path) {
  if (path == kStandardOutput) {
    fd_ = STDOUT_FILENO;
    return;  // written in order, whatever it is
  }
  const Place place = place_of(path);
  if (place.kind == Place::Kind::Refused) fail(ErrorKind::OpenOutput, path);
  int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  if (place.kind == Place::Kind::File) {
    struct stat st {};
    const bool exists = ::stat(place.path.c_str(), &st) == 0;
    // A file that could not be written to in place is not replaced either.
    if ((exists && S_ISREG(st.st_mode) && ::access(place.path.c_str(), W_OK) == 0) ||
        (!exists && errno == ENOENT)) {
      // Nothing that can fail for memory comes between the temporary file
      // and the object that removes it.
      target_ = place.path;
      if (open_temporary(place.path, exists ? &st : nullptr)) {
        seekable_ = true;
        return;
      }
      target_.clear();
    }
    flags |= O_NOFOLLOW;  // no link was there a moment ago
  }
  fd_ = ::open(place.path.c_str(), flags, 0666);
  if (fd_ < 0) fail(ErrorKind::OpenOutput, path);
  seekable_ = ::lseek(fd_, 0, SEEK_CUR) == 0;
}

Output::~Output() {
  if (committed_) return;
  if (fd_ >= 0 && fd_ != STDOUT_FILENO) ::close(fd_);
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  forget_temporary();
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

// The unnamed temporary file gets a name of its own, to be renamed over
// the target: a link cannot replace a file.
bool Output::name_temporary() {
  const std::string dir = directory_of(target_);
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = fresh_name(dir);
    if (!remember_temporary(name)) return false;
    if (link_unnamed(fd_, name)) {
      temporary_ = std::move(name);
      return true;
    }
    forget_temporary();
    if (errno != EEXIST) return false;
  }
  return false;
}

// Called with the signals blocked. A failed close is a failed write; a
// file that cannot be renamed over because it is mounted there is written
// over instead.
bool Output::put_in_place() {
  if (unnamed_ && !name_temporary()) return false;
  if (::close(std::exchange(fd_, -1)) != 0) return false;
  if (temporary_.empty()) return true;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    if (errno != EBUSY || !copy_over(temporary_, target_)) return false;
    ::unlink(temporary_.c_str());
  }
  forget_temporary();
  temporary_.clear();
  return true;
}

void Output::commit() {
  // Left blocked once the archive is in place: the run has succeeded.
  const sigset_t before = block_signals();
  if (!put_in_place()) {
    restore_signals(before);
    fail_writing();
  }
  committed_ = true;
}

}  // namespace run
