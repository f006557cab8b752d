#include "run/input.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xxhash.h>
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>  // the widest vectors the processor has (AVX2 where it can)
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "csv/detect.hpp"

namespace run {

ContentHash::ContentHash() : state_(XXH3_createState()) {
  if (!state_) throw std::bad_alloc();
  XXH3_64bits_reset(state_.get());
}

void ContentHash::Free::operator()(XXH3_state_s* state) const { XXH3_freeState(state); }

void ContentHash::add(const char* bytes, std::size_t n) {
  if (n > 0) XXH3_64bits_update(state_.get(), bytes, n);
}

std::uint64_t ContentHash::take() {
  const std::uint64_t h = XXH3_64bits_digest(state_.get());
  XXH3_64bits_reset(state_.get());
  return h;
}

void fail_changed(const std::string& path) { fail(ErrorKind::InputChanged, path); }

namespace {

[[noreturn]] void fail_storing(const Source& src) {
  fail(Error{.kind = ErrorKind::StoreInput, .path = src.path, .reason = std::strerror(errno)});
}

// An unlinked file in TMPDIR, or else /tmp.
int open_copy(const Source& src) {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string dir = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
#if defined(O_TMPFILE)
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  // Where the file system has no nameless files.
  std::string name = dir + "/csvbook-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) fail_storing(src);
  ::unlink(name.c_str());
  return named;
}

}  // namespace

// The input is read twice. A regular file is read twice through the
// descriptor opened first, so that a path replaced meanwhile does not
// matter; anything else (a pipe, a FIFO, a terminal) can be read only once,
// so the first pass keeps a copy in an unlinked temporary file, which goes
// with the process however the run ends.
void open_source(Source& src, const std::string& path, std::optional<std::string> charset) {
  src.path = path;
  src.charset = std::move(charset);
  src.fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (src.fd < 0) fail(ErrorKind::OpenInput, path);
  if (::fstat(src.fd, &src.st) != 0 || S_ISDIR(src.st.st_mode)) fail(ErrorKind::OpenInput, path);
  if (S_ISREG(src.st.st_mode))
    src.start = std::max<off_t>(::lseek(src.fd, 0, SEEK_CUR), 0);
  else
    src.copy = open_copy(src);
}

// A regular file written while it converts has another size or time. Its
// change time also moves when its path is renamed over or removed, which
// changes its link count and not what was read: that is no change.
void check_unchanged(const Source& src) {
  if (src.copy >= 0) return;
  struct stat now {};
  const auto same_time = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  if (::fstat(src.fd, &now) != 0 || now.st_size != src.st.st_size ||
      !same_time(now.st_mtim, src.st.st_mtim) ||
      (now.st_nlink == src.st.st_nlink && !same_time(now.st_ctim, src.st.st_ctim)))
    fail_changed(src.path);
}

void close_source(Source& src) {
  for (int* fd : {&src.fd, &src.copy})
    if (*fd >= 0) ::close(std::exchange(*fd, -1));
}

namespace {

void store(const Source& src, const char* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(src.copy, bytes, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      fail_storing(src);
    }
    bytes += put;
    n -= static_cast<std::size_t>(put);
  }
}

}  // namespace

// Where the list begins in what the conversion reads.
std::uint64_t start_of(const Source& src) {
  return src.copy >= 0 ? 0 : static_cast<std::uint64_t>(src.start);
}

void fail_reading(const Source& src) { fail(ErrorKind::ReadInput, src.path); }

// Reads as the input comes, copying it if it cannot be read again; 0 at
// its end.
std::size_t read_on(const Source& src, char* to, std::size_t room) {
  ssize_t got;
  do {
    got = ::read(src.fd, to, room);
  } while (got < 0 && errno == EINTR);
  if (got < 0) fail_reading(src);
  const auto n = static_cast<std::size_t>(got);
  if (src.copy >= 0) store(src, to, n);
  return n;
}

// Reads on into the copy of an input read only once, counting what it holds.
std::size_t copy_more(Source& src, char* to, std::size_t room) {
  const std::size_t got = read_on(src, to, room);
  src.copied += got;
  src.copied_all = got == 0;
  return got;
}

std::size_t read_at(const Source& src, int fd, char* to, std::size_t room, std::uint64_t at) {
  ssize_t got;
  do {
    got = room == 0 ? 0 : ::pread(fd, to, room, static_cast<off_t>(at));
  } while (got < 0 && errno == EINTR);
  if (got < 0) fail_reading(src);
  return static_cast<std::size_t>(got);
}

