// vCard (-V, or -a on a file of cards): each card is a record, read as
// vcard/reader.* reads cards, its properties mapped by vcard/fields.*.
#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/writer.hpp"
#include "convert/dialect.hpp"
#include "convert/records.hpp"
#include "vcard/fast.hpp"
#include "vcard/fields.hpp"
#include "vcard/reader.hpp"

namespace convert {

namespace {

using vcard::Card;
using vcard::CardReader;
using vcard::FastCardReader;

// The properties seen, by name, that -v shows as a header's columns: at
// most this many.
inline constexpr std::size_t kShownProperties = 4096;

class VCardConverter : public Converter {
 public:
  VCardConverter(std::uint64_t first, bool middle, std::span<const std::string> categories,
                 bool keep_rest, std::string charset, const contact::CodePage& page)
      : reader_(vcard::classify),
        text_(std::move(charset), page),
        page_(page),
        categories_(categories),
        keep_rest_(keep_rest),
        number_(static_cast<std::uint32_t>(first)) {
    if (middle) reader_.start_in_middle();
  }

  Step pass_head(std::string_view, bool, std::size_t& used) override {
    used = 0;
    return Step::Record;
  }
  Step convert_next(std::string_view pending, bool eof, std::size_t& used,
                    archive::Sink& out) override {
    const Step step = reader_.next(pending, eof, used, &card_);
    if (step != Step::Record) return step;
    // The counting pass found every value to be text.
    vcard::decode_values(card_, text_);
    vcard::card_contact(card_, categories_, keep_rest_, contact_, tally_, page_);
    archive::aba_record(out, number_++, contact_.texts, {}, contact_.extras);
    std::vector<std::uint64_t>& filed = tally_.filed;
    if (filed.size() < categories_.size()) filed.resize(categories_.size());
    ++filed[contact_.extras.category - 1];
    return step;
  }
  bool at_record_start() const override { return reader_.between_cards(); }
  csv::NoteTally tally() const override { return tally_; }

 private:
  FastCardReader reader_;
  Card card_;
  vcard::ValueText text_;
  const contact::CodePage& page_;
  vcard::CardContact contact_;
  std::span<const std::string> categories_;
  bool keep_rest_;
  std::uint32_t number_;
  csv::NoteTally tally_;
};

class VCardDialect : public Dialect {
 public:
  VCardDialect(const Rules& rules, std::string_view category, std::string charset)
      : rules_(rules),
        charset_(std::move(charset)),
        reader_(vcard::classify),
        text_(charset_, *rules.page),
        categories_{std::string(category)} {
    reader_.keep_only(vcard::read_in_count);
  }

  Step read_head(std::string_view, bool, std::size_t& used, bool) override {
    used = 0;
    return Step::Record;
  }
  Step count(std::string_view pending, bool eof, std::size_t& used,
             std::uint64_t& records) override {
    used = 0;
    const Step step = count_cards(pending, eof, used, records);
    // The chunks' forks are many, and each holds what it counted until the
    // run ends: their decoders go whenever a count stops.
    if (fork_) text_.release();
    return step;
  }
  bool at_record_start() const override { return reader_.between_cards(); }
  std::unique_ptr<Dialect> fork() const override {
    auto f = std::make_unique<VCardDialect>(rules_, categories_[0], charset_);
    f->reader_.start_in_middle();
    f->fork_ = true;
    return f;
  }
  void take_chunk(const Dialect& counted, std::uint64_t breaks_before) override {
    const auto& chunk = static_cast<const VCardDialect&>(counted);
    // The entries are the first categories in file order, as they come.
    for (const std::string& name : chunk.named_)
      if (csv::category_entry(name, categories_) == 0 &&
          categories_.size() < archive::kMostCategories)
        categories_.push_back(name);
    for (const std::string& name : chunk.seen_) see(name, vcard::property_row(name));
    passed_ += chunk.passed_ + chunk.reader_.lines_outside;
    const vcard::ValueText& t = chunk.text_;
    if (t.approximated > 0 && text_.approximated == 0)
      text_.first_line = breaks_before + t.first_line;
    text_.approximated += t.approximated;
    text_.fits &= t.fits;
    chunked_ = true;
  }
  // A chunk cut inside a card: where the next card begins, at the start of
  // a line that is BEGIN:VCARD, or before the blank lines that come first,
  // just after the line before them. The reader before a blank line at
  // the end of what it is given waits for the next byte (a fold may follow),
  // so a count handed on there would never be taken up; where the chunk
  // starts among such blank lines, the card after this one's is taken.
  std::optional<std::size_t> record_after_cut(std::string_view text) const override {
    for (std::size_t from = 0;;) {
      const std::optional<std::size_t> begin = vcard::next_card_start(text.substr(from));
      if (!begin) return begin;
      from += *begin;
      const std::size_t line_end = text.find_last_not_of("\r\n", from - 1);
      if (line_end != std::string_view::npos) return text.find('\n', line_end + 1) + 1;
    }
  }

