#include "convert.hpp"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "archive/record.hpp"

void take_header(Conversion& conv, std::string_view read) {
  csv::anal_header(csv::without_line_feed(read), conv.cols, conv.sep);
  conv.width = csv::slots_needed(conv.cols);
  conv.in_order = conv.cols == csv::identity_map();
}

namespace {

// The texts of a record cut where it lies in a framed input, as the record
// writer takes them: the record's room is bounded by its length, and the
// frame's padding allows a fixed-size copy of every short text in it. In
// plain order, column k feeds field k and the record ends with its columns;
// otherwise the map says which column feeds each field. Columns gives the
// record's columns: count(), column(k), empty(), private_text(t), and
// whether a text lies in the frame (in_frame(t)).
template <bool InOrder, class Columns>
struct FramedTexts {
  Columns columns;  // by value: one indirection less per text
  const csv::ColumnMap& cols;

  [[gnu::always_inline]] std::size_t count() const {
    return InOrder ? columns.count() : std::size_t{csv::kContactFields};
  }
  template <std::size_t K>
  [[gnu::always_inline]] std::string_view text() const {
    std::string_view t;
    if constexpr (InOrder) {
      t = columns.column(K);
    } else {
      // A field whose column the record lacks is empty; like every column,
      // the empty text points into the frame.
      const auto column = static_cast<std::size_t>(cols[K]);
      t = column - 1 < columns.count() ? columns.column(column) : columns.empty();
    }
    if constexpr (K == contact::kPrivate) return columns.private_text(t);
    return t;
  }
  [[gnu::always_inline]] std::uint8_t* put(std::uint8_t* p, std::string_view text) const {
    using namespace archive::detail;
    static_assert(kOverRead <= csv::kLinePadding);
    return ((text.size() < kOverRead) & columns.in_frame(text)) ? put_short_text(p, text)
                                                                : put_cstr(p, text);
  }
};

// The columns of a line of the default dialect, cut where it lies.
struct LineColumns {
  const csv::Cuts& cuts;

  [[gnu::always_inline]] std::size_t count() const { return cuts.columns; }
  [[gnu::always_inline]] std::string_view column(std::size_t k) const {
    return csv::column_text(cuts, k);
  }
  [[gnu::always_inline]] std::string_view empty() const { return {cuts.line, 0}; }
  [[gnu::always_inline]] static std::string_view private_text(std::string_view t) { return t; }
  [[gnu::always_inline]] static bool in_frame(std::string_view) { return true; }
};

template <bool InOrder>
void put_framed(archive::Sink& out, std::uint32_t number, auto columns, const csv::ColumnMap& cols,
                std::size_t length) {
  // With a map, one column may feed several fields.
  archive::detail::put_record(out, number, FramedTexts<InOrder, decltype(columns)>{columns, cols},
                              InOrder ? length : length * csv::kContactFields);
}

void put_cut_record(archive::Sink& out, std::uint32_t number, std::string_view line,
                    const csv::Cuts& cuts, const csv::ColumnMap& cols, bool in_order) {
  const LineColumns columns{cuts};
  if (in_order)
    put_framed<true>(out, number, columns, cols, line.size());
  else
    put_framed<false>(out, number, columns, cols, line.size());
}

}  // namespace

void record_from_cuts(archive::Sink& out, std::uint32_t number, std::string_view line,
                      const csv::Cuts& cuts, const csv::ColumnMap& cols) {
  put_cut_record(out, number, line, cuts, cols, cols == csv::identity_map());
}

namespace {

// The record of a line that could not be cut: split by the rules into the
// slots, then written through the column map.
void convert_by_slots(Conversion& conv, std::string_view line, archive::Sink& out) {
  const std::span<std::string_view> flds(conv.flds.data(), conv.width);  // slot 0 and more
  const std::size_t filled = csv::anal_framed_record(line, flds, conv.sep);
  // The slots the line has no column for are empty; like every column, the
  // empty text points into the frame.
  const std::string_view empty = line.substr(0, 0);
  flds[0] = empty;
  std::fill(flds.begin() + static_cast<std::ptrdiff_t>(filled + 1), flds.end(), empty);
  archive::aba_record(out, conv.number, flds, conv.cols,
                      {line.data(), line.size() + csv::kLinePadding});
}

}  // namespace