std::size_t read_list_at(const Source& src, char* to, std::size_t room, std::uint64_t at) {
  return read_at(src, src.copy >= 0 ? src.copy : src.fd, to, room, start_of(src) + at);
}

std::uint64_t hash_of(const Source& src, std::uint64_t from, std::uint64_t to) {
  ContentHash hash;
  AlignedBytes buf(kInputBuffer);
  const int fd = src.copy >= 0 ? src.copy : src.fd;
  for (std::uint64_t at = from; at < to;) {
    const std::size_t got = read_at(
        src, fd, buf.data(), static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), to - at)),
        start_of(src) + at);
    if (got == 0) break;
    hash.add(buf.data(), got);
    at += got;
  }
  return hash.take();
}

std::string first_bytes(Source& src, std::size_t n) {
  std::string bytes(n, '\0');
  if (src.copy < 0) {
    bytes.resize(read_at(src, src.fd, bytes.data(), n, static_cast<std::uint64_t>(src.start)));
    return bytes;
  }
  while (src.copied < n && !src.copied_all) copy_more(src, bytes.data(), n - src.copied);
  bytes.resize(read_at(src, src.copy, bytes.data(), std::min<std::uint64_t>(n, src.copied), 0));
  return bytes;
}

void open_memory(Source& src, std::string_view bytes, const std::string& path,
                 std::optional<std::string> charset) {
  src.path = path;
  src.charset = std::move(charset);
  src.copy = ::memfd_create("csvbook-list", MFD_CLOEXEC);
  if (src.copy < 0) fail_storing(src);
  store(src, bytes.data(), bytes.size());
  src.fd = std::exchange(src.copy, -1);
  if (::lseek(src.fd, 0, SEEK_SET) != 0 || ::fstat(src.fd, &src.st) != 0) fail_storing(src);
}

void copy_whole(Source& src) {
  AlignedBytes buf(kInputBuffer);
  while (src.copy >= 0 && !src.copied_all) copy_more(src, buf.data(), buf.size());
}

namespace {

// Hands the input from its start to `take` a buffer at a time, while it
// returns true: all of a regular file, what the copy holds of any other
// input and then up to kReadAhead bytes more, copied.
template <class Take>
void read_from_start(Source& src, const Take& take) {
  AlignedBytes buf(kInputBuffer);
  const std::uint64_t most = src.copied + kReadAhead;
  for (std::uint64_t at = 0;;) {
    std::size_t got = 0;
    if (src.copy < 0) {
      got =
          read_at(src, src.fd, buf.data(), buf.size(), static_cast<std::uint64_t>(src.start) + at);
    } else if (at < src.copied) {
      got = read_at(src, src.copy, buf.data(),
                    static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), src.copied - at)),
                    at);
    } else if (!src.copied_all && at < most) {
      got = copy_more(src, buf.data(),
                      static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), most - at)));
    }
    if (got == 0 || !take(std::string_view(buf.data(), got))) return;
    at += got;
  }
}

}  // namespace

std::string high_lines(Source& src) {
  csv::HighLines lines;
  read_from_start(src, [&](std::string_view bytes) {
    lines.add(bytes);
    return !lines.full();
  });
  return lines.take();
}

csv::DecoderPtr source_decoder(const Source& src, const contact::CodePage& page) {
  csv::DecoderPtr d = csv::open_decoder(*src.charset, page);
  if (d && src.stray_as_1252) csv::read_stray_bytes(*d);
  return d;
}

// A decoder for `charset`, or the failure: an unknown set, or no memory.
csv::DecoderPtr decoder_for(const std::string& charset, const contact::CodePage& page,
                            bool stray_as_1252) {
  csv::NoDecoder why{};
  csv::DecoderPtr d = csv::open_decoder(charset, page, why);
  if (d && stray_as_1252) csv::read_stray_bytes(*d);
  if (d) return d;
  if (why == csv::NoDecoder::OutOfMemory) fail(ErrorKind::OutOfMemory);
  fail(Error{.kind = ErrorKind::UnknownCharset, .charset = charset});
}

// Another decoder for the run's set, which one has been opened for already:
// failing now, it lacks the memory (iconv may say it does not know the set
// when it cannot load its module).
csv::DecoderPtr another_decoder(const Source& src, const contact::CodePage& page) {
  csv::DecoderPtr d = source_decoder(src, page);
  if (!d) fail(ErrorKind::OutOfMemory);
  return d;
}

}  // namespace run
