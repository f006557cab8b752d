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

Reader counting_reader(Source& src, csv::Decoder* decoder) {
  Reader in;
  in.src = &src;
  in.fd = src.fd;
  in.sequential = true;
  in.counting = true;
  in.replay = src.copied;
  in.decoder = decoder;
  if (decoder) in.raw.resize(kInputBuffer);
  return in;
}

void read_stretch(Reader& in, const Source& src, std::uint64_t from, std::uint64_t to) {
  in.src = &src;
  in.fd = src.copy >= 0 ? src.copy : src.fd;
  in.sequential = false;
  in.counting = false;
  in.pos = from;
  in.limit = to;
  in.taken = 0;
  in.beg = in.end = 0;
  in.eof = false;
  in.raw_beg = in.raw_end = 0;
  in.raw_eof = false;
  in.invalid = false;
  in.wanted = kNoOffset;
  in.hash.take();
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

// Where the list begins in what the conversion reads.
std::uint64_t start_of(const Source& src) {
  return src.copy >= 0 ? 0 : static_cast<std::uint64_t>(src.start);
}

[[noreturn]] void fail_reading(const Source& src) { fail(ErrorKind::ReadInput, src.path); }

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

// What the copy of an input read only once holds is read from it again.
std::size_t replayed(const Reader& in, char* to, std::size_t room) {
  room = static_cast<std::size_t>(std::min<std::uint64_t>(room, in.replay - in.pos));
  const std::size_t n = read_at(*in.src, in.src->copy, to, room, in.pos);
  if (n == 0) fail_reading(*in.src);  // the copy is shorter than it was
  return n;
}

// Reads into `to`, keeping a copy if the input cannot be read again;
// returns how many bytes came, 0 at the end.
std::size_t read_some(Reader& in, char* to, std::size_t room) {
  std::size_t n;
  if (!in.sequential)
    n = read_at(*in.src, in.fd, to,
                static_cast<std::size_t>(std::min<std::uint64_t>(room, in.limit - in.pos)),
                start_of(*in.src) + in.pos);
  else if (in.pos < in.replay)
    n = replayed(in, to, room);
  else if (in.src->copied_all)
    n = 0;
  else
    n = read_on(*in.src, to, room);
  if (!in.counting) in.hash.add(to, n);
  if (in.first_bytes.size() < 4 && in.taken == in.first_bytes.size())
    in.first_bytes.append(to, std::min<std::size_t>(n, 4 - in.first_bytes.size()));
  in.pos += n;
  in.taken += n;
  return n;
}

// Hashes what the counting pass has taken and not yet hashed: its data
// before beg, or with a decoder, its undecoded input before raw_beg.
void hash_taken(Reader& in, bool all = false) {
  const char* base = in.decoder ? in.raw.data() : in.data();
  const std::size_t upto = in.decoder ? (all ? in.raw_end : in.raw_beg) : (all ? in.end : in.beg);
  in.hash.add(base + in.hashed, upto - in.hashed);
  in.hashed = upto;
}

// Where raw[i] lies in the stretch.
std::uint64_t raw_offset(const Reader& in, std::size_t i) { return in.taken - (in.raw_end - i); }

// The next line feed of the undecoded input to look at for a candidate:
// its index in raw, or npos. A line feed is one code unit, at a multiple of
// its size from the start.
std::size_t raw_line_feed(Reader& in) {
  const std::string_view unit = csv::line_feed_unit(*in.decoder);
  if (in.wanted == kNoOffset || unit.empty()) return std::string_view::npos;
  const std::uint64_t from = std::max(in.wanted, in.searched);
  const std::uint64_t first = raw_offset(in, in.raw_beg);
  std::uint64_t at = std::max(from, first);
  at += (unit.size() - at % unit.size()) % unit.size();
  const std::string_view raw(in.raw.data(), in.raw_end);
  for (std::size_t i = static_cast<std::size_t>(at - first) + in.raw_beg;
       i + unit.size() <= raw.size();) {
    i = raw.find(unit, i);
    if (i == std::string_view::npos) break;
    if (raw_offset(in, i) % unit.size() == 0) {
      in.searched = raw_offset(in, i) + unit.size();
      return i;
    }
    ++i;
  }
  in.searched = std::max(in.searched, raw_offset(in, in.raw_end));
  return std::string_view::npos;
}

[[noreturn]] void fail_decoding(const Reader& in) {
  fail(Error{ErrorKind::InvalidText, in.src->path, in.line_base + csv::counts(*in.decoder).lines,
             *in.src->charset});
}

// Text that is no text of the set fails the run, unless the input is read
// as UTF-8 on a guess: then the reader ends there, not UTF-8 after all.
void stop_invalid(Reader& in) {
  if (!in.guessing_utf8) fail_decoding(in);
  in.not_utf8 = true;
  in.eof = in.raw_eof = true;
}

// Decodes more of the input into the buffer, reading more as needed. Where
// a candidate is wanted, decoding stops after a line feed, and if the
// decoder then holds nothing back, the data ends at a candidate.
void decode_more(Reader& in, std::optional<Candidate>& found) {
  if (in.invalid) return stop_invalid(in);
  for (;;) {
    const std::size_t lf = raw_line_feed(in);
    const std::size_t stop =
        lf == std::string_view::npos ? in.raw_end : lf + csv::line_feed_unit(*in.decoder).size();
    const std::string_view raw(in.raw.data() + in.raw_beg, stop - in.raw_beg);
    const csv::Decoded d = csv::decode(*in.decoder, raw, in.raw_eof && stop == in.raw_end,
                                       in.data() + in.end, kInputBuffer - in.end);
    in.raw_beg += d.used;
    in.end += d.made;
    if (d.invalid) {
      // The text before the invalid bytes is read first: whatever is wrong
      // there is found first, as a reader of any stretch finds it.
      in.invalid = true;
      if (in.end > in.beg) return;
      return stop_invalid(in);
    }
    if (lf != std::string_view::npos && d.made > 0 && in.raw_beg == stop &&
        csv::holds_nothing(*in.decoder) && in.end > 0 && in.data()[in.end - 1] == '\n')
      found = Candidate{in.end, raw_offset(in, in.raw_beg), csv::counts(*in.decoder).lines - 1};
    if (d.made > 0) return;
    if (in.raw_eof) {
      in.eof = true;
      return;
    }
    if (in.counting) hash_taken(in);
    std::memmove(in.raw.data(), in.raw.data() + in.raw_beg, in.raw_end - in.raw_beg);
    in.raw_end -= in.raw_beg;
    in.raw_beg = 0;
    in.hashed = 0;
    // The decoder leaves at most one character's bytes behind, so there is room.
    const std::size_t got = read_some(in, in.raw.data() + in.raw_end, in.raw.size() - in.raw_end);
    if (got == 0) in.raw_eof = true;
    in.raw_end += got;
    // The counting pass looks for line feeds in the byte order of the input.
    if (in.sequential && (in.first_bytes.size() >= 4 || in.raw_eof))
      csv::take_byte_order(*in.decoder, in.first_bytes);
  }
}

}  // namespace

