// The vCard reader on arbitrary bytes, fed in pieces as a run's refills cut
// them, against a plain reference of its rules that reads the whole file at
// once: the same cards, properties, lines and faults. The same bytes
// converted as a file of cards (-V) give the reference's number of records,
// with one thread or several, and the same archive; with one, in memory
// bounded whatever sets the cards name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aba_reader.hpp"
#include "card_reads.hpp"
#include "check.hpp"
#include "csv/columns.hpp"
#include "heap.hpp"
#include "memory_run.hpp"
#include "vcard/fast.hpp"
#include "vcard/fields.hpp"
#include "vcard/reader.hpp"

namespace {

// A decoder's memory: its tables of forms (810 KiB) and its buffers.
constexpr std::size_t kDecoderBytes = 1u << 20;

using vcard::Card;
using vcard::CardReader;
using vcard::Property;

struct Read {
  std::vector<std::string> cards;  // "LINE|SKIPPED|" then "LINE:GROUP.NAME=VALUE;" each
  std::string end;                 // "end", or the error and its line
  std::uint64_t outside = 0;
};

std::string shown(const Card& c) {
  std::string s = std::to_string(c.line) + "|" + std::to_string(c.skipped) + "|";
  for (const Property& p : c.taken())
    s += std::to_string(p.line) + ":" + p.group + "." + p.name + "=" + p.value + ";";
  return s;
}

std::string error_of(error::Kind e, std::uint64_t line) {
  return "error " + std::to_string(static_cast<int>(e)) + " on line " + std::to_string(line);
}

Read by_reader(std::string_view file, std::size_t piece) {
  CardReader r(vcard::classify);
  Read out;
  std::string pending;
  std::size_t fed = 0;
  Card card;
  for (;;) {
    const std::size_t n = std::min(piece, file.size() - fed);
    pending.append(file.substr(fed, n));
    fed += n;
    const bool eof = fed == file.size();
    for (;;) {
      std::size_t used = 0;
      const csv::Step step = r.next(pending, eof, used, &card);
      pending.erase(0, used);
      if (step == csv::Step::Record) {
        out.cards.push_back(shown(card));
        continue;
      }
      out.outside = r.lines_outside;
      if (step == csv::Step::End) return out.end = "end", out;
      if (step == csv::Step::Error) return out.end = error_of(r.error, r.error_line), out;
      FUZZ_CHECK(step == csv::Step::More);
      break;
    }
    FUZZ_CHECK(!eof);  // at the end, a reader always ends
  }
}

// ---- The reference: the file's lines first, then content lines, then cards.

struct Line {
  std::string text;
  std::uint64_t number = 0;
};

std::vector<Line> physical_lines(std::string_view file) {
  std::vector<Line> lines;
  std::uint64_t number = 1;
  std::string text;
  for (std::size_t i = 0; i < file.size(); ++i) {
    const char c = file[i];
    if (c != '\r' && c != '\n') {
      text += c;
      continue;
    }
    if (c == '\r' && i + 1 < file.size() && file[i + 1] == '\n') ++i;
    lines.push_back({text, number++});
    text.clear();
  }
  if (!text.empty()) lines.push_back({text, number});
  return lines;
}

bool is(std::string_view text, std::string_view marker) {
  return csv::same_ignoring_case(csv::trim_spaces(text), marker);
}

bool soft_break_here(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || text.empty() || text.back() != '=') return false;
  // Only parameters ask for it: what lies between the first ";" and the colon.
  const std::size_t semi = text.find(';');
  if (semi > colon) return false;
  const std::string head = csv::ascii_lowered(text.substr(semi, colon - semi));
  return head.find("quoted-printable") != std::string::npos;
}

std::string name_of(std::string_view text) {
  std::string_view name = text.substr(0, std::min(text.find_first_of(";:"), text.size()));
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos)
    name.remove_prefix(dot + 1);
  std::string upper(csv::trim_spaces(name));
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return upper;
}

Read by_reference(std::string_view file) {
  if (file.starts_with("\xEF\xBB\xBF")) file.remove_prefix(3);
  const std::vector<Line> lines = physical_lines(file);
  Read out;
  bool in_card = false;
  Card card;
  std::vector<std::string> props;
  for (std::size_t i = 0; i < lines.size();) {
    std::string text = lines[i].text;
    const std::uint64_t number = lines[i].number;
    ++i;
    // A card's end is not continued; a soft break goes on whatever
    // follows; a blank after a break continues the line.
    while (i < lines.size() && !is(text, "END:VCARD")) {
      if (soft_break_here(text)) {
        text.pop_back();
        text += lines[i++].text;
      } else if (!lines[i].text.empty() && (lines[i].text[0] == ' ' || lines[i].text[0] == '\t')) {
        text += lines[i++].text.substr(1);
      } else {
        break;
      }
    }
    if (csv::trim_spaces(text).empty()) continue;
    if (!in_card) {
      if (is(text, "BEGIN:VCARD")) {
        in_card = true;
        card = Card{};
        card.line = number;
        props.clear();
      } else if (is(text, "END:VCARD")) {
        out.end = error_of(error::Kind::EndOutsideCard, number);
        return out;
      } else {
        ++out.outside;
      }
      continue;
    }
    if (is(text, "END:VCARD")) {
      in_card = false;
      std::string s = std::to_string(card.line) + "|" + std::to_string(card.skipped) + "|";
      for (const std::string& p : props) s += p;
      out.cards.push_back(s);
      continue;
    }
    if (text.find(':') != std::string::npos && vcard::passed_over(name_of(text))) continue;
    std::optional<Property> p = vcard::parse_property(text);
    if (!p) {
      ++card.skipped;
      continue;
    }
    if (text.size() > vcard::kMaxContentLine) {
      out.end = error_of(error::Kind::FieldTooLong, number);
      return out;
    }
    // The first of each kind is kept, the others while their pool has room.
    const CardReader::Kind k = vcard::classify(p->name);
    const bool first = !card.kinds[k.kind];
    card.kinds[k.kind] = true;
    if (k.pool != 0) {
      if (!first && card.pooled[k.pool] >= vcard::kPoolBytes) continue;
      card.pooled[k.pool] += text.size() + vcard::kLineCost;
    }
    if (text.find('\0') != std::string::npos) {
      out.end = error_of(error::Kind::ZeroByte, number);
      return out;
    }
    if (vcard::is_quoted_printable(*p)) {
      std::string decoded;
      if (!vcard::decode_quoted_printable(p->value, decoded)) {
        out.end = error_of(error::Kind::BadQuotedPrintable, number);
        return out;
      }
      p->value = decoded;
    }
    props.push_back(std::to_string(number) + ":" + p->group + "." + p->name + "=" + p->value + ";");
  }
  out.end = in_card ? error_of(error::Kind::CardNotEnded, card.line) : "end";
  return out;
}