std::size_t convert_next_read(Conversion& conv, std::string_view pending, bool eof,
                              archive::Sink& out) {
  csv::Cuts cuts;
  const csv::NextRead next = csv::cut_next_read(pending, eof, conv.width - 1, cuts, conv.sep);
  if (next.length == 0) return 0;
  if (next.cut)
    put_cut_record(out, conv.number, next.line, cuts, conv.cols, conv.in_order);
  else
    convert_by_slots(conv, next.line, out);
  ++conv.number;
  return next.length;
}

namespace {

// Cuts `input` into reads, one call at a time.
std::string_view next_read(std::string_view& input) {
  const std::string_view read = input.substr(0, csv::read_length(input, true));
  input.remove_prefix(read.size());
  return read;
}

}  // namespace

void std_begin(StdConversion& conv, char sep, bool decoded, bool middle) {
  conv.reader.sep = sep;
  conv.reader.mark_done = conv.reader.mark_done || decoded || middle;
  conv.reader.started = conv.reader.started || middle;
  conv.reader.kept = conv.names.columns;
  conv.cols = csv::simple_map(conv.names, csv::kCutFields + 1);
  conv.phones = conv.cols ? csv::mapped_phones(conv.names) : std::vector<csv::MappedPhone>{};
  if (conv.cols) {
    conv.cut.wanted =
        static_cast<std::size_t>(*std::max_element(conv.cols->begin(), conv.cols->end()));
    for (const csv::MappedPhone& p : conv.phones)
      conv.cut.wanted = std::max(conv.cut.wanted, p.column);
  }
}

bool reads_as_header(const csv::NameMap& names, bool first) {
  if (first && names.named > 0 && names.by_table == names.named) return true;
  return names.understood >= 2 && 2 * names.understood >= names.named;
}

namespace {

// Takes the record just read as the header.
void take_as_header(StdConversion& conv) {
  csv::finish_names(conv.names);
  conv.names.vocabulary = nullptr;  // the names are read
  if (!conv.names.utf8)
    for (std::string& name : conv.header) name = csv::utf8_from_windows_1252(name);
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
  for (const auto& [line, columns] : s.long_fields) {
    const auto kept = [&](std::size_t c) {
      return std::binary_search(conv.names.columns.begin(), conv.names.columns.end(), c);
    };
    if (std::any_of(columns.begin(), columns.end(), kept)) {
      conv.too_long_line = line;
      break;
    }
  }
}

// A record of the search has been read; true if the search is over.
bool weigh_record(StdConversion& conv) {
  StdConversion::Search& s = conv.search;
  const csv::StdReader& r = conv.reader;
  const bool first = ++s.records == 1;
  if (s.names > kSearchedNames) {
    if (!s.long_columns.empty()) s.long_fields.emplace_back(r.record_line, s.long_columns);
    take_the_first(conv);
    return true;
  }
  if (reads_as_header(conv.names, first)) {
    conv.header_line = r.record_line;
    conv.passed_over = static_cast<std::size_t>(s.records - 1);
    take_as_header(conv);
    return true;
  }
  if (first) {
    s.first = conv.names;
    s.first_header = conv.header;
    s.first_width = conv.header_width;
    s.first_line = r.record_line;
  } else if (!s.long_columns.empty()) {
    s.long_fields.emplace_back(r.record_line, s.long_columns);
  }
  if (s.records < kHeaderSearch) return false;
  take_the_first(conv);
  return true;
}

void collect_name(StdConversion& conv, std::size_t column, std::string_view name,
                  std::size_t size) {
  if (column == 1) {  // a new record
    conv.names = csv::header_names(conv.vocabulary, conv.names_1252, conv.keep_rest);
    conv.header.clear();
    conv.search.long_columns.clear();
  }
  StdConversion::Search& s = conv.search;
  if (size > csv::kMaxField) s.long_columns.push_back(column);
  // Past the names a search may read, this record is data.
  if (s.records == 0 || s.names++ < kSearchedNames)
    csv::name_column(conv.names, column, name, size <= csv::kMaxName);
  conv.header_width = column;
  if (conv.header.size() < kShownNames) conv.header.emplace_back(name);
}

csv::StdStep find_header(StdConversion& conv, std::string_view pending, bool eof,
                         std::size_t& used) {
  csv::StdReader& r = conv.reader;
  used = 0;
  for (;;) {
    std::size_t n = 0;
    const csv::StdStep step = csv::std_next(r, pending.substr(used), eof, n);
    used += n;
    if (step == csv::StdStep::More || step == csv::StdStep::Error) return step;
    if (step == csv::StdStep::End) {
      if (conv.search.records == 0) return step;
      take_the_first(conv);
      return csv::StdStep::Record;
    }
    if (weigh_record(conv)) return step;
  }
}

}  // namespace

