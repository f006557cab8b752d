#include "archive/writer.hpp"

#include <algorithm>
#include <cstring>

#include "archive/record.hpp"

namespace archive {

using namespace detail;

namespace {

// Texts given as views, each of which may lie anywhere.
struct ViewTexts {
  const contact::Texts& texts;
  Readable readable;

  static constexpr std::size_t count() { return contact::kFields; }
  template <std::size_t K>
  std::string_view text() const {
    return texts[K];
  }
  std::uint8_t* put(std::uint8_t* p, std::string_view text) const {
    return put_record_text(p, text, readable);
  }
};

}  // namespace

std::uint8_t* grow(Sink& out, std::size_t n) {
  if (out.buf.size() - out.size < n) out.buf.resize(std::max(out.buf.size() * 2, out.size + n));
  std::uint8_t* at = out.buf.data() + out.size;
  out.size += n;
  return at;
}

std::span<const std::uint8_t> bytes(const Sink& out) { return {out.buf.data(), out.size}; }

void clear(Sink& out) { out.size = 0; }

void drop_front(Sink& out, std::size_t n) {
  std::memmove(out.buf.data(), out.buf.data() + n, out.size - n);
  out.size -= n;
}

void aba_char(Sink& out, std::uint8_t chr) { put_char(grow(out, 1), chr); }
void aba_shrt(Sink& out, std::uint32_t val) { put_shrt(grow(out, 2), val); }
void aba_long(Sink& out, std::uint32_t val) { put_long(grow(out, 4), val); }
void aba_cstr(Sink& out, std::string_view str) { put_cstr(grow(out, cstr_size(str)), str); }

void aba_header(Sink& out, std::optional<std::string_view> category,
                const contact::CodePage& page) {
  const std::string_view name = category.value_or(kUnfiled);
  aba_header(out, std::span<const std::string_view>(&name, 1), page);
}

void aba_header(Sink& out, std::span<const std::string_view> categories,
                const contact::CodePage& page) {
  for (std::uint8_t b : kSignature) aba_char(out, b);
  aba_cstr(out, kArchiveName);
  aba_cstr(out, kLabels);
  aba_long(out, 0x81);
  aba_long(out, static_cast<std::uint32_t>(categories.size()));
  for (std::uint32_t k = 1; k <= categories.size(); ++k) {
    aba_long(out, k);  // index
    aba_long(out, k);  // id
    aba_long(out, 0);  // dirty
    const std::string_view name = categories[k - 1];
    aba_cstr(out, name);
    aba_cstr(out, name.substr(0, contact::whole_length(name, kShortNameLength, page)));
  }
  aba_long(out, 0x4A);
  aba_long(out, kFieldsPerRecord);
  aba_long(out, 0);
  aba_long(out, 1);
  aba_long(out, 2);
  aba_shrt(out, kFieldsPerRecord);
  for (const RecordField& f : kRecordLayout) aba_shrt(out, f.type);
}

namespace {

// Where the value of layout field f lies in the template.
constexpr std::size_t template_value_at(std::size_t f) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < f; ++i)
    at += kRecordLayout[i].type == kString ? std::size_t{9} : std::size_t{8};
  return at + 4;
}

// The record's values besides its texts, in the order they come: the five
// labels, the category, the shown phone; and, for each, the strings before
// it in the template.
constexpr std::array<std::size_t, 7> kExtraFields = {7, 9, 11, 13, 15, 24, 29};

struct ExtraPlaces {
  std::array<std::size_t, 7> at{};       // in the template
  std::array<std::size_t, 7> strings{};  // the template's strings before it
};

constexpr ExtraPlaces extra_places() {
  ExtraPlaces p;
  for (std::size_t e = 0; e < kExtraFields.size(); ++e) {
    p.at[e] = template_value_at(kExtraFields[e]);
    while (p.strings[e] < kStrings && kTemplate.string_at[p.strings[e]] < p.at[e]) ++p.strings[e];
  }
  return p;
}

inline constexpr ExtraPlaces kExtraPlaces = extra_places();

// Each text makes the record longer than the template's empty one by its
// length bytes and itself, so a value lies that much further than in the
// template: the texts are walked once.
void put_extras(std::uint8_t* record, const contact::Texts& texts, const contact::Extras& extras) {
  const std::array<std::uint32_t, 7> values = {extras.labels[0], extras.labels[1], extras.labels[2],
                                               extras.labels[3], extras.labels[4], extras.category,
                                               extras.shown};
  std::size_t longer = 0;
  std::size_t j = 0;
  for (std::size_t e = 0; e < values.size(); ++e) {
    for (; j < kExtraPlaces.strings[e]; ++j) longer += cstr_size(texts[kTemplate.field[j]]) - 1;
    put_long(record + kExtraPlaces.at[e] + longer, values[e]);
  }
}

}  // namespace

void aba_patch_extras(std::uint8_t* record, const contact::Texts& texts,
                      const contact::Extras& extras) {
  put_extras(record, texts, extras);
}

void aba_record(Sink& out, std::uint32_t number, const contact::Texts& texts,
                std::string_view source, const contact::Extras& extras) {
  std::size_t text_bytes = 0;
  for (std::size_t k = 1; k <= contact::kFields; ++k) text_bytes += texts[k].size();
  const std::size_t at = out.size;
  put_record(out, number, ViewTexts{texts, readable_part(source)}, text_bytes);
  if (!(extras == contact::Extras{})) put_extras(out.buf.data() + at, texts, extras);
}

void aba_record(Sink& out, std::uint32_t number, std::span<const std::string_view> flds,
                const contact::ColumnMap& cols, std::string_view source) {
  contact::Texts texts;
  for (int k = 1; k <= contact::kFields; ++k)
    texts[static_cast<std::size_t>(k)] = slot(flds, cols[static_cast<std::size_t>(k)]);
  aba_record(out, number, texts, source);
}

}  // namespace archive
