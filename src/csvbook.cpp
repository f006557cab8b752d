// csvbook: converts a comma-separated contact list into an address archive.
//
// The archive states its record count before the records and is written
// front to back, so the input is read twice: once to count, once to convert.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/writer.hpp"
#include "convert.hpp"
#include "csv/columns.hpp"
#include "csv/decode.hpp"

namespace {

constexpr std::string_view kUsage = "usage: csvbook [-h] [-c category] <infile> <outfile>";
constexpr std::string_view kHelp =
    "usage: csvbook [-h] [-c category] <infile> <outfile>\n"
    "Converts a contact list (comma-separated text) into an address archive.\n"
    "  -c category  file every contact under category (default \"Unfiled\")\n"
    "  -h           the first line (record with -s) names the columns\n"
    "  -s           read standard CSV, as address books and spreadsheets export it:\n"
    "               CRLF, \"\" inside quotes, line breaks inside quotes, a byte-order\n"
    "               mark; with -h, the exporters' column names too\n"
    "  -d X         separate columns with the byte X instead of a comma (-d ';')\n"
    "  -v           say how many contacts were written, and how a header was read\n"
    "  -e CHARSET   the input is in CHARSET (UTF-8, UTF-16, ISO-8859-1, ...): its texts\n"
    "               are written in Windows-1252, as the desktop software reads them\n"
    "  --help       print this help\n"
    "  --version    print the version";
constexpr std::size_t kInputBuffer = 256 * 1024;
constexpr std::size_t kDrainAt = 256 * 1024;

void say(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

[[noreturn]] void die(std::string_view message) {
  say(std::string("csvbook: ").append(message));
  std::exit(1);
}

// "csvbook: can't open input file PATH" and its kin.
[[noreturn]] void die(std::string_view message, const char* path, std::string_view after = {}) {
  die(std::string(message).append(path).append(after));
}

struct Args {
  bool header = false;
  bool standard = false;
  bool verbose = false;
  char sep = ',';
  std::optional<std::string_view> category;
  std::optional<std::string_view> shown_category;  // as given
  std::optional<std::string> charset;  // of the input, with -e
  const char* in = nullptr;
  const char* out = nullptr;
};

enum class Request { Convert, Usage, Help, Version };

// One byte that cannot be mistaken for part of a field's text or its quotes.
bool is_separator(std::string_view arg) {
  return arg.size() == 1 && arg[0] != '"' && arg[0] != ' ' && arg[0] != '\r' && arg[0] != '\n';
}

// Options come first; only their second character counts, and the first
// argument that does not begin with a minus sign is the input path. A lone
// minus sign is the input path too (standard input), and "--" ends the
// options, so that a path may begin with a minus sign.
Request parse_args(int argc, char** argv, Args& args) {
  int i = 1;
  while (i < argc && argv[i][0] == '-') {
    const std::string_view arg = argv[i];
    if (arg == "-") break;
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--help") return Request::Help;
    if (arg == "--version") return Request::Version;
    const char letter = arg.size() >= 2 ? arg[1] : '\0';
    if (letter == 'h' || letter == 's' || letter == 'v') {
      (letter == 'h' ? args.header : letter == 's' ? args.standard : args.verbose) = true;
      i += 1;
    } else if (letter == 'c' && i + 1 < argc) {
      args.category = argv[i + 1];
      i += 2;
    } else if (letter == 'e' && i + 1 < argc) {
      args.charset = argv[i + 1];
      i += 2;
    } else if (letter == 'd' && i + 1 < argc && is_separator(argv[i + 1])) {
      args.sep = argv[i + 1][0];
      i += 2;
    } else {
      return Request::Usage;
    }
  }
  if (argc - i < 2) return Request::Usage;
  args.in = argv[i];
  args.out = argv[i + 1];
  return Request::Convert;
}

// The input is read twice. A regular file is read twice through the
// descriptor opened first, so that a path replaced meanwhile does not
// matter; anything else (a pipe, a FIFO, a terminal) can be read only once,
// so the first pass keeps a copy in an unlinked temporary file, which goes
// with the process however the run ends.
struct Input {
  const char* path = nullptr;
  int fd = -1;     // what is read now
  struct stat st {};  // as the run began
  off_t start = 0;  // where a regular file is read from
  int copy = -1;    // the copy of any other input
  bool copying = false;
  // With -e, what is read is decoded into the buffer below; the counts of
  // the first pass are kept for the end.
  csv::DecoderPtr decoder;
  const char* charset = nullptr;
  std::vector<char> raw;
  std::size_t raw_beg = 0;
  std::size_t raw_end = 0;
  bool raw_eof = false;
  csv::DecodeCounts first_pass;
  // Reads are converted where they lie: the buffer frames its data with a
  // byte before it and a line's padding after it.
  std::vector<char> frame = std::vector<char>(1 + kInputBuffer + csv::kLinePadding);
  char* data() { return frame.data() + 1; }
  std::size_t beg = 0;
  std::size_t end = 0;
  bool eof = false;
};

[[noreturn]] void die_storing(const Input& in) {
  die(std::string("can't store input ").append(in.path).append(": ").append(std::strerror(errno)));
}

// An unlinked file in TMPDIR, or else /tmp.
int open_copy(const Input& in) {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string dir = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
#if defined(O_TMPFILE)
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  // Where the file system has no nameless files.
  std::string name = dir + "/csvbook-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) die_storing(in);
  ::unlink(name.c_str());
  return named;
}

void open_input(Input& in) {
  in.fd = std::string_view(in.path) == "-" ? STDIN_FILENO : ::open(in.path, O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) die("can't open input file ", in.path);
  if (::fstat(in.fd, &in.st) != 0 || S_ISDIR(in.st.st_mode)) die("can't open input file ", in.path);
  if (S_ISREG(in.st.st_mode)) {
    in.start = std::max<off_t>(::lseek(in.fd, 0, SEEK_CUR), 0);
  } else {
    in.copy = open_copy(in);
    in.copying = true;
  }
}

// Back to the start for the second pass: of the file, or of the copy.
void rewind_input(Input& in) {
  if (in.copying) {
    in.copying = false;
    in.fd = in.copy;
    in.start = 0;
  }
  if (::lseek(in.fd, in.start, SEEK_SET) < 0) die("can't read input file ", in.path);
  in.beg = in.end = 0;
  in.eof = false;
  if (in.decoder) {
    in.first_pass = csv::counts(*in.decoder);
    csv::reset(*in.decoder);
    in.raw_beg = in.raw_end = 0;
    in.raw_eof = false;
  }
}

// A regular file written while it converts has another size or time. Its
// change time also moves when its path is renamed over or removed, which
// changes its link count and not what was read: that is no change.
void check_unchanged(const Input& in) {
  if (in.copy >= 0) return;
  struct stat now {};
  const auto same_time = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  if (::fstat(in.fd, &now) != 0 || now.st_size != in.st.st_size ||
      !same_time(now.st_mtim, in.st.st_mtim) ||
      (now.st_nlink == in.st.st_nlink && !same_time(now.st_ctim, in.st.st_ctim)))
    die("input file ", in.path, " changed during conversion");
}

void store(const Input& in, const char* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(in.copy, bytes, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      die_storing(in);
    }
    bytes += put;
    n -= static_cast<std::size_t>(put);
  }
}

// Moves the unread bytes to the front and reads more after them.
// Reads into `to`, keeping a copy if the input cannot be read again;
// returns how many bytes came, 0 at the end.
std::size_t read_some(Input& in, char* to, std::size_t room) {
  ssize_t got;
  do {
    got = ::read(in.fd, to, room);
  } while (got < 0 && errno == EINTR);
  if (got < 0) die("can't read input file ", in.path);
  if (in.copying) store(in, to, static_cast<std::size_t>(got));
  return static_cast<std::size_t>(got);
}

// Decodes more of the input into the buffer, reading more as needed.
void decode_more(Input& in) {
  for (;;) {
    const std::string_view raw(in.raw.data() + in.raw_beg, in.raw_end - in.raw_beg);
    const csv::Decoded d = csv::decode(*in.decoder, raw, in.raw_eof, in.data() + in.end, kInputBuffer - in.end);
    in.raw_beg += d.used;
    in.end += d.made;
    if (d.invalid)
      die(std::string(in.path) + ":" + std::to_string(csv::counts(*in.decoder).lines) + ": invalid " +
          in.charset + " text");
    if (d.made > 0) return;
    if (in.raw_eof) {
      in.eof = true;
      return;
    }
    std::memmove(in.raw.data(), in.raw.data() + in.raw_beg, in.raw_end - in.raw_beg);
    in.raw_end -= in.raw_beg;
    in.raw_beg = 0;
    // The decoder leaves at most one character's bytes behind, so there is room.
    const std::size_t got = read_some(in, in.raw.data() + in.raw_end, in.raw.size() - in.raw_end);
    if (got == 0) in.raw_eof = true;
    in.raw_end += got;
  }
}

void refill(Input& in) {
  std::memmove(in.data(), in.data() + in.beg, in.end - in.beg);
  in.end -= in.beg;
  in.beg = 0;
  if (in.decoder) return decode_more(in);
  const std::size_t got = read_some(in, in.data() + in.end, kInputBuffer - in.end);
  if (got == 0) in.eof = true;
  in.end += got;
}

// The next read of the input, or nothing at its end.
std::optional<std::string_view> next_read(Input& in) {
  for (;;) {
    const std::string_view pending(in.data() + in.beg, in.end - in.beg);
    const std::size_t n = csv::read_length(pending, in.eof);
    if (n != 0) {
      in.beg += n;
      return pending.substr(0, n);
    }
    if (in.eof) return std::nullopt;
    refill(in);
  }
}

// The reads left in the input, counted block by block.
std::uint64_t count_reads(Input& in) {
  csv::ReadCounter counter;
  for (;;) {
    csv::count_reads(counter, {in.data() + in.beg, in.end - in.beg});
    in.beg = in.end;
    if (in.eof || counter.reads > archive::kMaxRecords) break;
    refill(in);
  }
  const std::uint64_t lines = csv::reads_counted(counter);
  if (lines > archive::kMaxRecords) die("too many lines in input file ", in.path);
  return lines;
}

// Truncating the output would destroy the input before it is read.
void refuse_input_as_output(const Input& in, const char* out_path) {
  struct stat st {};
  if (::stat(out_path, &st) == 0 && st.st_dev == in.st.st_dev && st.st_ino == in.st.st_ino)
    die("output file ", out_path, " is the input file");
}

struct Output {
  const char* path = nullptr;
  int fd = -1;
  archive::Sink sink;
};

void open_output(Output& out) {
  out.fd = ::open(out.path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out.fd < 0) die("can't open output file ", out.path);
  out.sink.buf.resize(kDrainAt + 64 * 1024);
}

void write_out(Output& out, std::span<const std::uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = ::write(out.fd, data.data() + done, data.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) die("can't write output file ", out.path);
    done += static_cast<std::size_t>(put);
  }
}

