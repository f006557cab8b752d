// Standard CSV (-s): records as csv/standard.* reads them, their columns
// picked by the header's names (csv/names.*), or in the keywords' order.
#include "csv/standard.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/record.hpp"
#include "convert/dialect.hpp"
#include "convert/records.hpp"
#include "csv/names.hpp"
#include "csv/scan.hpp"
#include "csv/words.hpp"

namespace convert {

namespace {

// Standard CSV, record by record. Each pass has a conversion of its own; the
// column names that the first pass learns from a header, the second takes
// over.
struct StdConversion {
  csv::StdReader reader;
  csv::NameMap names = csv::identity_names();
  csv::Picks picks;
  // Where the names come down to a map, records are written from where
  // they lie if they can be.
  std::optional<csv::ColumnMap> cols = csv::identity_map();
  std::vector<csv::MappedPhone> phones;  // which fill the map's free slots, record by record
  std::vector<contact::Phone> placing;   // a record's, as they are placed
  std::vector<std::uint64_t> order;
  std::vector<std::uint32_t> left;
  csv::StdCut cut;
  std::uint32_t number = 1;  // of the next record
  // The run's category entries (the first its own), and what records put
  // in their notes.
  std::span<const std::string> categories;
  csv::NoteTally tally;
  bool counts_filed = false;  // the records name their categories, counted in chunks
  // The header's names as read (in UTF-8), to show how they were taken; the
  // first kShownNames of them.
  std::vector<std::string> header;
  std::size_t header_width = 0;
  std::uint64_t header_line = 0;  // where it starts

