// The shipped exports, converted with -s -h as a user would, checked field
// by field: a desktop mail program in English, German and French, a web
// address book, a web mail, a professional network's connections, a CRM and
// two spreadsheets.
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
       {{{1, "Lindqvist"},
         {2, "Anna"},
         {3, "Head of Research"},
         {4, "Nordlys Labs, AB"},
         {5, "+46 8 555 0100"},
         {7, "+46 8 555 0101"},
         {8, "+46 70 555 0199"},
         {9, "anna@nordlys.example"},
         {10, "Sveavägen 44\nFloor 3"},
         {11, "Stockholm"},
         {13, "111 34"},
         {14, "Sweden"},
         {15, "Met at the fair.\r\nPrefers \"Dr. Lindqvist\"."},
         {16, "False"}},
        {{1, "Johnson"},
         {2, "Mark"},
         {6, "+1 503 555 0142"},
         {9, "mark@example.com"},
         {10, "12 Elm Road"},
         {11, "Portland"},
         {13, "97201"},
         {16, "True"},
         {17, "Tennis"}}}},
      {"google.csv",
       {},
       {{{1, "Okafor"},
         {2, "Chidi"},
         {3, "Buyer"},
         {4, "Kumo Trading"},
         {6, "+234 1 555 0103"},
         {7, "+234 1 555 0102"},
         {8, "+234 803 555 0101"},
         {9, "chidi@example.com"},
         {10, "14 Marina Road\nFlat 2"},
         {11, "Lagos"},
         {12, "Lagos State"},
         {13, "101001"},
         {14, "Nigeria"}},
        {{1, "Moreau"}, {2, "Camille"}, {15, "Old friend, met in \"Lyon\""}}}},
      {"spreadsheet.csv",
       {"-d", ";"},
       {{{1, "Schmidt"},
         {2, "Jonas"},
         {4, "Schmidt & Söhne GmbH"},
         {8, "+49 151 5550101"},
         {9, "jonas@example.de"},
         {10, "Hauptstraße 5"},
         {11, "Berlin"},
         {13, "10115"},
         {14, "Germany"},
         {15, "Zahlt bar"},
         {16, "WAHR"}},
        {{1, "Rossi"},
         {2, "Giulia"},
         {4, "Trattoria da Giulia"},
         {6, "+39 06 5550102"},
         {10, "Via Roma 1"},
         {11, "Roma"},
         {13, "00184"},
         {14, "Italia"},
         {15, "chiuso lunedì; \r\nterrazza"},
         {16, "falso"}}}},
      // Names read by their words. The desktop mail program in German,
      // Windows-1252 read as it is; in French, decoded.
      {"outlook-de.csv",
       {},
       {{{1, "M\xFCller"},
         {2, "J\xFCrgen"},
         {3, "Leiter Einkauf"},
         {4, "M\xFCller & S\xF6hne GmbH"},
         {5, "0211 555-11"},
         {6, "02131 555-13"},
         {7, "0211 555-10"},
         {8, "0170 5550114"},
         {9, "juergen.mueller@example.de"},
         {10, "K\xF6nigsallee 12\n3. Stock"},
         {11, "D\xFCsseldorf"},
         {12, "NRW"},
         {13, "40212"},
         {14, "Deutschland"},
         {15,
          "Zahlt per \xDC"
          "berweisung.\r\nBitte vormittags anrufen."},
         {16, "Falsch"},
         {17, "Golf"}},
        {{1,
          "Sch\xE4"
          "fer"},
         {2, "Grete"},
         {6, "0761 555-20"},
         {9, "grete@example.de"},
         {10,
          "Am B\xE4"
          "chle 3"},
         {11, "Freiburg"},
         {12, "Baden-W\xFCrttemberg"},
         {13, "79098"},
         {14, "Deutschland"},
         {16, "Wahr"}}}},
      {"outlook-fr.csv",
       {"-e", "WINDOWS-1252"},
       {{{1, "Lef\xE8vre"},
         {2, "Fran\xE7ois"},
         {3, "Directeur commercial"},
         {4, "Soci\xE9t\xE9 G\xE9n\xE9rale des Eaux"},
         {5, "01 23 45 67 89"},
         {7, "01 23 45 67 80"},
         {8, "06 12 34 56 78"},
         {9, "francois.lefevre@example.fr"},
         {10, "10 rue de la Paix\nB\xE2timent B"},
         {11, "Paris"},
         {12, "\xCEle-de-France"},
         {13, "75002"},
         {14, "France"},
         {15,
          "Pr\xE9"
          "f\xE8re \xEAtre appel\xE9 le matin."},
         {16, "Faux"}},
        {{1, "Dubois"},
         {2, "H\xE9l\xE8ne"},
         {6, "04 72 00 00 01"},
         {9, "helene@example.fr"},
         {10,
          "4 chemin des \xC9"
          "coliers"},
         {11, "Lyon"},
         {13, "69001"},
         {14, "France"},
         {16, "Vrai"}}}},
      {"webmail.csv",
       {"-e", "UTF-8"},
       {{{1,
          "Garc\xED"
          "a"},
         {2,
          "Mar\xED"
          "a"},
         {3, "Arquitecta"},
         {4,
          "Estudio Garc\xED"
          "a"},
         {5, "+34 91 555 0102"},
         {6, "+34 91 555 0101"},
         {7, "+34 91 555 0103"},
         {8, "+34 600 555 010"},
         {9, "maria.garcia@example.es"},
         {10, "Calle Mayor 1"},
         {11, "Madrid"},
         {12, "Madrid"},
         {13, "28013"},
         {14, "Spain"},
         {15, "Prefers WhatsApp"}},
        {{1, "Baker"},
         {2, "Tom"},
         {8, "+44 20 5550 0199"},
         {9, "tom@example.com"},
         {10, "9 Mill Lane"},
         {11, "Bath"},
         {13, "BA1 1AA"},
         {14, "UK"}}}},
      {"connections.csv",
       {},
       {{{1, "Raman"},
         {2, "Priya"},
         {3, "Engineering Manager"},
         {4, "Kavya Systems"},
         {9, "priya@example.in"}},
        {{1, "Eriksen"}, {2, "Lars"}, {3, "Logistics Lead"}, {4, "Fjord Freight AS"}}}},
      {"crm.csv",
       {},
       {{{1, "Tanaka"},
         {2, "Aiko"},
         {3, "VP Operations"},
         {4, "Sakura Logistics"},
         {7, "+81 3 5550 0102"},
         {8, "+81 3 5550 0100"},
         {9, "aiko.tanaka@example.jp"},
         {10, "1-2-3 Marunouchi"},
         {11, "Tokyo"},
         {12, "Tokyo"},
         {13, "100-0005"},
         {14, "Japan"},
         {15, "Key account since 2019"}},
        {{1, "Okoro"},
         {2, "Ben"},
         {4, "Okoro Farms"},
         {8, "+234 2 555 0110"},
         {9, "ben@example.ng"},
         {10, "22 Market Road"},
         {11, "Ibadan"}}}},
      {"sheet.csv",
       {},
       {{{1, "Berg"}, {2, "Anna"}, {8, "+47 22 55 50 10"}, {11, "Oslo"}, {13, "0150"}},
        {{1, "Nilsen"}, {2, "Ole"}, {8, "+47 55 55 50 20"}, {11, "Bergen"}, {13, "5003"}}}},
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
      for (const auto& [field, text] : e.records[i])
        expected[static_cast<std::size_t>(field)] = text;
      const std::string flag = expected[16];
      const bool set = flag == "True" || flag == "WAHR" || flag == "Wahr" || flag == "Vrai";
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