// Writes kDrainAt bytes and keeps the rest: every write then covers whole
// pages of the file, which the kernel takes in faster.
void drain(Output& out) {
  write_out(out, archive::bytes(out.sink).first(kDrainAt));
  archive::drop_front(out.sink, kDrainAt);
}

void close_output(Output& out) {
  write_out(out, archive::bytes(out.sink));
  if (::close(out.fd) != 0) die("can't write output file ", out.path);
}

// What -v tells after a successful run.
struct Report {
  std::uint64_t written = 0;
  std::uint64_t skipped = 0;
  bool header = false;
  std::array<std::vector<std::size_t>, contact::kFields + 1> fields;  // the columns feeding each
  std::vector<std::size_t> typed_phones;
  std::vector<std::size_t> phone_types;
  std::vector<std::string> names;  // of the header's columns, as far as they are kept
  std::size_t width = 0;           // of the header
};

std::string quoted_names(const Report& report, const std::vector<std::size_t>& columns) {
  std::string line;
  for (std::size_t column : columns) {
    if (!line.empty()) line += ", ";
    if (column <= report.names.size()) line += "\"" + report.names[column - 1] + "\"";
    else line += "column " + std::to_string(column);
  }
  return line;
}

void say_report(const Args& args, const Report& report, bool standard) {
  if (report.header) {
    std::vector<bool> feeds(report.width + 1, false);
    for (int k = 1; k <= contact::kFields; ++k) {
      const auto& columns = report.fields[static_cast<std::size_t>(k)];
      for (std::size_t c : columns) feeds[c] = true;
      if (!columns.empty()) say("csvbook: " + std::string(contact::keyword(k)) + " <- " + quoted_names(report, columns));
    }
    for (std::size_t c : report.typed_phones) feeds[c] = true;
    for (std::size_t c : report.phone_types) feeds[c] = true;
    if (!report.typed_phones.empty())
      say("csvbook: phone1 to phone4, by their type <- " + quoted_names(report, report.typed_phones) +
          (report.phone_types.empty() ? "" : " (types from " + quoted_names(report, report.phone_types) + ")"));
    std::vector<std::size_t> idle;
    for (std::size_t c = 1; c <= report.width; ++c)
      if (!feeds[c]) idle.push_back(c);
    say(idle.empty() ? std::string("csvbook: every column feeds a contact field")
                     : "csvbook: these columns feed nothing: " + quoted_names(report, idle));
  }
  std::string line = "csvbook: " + std::to_string(report.written) + " contacts written to " + args.out +
                     " (category " + std::string(args.shown_category.value_or("Unfiled")) + ")";
  if (standard) line += ", " + std::to_string(report.skipped) + " empty records skipped";
  say(line);
}