  // Finding the header: with a vocabulary, names are also read by their
  // words, and the header is the first of the first kHeaderSearch records
  // that reads as one (see reads_as_header); if none does, the first.
  const csv::Vocabulary* vocabulary = nullptr;
  bool names_1252 = false;  // the input is decoded into the code page
  const contact::CodePage* page = &contact::kWindows1252;  // of the archive's texts
  bool keep_rest = true;            // values without a place of their own go to the note
  std::size_t passed_over = 0;      // records before the header
  std::uint64_t data_before = 0;    // records read in the search that are data
  std::uint64_t too_long_line = 0;  // of the first of them with a kept field too long
  // The data records read with the head (the search's after a first record
  // taken as the header, or the first few after the header): their values,
  // to judge the columns by, to file their categories and to tell whether
  // they hold a contact.
  std::vector<csv::SampledRecord> sampled;
  std::size_t consumed = 0;       // of them, those the search read
  std::size_t sampled_bytes = 0;  // of their texts, at most kSampledBytes
  // Records that hold no contact field are skipped: where some column of
  // the header feeds nothing or only the note. The columns that make one.
  bool skip_no_contact = false;
  std::vector<std::size_t> contact_columns;
  struct Search {
    std::uint64_t records = 0;
    std::uint64_t names = 0;  // read after the first record
    csv::NameMap first;
    std::vector<std::string> first_header;
    std::size_t first_width = 0;
    std::uint64_t first_line = 0;
    std::vector<std::size_t> long_columns;  // of the record being read
    csv::SampledRecord values;              // of the record being read, after the first
    std::vector<std::pair<std::uint64_t, std::vector<std::size_t>>> long_fields;  // of later ones
  } search;
};

inline constexpr std::size_t kShownNames = 4096;

inline constexpr std::uint64_t kHeaderSearch = 100;
// The names of the records after the first that the search reads at most:
// past them it stops, and the first record is the header.
inline constexpr std::uint64_t kSearchedNames = 1 << 20;
// The texts of the records read with the head are kept up to this many
// bytes; past them a value is known only not to be empty.
inline constexpr std::size_t kSampledBytes = 4 << 20;

// Sets up a pass: the separator, and the columns a record keeps. In header
// mode, the header is read first with std_read_header. A `decoded` input
// has had its byte-order mark dealt with; one read from the `middle` has
// no start to look at.
void std_begin(StdConversion& conv, char sep, bool decoded = false, bool middle = false) {
  conv.reader.sep = sep;
  conv.reader.mark_done = conv.reader.mark_done || decoded || middle;
  conv.reader.started = conv.reader.started || middle;
  conv.reader.kept = conv.names.columns;
  conv.picks.labelled = nullptr;  // the names may have changed
  conv.reader.longest.clear();
  for (const csv::Feed& f : conv.names.feeds) conv.reader.longest.push_back(csv::longest_kept(f));
  conv.cols = csv::simple_map(conv.names, csv::kCutFields + 1);
  conv.phones = conv.cols ? csv::mapped_phones(conv.names) : std::vector<csv::MappedPhone>{};
  if (conv.cols) {
    conv.cut.wanted =
        static_cast<std::size_t>(*std::max_element(conv.cols->begin(), conv.cols->end()));
    for (const csv::MappedPhone& p : conv.phones)
      conv.cut.wanted = std::max(conv.cut.wanted, p.column);
  }
}

// A record reads as a header when at least two of its columns and at least
// half of its names are understood; so does a first record whose every
// name is a keyword or an exporter's name.
bool reads_as_header(const csv::NameMap& names, bool first) {
  if (first && names.named > 0 && names.by_table == names.named) return true;
  return names.understood >= 2 && 2 * names.understood >= names.named;
}

// Takes the record just read as the header.
void take_as_header(StdConversion& conv) {
  csv::finish_names(conv.names);
  conv.names.vocabulary = nullptr;  // the names are read
  if (!conv.names.utf8)
    for (std::string& name : conv.header) name = contact::utf8_from_code_page(name, *conv.page);
}

// No record read as a header: the first is the header, and the others read
// in the search are data.
void take_the_first(StdConversion& conv) {
  StdConversion::Search& s = conv.search;
  conv.names = std::move(s.first);
  conv.header = std::move(s.first_header);
  conv.header_width = s.first_width;
  conv.header_line = s.first_line;
  conv.passed_over = 0;
  conv.data_before = s.records - 1;
  take_as_header(conv);
}

// Of the data records read with the head, the line of the first with a
// field too long in a kept column, if any.
void find_long_field(StdConversion& conv) {
  for (const auto& [line, columns] : conv.search.long_fields) {
    // Only a column whose longer values are an error.
    const auto kept = [&](std::size_t c) {
      const auto at = std::lower_bound(conv.names.columns.begin(), conv.names.columns.end(), c);
      return at != conv.names.columns.end() && *at == c &&
             csv::longest_kept(
                 conv.names.feeds[static_cast<std::size_t>(at - conv.names.columns.begin())]) == 0;
    };
    if (std::any_of(columns.begin(), columns.end(), kept)) {
      conv.too_long_line = line;
      return;
    }
  }
}

// Keeps a value of a data record read with the head.
void keep_value(StdConversion& conv, csv::SampledRecord& values, std::size_t column,
                std::string_view text, std::size_t size) {
  if (size == 0) return;
  csv::SampledValue v{column, {}, size <= csv::kMaxName};
  if (conv.sampled_bytes + text.size() <= kSampledBytes) {
    v.text = text;
    conv.sampled_bytes += text.size();
  } else {
    v.whole = false;
  }
  values.push_back(std::move(v));
}

// A record of the search has been read; true if the search is over.
bool weigh_record(StdConversion& conv) {
  StdConversion::Search& s = conv.search;
  const csv::StdReader& r = conv.reader;
  const bool first = ++s.records == 1;
  if (s.names > kSearchedNames) {
    if (!s.long_columns.empty()) s.long_fields.emplace_back(r.record_line, s.long_columns);
    conv.sampled.push_back(std::move(s.values));
    take_the_first(conv);
    return true;
  }
  if (reads_as_header(conv.names, first)) {
    conv.header_line = r.record_line;
    conv.passed_over = static_cast<std::size_t>(s.records - 1);
    // The records before it are passed over, not data.
    conv.sampled.clear();
    conv.sampled_bytes = 0;
    s.long_fields.clear();
    take_as_header(conv);
    return true;
  }
  if (first) {
    s.first = conv.names;
    s.first_header = conv.header;
    s.first_width = conv.header_width;
    s.first_line = r.record_line;
  } else {
    if (!s.long_columns.empty()) s.long_fields.emplace_back(r.record_line, s.long_columns);
    conv.sampled.push_back(std::move(s.values));
  }
  if (s.records < kHeaderSearch) return false;
  take_the_first(conv);
  return true;
}

void collect_name(StdConversion& conv, std::size_t column, std::string_view name,
                  std::size_t size) {
  if (column == 1) {  // a new record
    conv.names = csv::header_names(conv.vocabulary, conv.names_1252, conv.keep_rest);
    conv.names.page = conv.page;
    conv.header.clear();
    conv.search.long_columns.clear();
    conv.search.values.clear();
  }
  StdConversion::Search& s = conv.search;
  if (size > csv::kMaxField) s.long_columns.push_back(column);
  if (s.records > 0) keep_value(conv, s.values, column, name, size);  // maybe data
  // Past the names a search may read, this record is data.
  if (s.records == 0 || s.names++ < kSearchedNames)
    csv::name_column(conv.names, column, name, size <= csv::kMaxName);
  conv.header_width = column;
  if (conv.header.size() < kShownNames) conv.header.emplace_back(name);
}

csv::Step find_header(StdConversion& conv, std::string_view pending, bool eof, std::size_t& used) {
  csv::StdReader& r = conv.reader;
  used = 0;
  for (;;) {
    std::size_t n = 0;
    const csv::Step step = csv::std_next(r, pending.substr(used), eof, n);
    used += n;
    if (step == csv::Step::More || step == csv::Step::Error) return step;
    if (step == csv::Step::End) {
      if (conv.search.records == 0) return step;
      take_the_first(conv);
      return csv::Step::Record;
    }
    if (weigh_record(conv)) return step;
  }
}

// Header mode. With `learn`, the header is found and its names build
// conv.names (and passed_over, data_before and too_long_line are set);
// otherwise they were learnt by the first pass and one record is read
// past. Record once it is read.
csv::Step std_read_header(StdConversion& conv, std::string_view pending, bool eof,
                          std::size_t& used, bool learn) {
  csv::StdReader& r = conv.reader;
  if (!r.on_name) {
    if (learn)
      r.on_name = [&conv](std::size_t column, std::string_view name, std::size_t size) {
        collect_name(conv, column, name, size);
      };
    else
      r.on_name = [](std::size_t, std::string_view, std::size_t) {};
  }
  const csv::Step step =
      learn ? find_header(conv, pending, eof, used) : csv::std_next(r, pending, eof, used);
  if (step == csv::Step::More) return step;
  r.on_name = nullptr;
  if (step == csv::Step::Record) std_begin(conv, r.sep);
  return step;
}

// The fields of a standard CSV record cut where it lies.
struct RecordColumns {
  csv::StdReader& reader;
  const csv::StdCut& cut;

