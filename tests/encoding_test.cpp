// Lists in other character sets: their texts become Windows-1252.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aba_reader.hpp"
#include "csv/decode.hpp"
#include "support.hpp"

namespace {

using support::hex;
using namespace std::string_literals;

// The whole of `in` decoded, given `piece` bytes at a time (0: at once).
std::string decoded(const std::string& charset, const std::string& in, std::size_t piece = 0,
                    csv::DecodeCounts* counts = nullptr, bool* invalid = nullptr) {
  const csv::DecoderPtr d = csv::open_decoder(charset);
  EXPECT_TRUE(d) << charset;
  std::string out;
  std::string pending;
  std::size_t fed = 0;
  for (int guard = 0; guard < 100000; ++guard) {
    const bool eof = fed == in.size();
    std::string room(pending.size() * 4 + 64, '\0');
    const csv::Decoded r = csv::decode(*d, pending, eof, room.data(), room.size());
    out.append(room.data(), r.made);
    pending.erase(0, r.used);
    if (r.invalid) {
      if (invalid) *invalid = true;
      break;
    }
    if (eof && r.made == 0 && r.used == 0) break;
    const std::size_t n = piece == 0 ? in.size() - fed : std::min(piece, in.size() - fed);
    pending.append(in.substr(fed, n));
    fed += n;
  }
  if (counts) *counts = csv::counts(*d);
  return out;
}

// UTF-16LE of a UTF-8 text of the Basic Multilingual Plane.
std::string utf16le(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = [&](std::size_t k) {
      return static_cast<unsigned>(static_cast<unsigned char>(utf8[i + k]));
    };
    unsigned cp = b(0);
    std::size_t n = 1;
    if (cp >= 0xE0) {
      cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
      n = 3;
    } else if (cp >= 0xC0) {
      cp = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
      n = 2;
    }
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
    i += n;
  }
  return out;
}

TEST(Encoding, CharactersBecomeTheirWindows1252Bytes) {
  struct Case {
    std::string charset;
    std::string in;
    std::string out;
    std::uint64_t approximated;
  };
  const std::vector<Case> cases = {
      {"UTF-8", "Jos\xC3\xA9 M\xC3\xBCller", "Jos\xE9 M\xFCller", 0},
      {"UTF-8", "\xE2\x82\xAC 5, \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x98s\xE2\x80\x99",
       hex("80 20 35 2C 20 93 71 94 20 91 73 92"), 0},
      {"UTF-8", "\xEF\xBB\xBFname", "name", 0},  // the byte-order mark goes
      {"UTF-8", "a\xEF\xBB\xBF", "a", 1},        // ... elsewhere it is approximated
      {"UTF-8", "\xC5\x81\xC3\xB3\x64\xC5\xBA \xE4\xB8\xAD",
       "L\xF3"
       "dz ?",
       3},  // no form: closest, or ?
      {"utf8", "\xC3\xA9", "\xE9", 0},
      {"UTF-16", "\xFF\xFE" + utf16le("Jos\xC3\xA9,\xE2\x82\xAC\n"), "Jos\xE9,\x80\n", 0},
      {"UTF-16LE", "\xFF\xFE" + utf16le("\xC3\xA9"), "\xE9", 0},
      {"ISO-8859-1", "Jos\xE9 \xA4", "Jos\xE9 \xA4", 0},
      {"ISO-8859-15", "\xA4", "\x80", 0},  // its euro sign
      // Whatever comes close to a byte that cuts a list is "?".
      {"IBM852", "\xB3\xC4", "?-", 2},                              // box drawing: "|" and "-"
      {"UTF-8", "\xEF\xBC\x8C\xEF\xBC\x9B\xEF\xBD\x9C", "???", 3},  // full-width , ; |
      {"UTF-8", "\xEF\xBC\x82\xE2\x80\x9F", "??", 2},               // quotes like "
      {"UTF-8", "\xEF\xBC\xA1\xE2\x80\x9E", "A\x84", 1},            // others as they were
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {0u, 1u, 2u, 3u}) {
      csv::DecodeCounts counts;
      EXPECT_EQ(decoded(c.charset, c.in, piece, &counts), c.out)
          << c.charset << " " << c.in << " in pieces of " << piece;
      EXPECT_EQ(counts.approximated, c.approximated) << c.in;
    }
  }
}