// The default dialect: reads of at most 1022 bytes, each a record.
void convert_reads(const Args& args, Input& in, Output& out, Report& report) {
  Conversion conv;
  conv.sep = args.sep;
  if (args.header) {
    const std::optional<std::string_view> first = next_read(in);
    if (!first) die("empty in-file");
    take_header(conv, *first);
    report.header = true;
    for (std::string_view name : csv::header_columns(csv::without_line_feed(*first), args.sep))
      report.names.emplace_back(name);
    report.width = report.names.size();
    for (int k = 1; k <= contact::kFields; ++k)
      if (const int c = conv.cols[static_cast<std::size_t>(k)]; c != 0)
        report.fields[static_cast<std::size_t>(k)].push_back(static_cast<std::size_t>(c));
  }
  archive::aba_header(out.sink, args.category);

  const std::uint64_t lines = count_reads(in);
  rewind_input(in);
  if (args.header) next_read(in);
  archive::aba_long(out.sink, static_cast<std::uint32_t>(lines) * archive::kFieldsPerRecord);

  std::uint64_t converted = 0;
  for (;;) {
    const std::size_t length =
        convert_next_read(conv, {in.data() + in.beg, in.end - in.beg}, in.eof, out.sink);
    if (length == 0) {
      if (in.eof) break;
      refill(in);
      continue;
    }
    in.beg += length;
    if (++converted > lines) die("input file ", in.path, " changed during conversion");
    if (out.sink.size >= kDrainAt) drain(out);
  }
  if (converted != lines) die("input file ", in.path, " changed during conversion");
  report.written = lines;
}