  // Whether a card names its categories is known only once all are read;
  // in chunks too, which take_chunk() joins.
  HeadFacts head() const override {
    HeadFacts f;
    f.header = rules_.header;
    f.names_categories = f.categories_in_chunks = true;
    Head& h = f.shown;
    h.names = seen_;
    h.width = seen_.size();
    h.feeding = vcard::property_feeding(seen_);
    h.notes_rest = rules_.keep_rest;
    h.lines_passed_over = reader_.lines_outside + passed_;  // and the chunks' own
    return f;
  }
  Counted counted() const override {
    Counted c;
    c.breaks = reader_.line - 1;
    c.categories = categories_;
    // Counted in chunks, the converters count them.
    if (!chunked_) c.category_records = category_records_;
    c.approximated = {text_.approximated, text_.first_line, text_.fits};
    c.fault = fault_;
    return c;
  }

  std::unique_ptr<Converter> converter(std::uint64_t first, bool middle,
                                       std::span<const std::string> categories) const override {
    return std::make_unique<VCardConverter>(first, middle, categories, rules_.keep_rest, charset_,
                                            *rules_.page);
  }

 private:
  Step count_cards(std::string_view pending, bool eof, std::size_t& used, std::uint64_t& records) {
    for (;;) {
      std::size_t n = 0;
      const Step step = reader_.next(pending.substr(used), eof, n, &card_);
      used += n;
      if (step == Step::Error) {
        fault_ = at_line(reader_.error, reader_.error_line);
        return step;
      }
      if (step != Step::Record) return step;
      if (!take_card()) return Step::Error;
      ++records;
    }
  }
  // What the count learns from a card: that its values are text, without a
  // zero byte, and not too long; its category, the properties it has.
  bool take_card() { return plain_values() ? learn_card() : decode_card(); }
  // Whether decoding would leave the card as it is: what the count keeps
  // of most properties is their names, and a value with no parameters is
  // neither encoded nor one with bytes put back; only a two-byte code page
  // changes one (its backslashes).
  bool plain_values() const {
    if (text_.page().two_byte()) return false;
    for (const vcard::Property& p : card_.taken())
      if (p.decoded || !p.params.empty()) return false;
    return true;
  }
  bool decode_card() {
    if (const std::optional<vcard::ValueFault> f = vcard::decode_values(card_, text_)) {
      fault_ = at_line(error::Kind::InvalidText, f->line);
      fault_.charset = f->charset;
      return false;
    }
    return learn_card();
  }
  bool learn_card() {
    passed_ += card_.skipped;
    for (const vcard::Property& p : card_.taken()) {
      if (p.value.size() > csv::kMaxText && vcard::unescape(p.value).size() > csv::kMaxText) {
        fault_ = at_line(error::Kind::FieldTooLong, p.line);
        return false;
      }
      // Decoded, a value may hold a zero byte, which the CSV that abadump
      // writes could not carry back.
      if (p.value.find('\0') != std::string::npos) {
        fault_ = at_line(error::Kind::ZeroByte, p.line);
        return false;
      }
      note_seen(p);
    }
    vcard::card_groups(card_, groups_, categories_, group_scratch_);
    const std::string_view group = groups_.empty() ? std::string_view() : groups_[0];
    if (!fork_) {
      file_under(categories_, category_records_, group);
      return true;
    }
    // A chunk's first categories, beside the run's own: no other can become
    // an entry (the entries are full before a chunk's seventeenth).
    if (!group.empty() && group != categories_[0] && named_.size() < archive::kMostCategories &&
        std::find(named_.begin(), named_.end(), group) == named_.end())
      named_.emplace_back(group);
    return true;
  }
  // A property of the table is looked up by its row; only others are sought
  // among the names seen.
  void note_seen(const vcard::Property& p) {
    // Of the card, not of the contact.
    if (p.kind != 0 ? p.kind == version_kind_ : p.name == "VERSION") return;
    see(p.name, p.kind >= 1 && p.kind <= vcard::kPropertyRows
                    ? std::optional<std::size_t>(p.kind - 1u)
                : p.kind == 0 ? vcard::property_row(p.name)
                              : std::nullopt);
  }
  void see(const std::string& name, std::optional<std::size_t> row) {
    if (row) {
      if (seen_rows_[*row]) return;
      seen_rows_[*row] = true;
    } else if (seen_.size() >= kShownProperties ||
               std::find(seen_.begin(), seen_.end(), name) != seen_.end()) {
      return;
    }
    if (seen_.size() < kShownProperties) seen_.push_back(name);
  }

  Rules rules_;
  std::string charset_;
  FastCardReader reader_;
  Card card_;
  vcard::ValueText text_;
  error::Error fault_;
  std::vector<std::string> categories_;
  std::vector<std::uint64_t> category_records_;
  std::vector<std::string_view> groups_;  // views into card_ and group_scratch_
  vcard::GroupScratch group_scratch_;
  std::vector<std::string> seen_;
  std::vector<bool> seen_rows_ = std::vector<bool>(vcard::kPropertyRows);
  // The kind the reader gives VERSION: its row, plus one.
  const std::size_t version_kind_ = vcard::property_row("VERSION").value_or(0xFF) + 1;
  std::uint64_t passed_ = 0;        // lines without a property passed over
  bool fork_ = false;               // counts a chunk
  bool chunked_ = false;            // has taken chunks
  std::vector<std::string> named_;  // a fork's: its chunk's first categories
};

}  // namespace

std::unique_ptr<Dialect> make_vcard(const Rules& rules, std::string_view category,
                                    std::string_view charset) {
  return std::make_unique<VCardDialect>(rules, category, std::string(charset));
}

}  // namespace convert