csv::StdStep std_read_header(StdConversion& conv, std::string_view pending, bool eof,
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
  const csv::StdStep step =
      learn ? find_header(conv, pending, eof, used) : csv::std_next(r, pending, eof, used);
  if (step == csv::StdStep::More) return step;
  r.on_name = nullptr;
  if (step == csv::StdStep::Record) std_begin(conv, r.sep);
  return step;
}

namespace {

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

}  // namespace

namespace {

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
  contact::Extras extras;
  const auto text = [&](std::size_t column) { return cut_text(conv, column); };
  if (!csv::place_phones(conv.phones, cols, extras, text)) return false;
  const std::size_t at = out.size;
  put_framed<false>(out, conv.number++, columns, cols, conv.cut.length);
  if (extras == contact::Extras{}) return true;
  contact::Texts texts;
  for (std::size_t k = 1; k <= contact::kFields; ++k)
    if (cols[k] != 0) texts[k] = text(static_cast<std::size_t>(cols[k]));
  archive::aba_patch_extras(out.buf.data() + at, texts, extras);
  return true;
}

}  // namespace

csv::StdStep std_convert_next(StdConversion& conv, std::string_view pending, bool eof,
                              std::size_t& used, archive::Sink& out) {
  csv::StdCut& cut = conv.cut;
  cut.record = nullptr;
  const csv::StdStep step = conv.cols ? csv::std_next_cut(conv.reader, pending, eof, used, cut)
                                      : csv::std_next(conv.reader, pending, eof, used);
  if (step != csv::StdStep::Record) return step;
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
  return step;
}

void take_category(std::vector<std::string>& categories, std::vector<std::uint64_t>& records,
                   std::string_view value, std::vector<std::string_view>& groups) {
  csv::split_groups(value, groups, categories);
  std::uint32_t entry = groups.empty() ? 1 : csv::category_entry(groups[0], categories);
  if (entry == 0 && categories.size() < archive::kMostCategories) {
    categories.emplace_back(groups[0]);
    entry = static_cast<std::uint32_t>(categories.size());
  }
  if (entry == 0) entry = 1;
  if (records.size() < categories.size()) records.resize(categories.size());
  ++records[entry - 1];
}

std::optional<std::size_t> category_column(const csv::NameMap& names) {
  for (std::size_t i = 0; i < names.feeds.size(); ++i)
    if (names.feeds[i].kind == csv::Feed::Kind::Category) return names.columns[i];
  return std::nullopt;
}

