// abadump: writes the contacts of an address archive as standard CSV, or
// (-i) says what the archive holds.

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "archive/csv.hpp"
#include "archive/reader.hpp"
#include "archive/vcard.hpp"
#include "archive/writer.hpp"
#include "contact.hpp"
#include "error.hpp"
#include "messages.hpp"
#include "run/input.hpp"

namespace {

constexpr std::string_view kUsage = "usage: abadump [-i] [-V] [-e CHARSET] [-t CHARSET] <archive>";
constexpr std::string_view kHelp =
    "usage: abadump [-i] [-V] [-e CHARSET] [-t CHARSET] <archive>\n"
    "Writes the contacts of an address archive to standard output as standard CSV.\n"
    "  -i           say what the archive holds: its categories, records and size\n"
    "  -V           write vCard 3.0 (UTF-8) instead, which csvbook -a reads back\n"
    "  -e CHARSET   write the texts in CHARSET (UTF-8, ...), not as stored (Windows-1252)\n"
    "  -t CHARSET   the texts are stored in CHARSET (as csvbook -t wrote them): Windows-1250\n"
    "               to Windows-1258, Windows-874, Shift_JIS, GBK, Big5, UHC\n"
    "  --help       print this help\n"
    "  --version    print the version";

void put_line(std::FILE* to, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), to);
  std::fputc('\n', to);
}

// What a message quotes (a path, a character set's name) is shown escaped.
void say(std::FILE* to, std::string_view line) { put_line(to, messages::shown(line)); }

// Standard output carries the contacts, so messages go to standard error.
[[noreturn]] void die(std::string_view message) {
  say(stderr, std::string("abadump: ").append(message));
  std::exit(1);
}

struct Args {
  bool info = false;
  bool vcard = false;
  std::optional<std::string> charset;
  const contact::CodePage* page = &contact::kWindows1252;  // of the texts stored
  const char* path = nullptr;
};

enum class Request { Dump, Usage, Help, Version };

Request parse_args(int argc, char** argv, Args& args) {
  int i = 1;
  while (i < argc && argv[i][0] == '-' && argv[i][1] != '\0') {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--help") return Request::Help;
    if (arg == "--version") return Request::Version;
    if (arg == "-i") {
      args.info = true;
      ++i;
    } else if (arg == "-V") {
      args.vcard = true;
      ++i;
    } else if (arg == "-e" && i + 1 < argc) {
      args.charset = argv[i + 1];
      i += 2;
    } else if (arg == "-t" && i + 1 < argc) {
      args.page = contact::find_code_page(argv[i + 1]);
      if (args.page == nullptr)
        die("-t " + std::string(argv[i + 1]) +
            ": no code page of the archive's texts (Windows-1250 to Windows-1258, Windows-874, "
            "Shift_JIS, GBK, Big5 or UHC)");
      i += 2;
    } else {
      return Request::Usage;
    }
  }
  if (argc - i != 1 || (args.vcard && args.charset)) return Request::Usage;
  args.path = argv[i];
  return Request::Dump;
}

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(std::intptr_t{-1});

// Standard output, written in large blocks of the stored texts' code page
// (texts as stored and the CSV around them), or of that text converted to
// the charset asked for as one stream: a byte-order mark once at the start, and
// a shift state (UTF-7's) carried from block to block and closed at the end.
// A failed write is an error.
struct Out {
  std::string buf;
  iconv_t to = kNoConversion;
  std::string converted;

  Out() = default;
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  ~Out() {
    if (to != kNoConversion) iconv_close(to);
  }

  // Blocks end with a line feed, so that none cuts a character.
  void flush() {
    if (to != kNoConversion) {
      convert();
      put(converted);
    } else {
      put(buf);
    }
    buf.clear();
  }
  // The end of the output, where a shift state is closed.
  void finish() {
    flush();
    if (to == kNoConversion) return;
    converted.assign(64, '\0');
    char* out = converted.data();
    std::size_t out_left = converted.size();
    iconv(to, nullptr, nullptr, &out, &out_left);
    converted.resize(converted.size() - out_left);
    put(converted);
  }

 private:
  void put(const std::string& bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
      die("can't write standard output");
  }
  void convert() {
    converted.assign(buf.size() * 8 + 16, '\0');
    char* in = buf.data();
    std::size_t in_left = buf.size();
    char* out = converted.data();
    std::size_t out_left = converted.size();
    while (in_left > 0) {
      if (iconv(to, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1)) break;
      if (errno == E2BIG) break;
      *out++ = '?';  // a byte that the code page leaves undefined, or one the charset lacks
      --out_left;
      ++in;
      --in_left;
    }
    converted.resize(static_cast<std::size_t>(out - converted.data()));
  }
};