std::uint64_t take_hash(Reader& in, bool all) {
  hash_taken(in, all);
  return in.hash.take();
}

std::size_t read_list_at(const Source& src, char* to, std::size_t room, std::uint64_t at) {
  return read_at(src, src.copy >= 0 ? src.copy : src.fd, to, room, start_of(src) + at);
}

void hand_hash(Reader& from, Reader& to) {
  hash_taken(from);
  std::swap(from.hash, to.hash);
  to.hashed = to.beg;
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

void rewind(Source& src, const Reader& in) {
  if (src.copy >= 0) {
    src.copied = std::max(src.copied, in.pos);
    return;
  }
  if (::lseek(src.fd, src.start, SEEK_SET) < 0) fail_reading(src);
}

void refill(Reader& in) {
  in.decoded.reset();  // a candidate not taken by now is passed over
  if (in.counting && !in.decoder) hash_taken(in);
  std::memmove(in.data(), in.data() + in.beg, in.end - in.beg);
  in.end -= in.beg;
  in.beg = 0;
  if (in.decoder) return decode_more(in, in.decoded);
  if (in.counting) in.hashed = 0;
  const std::size_t got = read_some(in, in.data() + in.end, kInputBuffer - in.end);
  if (got == 0) in.eof = true;
  in.end += got;
}

std::optional<Candidate> candidate(Reader& in) {
  if (in.decoder) {
    // One within a header, read past meanwhile, is passed over.
    const std::optional<Candidate> c = std::exchange(in.decoded, std::nullopt);
    return c && c->at >= in.beg ? c : std::nullopt;
  }
  if (in.wanted == kNoOffset) return std::nullopt;
  // data[i] lies at offset taken - (end - i).
  const std::uint64_t first = in.taken - (in.end - in.beg);
  const std::uint64_t from = std::max({in.wanted, in.searched, first});
  in.searched = std::max(in.searched, in.taken);
  if (from >= in.taken) return std::nullopt;
  const auto i = static_cast<std::size_t>(from - first) + in.beg;
  const void* lf = std::memchr(in.data() + i, '\n', in.end - i);
  if (lf == nullptr) return std::nullopt;
  const auto at = static_cast<std::size_t>(static_cast<const char*>(lf) - in.data()) + 1;
  in.searched = in.taken - (in.end - at);
  return Candidate{at, in.searched, 0};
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
