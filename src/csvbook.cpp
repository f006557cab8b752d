// csvbook: converts a comma-separated contact list into an address archive.
//
// The archive states its record count before the records and is written
// front to back, so the input is read twice: once to count, once to convert.

#include <fcntl.h>
#include <sched.h>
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
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/writer.hpp"
#include "contact.hpp"
#include "convert/dialect.hpp"
#include "csv/columns.hpp"
#include "csv/decode.hpp"
#include "messages.hpp"
#include "run/input.hpp"
#include "run/output.hpp"
#include "run/passes.hpp"
#include "run/request.hpp"

namespace {

constexpr std::string_view kUsage = "usage: csvbook [-h] [-c category] <infile> <outfile>";
constexpr std::string_view kCodePageNames =
    "Windows-1250 to Windows-1258, Windows-874, Shift_JIS, GBK, Big5 or UHC";
constexpr std::string_view kHelp =
    "usage: csvbook [-h] [-c category] <infile> <outfile>\n"
    "Converts a contact list (comma-separated text) into an address archive.\n"
    "  -a           read an export as it is: -s -h, with its character set and\n"
    "               separator found (an -e or -d given wins), or -V for a file\n"
    "               of cards (.vcf)\n"
    "  -c category  file every contact under category (default \"Unfiled\")\n"
    "  -h           the first line (record with -s) names the columns\n"
    "  -s           read standard CSV, as address books and spreadsheets export it:\n"
    "               CRLF, \"\" inside quotes, line breaks inside quotes, a byte-order\n"
    "               mark; with -h, the exporters' column names too\n"
    "  -V           read vCard (2.1, 3.0, 4.0), as phones export contacts: UTF-8\n"
    "               unless -e says otherwise\n"
    "  -d X         separate columns with the byte X instead of a comma (-d ';')\n"
    "  -v           say how many contacts were written, and how a header was read\n"
    "  --report=json  say what -v says as one JSON object, for programs to read\n"
    "  -n           with -s -h, drop the values that have no field of their own\n"
    "               instead of adding them to the note\n"
    "  -e CHARSET   the input is in CHARSET (UTF-8, UTF-16, ISO-8859-1, ...): its texts\n"
    "               are written in Windows-1252, as the desktop software reads them\n"
    "  -t CHARSET   write the archive's texts in CHARSET, the code page of the Windows\n"
    "               the desktop software runs on: Windows-1250 to Windows-1258,\n"
    "               Windows-874, Shift_JIS, GBK, Big5, UHC (default Windows-1252);\n"
    "               with -e, -a or -V the input is decoded into it, else its bytes\n"
    "               are taken to be in it\n"
    "  -j N         convert with N threads (1 to 256; the default and the most\n"
    "               started: the processors available, at most 8)\n"
    "  --help       print this help\n"
    "  --version    print the version\n"
    "An <infile> of - is standard input; an <outfile> of -, standard output.";
constexpr std::size_t kMostThreads = 256;
// -v names this many of the columns that feed nothing, then counts the rest.
constexpr std::size_t kIdleShown = 50;
// The threads a run starts at most, and by default: past them a run goes at
// the memory's pace, and each holds buffers (and, with -e, a decoder) of its
// own, so that more would only take memory.
constexpr std::size_t kMostStarted = 8;

void put_line(std::FILE* to, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), to);
  std::fputc('\n', to);
}

// Messages go to standard output, or to standard error where the archive
// goes to standard output. What they quote of the input is shown escaped.
void say(std::FILE* to, std::string_view line) { put_line(to, messages::shown(line)); }

[[noreturn]] void die(std::FILE* to, std::string_view message) {
  say(to, std::string("csvbook: ").append(message));
  std::exit(1);
}

// Written without allocating anything.
[[noreturn]] void die_out_of_memory(std::FILE* to) {
  std::fputs("csvbook: ", to);
  put_line(to, messages::kOutOfMemory);
  std::exit(1);
}