void dump(archive::Reader& r, Out& out, bool slots) {
  archive::put_csv_header(out.buf, r.head, slots);
  archive::ArchiveRecord rec;
  while (archive::read_record(r, rec)) {
    archive::put_csv_record(out.buf, r.head, rec, slots);
    if (out.buf.size() >= 256 * 1024) out.flush();
  }
}

// Each record as a card; a category is named but for the first one's when
// it is Unfiled.
void dump_cards(archive::Reader& r, Out& out, const contact::CodePage& page) {
  archive::ArchiveRecord rec;
  while (archive::read_record(r, rec)) {
    const std::string& name = r.head.categories[rec.category].name;
    const bool named = rec.category != 0 || name != archive::kUnfiledName;
    archive::put_card(out.buf, rec, named ? std::string_view(name) : std::string_view(), page);
    if (out.buf.size() >= 256 * 1024) out.flush();
  }
}

// The names are the archive's text, in Windows-1252 until -e converts them;
// each is shown escaped where it could act on a terminal.
void info(archive::Reader& r, Out& out) {
  using messages::Charset;
  for (const archive::CategoryEntry& c : r.head.categories)
    out.buf.append("category: ")
        .append(messages::shown(c.name, Charset::Windows1252))
        .append(" (short name ")
        .append(messages::shown(c.short_name, Charset::Windows1252))
        .append(")\n");
  out.buf.append("records: ").append(std::to_string(r.head.records)).append("\n");
  out.buf.append("size: ").append(std::to_string(r.size)).append(" bytes\n");
}

// The archive read through from its start.
archive::Reader reader_of(int fd, const Args& args, std::uint64_t size) {
  if (::lseek(fd, 0, SEEK_SET) != 0) die(std::string("can't read archive ").append(args.path));
  return archive::open_reader(
      [fd, &args](std::uint8_t* into, std::size_t n) -> std::size_t {
        for (;;) {
          const ssize_t got = ::read(fd, into, n);
          if (got >= 0) return static_cast<std::size_t>(got);
          if (errno != EINTR) die(std::string("can't read archive ").append(args.path));
        }
      },
      size);
}

[[noreturn]] void die_of(const Args& args, const archive::Reader& r) {
  error::Error e = r.fault;
  e.path = args.path;
  die(messages::message(e));
}

// The archive as a file that can be read twice: a regular file, or the
// copy of anything else ("-" is standard input).
int open_archive(const Args& args, run::Source& src) {
  try {
    run::open_source(src, args.path, std::nullopt);
    run::copy_whole(src);
  } catch (const run::Failure& f) {
    if (src.fd < 0 || S_ISDIR(src.st.st_mode))
      die(std::string("can't open archive ").append(args.path));
    die(messages::message(f.error));
  }
  return src.copy >= 0 ? src.copy : src.fd;
}

int dump_archive(const Args& args) {
  Out out;
  if (args.charset) {
    out.to = iconv_open(args.charset->c_str(), std::string(args.page->iconv).c_str());
    if (out.to == kNoConversion)
      die(messages::message({.kind = error::Kind::UnknownCharset, .charset = *args.charset}));
  }
  run::Source src;
  const int fd = open_archive(args, src);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    die(std::string("can't open archive ").append(args.path));
  const auto size = static_cast<std::uint64_t>(st.st_size);

  // The whole archive is checked before anything is written.
  archive::Reader check = reader_of(fd, args, size);
  archive::ArchiveRecord rec;
  if (!archive::read_head(check)) die_of(args, check);
  bool slots = false;  // some record's labels or shown phone are not the layout's own
  while (archive::read_record(check, rec)) slots = slots || archive::needs_slots(rec);
  if (check.fault.kind != error::Kind::None) die_of(args, check);

  archive::Reader r = reader_of(fd, args, size);
  archive::read_head(r);
  if (args.info)
    info(r, out);
  else if (args.vcard)
    dump_cards(r, out, *args.page);
  else
    dump(r, out, slots);
  if (r.fault.kind != error::Kind::None)
    die(std::string("archive ").append(args.path).append(" changed while it was read"));
  out.finish();
  run::close_source(src);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) die("can't write standard output");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  switch (parse_args(argc, argv, args)) {
    case Request::Usage: say(stderr, kUsage); return 1;
    case Request::Help: put_line(stdout, kHelp); return std::fflush(stdout) == 0 ? 0 : 1;
    case Request::Version:
      say(stdout, "abadump " CSVBOOK_VERSION);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case Request::Dump: break;
  }
  try {
    return dump_archive(args);
  } catch (const std::bad_alloc&) {
    // Said without allocating.
    std::fputs("abadump: ", stderr);
    put_line(stderr, messages::kOutOfMemory);
    return 1;
  }
}
