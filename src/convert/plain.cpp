// The default dialect: each read of at most 1022 bytes, up to a line feed,
// is a record, cut into columns by fixed rules; a header, the whole first
// line, names columns by the keywords only.
#include <algorithm>
#include <memory>

#include "convert/dialect.hpp"
#include "convert/records.hpp"
#include "csv/columns.hpp"

namespace convert {

namespace {

// -v names the columns of a header up to this many by their names.
inline constexpr std::size_t kShownNames = 4096;

struct Conversion {
  char sep = ',';
  csv::ColumnMap cols = csv::identity_map();
  csv::Slots flds{};
  std::size_t width = csv::slots_needed(cols);  // slots filled per line
  bool in_order = true;                         // cols is the identity
  std::uint32_t number = 1;                     // of the next record
};

// Takes a header: its column names replace the column map.
void take_header(Conversion& conv, const csv::HeaderLine& header) {
  conv.cols = header.cols;
  conv.width = csv::slots_needed(conv.cols);
  conv.in_order = conv.cols == csv::identity_map();
}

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

void put_cut_record(archive::Sink& out, std::uint32_t number, std::string_view line,
                    const csv::Cuts& cuts, const csv::ColumnMap& cols, bool in_order) {
  const LineColumns columns{cuts};
  if (in_order)
    put_framed<true>(out, number, columns, cols, line.size());
  else
    put_framed<false>(out, number, columns, cols, line.size());
}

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

// Converts the read at the front of `pending` and returns its length; 0 if
// `pending` holds no complete read, which at the end of the input (`eof`)
// means it is empty.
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

// The header is the whole first line, whatever its length, where the
// records are reads. Takes the part of it at the front of `pending`: Record
// once the line has ended, End if the input holds nothing.
Step next_header_piece(csv::HeaderLine& header, std::string_view pending, bool eof,
                       std::size_t& used) {
  const std::size_t lf = pending.find('\n');
  used = lf == std::string_view::npos ? pending.size() : lf + 1;
  const bool ends = lf != std::string_view::npos || eof;
  csv::read_header_piece(header, pending.substr(0, used), ends);
  if (!ends) return Step::More;
  return header.any ? Step::Record : Step::End;
}

class PlainConverter : public Converter {
 public:
  PlainConverter(const Conversion& conv, bool header, char sep) : conv_(conv), header_(header) {
    passed_.sep = sep;
  }

  Step pass_head(std::string_view pending, bool eof, std::size_t& used) override {
    used = 0;
    return header_ ? next_header_piece(passed_, pending, eof, used) : Step::Record;
  }
  Step convert_next(std::string_view pending, bool eof, std::size_t& used,
                    archive::Sink& out) override {
    used = convert_next_read(conv_, pending, eof, out);
    if (used == 0) return eof ? Step::End : Step::More;
    return Step::Record;
  }
  bool at_record_start() const override { return true; }
  csv::NoteTally tally() const override { return {}; }

 private:
  Conversion conv_;
  bool header_;
  csv::HeaderLine passed_;  // the header, read again only to pass over it
};

class PlainDialect : public Dialect {
 public:
  PlainDialect(const Rules& rules, std::string_view category)
      : rules_(rules), categories_{std::string(category)} {
    conv_.sep = rules.sep;
    header_.sep = rules.sep;
    header_.kept = kShownNames;
  }

  Step read_head(std::string_view pending, bool eof, std::size_t& used, bool) override {
    used = 0;
    if (!rules_.header) return Step::Record;
    const Step step = next_header_piece(header_, pending, eof, used);
    if (step == Step::Record) take_header(conv_, header_);
    return step;
  }
  Step count(std::string_view pending, bool eof, std::size_t& used,
             std::uint64_t& records) override {
    const std::uint64_t before = counter_.reads;
    csv::count_reads(counter_, pending);
    used = pending.size();
    records += counter_.reads - before;
    if (!eof) return Step::More;
    if (counter_.run != 0) {
      ++records;  // the last read ends with the input
      counter_.run = 0;
    }
    return Step::End;
  }
  bool at_record_start() const override { return counter_.run == 0; }
  std::optional<std::size_t> record_after_cut(std::string_view) const override {
    return std::nullopt;
  }
  std::unique_ptr<Dialect> fork() const override {
    auto f = std::make_unique<PlainDialect>(*this);
    f->counter_ = {};
    return f;
  }

  HeadFacts head() const override {
    HeadFacts f;
    f.header = rules_.header;
    f.sep = rules_.sep;
    f.sep_from = rules_.sep_given ? SepFrom::Option : SepFrom::Comma;
    Head& h = f.shown;
    h.names = header_.names;
    h.width = header_.columns;
    for (std::size_t k = 1; k <= contact::kFields; ++k)
      if (const int c = conv_.cols[k]; c != 0)
        h.feeding.fields[k].push_back(static_cast<std::size_t>(c));
    return f;
  }
  // None of its messages names a line.
  Counted counted() const override {
    Counted c;
    c.categories = categories_;
    c.fault = {.kind = error::Kind::EmptyInput};
    return c;
  }

  std::unique_ptr<Converter> converter(std::uint64_t first, bool middle,
                                       std::span<const std::string>) const override {
    Conversion conv = conv_;
    conv.number = static_cast<std::uint32_t>(first);
    return std::make_unique<PlainConverter>(conv, rules_.header && !middle, rules_.sep);
  }

 private:
  Rules rules_;
  Conversion conv_;         // with the header's column map
  csv::HeaderLine header_;  // its names, as far as they are kept
  csv::ReadCounter counter_;
  std::vector<std::string> categories_;
};

}  // namespace

void record_from_cuts(archive::Sink& out, std::uint32_t number, std::string_view line,
                      const csv::Cuts& cuts, const csv::ColumnMap& cols) {
  put_cut_record(out, number, line, cuts, cols, cols == csv::identity_map());
}

std::unique_ptr<Dialect> make_plain(const Rules& rules, std::string_view category) {
  return std::make_unique<PlainDialect>(rules, category);
}

}  // namespace convert