// Says what ended the run. An allocation that fails, in the run (which
// reports it as a failure) or in the program, or while the message is
// worded, is said as one.
[[noreturn]] void die_of(std::FILE* to, const std::exception_ptr& why) {
  try {
    try {
      std::rethrow_exception(why);
    } catch (const run::Failure& f) {
      if (f.error.kind != run::ErrorKind::OutOfMemory) die(to, messages::message(f.error));
    } catch (const std::bad_alloc&) {
    } catch (const std::exception& e) {
      die(to, e.what());
    }
  } catch (const std::bad_alloc&) {
  }
  die_out_of_memory(to);
}

using run::kStandardOutput;

struct Args {
  bool header = false;
  bool standard = false;
  bool finding = false;  // -a: the character set and the separator are found
  bool vcard = false;
  bool verbose = false;
  bool json = false;  // --report=json: what -v says, as JSON
  char sep = ',';
  bool sep_given = false;
  bool keep_rest = true;  // -s -h: values without a field of their own go to the note
  std::optional<std::string_view> category;
  std::optional<std::string_view> shown_category;  // as given
  std::optional<std::string> charset;              // of the input, with -e
  std::optional<std::string_view> page_name;       // of the archive's texts, with -t
  std::size_t threads = 0;                         // 0: as many as default_threads() gives
  const char* in = nullptr;
  const char* out = nullptr;
};

enum class Request { Convert, Usage, Help, Version };

// One byte that cannot be mistaken for part of a field's text or its quotes.
bool is_separator(std::string_view arg) { return arg.size() == 1 && csv::is_separator(arg[0]); }