  [[gnu::always_inline]] std::size_t count() const { return cut.fields; }
  [[gnu::always_inline]] std::string_view column(std::size_t k) const {
    return csv::std_cut_text(reader, cut, k);
  }
  [[gnu::always_inline]] std::string_view empty() const { return {cut.record, 0}; }
  [[gnu::always_inline]] static std::string_view private_text(std::string_view t) {
    return csv::std_private_text(t);
  }
  // A text with "" in it lies apart from the record.
  [[gnu::always_inline]] bool in_frame(std::string_view t) const {
    return reinterpret_cast<std::uintptr_t>(t.data()) -
               reinterpret_cast<std::uintptr_t>(cut.record) <=
           cut.length;
  }
};

[[gnu::always_inline]] inline std::string_view cut_text(StdConversion& conv, std::size_t column) {
  if (column < 1 || column > conv.cut.fields) return {conv.cut.record, 0};
  return csv::std_cut_text(conv.reader, conv.cut, column);
}

// A record cut where it lies whose phones fill the map's free slots: its
// own map, then its labels and shown phone. False if the general rules must
// place them.
bool put_placing_phones(StdConversion& conv, const RecordColumns& columns, archive::Sink& out) {
  // A text with "" is unescaped anew each time it is asked for, at most four
  // times here; views into the buffer stay valid while it does not grow.
  if (conv.cut.any_doubled) conv.reader.unescaped.reserve(4 * csv::kFastRecord);
  contact::ColumnMap cols = *conv.cols;
  const auto text = [&](std::size_t column) { return cut_text(conv, column); };
  std::vector<contact::Phone>& phones = conv.placing;
  phones.clear();
  for (std::size_t s = 0; s < contact::kSlots; ++s)
    if (const auto column = static_cast<std::size_t>(cols[contact::kPhone1 + s]); column != 0)
      phones.push_back({text(column),
                        {{}, 0, static_cast<std::uint32_t>(column)},
                        contact::PhoneKind::Other,
                        false,
                        false,
                        static_cast<std::uint8_t>(s + 1)});
  for (const csv::MappedPhone& p : conv.phones) {
    const std::string_view value = text(p.column);
    if (value.empty()) continue;
    // A value that holds several only the general rules place.
    if (value.find(':') != std::string_view::npos && value.find(" ::: ") != std::string_view::npos)
      return false;
    phones.push_back({value, {{}, 0, static_cast<std::uint32_t>(p.column)}, p.kind, p.preferred});
  }
  contact::Placed placed;
  conv.left.clear();
  contact::place_phones(phones, placed, conv.order, conv.left);
  if (!conv.left.empty()) return false;  // past five: to the note
  for (std::size_t s = 0; s < contact::kSlots; ++s)
    if (placed.phone[s] != contact::Placed::kEmpty)
      cols[contact::kPhone1 + s] = static_cast<int>(phones[placed.phone[s]].origin.source);
  contact::Extras extras;
  contact::label_slots(phones, placed, extras);
  const std::size_t at = out.size;
  put_framed<false>(out, conv.number++, columns, cols, conv.cut.length);
  if (extras == contact::Extras{}) return true;
  contact::Texts texts;
  for (std::size_t k = 1; k <= contact::kFields; ++k)
    if (cols[k] != 0) texts[k] = text(static_cast<std::size_t>(cols[k]));
  archive::aba_patch_extras(out.buf.data() + at, texts, extras);
  return true;
}

// Whether the record just read holds a contact field.
bool holds_contact(StdConversion& conv) {
  if (conv.cut.record == nullptr) return csv::has_contact_field(conv.names, conv.reader.texts);
  return std::any_of(conv.contact_columns.begin(), conv.contact_columns.end(),
                     [&](std::size_t c) { return !cut_text(conv, c).empty(); });
}

// Reads the next record that is a contact.
csv::Step std_next_contact(StdConversion& conv, std::string_view& pending, bool eof,
                           std::size_t& used) {
  used = 0;
  for (;;) {
    csv::StdCut& cut = conv.cut;
    cut.record = nullptr;
    std::size_t n = 0;
    const csv::Step step = conv.cols ? csv::std_next_cut(conv.reader, pending, eof, n, cut)
                                     : csv::std_next(conv.reader, pending, eof, n);
    if (step != csv::Step::Record || !conv.skip_no_contact || holds_contact(conv)) {
      used += n;
      return step;
    }
    pending.remove_prefix(n);
    used += n;
  }
}

// Reads the next record and converts it.
csv::Step std_convert_next(StdConversion& conv, std::string_view pending, bool eof,
                           std::size_t& used, archive::Sink& out) {
  csv::StdCut& cut = conv.cut;
  const csv::Step step = std_next_contact(conv, pending, eof, used);
  if (step != csv::Step::Record) return step;
  if (cut.record != nullptr) {
    const RecordColumns columns{conv.reader, cut};
    if (conv.phones.empty()) {
      if (conv.names.identity)
        put_framed<true>(out, conv.number++, columns, *conv.cols, cut.length);
      else
        put_framed<false>(out, conv.number++, columns, *conv.cols, cut.length);
      return step;
    }
    if (put_placing_phones(conv, columns, out)) return step;
    // Else by the general rules, from the record's texts.
    std::vector<std::string_view>& texts = conv.reader.texts;
    texts.resize(conv.reader.kept.size());
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = cut_text(conv, conv.reader.kept[i]);
  }
  contact::Texts texts;
  contact::Extras extras;
  csv::pick_fields(conv.names, conv.reader.texts, conv.picks, texts, extras, conv.categories,
                   conv.tally);
  texts[contact::kPrivate] = csv::std_private_text(texts[contact::kPrivate]);
  // Texts cut where they lie in the input's frame are copied in blocks.
  archive::aba_record(out, conv.number++, texts,
                      {pending.data(), pending.size() + csv::kLinePadding}, extras);
  if (conv.counts_filed && extras.category > 0) {
    std::vector<std::uint64_t>& filed = conv.tally.filed;
    if (filed.size() < extras.category) filed.resize(extras.category);
    ++filed[extras.category - 1];
  }
  return step;
}

// Takes a record's category value (see file_under).
void take_category(std::vector<std::string>& categories, std::vector<std::uint64_t>& records,
                   std::string_view value, std::vector<std::string_view>& groups) {
  csv::split_groups(value, groups, categories);
  file_under(categories, records, groups.empty() ? std::string_view() : groups[0]);
}

// The column that gives the records' categories, if there is one.
std::optional<std::size_t> category_column(const csv::NameMap& names) {
  for (std::size_t i = 0; i < names.feeds.size(); ++i)
    if (names.feeds[i].kind == csv::Feed::Kind::Category) return names.columns[i];
  return std::nullopt;
}

// Counts the line feeds in a text.
std::size_t line_feeds(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class StandardConverter : public Converter {
 public:
  StandardConverter(StdConversion conv, std::size_t head_records)
      : conv_(std::move(conv)), head_left_(head_records) {}

  Step pass_head(std::string_view pending, bool eof, std::size_t& used) override {
    used = 0;
    for (; head_left_ > 0; --head_left_) {
      std::size_t n = 0;
      const Step step = std_read_header(conv_, pending.substr(used), eof, n, false);
      used += n;
      if (step != Step::Record) return step;
    }
    return Step::Record;
  }
  Step convert_next(std::string_view pending, bool eof, std::size_t& used,
                    archive::Sink& out) override {
    return std_convert_next(conv_, pending, eof, used, out);
  }
  bool at_record_start() const override { return csv::std_at_record_start(conv_.reader); }
  csv::NoteTally tally() const override { return conv_.tally; }

 private:
  StdConversion conv_;
  std::size_t head_left_;  // records of the head still to pass over
};

class StandardDialect : public Dialect {
 public:
  StandardDialect(const Rules& rules, std::string_view category, bool decoded)
      : rules_(rules), decoded_(decoded), categories_{std::string(category)} {
    std_begin(counting_, rules.sep, decoded);
    counting_.reader.sep_fixed = rules.sep_given;
  }

  Step read_head(std::string_view pending, bool eof, std::size_t& used,
                 bool at_checkpoint) override {
    used = 0;
    at_checkpoint_ = at_checkpoint;
    csv::StdReader& r = counting_.reader;
    if (phase_ == Phase::Separator) {
      if (rules_.find_sep && !rules_.sep_given) {
        if (!eof && pending.size() < kSeparatorLook &&
            line_feeds(pending) <= csv::kSeparatorRecords)
          return Step::More;
        r.sep = csv::std_find_separator(pending, eof, rules_.page->two_byte());
      }
      phase_ = Phase::Start;
    }
    if (phase_ == Phase::Start) {
      const Step step = csv::std_read_start(r, pending, eof, used);
      if (step == Step::Error) return fail(r.error, r.error_line);
      if (step != Step::Record) return step;
      sep_from_ = rules_.sep_given  ? SepFrom::Option
                  : r.sep_line      ? SepFrom::Line
                  : rules_.find_sep ? SepFrom::Header
                                    : SepFrom::Comma;
      phase_ = rules_.header ? Phase::Header : Phase::Records;
      if (phase_ == Phase::Records) return start_counting();
    }
    if (phase_ == Phase::Header) {
      if (!vocabulary_) vocabulary_.emplace();
      counting_.vocabulary = &*vocabulary_;
      counting_.names_1252 = decoded_;
      counting_.page = rules_.page;
      counting_.keep_rest = rules_.keep_rest;
      std::size_t n = 0;
      const Step step = std_read_header(counting_, pending.substr(used), eof, n, true);
      used += n;
      if (step == Step::More) return step;
      counting_.vocabulary = nullptr;
      vocabulary_.reset();
      if (step == Step::Error) return fail(r.error, r.error_line);
      if (step == Step::End) {
        fault_ = {.kind = error::Kind::EmptyInput};
        return step;
      }
      phase_ = Phase::Sample;
    }
    const Step step = sample(pending.substr(used), eof);
    if (step != Step::Record) return step;
    return finish_head();
  }

  Step count(std::string_view pending, bool eof, std::size_t& used,
             std::uint64_t& records) override {
    csv::StdReader& r = counting_.reader;
    used = 0;
    Step step;
    if (column_ || counting_.skip_no_contact) {
      // Each record's category is read, as the header lists them all, and
      // whether it holds a contact.
      for (;;) {
        std::size_t n = 0;
        cut_.record = nullptr;
        step = cut_.wanted > 0 ? csv::std_next_cut(r, pending.substr(used), eof, n, cut_)
                               : csv::std_next(r, pending.substr(used), eof, n);
        used += n;
        if (step != Step::Record) break;
        if (counting_.skip_no_contact && !any_contact_text()) {
          ++without_contact_;
          continue;
        }
        ++records;
        if (column_) count_category(kept_text(category_at_));
      }
    } else {
      step = csv::std_count(r, pending, eof, used, records);
    }
    if (step == Step::Error) return fail(r.error, r.error_line);
    return step;
  }
  bool at_record_start() const override { return csv::std_at_record_start(counting_.reader); }
  std::optional<std::size_t> record_after_cut(std::string_view text) const override {
    csv::scan::QuoteScanner scanner = csv::scan::QuoteScanner::in_quotes(sep_);
    for (std::size_t base = 0; base < text.size(); base += 64) {
      const csv::scan::Masks m =
          scanner.next(text.data() + base, csv::bits::below(text.size() - base));
      if (const std::uint64_t lfs = m.lf & m.ends; lfs != 0)
        return base + static_cast<std::size_t>(std::countr_zero(lfs)) + 1;
    }
    return std::nullopt;
  }
  std::unique_ptr<Dialect> fork() const override {
    auto f = std::make_unique<StandardDialect>(rules_, categories_[0], decoded_);
    f->phase_ = Phase::Records;
    f->sep_ = sep_;
    f->sep_from_ = sep_from_;
    f->column_ = column_;
    f->category_at_ = category_at_;
    f->cut_.wanted = cut_.wanted;
    StdConversion& c = f->counting_;
    c.skip_no_contact = counting_.skip_no_contact;
    c.contact_columns = counting_.contact_columns;
    c.names = counting_.names;
    c.header = counting_.header;
    c.header_width = counting_.header_width;
    c.passed_over = counting_.passed_over;
    csv::StdReader& r = c.reader;
    r.sep = sep_;
    r.sep_fixed = true;
    r.kept = counting_.reader.kept;
    r.texts_wanted = counting_.reader.texts_wanted;
    r.mark_done = r.started = true;  // in the middle: no mark, no "sep=" line
    return f;
  }

  HeadFacts head() const override {
    HeadFacts f;
    f.header = rules_.header;
    f.sep = counting_.reader.sep;
    f.sep_from = sep_from_;
    f.records = counting_.data_before;
    f.names_categories = column_.has_value();
    f.categories_in_chunks = true;
    Head& h = f.shown;
    h.names = counting_.header;
    h.width = counting_.header_width;
    h.feeding = csv::feeding(counting_.names);
    h.passed_over = counting_.passed_over;
    h.notes_rest = rules_.keep_rest;
    return f;
  }
  Counted counted() const override {
    Counted c;
    c.breaks = counting_.reader.line - 1;
    c.skipped = counting_.reader.skipped;
    c.without_contact = without_contact_;
    c.categories = categories_;
    // Counted in chunks, the converters count them.
    if (!chunked_) c.category_records = category_records_;
    c.fault = fault_;
    return c;
  }
  // A chunk's fork files its records under entries of its own, the run's
  // and the first groups it meets, as many as an archive holds: the entries
  // before it can match all but one of those, so the run finds among them
  // every entry it still has room for.
  void take_chunk(const Dialect& counted, std::uint64_t) override {
    const auto& chunk = static_cast<const StandardDialect&>(counted);
    for (const std::string& name : std::span(chunk.categories_).subspan(1))
      if (csv::category_entry(name, categories_) == 0 &&
          categories_.size() < archive::kMostCategories)
        categories_.push_back(name);
    chunked_ = true;
  }

  std::unique_ptr<Converter> converter(std::uint64_t first, bool middle,
                                       std::span<const std::string> categories) const override {
    StdConversion conv;
    conv.names = counting_.names;
    conv.skip_no_contact = counting_.skip_no_contact;
    conv.contact_columns = counting_.contact_columns;
    conv.categories = categories;
    conv.counts_filed = column_.has_value();
    // Only the input's start may have a byte-order mark or a "sep=" line.
    std_begin(conv, sep_, decoded_, middle);
    conv.reader.sep_fixed = true;
    conv.number = static_cast<std::uint32_t>(first);
    // The records before the header, and the header.
    const std::size_t head = rules_.header && !middle ? counting_.passed_over + 1 : 0;
    return std::make_unique<StandardConverter>(std::move(conv), head);
  }

 private:
  // As far as the separator is found by looking ahead: half the run's buffer.
  static constexpr std::size_t kSeparatorLook = 128 * 1024;

  enum class Phase : std::uint8_t { Separator, Start, Header, Sample, Records };

  Step fail(error::Kind kind, std::uint64_t line) {
    fault_ = at_line(kind, line);
    return Step::Error;
  }
  // The first records after the header, up to csv::kSampleRecords with
  // those the search read, that end within kSeparatorLook bytes: looked at
  // where they lie, as the count reads them again. Record once they are.
  Step sample(std::string_view pending, bool eof) {
    StdConversion& c = counting_;
    c.consumed = c.sampled.size();
    if (c.sampled.size() >= csv::kSampleRecords) return Step::Record;
    // The records that end in the look's bytes, whatever the reads gave.
    if (!eof && !at_checkpoint_ && pending.size() < kSeparatorLook) return Step::More;
    const std::string_view look_at = pending.substr(0, kSeparatorLook);
    const bool to_the_end = eof && look_at.size() == pending.size();
    csv::StdReader look = c.reader;
    csv::SampledRecord values;
    look.on_name = [&](std::size_t column, std::string_view text, std::size_t size) {
      if (column == 1) values.clear();
      keep_value(c, values, column, text, size);
    };
    for (std::size_t at = 0; c.sampled.size() < csv::kSampleRecords;) {
      std::size_t n = 0;
      const Step step = csv::std_next(look, look_at.substr(at), to_the_end, n);
      at += n;
      if (step != Step::Record) break;  // the count tells what is wrong
      c.sampled.push_back(std::move(values));
      values.clear();
    }
    return Step::Record;
  }

  // The header and the records after it read: the columns are judged by
  // their values too, and the records read count as they would have.
  Step finish_head() {
    StdConversion& c = counting_;
    csv::read_by_values(c.names, c.header_width, c.header, c.sampled);
    find_long_field(c);
    if (!csv::feeds_a_field(c.names)) return fail(error::Kind::HeaderFeedsNothing, c.header_line);
    if (c.too_long_line != 0) return fail(error::Kind::FieldTooLong, c.too_long_line);
    const auto feeding = static_cast<std::size_t>(
        std::count_if(c.names.feeds.begin(), c.names.feeds.end(),
                      [](const csv::Feed& f) { return f.kind != csv::Feed::Kind::Rest; }));
    c.skip_no_contact = feeding < c.header_width;
    c.contact_columns = csv::contact_columns(c.names);
    std_begin(c, c.reader.sep);
    const Step step = start_counting();
    // The search's records after a first one taken as the header are data
    // the count does not see.
    c.data_before = 0;
    for (const csv::SampledRecord& record : std::span(c.sampled).first(c.consumed)) {
      const auto in = [&](const std::vector<std::size_t>& columns, std::size_t column) {
        return std::binary_search(columns.begin(), columns.end(), column);
      };
      if (c.skip_no_contact &&
          std::none_of(record.begin(), record.end(), [&](const csv::SampledValue& v) {
            return in(c.contact_columns, v.column);
          })) {
        ++without_contact_;
        continue;
      }
      ++c.data_before;
      if (!column_) continue;
      const auto v = std::find_if(record.begin(), record.end(),
                                  [&](const csv::SampledValue& s) { return s.column == *column_; });
      take_category(categories_, category_records_,
                    v == record.end() ? std::string_view() : std::string_view(v->text), groups_);
    }
    c.sampled = {};
    return step;
  }

  // The text of the i-th kept column of the record just counted.
  std::string_view kept_text(std::size_t i) {
    csv::StdReader& r = counting_.reader;
    if (cut_.record == nullptr) return r.texts[i];
    const std::size_t column = r.kept[i];
    return csv::std_cut_field(r, cut_, column);
  }

  // Files a counted record under its category. A value's entry, once it
  // is filed, stays what it is: the values seen last are looked up before
  // their groups are split again.
  void count_category(std::string_view value) {
    for (const auto& [seen, entry] : seen_values_)
      if (entry != 0 && seen == value) {
        ++category_records_[entry - 1];
        return;
      }
    take_category(categories_, category_records_, value, groups_);
    const std::uint32_t entry = groups_.empty() ? 1 : csv::category_entry(groups_[0], categories_);
    if (entry == 0 || value.size() > kSeenValueBytes) return;
    auto& [seen, at] = seen_values_[next_seen_++ % seen_values_.size()];
    seen.assign(value);
    at = entry;
  }

  bool any_contact_text() {
    for (std::size_t i = 0; i < counting_.reader.kept.size(); ++i)
      if ((!column_ || i != category_at_) && !kept_text(i).empty()) return true;
    return false;
  }

  // The head is read: the count reads only what it needs, the texts of
  // the category column and of those that make a contact where records
  // without one are skipped.
  Step start_counting() {
    phase_ = Phase::Records;
    sep_ = counting_.reader.sep;
    column_ = category_column(counting_.names);
    std::vector<std::size_t> kept;
    if (counting_.skip_no_contact) kept = counting_.contact_columns;
    if (column_) {
      const auto at = std::lower_bound(kept.begin(), kept.end(), *column_);
      category_at_ = static_cast<std::size_t>(at - kept.begin());
      kept.insert(at, *column_);
    }
    // Kept columns that a record cut where it lies holds are read from there:
    // the fields up to the first that makes a contact are cut, as most
    // records hold that one, and the others (the category's too) found when
    // they are asked for.
    cut_.wanted = 0;
    if (!kept.empty() && kept.back() <= csv::kCutFields)
      cut_.wanted = counting_.skip_no_contact && !counting_.contact_columns.empty()
                        ? counting_.contact_columns.front()
                        : 1;
    if (column_ || counting_.skip_no_contact) {
      counting_.reader.kept = std::move(kept);
      counting_.reader.longest.clear();  // the contact columns and the category: fields
    } else
      counting_.reader.texts_wanted = false;
    return Step::Record;
  }

  Rules rules_;
  bool decoded_;
  Phase phase_ = Phase::Separator;
  std::optional<csv::Vocabulary> vocabulary_;  // while the header is sought
  StdConversion counting_;
  char sep_ = ',';
  SepFrom sep_from_ = SepFrom::Comma;
  error::Error fault_;
  std::optional<std::size_t> column_;  // of the categories
  std::size_t category_at_ = 0;        // its text among the kept
  csv::StdCut cut_;                    // a record counted where it lies
  std::uint64_t without_contact_ = 0;
  bool at_checkpoint_ = false;  // the pending input ends where one may be noted
  std::vector<std::string> categories_;
  std::vector<std::uint64_t> category_records_;
  bool chunked_ = false;  // counted in chunks: the converters count each entry's records
  std::vector<std::string_view> groups_;
  // The last category values counted, with their entries.
  static constexpr std::size_t kSeenValueBytes = 64;
  std::array<std::pair<std::string, std::uint32_t>, 8> seen_values_{};
  std::size_t next_seen_ = 0;
};

}  // namespace

std::unique_ptr<Dialect> make_standard(const Rules& rules, std::string_view category,
                                       bool decoded) {
  return std::make_unique<StandardDialect>(rules, category, decoded);
}

}  // namespace convert
