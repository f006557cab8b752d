// The input rules written out plainly, one byte at a time: the reference that
// the program's faster line cutting and column splitting must agree with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

constexpr std::size_t kMaxRead = 1022;

// The reads of an input: up to and including a line feed, at most kMaxRead bytes.
inline std::vector<std::string> reads(std::string_view input) {
  std::vector<std::string> out;
  std::string read;
  for (char c : input) {
    read += c;
    if (c == '\n' || read.size() == kMaxRead) {
      out.push_back(read);
      read.clear();
    }
  }
  if (!read.empty()) out.push_back(read);
  return out;
}

// The columns of a line (without its line feed), at most `max_columns` of
// them; data columns are trimmed of spaces, header names are not.
inline std::vector<std::string> split(std::string_view rec, std::size_t max_columns,
                                      bool trim = true, char sep = ',') {
  std::size_t len = 0;
  while (len < rec.size() && rec[len] != '\0') ++len;
  std::vector<std::string> cols;
  std::size_t p = 0;
  while (p < len && cols.size() < max_columns) {
    bool inStr = false;
    if (rec[p] == '"') {
      inStr = true;
      ++p;
    }
    const char term = inStr ? '"' : sep;
    std::string col;
    while (p < len && rec[p] != term) col += rec[p++];
    p += inStr ? 2 : 1;
    if (!trim) {
      cols.push_back(col);
      continue;
    }
    while (!col.empty() && col.back() == ' ') col.pop_back();
    std::size_t start = 0;
    while (start < col.size() && col[start] == ' ') ++start;
    cols.push_back(col.substr(start));
  }
  return cols;
}

inline std::string without_line_feed(std::string read) {
  if (!read.empty() && read.back() == '\n') read.pop_back();
  return read;
}

// An address archive, byte by byte as the format lays it out.
class Archive {
 public:
  std::string bytes;

  void byte(unsigned v) { bytes += static_cast<char>(v & 0xFF); }
  void shrt(unsigned v) {
    byte(v);
    byte(v >> 8);
  }
  void lng(unsigned long v) {
    shrt(static_cast<unsigned>(v & 0xFFFF));
    shrt(static_cast<unsigned>(v >> 16));
  }
  void str(const std::string& s) {
    if (s.size() < 255) {
      byte(static_cast<unsigned>(s.size()));
    } else {
      byte(0xFF);
      shrt(static_cast<unsigned>(s.size()));
    }
    bytes += s;
  }
};

inline const std::vector<std::string>& keywords() {
  static const std::vector<std::string> k = {"name",    "first",   "title",   "company", "phone1",
                                             "phone2",  "phone3",  "phone4",  "phone5",  "address",
                                             "city",    "state",   "zip",     "country", "note",
                                             "private", "custom1", "custom2", "custom3", "custom4"};
  return k;
}

// Entry k: the column (from 1) that feeds contact field k, or 0.
inline std::vector<int> column_map(const std::string* header_read, char sep = ',') {
  std::vector<int> cols(21);
  for (int k = 0; k <= 20; ++k) cols[static_cast<std::size_t>(k)] = header_read ? 0 : k;
  if (!header_read) return cols;
  const std::vector<std::string> names = split(without_line_feed(*header_read), 100000, false, sep);
  for (std::size_t c = 0; c < names.size(); ++c)
    for (std::size_t k = 0; k < 20; ++k)
      if (names[c] == keywords()[k]) cols[k + 1] = static_cast<int>(c + 1);
  return cols;
}

// What a record holds besides its texts: the phone slots' labels, the
// slot shown and the category's entry.
struct RecordExtras {
  std::vector<unsigned> labels = {0, 1, 2, 3, 4};
  unsigned shown = 1;
  unsigned category = 1;
};