// 1 to kMostThreads, in decimal digits; 0 for anything else.
std::size_t thread_count(std::string_view arg) {
  if (arg.empty() || arg.size() > 3 ||
      arg.find_first_not_of("0123456789") != std::string_view::npos)
    return 0;
  const auto n = static_cast<std::size_t>(std::stoi(std::string(arg)));
  return n <= kMostThreads ? n : 0;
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
    if (arg == "--report=json") {
      args.verbose = args.json = true;
      ++i;
      continue;
    }
    const char letter = arg.size() >= 2 ? arg[1] : '\0';
    if (letter == 'h' || letter == 's' || letter == 'v') {
      (letter == 'h' ? args.header : letter == 's' ? args.standard : args.verbose) = true;
      i += 1;
    } else if (letter == 'a') {
      args.finding = args.standard = args.header = true;
      i += 1;
    } else if (letter == 'V') {
      args.vcard = true;
      i += 1;
    } else if (letter == 'n') {
      args.keep_rest = false;
      i += 1;
    } else if (letter == 'c' && i + 1 < argc) {
      args.category = argv[i + 1];
      i += 2;
    } else if (letter == 'e' && i + 1 < argc) {
      args.charset = argv[i + 1];
      i += 2;
    } else if (letter == 't' && i + 1 < argc) {
      args.page_name = argv[i + 1];
      i += 2;
    } else if (letter == 'j' && i + 1 < argc && (args.threads = thread_count(argv[i + 1])) != 0) {
      i += 2;
    } else if (letter == 'd' && i + 1 < argc && is_separator(argv[i + 1])) {
      args.sep = argv[i + 1][0];
      args.sep_given = true;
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

// Truncating the output would destroy the input before it is read, and
// standard output added to the input would never let it end.
void refuse_input_as_output(const run::Source& in, const char* out_path) {
  struct stat st {};
  const int got = out_path == kStandardOutput ? ::fstat(STDOUT_FILENO, &st) : ::stat(out_path, &st);
  if (got == 0 && st.st_dev == in.st.st_dev && st.st_ino == in.st.st_ino)
    run::fail(run::ErrorKind::OutputIsInput, out_path);
}

// What -v tells after a successful run.
struct Report {
  std::uint64_t written = 0;
  std::optional<std::uint64_t> skipped;  // where the dialect skips empty records
  std::uint64_t without_contact = 0;     // records skipped as no contact
  bool header = false;
  std::array<std::vector<std::size_t>, contact::kFields + 1> fields;  // the columns feeding each
  std::vector<std::size_t> typed_phones;
  std::vector<std::size_t> phone_types;
  std::vector<std::size_t> group_types;
  std::vector<std::size_t> phones;       // by their kind
  std::vector<std::size_t> categories;   // the category column
  std::vector<std::size_t> slot_labels;  // labels and the shown phone
  std::vector<std::size_t> rest;         // to the note
  bool keep_rest = false;
  std::uint64_t noted = 0;  // values added to notes
  std::size_t noted_columns = 0;
  std::vector<std::pair<std::string, std::uint64_t>> entries;  // categories and their records
  std::vector<csv::Understood> words;  // the columns understood by their words
  std::vector<std::string> names;      // of the header's columns, as far as they are kept
  std::size_t width = 0;               // of the header
  std::size_t passed_over = 0;         // records before the header
  std::optional<std::uint64_t> lines_passed_over;  // of a file of cards
};

// How a column understood by its words was read: " (phone, work)".
std::string how_read(const csv::Understood& u) {
  std::string s = " (";
  s.append(csv::concept_label(u.meaning));
  const bool numbered = u.meaning == csv::Concept::Custom ||
                        (u.meaning == csv::Concept::Street && u.reading.ordinal >= 2);
  if (numbered) s.append(" ").append(std::to_string(u.reading.ordinal));
  if (u.reading.owner != csv::Owner::None && u.meaning != csv::Concept::Private)
    s.append(", ").append(csv::owner_label(u.reading.owner));
  if (u.by_values) s.append(", from its values");
  return s.append(")");
}

std::string quoted_names(const Report& report, const std::vector<std::size_t>& columns) {
  std::string line;
  for (std::size_t column : columns) {
    if (!line.empty()) line += ", ";
    if (column <= report.names.size())
      line += "\"" + report.names[column - 1] + "\"";
    else
      line += "column " + std::to_string(column);
    const auto u =
        std::lower_bound(report.words.begin(), report.words.end(), column,
                         [](const csv::Understood& w, std::size_t c) { return w.column < c; });
    if (u != report.words.end() && u->column == column) line += how_read(*u);
  }
  return line;
}

// Lines to print, each with its stream, worded and escaped (messages::shown).
using Said = std::vector<std::pair<std::FILE*, std::string>>;

void say_report(Said& said, std::FILE* to, const Args& args, const Report& report) {
  const auto tell = [&](std::string_view line) { said.emplace_back(to, messages::shown(line)); };
  const bool cards = report.lines_passed_over.has_value();  // the names are a vCard's properties
  if (report.header) {
    std::vector<bool> feeds(report.width + 1, false);
    for (int k = 1; k <= contact::kFields; ++k) {
      const auto& columns = report.fields[static_cast<std::size_t>(k)];
      for (std::size_t c : columns) feeds[c] = true;
      if (!columns.empty())
        tell("csvbook: " + std::string(contact::keyword(k)) + " <- " +
             quoted_names(report, columns));
    }
    for (const auto* used : {&report.typed_phones, &report.phone_types, &report.group_types,
                             &report.phones, &report.categories, &report.slot_labels, &report.rest})
      for (std::size_t c : *used) feeds[c] = true;
    if (!report.phones.empty())
      tell("csvbook: phone1 to phone5, by their kind <- " + quoted_names(report, report.phones));
    if (!report.typed_phones.empty())
      tell("csvbook: phone1 to phone5, by their type <- " +
           quoted_names(report, report.typed_phones) +
           (report.phone_types.empty()
                ? ""
                : " (types from " + quoted_names(report, report.phone_types) + ")"));
    if (!report.group_types.empty())
      tell("csvbook: the address chosen by its type <- " +
           quoted_names(report, report.group_types));
    if (!report.slot_labels.empty())
      tell("csvbook: labels and the shown phone <- " + quoted_names(report, report.slot_labels));
    if (!report.categories.empty())
      tell("csvbook: category <- " + quoted_names(report, report.categories));
    if (!report.rest.empty())
      tell("csvbook: the note, a line each <- " + quoted_names(report, report.rest));
    std::vector<std::size_t> idle;  // the first kIdleShown of them
    std::size_t more = 0;
    for (std::size_t c = 1; c <= report.width; ++c)
      if (!feeds[c]) (idle.size() < kIdleShown ? idle.push_back(c) : void(++more));
    if (!idle.empty())
      tell("csvbook: these " + std::string(cards ? "properties" : "columns") + " feed nothing: " +
           quoted_names(report, idle) + (more > 0 ? " and " + std::to_string(more) + " more" : ""));
    else if (report.rest.empty())
      tell(cards ? "csvbook: every property feeds a contact field"
                 : "csvbook: every column feeds a contact field");
    if (report.keep_rest)
      tell("csvbook: " + std::to_string(report.noted) + " values kept in the notes, from " +
           std::to_string(report.noted_columns) + (cards ? " properties" : " columns"));
    if (!report.categories.empty()) {
      std::string line = "csvbook: categories: ";
      for (std::size_t k = 0; k < report.entries.size(); ++k)
        line.append(k > 0 ? ", " : "")
            .append(report.entries[k].first)
            .append(" (" + std::to_string(report.entries[k].second) + ")");
      tell(line);
    }
  }
  std::string line = "csvbook: " + std::to_string(report.written) + " contacts written to " +
                     args.out + " (category " +
                     std::string(args.shown_category.value_or("Unfiled")) + ")";
  if (report.skipped) line += ", " + std::to_string(*report.skipped) + " empty records skipped";
  if (report.without_contact > 0)
    line +=
        ", " + std::to_string(report.without_contact) + " records without a contact field skipped";
  if (report.passed_over > 0)
    line += ", " + std::to_string(report.passed_over) + " records before the header passed over";
  if (report.lines_passed_over)
    line +=
        ", " + std::to_string(*report.lines_passed_over) + " lines without a property passed over";
  tell(line);
}

// The processors this process may run on.
std::size_t processors() {
#if defined(__EMSCRIPTEN__)
  return 1;  // a web page's build has no threads
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max<std::size_t>(static_cast<std::size_t>(CPU_COUNT(&set)), 1);
#endif
}

// The threads a run starts: those asked for, but never more than there are
// processors (more would only wait for one) nor kMostStarted. The archive is
// the same with any number.
std::size_t threads_to_start(std::size_t asked) {
  const std::size_t most = std::min(processors(), kMostStarted);
  return asked == 0 ? most : std::min(asked, most);
}

// Decoded (with -e, -a or -V), the categories are the archive's Windows-1252
// text; -v shows them in UTF-8, as it shows the names.
void report_header(const run::Ran& ran, bool decoded, Report& report) {
  if (!ran.head.header) return;
  const convert::Head& head = ran.head.shown;
  report.header = true;
  report.names = head.names;
  report.width = head.width;
  const csv::Feeding& f = head.feeding;
  report.fields = f.fields;
  report.typed_phones = f.typed_phones;
  report.phone_types = f.phone_types;
  report.group_types = f.group_types;
  report.phones = f.phones;
  report.categories = f.categories;
  report.slot_labels = f.slot_labels;
  report.rest = f.rest;
  report.keep_rest = head.notes_rest;
  report.noted = ran.tally.values;
  report.noted_columns = static_cast<std::size_t>(
      std::count(ran.tally.columns.begin(), ran.tally.columns.end(), true));
  const std::vector<std::string>& entries = ran.count.categories;
  const std::vector<std::uint64_t>& filed = ran.count.category_records;
  for (std::size_t k = 0; k < entries.size(); ++k)
    report.entries.emplace_back(decoded ? contact::utf8_from_windows_1252(entries[k]) : entries[k],
                                k < filed.size() ? filed[k] : 0);
  report.words = f.words;
  report.passed_over = head.passed_over;
  report.lines_passed_over = head.lines_passed_over;
}

// A header that no column of feeds anything: the default dialect, which
// names columns by the keywords only, takes such a header. Records without
// a separator have no columns.
bool header_feeds_nothing(const run::Ran& ran) {
  if (!ran.head.header || !ran.head.sep) return false;
  const csv::Feeding& f = ran.head.shown.feeding;
  const auto empty = [](const std::vector<std::size_t>& columns) { return columns.empty(); };
  const auto others = std::array{&f.phones, &f.typed_phones, &f.categories, &f.rest};
  return std::all_of(f.fields.begin(), f.fields.end(), empty) &&
         std::all_of(others.begin(), others.end(),
                     [&](const std::vector<std::size_t>* c) { return empty(*c); });
}

constexpr std::array<std::string_view, 5> kCharsetFrom = {"given", "byte-order mark", "valid UTF-8",
                                                          "detected", "nothing else fits"};
constexpr std::array<std::string_view, 4> kSepFrom = {"", "given", "from the sep= line",
                                                      "from the header"};

// What -v says of a run with -a: "read as utf-8 (valid UTF-8), separator
// ',' (from the header)".
std::string found_line(const run::Ran& ran) {
  const run::FoundCharset& charset = ran.charset;
  const std::string name = csv::ascii_lowered(charset.name);
  const std::string read = "csvbook: read as " + name + " (" +
                           std::string(kCharsetFrom[static_cast<std::size_t>(charset.from)]) + ")";
  if (!ran.head.sep) return read + ", a file of cards";
  const char c = *ran.head.sep;
  const std::string sep = c == '\t' ? std::string("\\t") : std::string(1, c);
  return read + ", separator '" + sep + "' (" +
         std::string(kSepFrom[static_cast<std::size_t>(ran.head.sep_from)]) + ")";
}

// A string as JSON writes it: control characters (C0, DEL, C1) escaped, and
// a byte that is no UTF-8 as the character it is in Latin-1, so that the
// report is UTF-8 and moves no terminal's cursor.
std::string json_string(std::string_view text) {
  std::string s = "\"";
  const auto code = [&](unsigned u) {
    std::array<char, 8> escaped{};
    std::snprintf(escaped.data(), escaped.size(), "\\u%04x", u);
    s.append(escaped.data());
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u == '"' || u == '\\') {
      s.append(1, '\\').append(1, text[i++]);
    } else if (u < 0x20 || u == 0x7F) {
      code(u), ++i;
    } else if (u < 0x80) {
      s.append(1, text[i++]);
    } else if (const std::size_t n = messages::utf8_length(text.substr(i)); n == 0) {
      code(u), ++i;
    } else if (n == 2 && u == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      code(static_cast<unsigned char>(text[i + 1])), i += 2;
    } else {
      s.append(text.substr(i, n)), i += n;
    }
  }
  return s.append("\"");
}

std::string json_number(std::optional<std::uint64_t> n) {
  return n ? std::to_string(*n) : std::string("null");
}

// What each column feeds, as -v names it: by column, from 1.
std::vector<std::vector<std::string>> column_uses(const Report& report) {
  std::vector<std::vector<std::string>> uses(report.width + 1);
  const auto note = [&](const std::vector<std::size_t>& columns, std::string_view what) {
    for (std::size_t c : columns)
      if (c < uses.size()) uses[c].emplace_back(what);
  };
  for (int k = 1; k <= contact::kFields; ++k)
    note(report.fields[static_cast<std::size_t>(k)], contact::keyword(k));
  using Uses = std::pair<const std::vector<std::size_t> Report::*, std::string_view>;
  static constexpr std::array<Uses, 7> kUses = {{
      {&Report::phones, "phone1 to phone5, by their kind"},
      {&Report::typed_phones, "phone1 to phone5, by their type"},
      {&Report::phone_types, "the types of the phones"},
      {&Report::group_types, "the address chosen by its type"},
      {&Report::slot_labels, "labels and the shown phone"},
      {&Report::categories, "category"},
      {&Report::rest, "the note, a line each"},
  }};
  for (const auto& [columns, what] : kUses) note(report.*columns, what);
  return uses;
}

// The header's columns: each one's name, how its words were read and what it feeds.
std::string json_columns(const Report& report) {
  const std::vector<std::vector<std::string>> uses = column_uses(report);
  std::string s = "[";
  for (std::size_t c = 1; c <= report.width; ++c) {
    s.append(c > 1 ? "," : "").append("{\"column\":" + std::to_string(c) + ",\"name\":");
    s.append(c <= report.names.size() ? json_string(report.names[c - 1]) : "null");
    const auto u = std::lower_bound(
        report.words.begin(), report.words.end(), c,
        [](const csv::Understood& w, std::size_t column) { return w.column < column; });
    std::string read = "null";
    if (u != report.words.end() && u->column == c) {
      const std::string how = how_read(*u);  // " (phone, work)"
      read = json_string(std::string_view(how).substr(2, how.size() - 3));
    }
    s.append(",\"read\":" + read + ",\"feeds\":[");
    for (std::size_t k = 0; k < uses[c].size(); ++k)
      s.append(k > 0 ? "," : "").append(json_string(uses[c][k]));
    s.append("]}");
  }
  return s.append("]");
}

// --report=json: the facts -v tells, as one JSON object on one line.
std::string json_report(const Args& args, const run::FoundCharset* found, const run::Ran& ran,
                        const Report& report) {
  static constexpr std::array<std::string_view, 3> kDialects = {"plain", "standard", "vcard"};
  std::string s = "{\"written\":" + std::to_string(report.written) +
                  ",\"category\":" + json_string(args.shown_category.value_or("Unfiled")) +
                  ",\"dialect\":" + json_string(kDialects[static_cast<std::size_t>(ran.kind)]);
  s.append(",\"charset\":");
  if (found != nullptr)
    s.append("{\"name\":" + json_string(csv::ascii_lowered(found->name)) +
             ",\"from\":" + json_string(kCharsetFrom[static_cast<std::size_t>(found->from)]) + "}");
  else
    s.append(args.charset ? "{\"name\":" + json_string(*args.charset) + ",\"from\":\"given\"}"
                          : "null");
  s.append(",\"separator\":");
  if (!ran.head.sep)
    s.append("null");
  else
    s.append("{\"char\":" + json_string(std::string(1, *ran.head.sep)) + ",\"from\":" +
             json_string(ran.head.sep_from == convert::SepFrom::Comma
                             ? "default"
                             : kSepFrom[static_cast<std::size_t>(ran.head.sep_from)]) +
             "}");
  s.append(",\"skipped\":" + json_number(report.skipped) +
           ",\"header\":" + (report.header ? "true" : "false") +
           ",\"passed_over\":" + std::to_string(report.passed_over) +
           ",\"lines_passed_over\":" + json_number(report.lines_passed_over) +
           ",\"notes\":{\"kept\":" + (report.keep_rest ? "true" : "false") +
           ",\"values\":" + std::to_string(report.noted) +
           ",\"columns\":" + std::to_string(report.noted_columns) + "},\"categories\":[");
  // As -v, the entries only where a column names the categories.
  for (std::size_t k = 0; !report.categories.empty() && k < report.entries.size(); ++k)
    s.append(k > 0 ? "," : "")
        .append("{\"name\":" + json_string(report.entries[k].first) +
                ",\"records\":" + std::to_string(report.entries[k].second) + "}");
  return s.append("],\"columns\":" + json_columns(report) + "}");
}

// "csvbook: FILE: 212 characters have no Windows-1252 form and were
// approximated (the first on line 2)", and which code page would keep them.
std::string approximated_line(const Args& args, const contact::CodePage& page,
                              const csv::DecodeCounts& decoded) {
  std::string line = std::string("csvbook: ") + args.in + ": " +
                     std::to_string(decoded.approximated) + " characters have no " +
                     std::string(page.name) + " form and were approximated (the first on line " +
                     std::to_string(decoded.first_line) + ")";
  const contact::CodePage* keeping = csv::fitting_page(decoded.fits);
  if (!args.page_name && keeping != nullptr)
    line.append("; -t ").append(keeping->name).append(" would keep them");
  return line;
}

// What a successful run says.
Said after_the_run(std::FILE* to, const Args& args, const run::Ran& ran,
                   const contact::CodePage& page) {
  Said said;
  const auto tell = [&](std::FILE* stream, std::string_view line) {
    said.emplace_back(stream, messages::shown(line));
  };
  if (args.verbose) {
    if (args.finding && !args.json) tell(to, found_line(ran));
    Report report;
    report.written = ran.count.records;
    report.skipped = ran.count.skipped;
    report.without_contact = ran.count.without_contact;
    report_header(ran, args.charset || args.finding, report);
    if (args.json)  // escaped as JSON escapes
      said.emplace_back(to, json_report(args, args.finding ? &ran.charset : nullptr, ran, report));
    else
      say_report(said, to, args, report);
  }
  if (header_feeds_nothing(ran))
    tell(stderr,
         "csvbook: warning: no column of the header names a contact field (for an export, try -s "
         "-h)");
  if (ran.tally.cut > 0)
    tell(stderr, "csvbook: " + std::to_string(ran.tally.cut) +
                     " notes were longer than 65535 bytes and were cut");
  const csv::DecodeCounts& decoded = ran.count.decoded;
  if (const std::uint64_t n = decoded.stray; n > 0)
    tell(stderr, std::string("csvbook: ") + args.in + ": " + std::to_string(n) +
                     (n == 1 ? " byte that is not UTF-8 was read as Windows-1252 (line "
                             : " bytes that are not UTF-8 were read as Windows-1252 (the first on "
                               "line ") +
                     std::to_string(decoded.stray_line) + ")");
  // The run succeeded; it says how the texts were approximated.
  if (decoded.approximated > 0) tell(to, approximated_line(args, page, decoded));
  return said;
}

void convert_files(std::FILE* to, Args& args) {
  args.shown_category = args.category;
  const contact::CodePage* page = &contact::kWindows1252;
  if (args.page_name && (page = contact::find_code_page(*args.page_name)) == nullptr)
    die(to, "-t " + std::string(*args.page_name) + ": no code page of the archive's texts (" +
                std::string(kCodePageNames) + ")");
  // A separator must never be the second byte of a character.
  if (page->two_byte() && args.sep >= 0x40 && args.sep <= 0x7E)
    die(to, "-d " + std::string(1, args.sep) + ": in " + std::string(page->name) +
                " a character's second byte may be " + std::string(1, args.sep));
  run::Options o;
  o.standard = args.standard;
  o.header = args.header;
  if (args.category) o.category = std::string(*args.category);
  if (args.sep_given) o.sep = args.sep;
  o.keep_rest = args.keep_rest;
  o.finding = args.finding;
  o.vcard = args.vcard;
  o.charset = args.charset;
  o.threads = args.threads;
  o.page = page;
  const run::Request request = run::make_request(o);
  args.charset = request.charset;  // as the run reads it: -V without -e reads UTF-8
  run::Source src;
  run::open_source(src, args.in, request.charset);
  refuse_input_as_output(src, args.out);
  run::Output out(args.out);
  const run::Ran ran = run::convert_list(src, request, out.destination());
  run::close_source(src);
  // Worded before the archive is put in place: after that, nothing may fail
  // for memory, so that a run that says it failed has left no archive.
  const Said said = after_the_run(to, args, ran, *page);
  out.commit();
  for (const auto& [stream, line] : said) put_line(stream, line);
}
// Whether the archive goes to standard output: "-", or a path that names
// its file (/dev/stdout, /proc/self/fd/1, the file it was redirected to).
bool to_standard_output(const char* path) {
  if (path == kStandardOutput) return true;
  struct stat out {};
  struct stat st {};
  return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(path, &st) == 0 && out.st_dev == st.st_dev &&
         out.st_ino == st.st_ino;
}

// Help and version go to standard output; failing to print them is a failure.
int print(std::string_view line) {
  put_line(stdout, line);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a write fail, which is reported, rather than
  // kill the process.
  std::signal(SIGXFSZ, SIG_IGN);
  Args args;
  switch (parse_args(argc, argv, args)) {
    case Request::Usage: say(stdout, kUsage); return 1;
    case Request::Help: return print(kHelp);
    case Request::Version: return print("csvbook " CSVBOOK_VERSION);
    case Request::Convert: break;
  }
  args.threads = threads_to_start(args.threads);
  std::FILE* const to = to_standard_output(args.out) ? stderr : stdout;
  try {
    convert_files(to, args);
  } catch (...) {
    die_of(to, std::current_exception());
  }
  // A message lost is a failure, as for the standard tools.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    say(stderr, "csvbook: can't write standard output");
    return 1;
  }
  return 0;
}