std::size_t records_in(const std::string& bytes) {
  aba_reader::Archive a;
  FUZZ_CHECK(aba_reader::read_archive(
                 {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, a)
                 .empty());
  return a.records.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const std::size_t piece = size == 0 ? 1 : 1 + data[size - 1] % 17;
  const Read reference = by_reference(file);
  for (const std::size_t p : {size + 1, piece, std::size_t{1}}) {
    const Read read = by_reader(file, p);
    if (read.cards != reference.cards || read.end != reference.end ||
        read.outside != reference.outside) {
      std::fprintf(stderr, "outside: %llu, reference %llu\n",
                   static_cast<unsigned long long>(read.outside),
                   static_cast<unsigned long long>(reference.outside));
      std::fprintf(stderr, "pieces of %zu: %s, reference %s\n", p, read.end.c_str(),
                   reference.end.c_str());
      for (std::size_t i = 0; i < std::max(read.cards.size(), reference.cards.size()); ++i)
        std::fprintf(stderr, "card %zu:\n  %s\n  %s\n", i,
                     i < read.cards.size() ? read.cards[i].c_str() : "-",
                     i < reference.cards.size() ? reference.cards[i].c_str() : "-");
    }
    FUZZ_CHECK(read.end == reference.end);
    FUZZ_CHECK(read.cards == reference.cards);
    if (read.end == "end") FUZZ_CHECK(read.outside == reference.outside);
  }
  // The run's reader, which reads most cards in one go, says all that the
  // general one says, in every mode, fed the same.
  for (const std::vector<std::size_t>& cuts :
       {std::vector<std::size_t>{size + 1}, std::vector<std::size_t>{piece, 7 * piece, 64}})
    for (const card_reads::Options m :
         {card_reads::Options{}, card_reads::Options{true}, card_reads::Options{false, true},
          card_reads::Options{true, true}, card_reads::Options{false, false, true}}) {
      const std::string general = card_reads::read_all<CardReader>(file, cuts, m);
      const std::string fast = card_reads::read_all<vcard::FastCardReader>(file, cuts, m);
      if (general != fast)
        std::fprintf(stderr, "general:\n%s\nfast:\n%s\n", general.c_str(), fast.c_str());
      FUZZ_CHECK(general == fast);
    }
  // The whole run, as a file of cards read as Windows-1252 (any bytes are
  // text of it), with one thread and with checkpoints for several.
  memory_run::Options o;
  o.vcard = true;
  // Any bytes are text of it; UTF-8 for a share, which approximates.
  o.charset = size % 3 == 0 ? "UTF-8" : "WINDOWS-1252";
  const heap::Mark mark;
  const memory_run::Converted one = memory_run::convert(file, o);
  // The count and the conversion each hold the decoders of the last few
  // sets named, whatever the cards name; the rest grows with the input as
  // the archive does, a card's lines bounded by the note's length.
  FUZZ_CHECK(mark.most() <=
             2 * vcard::ValueText::kMostDecoders * kDecoderBytes + 512 * size + (2u << 20));
  // Read as Windows-1252, the text is the bytes; decoded from UTF-8 it may
  // not be (a zero-width character has no form), so only the threads are
  // compared then.
  if (one.ok() && *o.charset == "WINDOWS-1252") {
    FUZZ_CHECK(reference.end == "end");
    FUZZ_CHECK(records_in(one.bytes) == reference.cards.size());
  }
  o.threads = 3;
  o.spacing = 8 + size % 64;
  const memory_run::Converted many = memory_run::convert(file, o);
  FUZZ_CHECK(many.ok() == one.ok());
  if (!one.ok()) {
    FUZZ_CHECK(many.error->kind == one.error->kind && many.error->breaks == one.error->breaks);
    return 0;
  }
  // Counted in chunks, the same entries, records, approximations and -v.
  FUZZ_CHECK(many.bytes == one.bytes);
  FUZZ_CHECK(many.ran.count.categories == one.ran.count.categories);
  FUZZ_CHECK(many.ran.count.category_records == one.ran.count.category_records);
  FUZZ_CHECK(many.ran.count.decoded.approximated == one.ran.count.decoded.approximated);
  FUZZ_CHECK(many.ran.count.decoded.first_line == one.ran.count.decoded.first_line);
  const convert::Head h1 = one.ran.head.shown;
  const convert::Head h3 = many.ran.head.shown;
  FUZZ_CHECK(h1.names == h3.names && h1.lines_passed_over == h3.lines_passed_over);
  return 0;
}
