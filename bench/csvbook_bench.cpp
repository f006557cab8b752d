// Converts a generated contact list with the built csvbook and prints its
// speed and peak memory next to the floor: reading the list twice and
// writing an archive-sized file with the system's own tools.
//
//   csvbook_bench CSVBOOK [LINES...]      (default: 1000000 lines)
//   csvbook_bench --aims LINES BUILD [AFTER]   (only the aims; with AFTER, two builds
//   paired run by run)
//   csvbook_bench --generate LINES FILE   (only writes the list, for profiling)
//   csvbook_bench --generate-standard LINES FILE   (the same as standard CSV)
//   csvbook_bench --generate-export LINES FILE PLAIN   (an address book's export, and its plain
//   list)
//   csvbook_bench --generate-cards LINES FILE CSV   (cards, and the same contacts as CSV)

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// splitmix64: the same list on every machine and every run.
struct Random {
  // Holds the whole state of the generator, so two Randoms with the same seed give the same
  // sequence of draws. The generators below start from fixed seeds (42, 7 and 11).
  std::uint64_t state;
  std::uint64_t next() {
    // The state moves on by a constant and z is a mixed copy of it, so a value depends on the seed
    // and on how many draws came before. Adding, dropping or moving one draw in a generator
    // therefore changes the rest of its list, and timings no longer compare with earlier ones.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. n must not be 0, as the remainder would then be undefined.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  // chance(30) is true for the draws 0 to 29 out of 0 to 99. It uses up one draw whichever way it
  // falls.
  bool chance(unsigned percent) { return below(100) < percent; }
  template <std::size_t N>
  const char* pick(const std::array<const char*, N>& words) {
    // N is deduced from the array, so a word added to a table is picked up here without changing a
    // count at the call, though it shifts which words are picked.
    return words[below(N)];
  }
};

constexpr std::array<const char*, 12> kLast = {"Lindqvist", "Okafor", "Moreau",  "Tanaka",
                                               "Schmidt",   "García", "O'Brien", "Nguyen",
                                               "Kowalski",  "Rossi",  "Johnson", "Haddad"};
constexpr std::array<const char*, 12> kFirst = {"Anna",  "Chidi",  "Camille", "Hiroshi",
                                                "Jonas", "Lucía",  "Siobhan", "Minh",
                                                "Piotr", "Giulia", "Mark",    "Leila"};
constexpr std::array<const char*, 6> kTitle = {
    "Engineer", "Head of Research", "Sales Director", "Architect", "Nurse", "Accountant"};
// Entries with a comma carry their own CSV quotes, because the code that joins the columns adds
// none. A new entry with a comma must be quoted here too, or its row gains a column.
constexpr std::array<const char*, 6> kCompany = {
    "\"Nordlys Labs, AB\"",      "Brightwater Ltd",     "Kumo Trading",
    "\"Schmidt & Söhne, GmbH\"", "Riverside Food Bank", "Trattoria da Giulia"};
constexpr std::array<const char*, 6> kCity = {"Stockholm", "Manchester", "Lyon",
                                              "Tokyo",     "Berlin",     "Portland"};
constexpr std::array<const char*, 6> kCountry = {"Sweden", "United Kingdom", "France",
                                                 "Japan",  "Germany",        "USA"};
// A note with a comma is quoted in the table itself, as with the companies. No entry here spans
// two lines or holds a doubled quote; those cases are in the standard table below.
constexpr std::array<const char*, 5> kNote = {
    "Met at the fair", "\"Prefers calls after 6pm, not before\"", "Old friend", "Night shifts",
    "\"Closed Mondays, ask for the terrace\""};
// The same notes as standard CSV writes them, some over two lines or with a
// doubled quote.
constexpr std::array<const char*, 5> kStandardNote = {
    "Met at the fair", "\"Prefers calls after 6pm,\r\nnot before\"", "Old friend",
    "\"Night shifts, \"\"on call\"\"\"", "\"Closed Mondays, ask for the terrace\""};
constexpr std::array<const char*, 4> kPrivate = {"0", "1", "true", "false"};

// A number is 12 characters long and takes two draws: a prefix from 10 to 99 and a last group from
// 1000 to 9999, as in "+46 555 1234".
std::string phone(Random& r) {
  std::string p = "+";
  p += std::to_string(10 + r.below(90));
  p += " 555 ";
  p += std::to_string(1000 + r.below(9000));
  return p;
}

// One contact of 10 to 20 columns, some quoted, some with spaces to trim; as
// standard CSV, with CRLF and the notes above.
std::string contact(Random& r, bool standard = false) {
  // The elements of a braced list are evaluated from left to right, so the columns make their
  // draws in the order written. The list holds 20 columns, in the order of the header names below;
  // moving one here means moving it in the three headers as well.
  std::vector<std::string> cols = {
      r.pick(kLast),
      r.chance(30) ? std::string(" ") + r.pick(kFirst) + " " : r.pick(kFirst),
      r.pick(kTitle),
      r.pick(kCompany),
      phone(r),
      r.chance(50) ? phone(r) : "",
      "",
      "",
      "",
      r.chance(30) ? "\"" + std::to_string(r.below(200)) + " Main Street, Apt " +
                         std::to_string(r.below(40)) + "\""
                   : std::to_string(r.below(2000)) + " Main Street",
      r.pick(kCity),
      r.chance(30) ? "IL" : "",
      std::to_string(10000 + r.below(90000)),
      r.pick(kCountry),
      standard ? r.pick(kStandardNote) : r.pick(kNote),
      r.pick(kPrivate),
      r.chance(40) ? "Birthday " + std::to_string(1 + r.below(28)) : "",
      "",
      r.chance(20) ? "VIP" : "",
      "",
  };
  // Cuts the row to between 10 and 20 columns, so the address is the last column that is sure to
  // be there. The full row is built first: a cut column has still used up its draws.
  cols.resize(10 + r.below(11));
  std::string line;
  // Puts a comma before each column except the first and escapes nothing, which is why the values
  // above must already be valid CSV.
  for (std::size_t k = 0; k < cols.size(); ++k) line += (k ? "," : "") + cols[k];
  // The notes used for the standard form may contain CRLF inside quotes, so one contact can take
  // two lines of the file there.
  return line + (standard ? "\r\n" : "\n");
}

// Names the 20 columns in the order contact() fills them. The rows may be shorter than this
// header, down to 10 columns.
constexpr const char* kHeader =
    "name,first,title,company,phone1,phone2,phone3,phone4,phone5,address,city,state,zip,"
    "country,note,private,custom1,custom2,custom3,custom4\n";

// The same columns as a German desktop mail program names them.
constexpr const char* kGermanHeader =
    "Nachname,Vorname,Position,Firma,Telefon geschäftlich,Telefon privat,Fax geschäftlich,"
    "Mobiltelefon,E-Mail-Adresse,Straße,Ort,Bundesland,Postleitzahl,Land,Notizen,Privat,"
    "Benutzer 1,Benutzer 2,Benutzer 3,Benutzer 4\r\n";

// The same columns as a Czech export names them.
constexpr const char* kCzechHeader =
    "Příjmení,Jméno,Funkce,Společnost,Telefon (zaměstnání),Telefon (domů),Fax (zaměstnání),"
    "Mobilní telefon,E-mailová adresa,Ulice,Město,Oblast,PSČ,Země,Poznámky,Soukromé,"
    "Uživatel 1,Uživatel 2,Uživatel 3,Uživatel 4\r\n";

// Writes the same rows to two files, the second with the header on top. An empty second path means
// that only the plain list is wanted.
void generate(const fs::path& plain, const fs::path& with_header, std::size_t lines,
              bool standard = false, const char* header = kHeader) {
  std::ofstream a(plain, std::ios::binary);
  std::ofstream b;
  // When the path is empty the stream is never opened. The writes to it below then fail quietly
  // and leave no file, so the loop needs no second test.
  if (!with_header.empty()) b.open(with_header, std::ios::binary);
  b << header;
  // Seeding anew in each call makes a list of 1000 lines the start of a list of 2000. It also
  // gives calls that differ only in their header identical rows, which the comparisons of header
  // languages rest on.
  Random r{42};
  for (std::size_t i = 0; i < lines; ++i) {
    // The row is made once and written twice. Calling contact() for each file would advance the
    // generator and give the files different contacts.
    const std::string line = contact(r, standard);
    a << line;
    b << line;
  }
}

// The same kind of contacts as an address book exports them: about forty
// columns, a business and a home address, typed phones, e-mails, a
// category, and columns that have no field of their own (a birthday, a
// nickname, a web page), which go to the note. Beside it, the contacts as
// the plain list of their fields, for the default dialect.
constexpr const char* kExportHeader =
    "Title,First Name,Middle Name,Last Name,Suffix,Company,Department,Job Title,"
    "Business Street,Business City,Business State,Business Postal Code,Business Country/Region,"
    "Home Street,Home City,Home State,Home Postal Code,Home Country/Region,"
    "Business Phone,Business Phone 2,Home Phone,Mobile Phone,Business Fax,Pager,"
    "E-mail Address,E-mail 2 Address,Categories,Birthday,Anniversary,Nickname,Web Page,"
    "Gender,Priority,Sensitivity,Notes,Private,User 1,User 2,Spouse,Office Location\r\n";
// The empty entry stands for a contact without a category, and the last one puts two categories
// into a single field, split by a semicolon, so it needs no quotes.
constexpr std::array<const char*, 5> kCategories = {"Friends", "Work", "Family", "",
                                                    "Friends;Family"};

// Writes a row of 40 columns and a row of 20 for the same person on each pass. Values that both
// rows share are drawn first and kept in variables.
void generate_export(const fs::path& exported, const fs::path& plain, std::size_t lines) {
  std::ofstream a(exported, std::ios::binary);
  std::ofstream b(plain, std::ios::binary);
  a << kExportHeader;
  Random r{7};
  for (std::size_t i = 0; i < lines; ++i) {
    // Drawn into named values, one after the other, so that both rows can use them and the order
    // of the draws is fixed.
    const std::string last = r.pick(kLast), first = r.pick(kFirst), company = r.pick(kCompany);
    const std::string street = std::to_string(r.below(2000)) + " Main Street";
    const std::string city = r.pick(kCity), country = r.pick(kCountry);
    const std::string zip = std::to_string(10000 + r.below(90000));
    const std::string work = phone(r), mobile = r.chance(70) ? phone(r) : "";
    const std::string home = r.chance(40) ? phone(r) : "";
    const std::string mail = "someone" + std::to_string(r.below(1000)) + "@example.com";
    const std::string note = r.pick(kStandardNote);
    // The 40 values stand in the order of the names in kExportHeader. A column added to one must
    // be added at the same place in the other, or the values after it fall under the wrong names.
    const std::vector<std::string> cols = {
        r.chance(50) ? "Dr." : "",
        first,
        r.chance(20) ? "J." : "",
        last,
        "",
        company,
        r.chance(50) ? "Sales" : "",
        r.pick(kTitle),
        street,
        city,
        r.chance(30) ? "IL" : "",
        zip,
        country,
        r.chance(30) ? "12 Elm Road" : "",
        r.chance(30) ? r.pick(kCity) : "",
        "",
        "",
        "",
        work,
        "",
        home,
        mobile,
        r.chance(20) ? phone(r) : "",
        "",
        mail,
        r.chance(20) ? "other@example.org" : "",
        r.pick(kCategories),
        r.chance(40) ? "1980-05-" + std::to_string(10 + r.below(18)) : "0/0/00",
        "0/0/00",
        r.chance(20) ? "Bob" : "",
        r.chance(20) ? "https://example.com" : "",
        "Unspecified",
        "Normal",
        "Normal",
        note,
        r.chance(10) ? "True" : "False",
        r.chance(20) ? "VIP" : "",
        "",
        "",
        ""};
    for (std::size_t k = 0; k < cols.size(); ++k) a << (k ? "," : "") << cols[k];
    a << "\r\n";
    // These follow the order of kHeader: work, home, an empty fax, mobile and mail fill phone1 to
    // phone5. The private column is always "0" here, whatever the export row says.
    const std::vector<std::string> fields = {
        last, first, r.pick(kTitle), company, work, home, "", mobile, mail, street, city,
        "",   zip,   country,        note,    "0",  "",   "", "",     ""};
    for (std::size_t k = 0; k < fields.size(); ++k) b << (k ? "," : "") << fields[k];
    b << "\r\n";
  }
}

// Holds wall-clock seconds and the peak resident memory in KiB, the unit Linux uses for ru_maxrss.
// The printing code divides by 1024 to show MiB.
struct Run {
  double seconds = 0;
  long max_rss_kib = 0;
};

// The same contacts as cards and as standard CSV with a header: most as a
// phone's address book writes vCard 3.0 (its long notes folded), a tenth as
// 2.1 with quoted-printable names, and a photo now and then.
std::string folded(const std::string& line) {
  std::string out;
  // The first piece may hold 75 bytes. An ASCII line of 160 bytes becomes pieces of 75, 74 and 11
  // bytes, the last two each behind a space.
  std::size_t at = 0, room = 75;
  while (line.size() - at > room) {
    // The loop runs only while more than `room` bytes are left, so line[cut] exists. The step back
    // below leaves a cut that would fall inside a UTF-8 character at its first byte, so the
    // character moves whole to the next piece.
    std::size_t cut = at + room;
    while ((static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line, at, cut - at).append("\r\n ");
    at = cut;
    // The space that opens a continuation line counts towards its 75 bytes, which leaves 74 for
    // text.
    room = 74;
  }
  // What is left fits into one piece. The line end is added here, so callers must not append
  // another.
  return out.append(line, at, std::string::npos).append("\r\n");
}

// Encodes byte by byte, so a UTF-8 letter of two bytes becomes two escapes: "García" gives
// "Garc=C3=ADa". It breaks no lines, which suits the short names it is given.
std::string quoted_printable(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative, and the shift below would then index
    // outside kHex. The cast keeps both indexes between 0 and 15.
    const auto b = static_cast<unsigned char>(c);
    // The equals sign must be escaped because it opens an escape. A space fails the first test and
    // is written as =20.
    if (b > 0x20 && b < 0x7F && b != '=') {
      out += c;
    } else {
      out += '=';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

// Draws a contact once, then writes it as a CSV row and as a card, so that the time for one form
// can be set against the other for equal content.
void generate_cards(const fs::path& cards, const fs::path& csv, std::size_t count) {
  std::ofstream a(cards, std::ios::binary);
  std::ofstream b(csv, std::ios::binary);
  b << "name,first,title,company,phone1,phone2,address,city,state,zip,country,note,custom1\r\n";
  Random r{11};
  // Built once, ahead of the loop, from 3000 characters that repeat a run of 64. It takes no
  // draws, so its length can change without changing the contacts.
  const std::string photo = [] {
    std::string p;
    for (int i = 0; i < 3000; ++i)
      p += "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[i % 64];
    return p;
  }();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string last = r.pick(kLast), first = r.pick(kFirst), title = r.pick(kTitle);
    // Both names are free of commas and semicolons, so the company can go unquoted into the CSV
    // row and unescaped into the card.
    const std::string company = r.chance(50) ? "Brightwater Ltd" : "Kumo Trading";
    const std::string work = phone(r), mobile = r.chance(50) ? phone(r) : "";
    const std::string street = std::to_string(r.below(2000)) + " Main Street";
    const std::string city = r.pick(kCity), country = r.pick(kCountry);
    const std::string zip = std::to_string(10000 + r.below(90000));
    // The longer text holds two commas and a semicolon, so it needs quotes in the CSV row and
    // backslashes in the card.
    const std::string note =
        r.chance(20) ? "Met at the fair; prefers calls after six, never before, and only on "
                       "weekdays when the office is open"
                     : "Old friend";
    const std::string custom = r.chance(40) ? "Birthday " + std::to_string(1 + r.below(28)) : "";
    // The note alone is quoted, as it alone can hold a comma. The two commas in a row after the
    // city leave the state empty, and the card's address leaves its region empty to match.
    b << last << "," << first << "," << title << "," << company << "," << work << "," << mobile
      << "," << street << "," << city << ",," << zip << "," << country << ",\"" << note << "\","
      << custom << "\r\n";
    // Drawn after the contact's values. True for about one card in ten, which then carries its
    // name in quoted-printable and has no FN line.
    const bool v21 = r.chance(10);
    std::string card = "BEGIN:VCARD\r\nVERSION:" + std::string(v21 ? "2.1" : "3.0") + "\r\n";
    if (v21)
      card += "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + quoted_printable(last) + ";" +
              quoted_printable(first) + ";;;\r\n";
    else
      card += "N:" + last + ";" + first + ";;;\r\nFN:" + first + " " + last + "\r\n";
    card += "TITLE:" + title + "\r\nORG:" + company + "\r\nTEL;TYPE=WORK,VOICE:" + work + "\r\n";
    if (!mobile.empty()) card += "TEL;TYPE=CELL:" + mobile + "\r\n";
    // The parts of the address are set by position: two empty ones, street, city, an empty region,
    // postal code and country. Dropping a semicolon would shift the parts after it.
    card += "ADR;TYPE=WORK:;;" + street + ";" + city + ";;" + zip + ";" + country + "\r\n";
    std::string escaped = note;
    // The backslash pushes the found character one place on, so the search must resume two places
    // later. In "Met at the fair; prefers" the semicolon at 15 moves to 16 and the search goes on
    // from 17; stepping by one would find the same semicolon for ever.
    for (std::size_t at = 0; (at = escaped.find_first_of(",;", at)) != std::string::npos; at += 2)
      escaped.insert(at, "\\");
    // Escaping comes before folding, so the added backslashes count towards the length of the
    // lines. With them the long note passes 75 bytes and folds, while "Old friend" stays on one
    // line.
    card += folded("NOTE:" + escaped);
    if (!custom.empty()) card += "X-CSVBOOK-CUSTOM1:" + custom + "\r\n";
    // Cards 0, 1000, 2000 and so on get the photo, so a list of 1000 cards or fewer still has one.
    if (i % 1000 == 0) card += folded("PHOTO;ENCODING=b;TYPE=JPEG:" + photo);
    // The loop index serves as the identifier, which makes it unique within the file.
    card += "UID:" + std::to_string(i) + "\r\nEND:VCARD\r\n";
    a << card;
  }
}

// Runs argv with standard output sent to `out` (and standard error to
// `err`, if given), timing it.
Run run(const std::vector<std::string>& args, const std::string& out = "/dev/null",
        const std::string& err = "") {
  // execvp wants pointers to writable characters, which the const arguments cannot give. The
  // pointers collected below point into these copies, so the copies must not be changed or resized
  // afterwards.
  std::vector<std::string> copies(args);
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  // execvp finds the end of the list by this null pointer.
  argv.push_back(nullptr);
  // The clock starts before the fork, so the time includes starting the program as well as its
  // work, for csvbook and for cat and dd alike.
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // This runs in the child alone: the parent's own standard output is untouched. An existing
    // file is emptied first, so a run never leaves the tail of a longer earlier output.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit leaves without flushing the stdio buffers inherited from the parent. With exit, text
    // the parent had buffered could be printed twice. 127 is the status a shell gives for a
    // command it cannot run.
    if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(127);
    if (!err.empty()) {
      const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (e < 0 || ::dup2(e, 2) < 0) ::_exit(127);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  // wait4 reports the resources of this one child. getrusage for all children would give the
  // largest peak so far, and one big run would hide the peaks of those after it.
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  // Read straight after the wait, so checking the status and building the result are not timed.
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // A child that was killed by a signal or ended with a status other than 0 stops the whole
  // benchmark, so no figure can come from a failed run.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "csvbook_bench: %s failed\n", args[0].c_str());
    std::exit(1);
  }
  return {took.count(), usage.ru_maxrss};
}

// The fastest of several runs, and the largest peak memory among them.
// After a run that wrote a file, the dirty pages are written back before
// the next run (and untimed), so that it does not pay for them.
Run best_of(int times, const std::vector<std::string>& args, const std::string& out = "/dev/null") {
  // The starting time is larger than any real run, so the first run replaces it. `times` must be
  // at least 1, or this placeholder is returned.
  Run best{1e30, 0};
  for (int i = 0; i < times; ++i) {
    ::sync();
    const Run r = run(args, out);
    // The time and the peak are kept apart, so the two figures returned may come from different
    // runs.
    best.seconds = std::min(best.seconds, r.seconds);
    best.max_rss_kib = std::max(best.max_rss_kib, r.max_rss_kib);
  }
  return best;
}

// Counts in millions of bytes, as the MB/s columns do. Memory is shown in MiB, so the two units
// must not be mixed.
double mb(std::uintmax_t bytes) { return static_cast<double>(bytes) / 1e6; }

// The processors this process may run on.
unsigned processors() {
  // Asks for the affinity mask and not for the number of processors in the machine, so a run
  // restricted with taskset is judged by what it may really use. If the call fails, 1 is assumed.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
}

// The threads a run takes by default: the processors it may run on, at most 8.
unsigned default_threads() { return std::min(processors(), 8u); }

// Writing `bytes` with write() from memory, 256 KiB at a time, as dd does it.
Run dd_write(int times, std::uintmax_t bytes, const fs::path& to) {
  // Rounds up to whole blocks of 262144 bytes. For 1000000 bytes it gives 4 blocks, or 1048576
  // bytes, so dd writes at least as much as the archive holds and less than one block more.
  const std::string blocks = std::to_string((bytes + (256 << 10) - 1) / (256 << 10));
  return best_of(times, {"dd", "if=/dev/zero", "of=" + to.string(), "bs=256k", "count=" + blocks,
                         "status=none"});
}

// One mode of conversion, measured with the default threads and with one,
// to /dev/null and to a regular file, beside its floor: reading its list
// twice, and writing as many bytes as its archive has.
struct Mode {
  // The name serves as the label in the tables, and the options go onto the command line before
  // the list.
  const char* name;
  std::vector<std::string> options;
  fs::path list;
};

struct Measured {
  // The first part of a name tells where the output went, /dev/null or a file, and the second
  // whether -j was left out or set to 1. read_twice and dd are the two parts of the floor.
  Run null_default, null_one, file_default, file_one, read_twice, dd;
  std::uintmax_t in_size = 0, out_size = 0;
};

Measured measure(const std::string& csvbook, const Mode& m, const fs::path& dir, int times) {
  const fs::path archive = dir / "contacts.aba";
  // A null `threads` leaves -j out, so csvbook chooses its own number of threads. That is how the
  // default is measured, as opposed to passing the number worked out here.
  const auto args = [&](const char* threads, const std::string& out) {
    std::vector<std::string> a = {csvbook};
    if (threads) a.insert(a.end(), {"-j", threads});
    a.insert(a.end(), m.options.begin(), m.options.end());
    a.insert(a.end(), {m.list.string(), out});
    return a;
  };
  Measured r;
  r.null_default = best_of(times, args(nullptr, "/dev/null"));
  r.null_one = best_of(times, args("1", "/dev/null"));
  r.file_default = best_of(times, args(nullptr, archive));
  // The size can be read only after a run has written the archive and before it is removed below.
  // dd_write then needs it, which fixes the order of these steps.
  r.out_size = fs::file_size(archive);
  r.in_size = fs::file_size(m.list);
  r.file_one = best_of(times, args("1", archive));
  // Naming the list twice makes cat read it from start to end two times in one process.
  r.read_twice = best_of(times, {"cat", m.list.string(), m.list.string()});
  r.dd = dd_write(times, r.out_size, dir / "dd.aba");
  fs::remove(archive);
  fs::remove(dir / "dd.aba");
  return r;
}

// The archive's texts in Windows-1250 (-t) against the default Windows-1252,
// decoding the same UTF-8 lists: only the code page the characters become
// differs.
void code_page_cost(const std::string& csvbook, const std::vector<fs::path>& lists,
                    unsigned threads, int times) {
  std::printf("-t Windows-1250 / the default (decoded from UTF-8, to /dev/null):");
  double worst = 0;
  for (const fs::path& list : lists) {
    // Goes through the default threads and then one. On a single processor both are "1" and the
    // same case is measured twice.
    for (const std::string& j : {std::to_string(threads), std::string("1")}) {
      const auto args = [&](std::vector<std::string> options) {
        std::vector<std::string> a = {csvbook, "-j", j, "-e", "UTF-8"};
        // The options follow from the file name: contacts-standard-header.csv gets -s -h and
        // contacts.csv gets neither. Renaming the lists in bench() without keeping "header" in the
        // name would change what is measured here.
        if (list.filename().string().find("header") != std::string::npos)
          a.insert(a.end(), {"-s", "-h"});
        a.insert(a.end(), options.begin(), options.end());
        a.insert(a.end(), {list.string(), "/dev/null"});
        return a;
      };
      const Run page = best_of(times, args({"-t", "Windows-1250"}));
      const Run plain = best_of(times, args({}));
      // A ratio above 1 means that Windows-1250 took longer: 0.55 s against 0.50 s gives 1.10,
      // just at the target. The worst case over lists and thread counts is what the last line
      // prints.
      worst = std::max(worst, page.seconds / plain.seconds);
      std::printf(" %.2f (%s, %s threads: %.3f s, %.3f s)", page.seconds / plain.seconds,
                  list.filename().c_str(), j.c_str(), page.seconds, plain.seconds);
    }
  }
  std::printf("; worst %.2f, target: at most 1.10\n", worst);
}

void bench(const std::string& csvbook, std::size_t lines, const fs::path& dir) {
  const fs::path plain = dir / "contacts.csv";
  const fs::path with_header = dir / "contacts-header.csv";
  const fs::path standard = dir / "contacts-standard.csv";
  const fs::path standard_header = dir / "contacts-standard-header.csv";
  generate(plain, with_header, lines);
  generate(standard, standard_header, lines, true);
  const fs::path german_header = dir / "contacts-standard-german.csv";
  // generate() always writes a plain list too. Here it is not wanted, so it goes to a scratch file
  // that the Czech call overwrites and the remove below deletes. The rows equal those under the
  // English header, so a difference in time comes from the header.
  generate(dir / "unused.csv", german_header, lines, true, kGermanHeader);
  const fs::path czech_header = dir / "contacts-standard-czech.csv";
  generate(dir / "unused.csv", czech_header, lines, true, kCzechHeader);
  fs::remove(dir / "unused.csv");
  // Seven runs for each case up to and including 2000000 lines, three above that, to keep long
  // lists bearable.
  const int times = lines > 2'000'000 ? 3 : 7;
  const unsigned threads = default_threads();

  // The names, companies and notes hold accented letters (UTF-8).
  const std::vector<Mode> modes = {
      {"plain", {}, plain},
      {"-s", {"-s"}, standard},
      {"-s -h", {"-s", "-h"}, standard_header},
      {"-e UTF-8", {"-e", "UTF-8"}, plain},
  };
  // Filled in the order of `modes`, and the code below relies on it: ms[0] is plain, ms[1] is -s,
  // ms[2] is -s -h and ms[3] is -e UTF-8. A mode put in between would shift these and spoil the
  // ratios.
  std::vector<Measured> ms;
  for (const Mode& m : modes) ms.push_back(measure(csvbook, m, dir, times));
  const Run header = best_of(times, {csvbook, "-h", with_header.string(), "/dev/null"});
  const Run std_header =
      best_of(times, {csvbook, "-s", "-h", standard_header.string(), "/dev/null"});
  const Run keywords_one =
      best_of(times, {csvbook, "-s", "-h", "-j", "1", standard_header.string(), "/dev/null"});
  const Run german_one =
      best_of(times, {csvbook, "-s", "-h", "-j", "1", german_header.string(), "/dev/null"});
  const Run czech_one =
      best_of(times, {csvbook, "-s", "-h", "-j", "1", czech_header.string(), "/dev/null"});

  std::printf(
      "\n%zu lines: input %.1f MB (%.1f bytes a line), archive %.1f MB; %u threads by default\n",
      lines, mb(ms[0].in_size), static_cast<double>(ms[0].in_size) / static_cast<double>(lines),
      mb(ms[0].out_size), threads);
  std::printf("%-36s %7s %10s %12s %9s %10s\n", "case", "threads", "input MB/s", "archive MB/s",
              "seconds", "peak RSS");
  // The speeds come from the sizes in `m` and the time in `r`. An archive of 50 MB in 0.25 s shows
  // as 200 MB/s.
  const auto row = [&](const std::string& name, unsigned n, const Run& r, const Measured& m) {
    std::printf("%-36s %7u %10.0f %12.0f %9.3f %6.2f MiB\n", name.c_str(), n,
                mb(m.in_size) / r.seconds, mb(m.out_size) / r.seconds, r.seconds,
                static_cast<double>(r.max_rss_kib) / 1024);
  };
  for (std::size_t i = 0; i < modes.size(); ++i) {
    const std::string name = modes[i].name;
    row(name + " to /dev/null", threads, ms[i].null_default, ms[i]);
    row(name + " to /dev/null", 1, ms[i].null_one, ms[i]);
    row(name + " to a regular file", threads, ms[i].file_default, ms[i]);
    row(name + " to a regular file", 1, ms[i].file_one, ms[i]);
  }
  // These header runs were not measured with sizes of their own, so they borrow those of the list
  // without a header. The input differs by the header line alone.
  row("header mode to /dev/null", threads, header, ms[0]);
  row("-s -h to /dev/null", threads, std_header, ms[1]);
  row("-s -h, keywords, to /dev/null", 1, keywords_one, ms[1]);
  row("-s -h, German names, to /dev/null", 1, german_one, ms[1]);

  std::printf("%-10s %12s %12s %14s %16s %14s %14s\n", "mode", "cat twice s", "dd write s",
              "null / cat", "file / (cat+dd)", "speed-up null", "speed-up file");
  for (std::size_t i = 0; i < modes.size(); ++i) {
    const Measured& m = ms[i];
    // The least that a conversion to a file is held to: reading the list twice plus writing an
    // archive's worth of bytes. With 0.10 s for cat and 0.20 s for dd, a run of 0.33 s shows as
    // 1.10.
    const double floor = m.read_twice.seconds + m.dd.seconds;
    std::printf("%-10s %12.3f %12.3f %14.2f %16.2f %14.2f %14.2f\n", modes[i].name,
                m.read_twice.seconds, m.dd.seconds, m.null_default.seconds / m.read_twice.seconds,
                m.file_default.seconds / floor, m.null_one.seconds / m.null_default.seconds,
                m.file_one.seconds / m.file_default.seconds);
  }
  std::printf(
      "targets: to /dev/null at most 2 times cat twice; to a file at most 1.1 times cat twice + "
      "dd; peak memory under 64 MiB with threads, 8 MiB with one\n");
  std::printf("-s / plain (%u threads, to /dev/null) %.2f; -e UTF-8 / plain %.2f\n", threads,
              ms[1].null_default.seconds / ms[0].null_default.seconds,
              ms[3].null_default.seconds / ms[0].null_default.seconds);
  std::printf(
      "-s -h with German names / with keywords (1 thread, to /dev/null) %.2f (target: at most "
      "1.10)\n",
      german_one.seconds / keywords_one.seconds);
  std::printf(
      "-s -h with Czech names / with keywords (1 thread, to /dev/null) %.2f (target: at most "
      "1.10)\n",
      czech_one.seconds / keywords_one.seconds);

  // -a against the options it finds spelt out, on the same UTF-8 list.
  const fs::path archive = dir / "found.aba";
  std::printf("-a / -s -h -e UTF-8 (the UTF-8 list with a header):");
  for (const std::string& j : {std::to_string(threads), std::string("1")}) {
    // Each number of threads is tried with both outputs, four cases in all, and both option sets
    // run on the same list, so a ratio shows the cost of finding the options.
    for (const std::string& out : {std::string("/dev/null"), archive.string()}) {
      const auto args = [&](std::vector<std::string> options) {
        std::vector<std::string> a = {csvbook, "-j", j};
        a.insert(a.end(), options.begin(), options.end());
        a.insert(a.end(), {standard_header.string(), out});
        return a;
      };
      const Run found = best_of(times, args({"-a"}));
      const Run spelt_out = best_of(times, args({"-s", "-h", "-e", "UTF-8"}));
      std::printf(" %.2f (%s threads, to %s: %.3f s, %.3f s)", found.seconds / spelt_out.seconds,
                  j.c_str(), out == "/dev/null" ? "/dev/null" : "a file", found.seconds,
                  spelt_out.seconds);
    }
  }
  std::printf("; target: at most 1.2\n");
  fs::remove(archive);
  // Needs the plain and the standard header list, so it must run before the lists are removed
  // below.
  code_page_cost(csvbook, {plain, standard_header}, threads, times);

  // Removed here rather than at the end of the program, so that lists of one size do not take up
  // disk space while the next size runs.
  for (const fs::path& f :
       {plain, with_header, standard, standard_header, german_header, czech_header})
    fs::remove(f);
}

// The aims, measured for one build or for two side by side. Each case runs
// every build once a round, so that the machine's drift from round to round
// falls on both alike; a case's figure is the median of its rounds.
constexpr int kRounds = 9;

struct Paired {
  // The position within a build's list is the round, and paired_ratio() matches builds by it, so
  // these lists must not be sorted in place.
  std::vector<std::vector<double>> seconds;  // by build, by round
  std::vector<long> max_rss_kib;             // by build, the largest of the rounds
};

// Takes its argument by value, so sorting leaves the caller's rounds in order. {3, 1, 2} gives 2
// and {1, 2, 3, 4} gives 2.5. The list must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Every case for every build, round after round: within a round each case
// runs once with each build, the builds' order alternating.
std::vector<Paired> paired(const std::vector<std::string>& builds,
                           const std::vector<std::vector<std::string>>& cases) {
  // One entry for each case, with an empty list of times and a peak of 0 for each build.
  std::vector<Paired> p(cases.size(), Paired{std::vector<std::vector<double>>(builds.size()),
                                             std::vector<long>(builds.size(), 0)});
  for (int r = 0; r < kRounds; ++r) {
    for (std::size_t c = 0; c < cases.size(); ++c) {
      for (std::size_t k = 0; k < builds.size(); ++k) {
        // With two builds, round 0 runs the first case as 0, 1 and the second as 1, 0; in round 1
        // it is the other way about. Neither build thus always profits from a list the other has
        // just read into the cache. With one build this is always 0.
        const std::size_t b = (r + c) % 2 == 0 ? k : builds.size() - 1 - k;
        std::vector<std::string> a = {builds[b]};
        a.insert(a.end(), cases[c].begin(), cases[c].end());
        // Calls run() directly, without the sync of best_of(), as the cases passed in by aims()
        // write to /dev/null and leave no dirty pages.
        const Run one = run(a);
        p[c].seconds[b].push_back(one.seconds);
        p[c].max_rss_kib[b] = std::max(p[c].max_rss_kib[b], one.max_rss_kib);
      }
    }
  }
  return p;
}

// The median of the rounds' ratios of build b to build 0.
double paired_ratio(const Paired& p, std::size_t b) {
  // Dividing within a round before taking the median cancels what slowed that round for both. For
  // build 0 at 1.0, 2.0, 1.1 and build b at 1.1, 2.2, 1.0 the ratios have the median 1.1, while
  // the two medians are equal and would show 1.0.
  std::vector<double> r;
  for (std::size_t i = 0; i < p.seconds[b].size(); ++i)
    r.push_back(p.seconds[b][i] / p.seconds[0][i]);
  return median(r);
}

// 1, 2, 4, 8, ... below the processors, then the processors.
std::vector<unsigned> thread_steps() {
  // Six processors give 1, 2, 4, 6 and eight give 1, 2, 4, 8, without repeats. The default, at
  // most 8, is always among them: it is either the last step or the power of two 8. The lookups
  // below depend on that.
  std::vector<unsigned> steps;
  for (unsigned j = 1; j < processors(); j *= 2) steps.push_back(j);
  steps.push_back(processors());
  return steps;
}

// A mode to be timed, with the same contacts in two lengths. The options apply to both lists.
struct AimMode {
  const char* name;
  std::vector<std::string> options;
  fs::path list;   // timed
  fs::path small;  // for callgrind
};

// Every mode the aims name, and the lists they are set against.
enum AimIndex : std::size_t { kPlain, kStandard, kExport, kExportPlain, kCards, kCardsCsv };

std::vector<AimMode> aim_lists(const fs::path& dir, std::size_t lines, std::size_t small) {
  // The order must match AimIndex, since the lists below and the ratios later are looked up by it.
  std::vector<AimMode> m = {
      {"plain", {}, dir / "aim-plain.csv", dir / "aim-plain-small.csv"},
      {"-s", {"-s"}, dir / "aim-standard.csv", dir / "aim-standard-small.csv"},
      {"-s -h export", {"-s", "-h"}, dir / "aim-export.csv", dir / "aim-export-small.csv"},
      {"export as plain", {}, dir / "aim-export-plain.csv", dir / "aim-export-plain-small.csv"},
      {"-V cards", {"-V"}, dir / "aim-cards.vcf", dir / "aim-cards-small.vcf"},
      {"cards as -s -h", {"-s", "-h"}, dir / "aim-cards.csv", dir / "aim-cards-small.csv"},
  };
  // The generators start from fixed seeds, so the small lists hold the first contacts of the long
  // ones.
  for (const bool is_small : {false, true}) {
    const auto at = [&](std::size_t i) { return is_small ? m[i].small : m[i].list; };
    const std::size_t n = is_small ? small : lines;
    generate(at(kPlain), {}, n);
    generate(at(kStandard), {}, n, true);
    generate_export(at(kExport), at(kExportPlain), n);
    generate_cards(at(kCards), at(kCardsCsv), n);
  }
  return m;
}

std::vector<std::string> aim_args(const AimMode& m, unsigned j, const fs::path& list) {
  // The program itself is not included. Callers put the build in front, or valgrind and then the
  // build.
  std::vector<std::string> a = {"-j", std::to_string(j)};
  a.insert(a.end(), m.options.begin(), m.options.end());
  a.insert(a.end(), {list.string(), "/dev/null"});
  return a;
}

// Instructions of one -j 1 run under callgrind, as it reports them.
std::uint64_t instructions(const std::string& build, const AimMode& m, const fs::path& dir) {
  const fs::path log = dir / "callgrind.log";
  // Callgrind's data file is thrown away, because the total is read from the summary on standard
  // error, which run() sends to the log.
  std::vector<std::string> a = {"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                build};
  const std::vector<std::string> rest = aim_args(m, 1, m.small);
  a.insert(a.end(), rest.begin(), rest.end());
  run(a, "/dev/null", log.string());
  std::ifstream in(log);
  std::string line;
  // "Collected :" is 11 characters long, so the number is parsed from just after the colon; stoull
  // skips the space and stops at the first character that is not a digit. If several lines match,
  // the last one counts, and without any the result is 0.
  std::uint64_t n = 0;
  while (std::getline(in, line))
    if (const auto at = line.find("Collected :"); at != std::string::npos)
      n = std::stoull(line.substr(at + 11));
  fs::remove(log);
  return n;
}

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

std::string build_label(std::size_t b, std::size_t builds) {
  // The labels end in a space so that they can be printed straight in front of a figure. With a
  // single build there is nothing to tell apart and the label is empty.
  if (builds == 1) return "";
  return b == 0 ? "before " : "after ";
}

using Table = std::vector<std::vector<Paired>>;  // by mode, by thread step

// Each step of -j against the one before, for every mode and build.
void print_steps(const std::vector<AimMode>& modes, const Table& t, std::size_t builds) {
  // Worked out again here and not handed over with the table, so the processors allowed to this
  // process must stay the same from measuring to printing, or the columns would not match.
  const std::vector<unsigned> steps = thread_steps();
  std::printf(
      "\nby -j, to /dev/null: median seconds of %d (and the ratio to the step before; "
      "aim: at most 1.05)\n",
      kRounds);
  for (std::size_t i = 0; i < modes.size(); ++i) {
    for (std::size_t b = 0; b < builds; ++b) {
      std::printf("%-16s %-7s", modes[i].name, build_label(b, builds).c_str());
      double worst = 0;
      for (std::size_t s = 0; s < steps.size(); ++s) {
        const double now = median(t[i][s].seconds[b]);
        // The first step has none before it and counts as 1, so `worst` is never below 1. Going
        // from 0.80 s to 0.40 s shows as 0.50; a step to 0.42 s after that shows as 1.05.
        const double ratio = s == 0 ? 1 : now / median(t[i][s - 1].seconds[b]);
        worst = std::max(worst, ratio);
        std::printf(" -j %-2u %.3f (%.2f)", steps[s], now, ratio);
      }
      std::printf("; worst step %.2f, %s\n", worst, verdict(worst <= 1.05));
    }
  }
}

// A mode's time against another's, at -j 1 and at the default threads.
void print_ratio(const char* what, double aim, const Table& t, std::size_t mode,
                 std::size_t against, std::size_t builds) {
  const std::vector<unsigned> steps = thread_steps();
  const auto at = [&](unsigned j) {
    // Turns a number of threads into its column in the table. A number that is not a step would
    // give an index past the end, so only 1 and the default are asked for.
    return static_cast<std::size_t>(std::find(steps.begin(), steps.end(), j) - steps.begin());
  };
  std::printf("%s (aim: at most %.1f):", what, aim);
  for (std::size_t b = 0; b < builds; ++b) {
    for (const unsigned j : {1u, default_threads()}) {
      // The two modes were timed in separate calls of paired(), so their rounds do not belong
      // together and the medians are divided instead of the rounds.
      const double x = median(t[mode][at(j)].seconds[b]), y = median(t[against][at(j)].seconds[b]);
      std::printf(" %s-j %u %.2f (%.3f s / %.3f s) %s;", build_label(b, builds).c_str(), j, x / y,
                  x, y, verdict(x / y <= aim));
    }
  }
  std::printf("\n");
}

void print_memory(const std::vector<AimMode>& modes, const Table& t, std::size_t builds) {
  const std::vector<unsigned> steps = thread_steps();
  const auto at = [&](unsigned j) {
    return static_cast<std::size_t>(std::find(steps.begin(), steps.end(), j) - steps.begin());
  };
  std::printf(
      "peak memory, the largest of %d runs (aim: under 64 MiB with %u threads, under "
      "8 MiB with 1):\n",
      kRounds, default_threads());
  for (std::size_t i = 0; i < modes.size(); ++i) {
    std::printf("  %-16s", modes[i].name);
    for (std::size_t b = 0; b < builds; ++b) {
      // The limits of 64 and 8 MiB are compared with the exact value, so a figure that is rounded
      // to 64.0 on screen can still be met.
      const double many = static_cast<double>(t[i][at(default_threads())].max_rss_kib[b]) / 1024;
      const double one = static_cast<double>(t[i][at(1)].max_rss_kib[b]) / 1024;
      std::printf(" %s%.1f MiB %s, %.1f MiB %s;", build_label(b, builds).c_str(), many,
                  verdict(many < 64), one, verdict(one < 8));
    }
    std::printf("\n");
  }
}

void print_instructions(const std::vector<std::string>& builds, const std::vector<AimMode>& modes,
                        std::size_t small, const fs::path& dir) {
  std::printf(
      "instructions under callgrind, -j 1, on lists of %zu contacts (the timed lists are "
      "too long for it):\n",
      small);
  // Indexed by build and then by mode, the other way round from the printing loop below, which
  // shows the builds side by side for each mode.
  std::vector<std::vector<std::uint64_t>> n(builds.size());
  for (std::size_t b = 0; b < builds.size(); ++b)
    for (const AimMode& m : modes) n[b].push_back(instructions(builds[b], m, dir));
  for (std::size_t i = 0; i < modes.size(); ++i) {
    std::printf("  %-16s", modes[i].name);
    for (std::size_t b = 0; b < builds.size(); ++b)
      std::printf(" %s%.1f M (%.0f a contact);", build_label(b, builds.size()).c_str(),
                  static_cast<double>(n[b][i]) / 1e6,
                  static_cast<double>(n[b][i]) / static_cast<double>(small));
    std::printf("\n");
  }
  // These ratios do not depend on how busy the machine is, and so stand beside the timed ratios of
  // print_ratio() as a second view of the same two aims.
  for (std::size_t b = 0; b < builds.size(); ++b)
    std::printf("  %sby instructions: -V / -s -h %.2f, export / its plain list %.2f\n",
                build_label(b, builds.size()).c_str(),
                static_cast<double>(n[b][kCards]) / static_cast<double>(n[b][kCardsCsv]),
                static_cast<double>(n[b][kExport]) / static_cast<double>(n[b][kExportPlain]));
}

// Measures every aim for one build, or for two (before, after) in the same
// rounds.
void aims(const std::vector<std::string>& builds, std::size_t lines, const fs::path& dir) {
  // At most 20000 contacts go through callgrind, which runs a program many times slower. If fewer
  // lines are asked for, the small lists are as long as the timed ones.
  const std::size_t small = std::min<std::size_t>(lines, 20'000);
  const std::vector<AimMode> modes = aim_lists(dir, lines, small);
  std::printf(
      "\naims: %zu contacts in each list (cards %.1f MB, export %.1f MB, its plain list "
      "%.1f MB); %u processors, %u threads by default\n",
      lines, mb(fs::file_size(modes[kCards].list)), mb(fs::file_size(modes[kExport].list)),
      mb(fs::file_size(modes[kExportPlain].list)), processors(), default_threads());
  if (builds.size() > 1)
    std::printf("before: %s\nafter:  %s\n", builds[0].c_str(), builds[1].c_str());
  // A mode's steps run in the same rounds, so that the machine's drift does
  // not pass for a step's cost.
  Table t;
  for (const AimMode& m : modes) {
    std::vector<std::vector<std::string>> cases;
    // The cases are added in the order of the steps, which is what makes t[mode][step] valid in
    // the printing functions.
    for (const unsigned j : thread_steps()) cases.push_back(aim_args(m, j, m.list));
    t.push_back(paired(builds, cases));
  }
  print_steps(modes, t, builds.size());
  print_ratio("-V / -s -h on the same contacts", 2.0, t, kCards, kCardsCsv, builds.size());
  print_ratio("-s -h export / its plain list", 1.5, t, kExport, kExportPlain, builds.size());
  print_memory(modes, t, builds.size());
  if (builds.size() > 1) {
    std::printf("after / before, the median of the rounds' ratios:\n");
    const std::vector<unsigned> steps = thread_steps();
    for (std::size_t i = 0; i < modes.size(); ++i) {
      std::printf("  %-16s", modes[i].name);
      for (std::size_t s = 0; s < steps.size(); ++s)
        std::printf(" -j %u %.2f", steps[s], paired_ratio(t[i][s], 1));
      std::printf("\n");
    }
  }
  print_instructions(builds, modes, small, dir);
  // The small lists are used by print_instructions(), so they can be removed only after it.
  for (const AimMode& m : modes) {
    fs::remove(m.list);
    fs::remove(m.small);
  }
}

// Hostile cards: one card of a million distinct phones, and one card whose
// values name 1024 spellings (in case) of five character sets. Their time
// and peak memory must stay those of an ordinary file of their size.
void hostile(const std::string& csvbook, const fs::path& dir) {
  const fs::path phones = dir / "phones.vcf";
  {
    // The block closes the stream at its end, so the whole card is on disk before csvbook reads
    // it. The second file is written in a block for the same reason.
    std::ofstream f(phones, std::ios::binary);
    f << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\n";
    // Adding the index to 10000000 gives eight digits for each number, from 10000000 to 10999999,
    // with no number twice.
    for (int i = 0; i < 1'000'000; ++i) f << "TEL:" << 10'000'000 + i << "\r\n";
    f << "END:VCARD\r\n";
  }
  const fs::path sets = dir / "sets.vcf";
  {
    std::ofstream f(sets, std::ios::binary);
    f << "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\n";
    for (const std::string set :
         {"MACINTOSH", "WINDOWS-1250", "WINDOWS-1251", "WINDOWS-1253", "WINDOWS-1254"}) {
      const auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
      // MACINTOSH has nine letters and gives 512 spellings; each of the four WINDOWS names has
      // seven and gives 128. Together that makes 1024. The cap of 9 on the next line keeps a
      // longer name from multiplying the count.
      const auto letters = static_cast<std::size_t>(std::count_if(set.begin(), set.end(), letter));
      for (std::size_t mask = 0; mask < (std::size_t{1} << std::min<std::size_t>(letters, 9));
           ++mask) {
        std::string name = set;
        // A bit of the mask is used up by a letter only, as the test for a letter comes first and
        // digits or hyphens skip the rest. Mask 5 on WINDOWS-1250 lowers the first and third
        // letters and gives wInDOWS-1250.
        for (std::size_t i = 0, bit = 0; i < name.size(); ++i)
          if (letter(name[i]) && (mask >> bit++ & 1) != 0)
            name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
        // The value is the escape =41, an "A", followed by the mask in digits, so the values
        // within one character set differ from each other.
        f << "X-V;CHARSET=" << name << ";ENCODING=QUOTED-PRINTABLE:=41" << mask << "\r\n";
      }
    }
    f << "END:VCARD\r\n";
  }
  for (const fs::path& card : {phones, sets}) {
    // One run is enough, as the figure is printed for judging and not compared with a target here.
    const Run r = best_of(1, {csvbook, "-V", "-j", "1", card.string(), "/dev/null"});
    std::printf("%s (%.1f MB), -V -j 1: %.2f s, %.1f MiB peak\n", card.filename().c_str(),
                mb(fs::file_size(card)), r.seconds, static_cast<double>(r.max_rss_kib) / 1024);
    fs::remove(card);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: csvbook_bench CSVBOOK [LINES...] | CSVBOOK --hostile | --aims LINES "
                 "BUILD [AFTER]\n");
    return 1;
  }
  // The generating modes come before the temporary directory is made, since they write to the
  // paths they are given and leave nothing else behind. The count stands first on the command
  // line, and the files after it.
  if (argc == 5 && std::string(argv[1]) == "--generate-cards") {
    generate_cards(argv[3], argv[4], std::stoul(argv[2]));
    return 0;
  }
  if (argc == 5 && std::string(argv[1]) == "--generate-export") {
    generate_export(argv[3], argv[4], std::stoul(argv[2]));
    return 0;
  }
  if (argc == 4 &&
      (std::string(argv[1]) == "--generate" || std::string(argv[1]) == "--generate-standard")) {
    // The empty path leaves out the copy with a header, and the comparison decides between the two
    // forms of the list.
    generate(argv[3], {}, std::stoul(argv[2]), std::string(argv[1]) == "--generate-standard");
    return 0;
  }
  // mkdtemp replaces the six X in the string itself, so it needs a writable buffer, and from then
  // on `tmpl` holds the name of the directory that exists.
  std::string tmpl = (fs::temp_directory_path() / "csvbook-bench-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) return 1;
  // Tested before argv[1] is taken for the path of csvbook. What follows the number of lines is
  // the list of builds: one, or two for before and after.
  if ((argc == 4 || argc == 5) && std::string(argv[1]) == "--aims") {
    aims(std::vector<std::string>(argv + 3, argv + argc), std::stoul(argv[2]), tmpl);
    fs::remove_all(tmpl);
    return 0;
  }
  // Here the option comes second, after the path of csvbook. It must be spotted before the loop
  // below, which would try to read it as a number.
  const bool only_hostile = argc == 3 && std::string(argv[2]) == "--hostile";
  std::vector<std::size_t> sizes;
  for (int i = 2; i < argc && !only_hostile; ++i) sizes.push_back(std::stoul(argv[i]));
  // A plain run without sizes gets the default of one million lines, while --hostile leaves the
  // list empty and so skips the loop over sizes.
  if (sizes.empty() && !only_hostile) sizes.push_back(1'000'000);

  for (std::size_t lines : sizes) {
    bench(argv[1], lines, tmpl);
    aims({argv[1]}, lines, tmpl);
  }
  // Runs once, whether or not sizes were measured, as its two cards do not depend on the number of
  // lines.
  hostile(argv[1], tmpl);
  fs::remove_all(tmpl);
}
