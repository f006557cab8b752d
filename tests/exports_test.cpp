// The shipped exports of a desktop mail program, a web address book and a
// spreadsheet, converted with -s -h as a user would, checked field by field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aba_reader.hpp"
#include "support.hpp"

namespace {

using Fields = std::vector<std::pair<int, std::string>>;  // contact field, text; the rest empty

struct Export {
  std::string file;
  std::vector<std::string> options;
  std::vector<Fields> records;
};

TEST(Exports, ConvertFieldByField) {
  const std::vector<Export> exports = {
      {"outlook.csv",
       {},
       {{{1, "Lindqvist"}, {2, "Anna"}, {3, "Head of Research"}, {4, "Nordlys Labs, AB"},
         {5, "+46 8 555 0100"}, {7, "+46 8 555 0101"}, {8, "+46 70 555 0199"},
         {9, "anna@nordlys.example"}, {10, "Sveavägen 44\nFloor 3"}, {11, "Stockholm"},
         {13, "111 34"}, {14, "Sweden"}, {15, "Met at the fair.\r\nPrefers \"Dr. Lindqvist\"."},
         {16, "False"}},
        {{1, "Johnson"}, {2, "Mark"}, {6, "+1 503 555 0142"}, {9, "mark@example.com"},
         {10, "12 Elm Road"}, {11, "Portland"}, {13, "97201"}, {16, "True"}, {17, "Tennis"}}}},
      {"google.csv",
       {},
       {{{1, "Okafor"}, {2, "Chidi"}, {3, "Buyer"}, {4, "Kumo Trading"}, {6, "+234 1 555 0103"},
         {7, "+234 1 555 0102"}, {8, "+234 803 555 0101"}, {9, "chidi@example.com"},
         {10, "14 Marina Road\nFlat 2"}, {11, "Lagos"}, {12, "Lagos State"}, {13, "101001"},
         {14, "Nigeria"}},
        {{1, "Moreau"}, {2, "Camille"}, {15, "Old friend, met in \"Lyon\""}}}},
      {"spreadsheet.csv",
       {"-d", ";"},
       {{{1, "Schmidt"}, {2, "Jonas"}, {4, "Schmidt & Söhne GmbH"}, {8, "+49 151 5550101"},
         {9, "jonas@example.de"}, {10, "Hauptstraße 5"}, {11, "Berlin"}, {13, "10115"},
         {14, "Germany"}, {15, "Zahlt bar"}, {16, "WAHR"}},
        {{1, "Rossi"}, {2, "Giulia"}, {4, "Trattoria da Giulia"}, {6, "+39 06 5550102"},
         {10, "Via Roma 1"}, {11, "Roma"}, {13, "00184"}, {14, "Italia"},
         {15, "chiuso lunedì; \r\nterrazza"}, {16, "falso"}}}},
  };
  for (const Export& e : exports) {
    const support::TempDir dir;
    std::vector<std::string> args = {"-s", "-h", "-c", "Imported"};
    args.insert(args.end(), e.options.begin(), e.options.end());
    args.push_back(std::string(CSVBOOK_SOURCE_DIR) + "/examples/exports/" + e.file);
    args.push_back(dir.path("out.aba"));
    const support::Result r = support::run_csvbook(args);
    ASSERT_EQ(r.status, 0) << e.file << ": " << r.out;
    EXPECT_EQ(r.out, "");

    const std::string bytes = support::read_file(dir.path("out.aba"));
    aba_reader::Archive a;
    ASSERT_EQ(aba_reader::read_archive(support::as_bytes(bytes), a), "") << e.file;
    EXPECT_EQ(a.category, "Imported");
    ASSERT_EQ(a.records.size(), e.records.size()) << e.file;
    EXPECT_EQ(a.entry_count, 30 * e.records.size());
    for (std::size_t i = 0; i < e.records.size(); ++i) {
      std::vector<std::string> expected(21);
      for (const auto& [field, text] : e.records[i]) expected[static_cast<std::size_t>(field)] = text;
      const std::string flag = expected[16];
      const bool set = flag == "True" || flag == "WAHR";
      for (int k = 1; k <= 20; ++k) {
        if (k == 16) continue;
        EXPECT_EQ(aba_reader::contact_text(a.records[i], k), expected[static_cast<std::size_t>(k)])
            << e.file << " record " << i + 1 << " field " << k;
      }
      EXPECT_EQ(a.records[i][23].value, set ? 1u : 0u) << e.file << " record " << i + 1;
      EXPECT_EQ(a.records[i][0].value, i + 1);
    }
  }
}

}  // namespace