namespace {

// Standard CSV in memory: the header, the counting pass, the conversion pass.
Outcome convert_standard(std::string_view input, const Options& opts, archive::Sink& out,
                         Problem* problem) {
  std::vector<char> frame(1 + input.size() + csv::kLinePadding);
  std::memcpy(frame.data() + 1, input.data(), input.size());
  const std::string_view framed(frame.data() + 1, input.size());
  const auto failed = [&](const csv::StdReader& r) {
    if (problem) *problem = {r.error, r.error_line};
    return Outcome::BadInput;
  };

  const csv::Vocabulary vocabulary;
  StdConversion counting;
  counting.vocabulary = &vocabulary;
  counting.keep_rest = opts.keep_rest;
  std_begin(counting, opts.sep);
  counting.reader.sep_fixed = opts.sep_fixed;
  std::size_t at = 0;
  std::size_t used = 0;
  std::uint64_t records = 0;
  if (opts.header) {
    const csv::StdStep step = std_read_header(counting, framed, true, used, true);
    if (step == csv::StdStep::Error) return failed(counting.reader);
    if (step == csv::StdStep::End) return Outcome::EmptyInput;
    if (!csv::feeds_a_field(counting.names)) {
      if (problem) problem->line = counting.header_line;
      return Outcome::HeaderFeedsNothing;
    }
    if (counting.too_long_line != 0) {
      if (problem) *problem = {csv::StdError::FieldTooLong, counting.too_long_line};
      return Outcome::BadInput;
    }
    records = counting.data_before;
    at = used;
  }
  std::vector<std::string> categories = {
      std::string(opts.category.value_or(archive::kUnfiledName))};
  if (const std::optional<std::size_t> column = category_column(counting.names)) {
    counting.reader.kept = {*column};
    std::vector<std::uint64_t> counts;
    std::vector<std::string_view> groups;
    csv::StdStep step;
    while ((step = csv::std_next(counting.reader, framed.substr(at), true, used)) ==
           csv::StdStep::Record) {
      at += used;
      ++records;
      take_category(categories, counts, counting.reader.texts[0], groups);
    }
    if (step == csv::StdStep::Error) return failed(counting.reader);
  } else {
    counting.reader.texts_wanted = false;
    if (csv::std_count(counting.reader, framed.substr(at), true, used, records) ==
        csv::StdStep::Error)
      return failed(counting.reader);
  }
  if (records > archive::kMaxRecords) return Outcome::TooManyLines;
  const std::vector<std::string_view> entries(categories.begin(), categories.end());
  archive::aba_header(out, entries);
  archive::aba_long(out, static_cast<std::uint32_t>(records) * archive::kFieldsPerRecord);

  StdConversion converting;
  converting.names = counting.names;
  converting.categories = categories;
  std_begin(converting, opts.sep);
  converting.reader.sep_fixed = opts.sep_fixed;
  at = 0;
  for (std::size_t k = 0; opts.header && k <= counting.passed_over; ++k) {
    std_read_header(converting, framed.substr(at), true, used, false);
    at += used;
  }
  while (std_convert_next(converting, framed.substr(at), true, used, out) == csv::StdStep::Record)
    at += used;
  return Outcome::Converted;
}

}  // namespace

Outcome convert_memory(std::string_view input, const Options& opts, archive::Sink& out,
                       Problem* problem) {
  if (opts.standard) return convert_standard(input, opts, out, problem);
  Conversion conv;
  conv.sep = opts.sep;
  if (opts.header) {
    if (input.empty()) return Outcome::EmptyInput;
    take_header(conv, next_read(input));
  }
  archive::aba_header(out, opts.category);

  csv::ReadCounter counter;
  csv::count_reads(counter, input);
  const std::uint64_t lines = csv::reads_counted(counter);
  if (lines > archive::kMaxRecords) return Outcome::TooManyLines;
  archive::aba_long(out, static_cast<std::uint32_t>(lines) * archive::kFieldsPerRecord);

  // The reads are converted in a frame, as a file run converts them.
  std::vector<char> frame(1 + input.size() + csv::kLinePadding);
  std::memcpy(frame.data() + 1, input.data(), input.size());
  std::string_view pending(frame.data() + 1, input.size());
  while (const std::size_t length = convert_next_read(conv, pending, true, out))
    pending.remove_prefix(length);
  return Outcome::Converted;
}