TEST(Encoding, InvalidTextAndUnknownNames) {
  for (const std::string& in : {std::string("ok\n\xC3("), std::string("\x80"),
                                std::string("a\xE2\x82"), std::string("\xED\xA0\x80")}) {
    bool invalid = false;
    decoded("UTF-8", in, 0, nullptr, &invalid);
    EXPECT_TRUE(invalid) << in;
  }
  bool invalid = false;
  csv::DecodeCounts counts;
  decoded("UTF-16LE", utf16le("a\nb\n") + std::string("\x00\xDC", 2), 1, &counts,
          &invalid);  // a lone low surrogate
  EXPECT_TRUE(invalid);
  EXPECT_EQ(counts.line_feeds, 2u);  // on the third line
  EXPECT_FALSE(csv::open_decoder("NO-SUCH-CHARSET"));
  // A name iconv does not know is an unknown set, not a lack of memory.
  for (const std::string name : {"NO-SUCH-CHARSET", "UTF-9", "ISO-8859-99"}) {
    csv::NoDecoder why = csv::NoDecoder::OutOfMemory;
    EXPECT_FALSE(csv::open_decoder(name, contact::kWindows1252, why)) << name;
    EXPECT_EQ(why, csv::NoDecoder::UnknownCharset) << name;
  }
}

TEST(Encoding, ConversionRuns) {
  const support::TempDir dir;
  const std::string in = dir.path("in.csv");
  const std::string out = dir.path("out.aba");
  const std::string list =
      "name,first,note\nMoreau,Ren\xC3\xA9\x65,\xE2\x80\x9C\x42ient\xC3\xB4t\xE2\x80\x9D\n"
      "W\xC5\x82odek,\xC5\x81ukasz,\n";

  // A UTF-16 file with its byte-order mark converts to the archive of its
  // UTF-8 twin, in both dialects.
  for (const std::vector<std::string>& mode : {std::vector<std::string>{"-h"}, {"-s", "-h"}}) {
    support::write_file(in, list);
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"-e", "UTF-8", "-c", "Caf\xC3\xA9", in, out});
    support::RunOptions c_locale;  // the approximations do not depend on the user's locale
    c_locale.env = {{"LC_ALL", "C"}};
    const support::Result from_utf8 = support::run_csvbook(args, c_locale);
    EXPECT_EQ(from_utf8.status, 0);
    EXPECT_EQ(from_utf8.out, "csvbook: " + in +
                                 ": 2 characters have no Windows-1252 form and were approximated "
                                 "(the first on line 3); -t Windows-1250 would keep them\n");
    const std::string archive = support::read_file(out);
    aba_reader::Archive a;
    ASSERT_EQ(aba_reader::read_archive(support::as_bytes(archive), a), "");
    EXPECT_EQ(a.category, "Caf\xE9");
    ASSERT_EQ(a.records.size(), 2u);
    EXPECT_EQ(aba_reader::contact_text(a.records[0], 2), "Ren\xE9\x65");
    EXPECT_EQ(aba_reader::contact_text(a.records[0], 15), "\x93\x42ient\xF4t\x94");
    EXPECT_EQ(aba_reader::contact_text(a.records[1], 1), "Wlodek");
    EXPECT_EQ(aba_reader::contact_text(a.records[1], 2), "Lukasz");

    support::write_file(in, "\xFF\xFE" + utf16le(list));
    args[args.size() - 5] = "UTF-16";
    const support::Result from_utf16 = support::run_csvbook(args);
    EXPECT_EQ(from_utf16.status, 0) << from_utf16.out;
    EXPECT_TRUE(support::same_bytes(support::read_file(out), archive)) << mode.size();
  }

  struct Failure {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  };
  const std::vector<Failure> failures = {
      {{"-e", "UTF-8", in, out},
       "ok\nalso ok\n\xC3(\n",
       "csvbook: " + in + ":3: invalid UTF-8 text\n"},
      {{"-s", "-e", "UTF-8", in, out},
       "\"a\nb\",\xFF\n",
       "csvbook: " + in + ":2: invalid UTF-8 text\n"},
      // The first fault in the list is the one told, with one thread or more,
      // however far decoding runs ahead.
      {{"-s", "-e", "UTF-8", "-j", "1", in, out},
       "\"a\"b,c\nd\n\xFF\ne\nf\n",
       "csvbook: " + in + ":1: text after a closing quote\n"},
      {{"-s", "-e", "UTF-8", "-j", "8", in, out},
       "\"a\"b,c\nd\n\xFF\ne\nf\n",
       "csvbook: " + in + ":1: text after a closing quote\n"},
      {{"-e", "KLINGON", in, out}, "x\n", "csvbook: unknown encoding KLINGON\n"},
      {{"-e", "UTF-8", "-c", "\xC3", in, out}, "x\n", "csvbook: category: invalid UTF-8 text\n"},
  };
  for (const Failure& f : failures) {
    support::write_file(in, f.input);
    std::filesystem::remove(out);
    const support::Result r = support::run_csvbook(f.args);
    EXPECT_EQ(r.status, 1) << f.message;
    EXPECT_EQ(r.out, f.message);
  }
  EXPECT_FALSE(support::exists(out));  // refused before the output is made
}