// What is wrong with a standard CSV input, found by the counting pass.
[[noreturn]] void die_of(const Input& in, const csv::StdReader& r) {
  std::string where = std::string(in.path) + ":" + std::to_string(r.error_line) + ": ";
  switch (r.error) {
    case csv::StdError::Utf16: die(std::string(in.path) + " is UTF-16 text");
    case csv::StdError::Unterminated: die(where + "unterminated quoted field");
    case csv::StdError::TextAfterQuote: die(where + "text after a closing quote");
    case csv::StdError::FieldTooLong: die(where + "field longer than 65535 bytes");
    case csv::StdError::ZeroByte: die(where + "zero byte in the text (is the file UTF-16?)");
    case csv::StdError::None: break;
  }
  die(where + "unreadable");
}

// Takes reader steps over the input until one is not More.
template <class Step>
csv::StdStep next_record(Input& in, const Step& step) {
  for (;;) {
    std::size_t used = 0;
    const csv::StdStep s = step(std::string_view(in.data() + in.beg, in.end - in.beg), in.eof, used);
    in.beg += used;
    if (s != csv::StdStep::More) return s;
    refill(in);
  }
}

// Standard CSV: records of any length, found by honouring quotes.
void convert_standard(const Args& args, Input& in, Output& out, Report& report) {
  StdConversion counting;
  std_begin(counting, args.sep, in.decoder != nullptr);
  if (args.header) {
    const csv::StdStep step = next_record(in, [&](std::string_view p, bool eof, std::size_t& used) {
      return std_read_header(counting, p, eof, used, true);
    });
    if (step == csv::StdStep::Error) die_of(in, counting.reader);
    if (step == csv::StdStep::End) die("empty in-file");
  }
  archive::aba_header(out.sink, args.category);

  // Counted block by block; a refill at a time, so that an endless input
  // stops at the limit.
  counting.reader.texts_wanted = false;
  std::uint64_t records = 0;
  for (;;) {
    std::size_t used = 0;
    const csv::StdStep step =
        csv::std_count(counting.reader, {in.data() + in.beg, in.end - in.beg}, in.eof, used, records);
    in.beg += used;
    if (step == csv::StdStep::Error) die_of(in, counting.reader);
    if (records > archive::kMaxRecords) die("too many lines in input file ", in.path);
    if (step == csv::StdStep::End) break;
    refill(in);
  }

  rewind_input(in);
  StdConversion converting;
  converting.names = counting.names;
  std_begin(converting, args.sep, in.decoder != nullptr);
  if (args.header &&
      next_record(in, [&](std::string_view p, bool eof, std::size_t& used) {
        return std_read_header(converting, p, eof, used, false);
      }) != csv::StdStep::Record)
    die("input file ", in.path, " changed during conversion");
  archive::aba_long(out.sink, static_cast<std::uint32_t>(records) * archive::kFieldsPerRecord);

  std::uint64_t converted = 0;
  for (;;) {
    const csv::StdStep step = next_record(in, [&](std::string_view p, bool eof, std::size_t& used) {
      return std_convert_next(converting, p, eof, used, out.sink);
    });
    if (step == csv::StdStep::End) break;
    if (step == csv::StdStep::Error || ++converted > records)
      die("input file ", in.path, " changed during conversion");
    if (out.sink.size >= kDrainAt) drain(out);
  }
  if (converted != records) die("input file ", in.path, " changed during conversion");
  report.written = records;
  report.skipped = counting.reader.skipped;
  if (args.header) {
    report.header = true;
    const csv::Feeding f = csv::feeding(counting.names);
    report.fields = f.fields;
    report.typed_phones = f.typed_phones;
    report.phone_types = f.phone_types;
    report.names = counting.header;
    report.width = counting.header_width;
  }
}