// One record: contact field k takes columns[cols[k] - 1], or is empty.
inline void record(Archive& a, unsigned long number, const std::vector<std::string>& columns,
                   const std::vector<int>& cols, const RecordExtras& extras = {}) {
  const auto field = [&](int k) {
    const auto c = static_cast<std::size_t>(cols[static_cast<std::size_t>(k)]);
    return c >= 1 && c <= columns.size() ? columns[c - 1] : std::string();
  };
  const auto text = [&](int k) {
    a.lng(5);
    a.lng(0);
    a.str(field(k));
  };
  const auto integer = [&](unsigned long v) {
    a.lng(1);
    a.lng(v);
  };
  integer(number);
  integer(0);
  integer(0x7FFFFFFF);
  for (int k = 1; k <= 4; ++k) text(k);
  for (int k = 5; k <= 9; ++k) {
    integer(extras.labels[static_cast<std::size_t>(k - 5)]);
    text(k);
  }
  for (int k = 10; k <= 15; ++k) text(k);
  const std::string priv = field(16);
  a.lng(6);
  a.lng(!priv.empty() && (priv[0] == '1' || priv[0] == 't' || priv[0] == 'T') ? 1 : 0);
  integer(extras.category);
  for (int k = 17; k <= 20; ++k) text(k);
  integer(extras.shown);
}

inline std::vector<int> identity() {
  std::vector<int> cols(21);
  for (int k = 0; k <= 20; ++k) cols[static_cast<std::size_t>(k)] = k;
  return cols;
}

// The archive header with its categories (entry k is categories[k - 1])
// and its entry count; a category's short name is its first 8 bytes unless
// `short_names` gives it.
inline void header(Archive& a, const std::vector<std::string>& categories, std::size_t records,
                   const std::vector<std::string>& short_names = {}) {
  for (unsigned b : {0x00u, 0x01u, 0x42u, 0x41u}) a.byte(b);
  a.str("C:\\PalmAddress.aba");
  a.str("Custom 1\nCustom 2\nCustom 3\nCustom 4\n01234\n1\n\n\n\n1\n\n");
  a.lng(0x81);
  a.lng(categories.size());
  for (std::size_t k = 1; k <= categories.size(); ++k) {
    a.lng(k);
    a.lng(k);
    a.lng(0);
    a.str(categories[k - 1]);
    a.str(k <= short_names.size() ? short_names[k - 1] : categories[k - 1].substr(0, 8));
  }
  for (unsigned long v : {0x4Aul, 30ul, 0ul, 1ul, 2ul}) a.lng(v);
  const unsigned types[30] = {1, 1, 1, 5, 5, 5, 5, 1, 5, 1, 5, 1, 5, 1, 5,
                              1, 5, 5, 5, 5, 5, 5, 5, 6, 1, 5, 5, 5, 5, 1};
  a.shrt(30);
  for (unsigned t : types) a.shrt(t);
  a.lng(records * 30);
}

inline void header(Archive& a, const std::string* category, std::size_t records) {
  header(a, std::vector<std::string>{category ? *category : "Unfiled"}, records);
}

// The whole archive for an input, or "" where header mode finds it empty.
inline std::string archive(std::string_view input, bool header_mode, const std::string* category,
                           char sep = ',') {
  // The header is the whole first line, however long; the records are reads.
  std::string head;
  if (header_mode) {
    if (input.empty()) return "";
    head = std::string(input.substr(0, input.find('\n') + 1));
    if (head.empty()) head = input;  // a line without a line feed
    input.remove_prefix(head.size());
  }
  const std::vector<std::string> lines = reads(input);
  const std::vector<int> cols = column_map(header_mode ? &head : nullptr, sep);
  Archive a;
  header(a, category, lines.size());
  unsigned long number = 1;
  for (const std::string& read : lines)
    record(a, number++, split(without_line_feed(read), 100000, true, sep), cols);
  return a.bytes;
}

// Standard CSV, parsed from the whole input at once.
struct StdRecord {
  std::uint64_t line = 0;
  std::vector<std::string> fields;
};

struct StdParse {
  std::vector<StdRecord> records;  // not counting those skipped
  std::string error;               // "" or the message's text after "FILE:LINE: "
  std::uint64_t error_line = 0;
  bool utf16 = false;
};