TEST(Encoding, TheBufferEdgeAndTheReadLimitSeeCharactersWhole) {
  const support::TempDir dir;
  const std::string in = dir.path("in.csv");
  const std::string out = dir.path("out.aba");
  // A three-byte character across the 256 KiB edge of the input read, and
  // a line of 1000 characters in 2000 bytes: one read, counted converted.
  std::string edge;
  for (int i = 0; i < 2621; ++i) edge += std::string(99, 'x') + "\n";
  edge += std::string(42, 'y') + "\n";
  ASSERT_EQ(edge.size(), 256u * 1024 - 1);
  edge += "\xE2\x82\xAC\n";
  std::string wide;
  for (int i = 0; i < 1000; ++i) wide += "\xC3\xA9";
  support::write_file(in, edge + wide + "\n");
  ASSERT_EQ(support::run_csvbook({"-e", "UTF-8", in, out}).status, 0);
  aba_reader::Archive a;
  ASSERT_EQ(aba_reader::read_archive(support::as_bytes(support::read_file(out)), a), "");
  ASSERT_EQ(a.records.size(), 2621u + 3);
  EXPECT_EQ(aba_reader::contact_text(a.records[2622], 1), "\x80");
  EXPECT_EQ(aba_reader::contact_text(a.records[2623], 1), std::string(1000, '\xE9'));
}

// A decoder read a sequence cut by the end of its input as invalid; once
// reset, it reads the whole sequence whose first bytes those were like.
TEST(Encoding, ASequenceCutByTheEndLeavesNoMark) {
  const csv::DecoderPtr d = csv::open_decoder("UTF-8");
  for (const std::string& cut : {"\xF0\x90"s, "\xE0\x90"s, "\xF0\x90\x80"s}) {
    std::string out(64, '\0');
    csv::reset(*d);
    EXPECT_TRUE(csv::decode(*d, cut, true, out.data(), out.size()).invalid);
    for (const std::string& whole : {"\xD0\x90"s, "\xD0\x90\x80"s, "\xE0\x90\x80"s}) {
      csv::reset(*d);
      const csv::Decoded r = csv::decode(*d, whole, true, out.data(), out.size());
      // D0 90 is "А"; D0 90 80 is "А" and a stray byte; E0 90 80 is overlong.
      EXPECT_EQ(r.invalid, whole.size() == 3) << testing::PrintToString(cut + " then " + whole);
    }
  }
}

}  // namespace