int convert_files(Args& args) {
  args.shown_category = args.category;
  Input in;
  std::string category;
  if (args.charset) {
    in.decoder = csv::open_decoder(*args.charset);
    if (!in.decoder) die("unknown encoding " + *args.charset);
    in.charset = args.charset->c_str();
    in.raw.resize(kInputBuffer);
    if (args.category) {
      if (!csv::utf8_to_windows_1252(*args.category, category)) die("category: invalid UTF-8 text");
      args.category = category;
    }
  }
  if (args.category && args.category->size() > archive::kMaxString) die("category too long");
  in.path = args.in;
  open_input(in);
  refuse_input_as_output(in, args.out);
  Output out;
  out.path = args.out;
  open_output(out);
  Report report;
  if (args.standard)
    convert_standard(args, in, out, report);
  else
    convert_reads(args, in, out, report);
  check_unchanged(in);
  ::close(in.fd);
  close_output(out);
  if (args.verbose) say_report(args, report, args.standard);
  // The run succeeded; it says how the texts were approximated.
  if (in.first_pass.approximated > 0)
    say(std::string("csvbook: ") + in.path + ": " + std::to_string(in.first_pass.approximated) +
                   " characters have no Windows-1252 form and were approximated (the first on line " +
                   std::to_string(in.first_pass.first_line) + ")");
  return 0;
}

// Help and version go to standard output; failing to print them is a failure.
int print(std::string_view line) {
  say(line);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a write fail, which is reported, rather than
  // kill the process.
  std::signal(SIGXFSZ, SIG_IGN);
  Args args;
  switch (parse_args(argc, argv, args)) {
    case Request::Usage: say(kUsage); return 1;
    case Request::Help: return print(kHelp);
    case Request::Version: return print("csvbook " CSVBOOK_VERSION);
    case Request::Convert: break;
  }
  return convert_files(args);
}