// `checked` fields (the first ones) may hold at most 65535 bytes. A first
// line "sep=X" is passed over, and X is the separator unless `sep_fixed`.
inline StdParse std_parse(std::string_view in, char sep = ',', std::size_t checked = 20,
                          bool sep_fixed = false) {
  StdParse out;
  if (in.starts_with("\xFF\xFE") || in.starts_with("\xFE\xFF")) {
    out.utf16 = true;
    return out;
  }
  std::size_t i = in.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  std::uint64_t line = 1;
  const std::size_t n = in.size();
  const auto is_break = [&](std::size_t at) {
    return at < n && (in[at] == '\r' || in[at] == '\n');
  };
  // Steps past a line break at i, CRLF as one.
  const auto past_break = [&]() {
    i += in[i] == '\r' && i + 1 < n && in[i + 1] == '\n' ? std::size_t{2} : std::size_t{1};
    ++line;
  };
  if (in.substr(i, 4) == "sep=" && i + 4 < n && (i + 5 == n || is_break(i + 5))) {
    const char x = in[i + 4];
    if (x != '"' && x != ' ' && x != '\r' && x != '\n' && x != '\0') {
      if (!sep_fixed) sep = x;
      i += 5;
      if (i < n) past_break();
    }
  }
  while (i < n) {
    StdRecord rec;
    rec.line = line;
    const auto fail = [&](const char* what) {
      out.error = what;
      out.error_line = rec.line;
      return out;
    };
    for (;;) {
      std::string f;
      std::size_t j = i;
      while (j < n && in[j] == ' ') ++j;
      if (j < n && in[j] == '"') {
        i = j + 1;
        for (;;) {
          if (i >= n) return fail("unterminated quoted field");
          if (in[i] == '\0') return fail("zero byte in the text (is the file UTF-16?)");
          if (in[i] == '"') {
            if (i + 1 < n && in[i + 1] == '"') {
              f += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (is_break(i)) {
            const std::size_t from = i;
            past_break();
            f.append(in.substr(from, i - from));
            continue;
          }
          f += in[i++];
        }
        while (i < n && in[i] == ' ') ++i;
        if (i < n && in[i] == '\0') return fail("zero byte in the text (is the file UTF-16?)");
        if (i < n && in[i] != sep && !is_break(i)) return fail("text after a closing quote");
      } else {
        while (i < n && in[i] != sep && !is_break(i)) {
          if (in[i] == '\0') return fail("zero byte in the text (is the file UTF-16?)");
          f += in[i++];
        }
        while (!f.empty() && f.back() == ' ') f.pop_back();
        f.erase(
            0, f.find_first_not_of(' ') == std::string::npos ? f.size() : f.find_first_not_of(' '));
      }
      if (rec.fields.size() < checked && f.size() > 65535)
        return fail("field longer than 65535 bytes");
      rec.fields.push_back(f);
      if (i < n && in[i] == sep) {
        ++i;
        continue;
      }
      if (i < n) past_break();
      break;
    }
    bool empty = true;
    for (const std::string& f : rec.fields) empty = empty && f.empty();
    if (!empty) out.records.push_back(std::move(rec));
  }
  return out;
}

// The private flag's text in standard CSV: also set by the words
// spreadsheets write for TRUE.
inline std::string std_private(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (const char* word : {"yes", "y", "x", "on", "wahr", "ja", "vrai", "oui", "si", "verdadero",
                           "vero", "waar", "sant"})
    if (lower == word) return "1";
  return text;
}

// The archive of plain standard CSV (no header): columns in field order.
inline std::string std_archive(const std::vector<StdRecord>& records, const std::string* category) {
  Archive a;
  header(a, category, records.size());
  unsigned long number = 1;
  for (const StdRecord& rec : records) {
    std::vector<std::string> fields = rec.fields;
    if (fields.size() >= 16) fields[15] = std_private(fields[15]);
    record(a, number++, fields, identity());
  }
  return a.bytes;
}

}  // namespace reference
