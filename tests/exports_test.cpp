// The shipped exports, converted with -s -h as a user would, checked field
// by field, with their phone labels, shown phone, category and note: a
// desktop mail program in English, German and French, a web address book, a
// web mail, a professional network's connections, a CRM and two
// spreadsheets.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "aba_reader.hpp"
#include "support.hpp"

namespace {

using Fields = std::vector<std::pair<int, std::string>>;  // contact field, text; the rest empty

// What one record must hold after conversion. The members after fields have defaults, so a table
// row can stop early: `{{{1, "Moreau"}, ...}}` gives only its texts and keeps the five default
// labels, shown 1 and category 1. A row that sets category must also spell out labels and shown,
// since the braces fill the members in order.
struct Contact {
  // Keyed by the numbers contact_text takes, 1 to 20. A field left out is still checked: it must
  // be empty. Field 16 is the exception, a word for yes or no that is never compared as text.
  Fields fields;
  // Five words parted by spaces, one for each of fields 5 to 9. A slot without a phone is checked
  // too, and in this table it has the label this default has in that place: a record with two
  // phones reads "Home E-mail Fax Other E-mail", its last three words being the default's.
  std::string labels = "Work Home Fax Other E-mail";  // of phone1 to phone5
  // Compared with the archive even where the record has no phone at all; the default 1 holds
  // there.
  unsigned shown = 1;
  // Counts from 1 into the categories of the Export: in outlook-de.csv the first record has 2,
  // "Kunden", and the second keeps 1, "Imported".
  unsigned category = 1;  // the entry
};

// One run of the program and all that its archive must contain. Records are matched by position,
// so they stand in the order in which the archive has them.
struct Export {
  // Relative to examples/exports, which is why the card files start with "../cards/".
  std::string file;
  // Added to the options every run gets, for what the file itself needs, such as {"-d", ";"} for
  // the spreadsheet cut by semicolons.
  std::vector<std::string> options;
  std::vector<Contact> records;
  // The archive's whole list, in order. "Imported" comes from the -c that every run is given, so
  // it stays first when a file brings a category of its own.
  std::vector<std::string> categories = {"Imported"};
};

// Turns a label's name into the number the archive stores for it, which is its place in the list:
// "Work" is 0, "Fax" 2, "Mobile" 7.
unsigned label_code(const std::string& name) {
  // The order is the meaning here: moving or inserting a name shifts the codes after it, and the
  // label checks of every export with them. A new label goes where its stored number puts it.
  const std::vector<std::string> names = {"Work",   "Home", "Fax",   "Other",
                                          "E-mail", "Main", "Pager", "Mobile"};
  // The match is exact, capitals and hyphen included, so "Email" or "mobile" in the table would
  // find nothing.
  for (unsigned l = 0; l < names.size(); ++l)
    if (names[l] == name) return l;
  // Outside the codes 0 to 7, so a misspelt label, or an empty one from a list of fewer than five
  // words, fails its comparison instead of passing as some real label.
  return 99;
}

// Each export is converted by running the program, its archive is read back with aba_reader, and
// the result is compared from the outside in: the categories, the number of records, then each
// record's texts, numbers and labels. The ASSERT checks guard what the later steps build on; one
// that fails ends the whole test, and the exports after it are not tried.
TEST(Exports, ConvertFieldByField) {
  // Texts are compared byte by byte. Those with \x escapes are Windows-1252, as "M\xFCller";
  // letters typed as they are, as in "Sveavägen", stand in exports run without -e or -a, whose
  // bytes are expected unchanged. A literal is split after an escape when the next letter could be
  // a hexadecimal digit: in "Sch\xE4" "fer" the f and e would otherwise be read as part of the
  // escape.
  const std::vector<Export> exports = {
      {"outlook.csv",
       {},
       {{{{1, "Lindqvist"},
          {2, "Anna"},
          {3, "Head of Research"},
          {4, "Nordlys Labs, AB"},
          {5, "+46 8 555 0100"},
          {6, "+46 70 555 0199"},
          {7, "anna@nordlys.example"},
          {8, "+46 8 555 0101"},
          {10, "Sveavägen 44\nFloor 3"},
          {11, "Stockholm"},
          {13, "111 34"},
          {14, "Sweden"},
          // The note's own text has CRLF: so have the lines added to it.
          {15,
           "Met at the fair.\r\nPrefers \"Dr. Lindqvist\".\r\n\r\nMiddle Name: Maria\r\nTitle: "
           "Dr."},
          {16, "False"}},
         "Work Mobile E-mail Fax E-mail"},
        {{{1, "Johnson"},
          {2, "Mark"},
          {5, "+1 503 555 0142"},
          {6, "mark@example.com"},
          {10, "12 Elm Road"},
          {11, "Portland"},
          {13, "97201"},
          {16, "True"},
          {17, "Tennis"}},
         "Home E-mail Fax Other E-mail"}}},
      {"google.csv",
       {},
       {{{{1, "Okafor"},
          {2, "Chidi"},
          {3, "Buyer"},
          {4, "Kumo Trading"},
          {5, "+234 803 555 0101"},
          {6, "+234 1 555 0103"},
          {7, "chidi@example.com"},
          {8, "+234 1 555 0102"},
          {9, "c.okafor@example.com"},
          {10, "14 Marina Road\nFlat 2"},
          {11, "Lagos"},
          {12, "Lagos State"},
          {13, "101001"},
          {14, "Nigeria"},
          // One of each kind first: the Work Fax has a slot, the second
          // e-mail goes to the note, labelled as the export names it.
          {15, "Birthday: 1990-04-01\nE-mail 2: chidi@work.example"}},
         "Mobile Home E-mail Fax E-mail",
         3},
        {{{1, "Moreau"}, {2, "Camille"}, {15, "Old friend, met in \"Lyon\""}}}}},
      {"spreadsheet.csv",
       {"-d", ";"},
       {{{{1, "Schmidt"},
          {2, "Jonas"},
          {4, "Schmidt & Söhne GmbH"},
          {5, "+49 151 5550101"},
          {6, "jonas@example.de"},
          {10, "Hauptstraße 5"},
          {11, "Berlin"},
          {13, "10115"},
          {14, "Germany"},
          {15, "Zahlt bar"},
          {16, "WAHR"}},
         "Mobile E-mail Fax Other E-mail"},
        {{{1, "Rossi"},
          {2, "Giulia"},
          {4, "Trattoria da Giulia"},
          {5, "+39 06 5550102"},
          {10, "Via Roma 1"},
          {11, "Roma"},
          {13, "00184"},
          {14, "Italia"},
          {15, "chiuso lunedì; \r\nterrazza"},
          {16, "falso"}},
         "Home Home Fax Other E-mail"}}},
      // Names read by their words. The desktop mail program in German,
      // Windows-1252 read as it is; in French, decoded.
      {"outlook-de.csv",
       {},
       {{{{1, "M\xFCller"},
          {2, "J\xFCrgen"},
          {3, "Leiter Einkauf"},
          {4, "M\xFCller & S\xF6hne GmbH"},
          {5, "0211 555-11"},
          {6, "0170 5550114"},
          {7, "02131 555-13"},
          {8, "juergen.mueller@example.de"},
          {9, "0211 555-10"},
          {10, "K\xF6nigsallee 12\n3. Stock"},
          {11, "D\xFCsseldorf"},
          {12, "NRW"},
          {13, "40212"},
          {14, "Deutschland"},
          {15,
           "Zahlt per \xDC"
           "berweisung.\r\nBitte vormittags anrufen.\r\n\r\nAnrede: Herr\r\n"
           "Weitere Vornamen: Karl\r\nAbteilung: Einkauf\r\nStra\xDF"
           "e privat: Gartenweg 5\r\n"
           "Ort privat: Neuss\r\nPostleitzahl privat: 41460\r\nTelefon gesch\xE4"
           "ftlich 2: 0211 555-12\r\n"
           "E-Mail 2: jm@example.com\r\n"
           "Geburtstag: 12.05.1970\r\nWebseite: www.example.de"},
          {16, "Falsch"},
          {17, "Golf"}},
         "Work Mobile Home E-mail Fax",
         1,
         2},
        {{{1,
           "Sch\xE4"
           "fer"},
          {2, "Grete"},
          {5, "0761 555-20"},
          {6, "grete@example.de"},
          {10,
           "Am B\xE4"
           "chle 3"},
          {11, "Freiburg"},
          {12, "Baden-W\xFCrttemberg"},
          {13, "79098"},
          {14, "Deutschland"},
          {15, "Anrede: Frau"},
          {16, "Wahr"}},
         "Home E-mail Fax Other E-mail"}},
       {"Imported", "Kunden"}},
      {"outlook-fr.csv",
       {"-e", "WINDOWS-1252"},
       {{{{1, "Lef\xE8vre"},
          {2, "Fran\xE7ois"},
          {3, "Directeur commercial"},
          {4, "Soci\xE9t\xE9 G\xE9n\xE9rale des Eaux"},
          {5, "01 23 45 67 89"},
          {6, "06 12 34 56 78"},
          {7, "francois.lefevre@example.fr"},
          {8, "01 23 45 67 80"},
          {10, "10 rue de la Paix\nB\xE2timent B"},
          {11, "Paris"},
          {12, "\xCEle-de-France"},
          {13, "75002"},
          {14, "France"},
          {15,
           "Pr\xE9"
           "f\xE8re \xEAtre appel\xE9 le matin.\n\nTitre: M.\nDeuxi\xE8me pr\xE9nom: Marie\n"
           "Service: Ventes\nAnniversaire: "
           "14/07/1979"},
          {16, "Faux"}},
         "Work Mobile E-mail Fax E-mail",
         1,
         2},
        {{{1, "Dubois"},
          {2, "H\xE9l\xE8ne"},
          {5, "04 72 00 00 01"},
          {6, "helene@example.fr"},
          {10,
           "4 chemin des \xC9"
           "coliers"},
          {11, "Lyon"},
          {13, "69001"},
          {14, "France"},
          {15, "Titre: Mme"},
          {16, "Vrai"}},
         "Home E-mail Fax Other E-mail"}},
       {"Imported", "Clients"}},
      {"webmail.csv",
       {"-e", "UTF-8"},
       {{{{1,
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
          {6, "+34 600 555 010"},
          {7, "+34 91 555 0101"},
          {8, "maria.garcia@example.es"},
          {9, "+34 91 555 0103"},
          {10, "Calle Mayor 1"},
          {11, "Madrid"},
          {12, "Madrid"},
          {13, "28013"},
          {14, "Spain"},
          {15,
           "Prefers WhatsApp\n\nMiddle: Jos\xE9\nNickname: Pepa\nAlternate Email 1: "
           "pepa@example.com\n"
           "Personal Website: https://pepa.example\nHome Address: Calle Luna 7\n"
           "Home ZIP: 28004\nBirthday: 1985-03-02"}},
         "Work Mobile Home E-mail Fax",
         1,
         2},
        {{{1, "Baker"},
          {2, "Tom"},
          {5, "tom@example.com"},
          {6, "+44 20 5550 0199"},
          {10, "9 Mill Lane"},
          {11, "Bath"},
          {13, "BA1 1AA"},
          {14, "UK"}},
         "E-mail Other Fax Other E-mail"}},
       {"Imported", "Friends"}},
      {"connections.csv",
       {},
       {{{{1, "Raman"},
          {2, "Priya"},
          {3, "Engineering Manager"},
          {4, "Kavya Systems"},
          {5, "priya@example.in"},
          {15, "URL: https://www.example.com/in/priya\nConnected On: 03 Feb 2021"}},
         "E-mail Home Fax Other E-mail"},
        {{{1, "Eriksen"},
          {2, "Lars"},
          {3, "Logistics Lead"},
          {4, "Fjord Freight AS"},
          {15, "URL: https://www.example.com/in/lars\nConnected On: 17 Aug 2019"}}}}},
      {"crm.csv",
       {},
       {{{{1, "Tanaka"},
          {2, "Aiko"},
          {3, "VP Operations"},
          {4, "Sakura Logistics"},
          {5, "+81 90 5550 0101"},
          {6, "aiko.tanaka@example.jp"},
          {7, "+81 3 5550 0102"},
          {8, "+81 3 5550 0100"},
          {9, "aiko@example.com"},
          {10, "1-2-3 Marunouchi"},
          {11, "Tokyo"},
          {12, "Tokyo"},
          {13, "100-0005"},
          {14, "Japan"},
          {15,
           "Key account since 2019\n\nSalutation: Ms.\nDepartment: Operations\n"
           "Other City: Osaka\nLead Source: Trade Show\nBirthdate: 1980-11-23"}},
         "Mobile E-mail Fax Other E-mail"},
        {{{1, "Okoro"},
          {2, "Ben"},
          {4, "Okoro Farms"},
          {5, "ben@example.ng"},
          {6, "+234 2 555 0110"},
          {10, "22 Market Road"},
          {11, "Ibadan"},
          {15, "Salutation: Mr.\nLead Source: Web"}},
         "E-mail Other Fax Other E-mail"}}},
      // A mailing-list service's audience: its capitals, its whole ADDRESS.
      {"mailing-list.csv",
       {"-e", "UTF-8"},
       {{{{1, "Okonkwo"},
          {2, "Adaeze"},
          {5, "adaeze@example.com"},
          {6, "+44 20 7946 0958"},
          {10, "27 Kingsway\nFlat 5"},
          {11, "London"},
          {13, "WC2B 6UN"},
          {14, "GB"},
          {15,
           "MEMBER_RATING: 4\nOPTIN_TIME: 2024-03-02 10:11:12\nLAST_CHANGED: 2025-01-15 "
           "08:00:00\nTAGS: newsletter"}},
         "E-mail Other Fax Other E-mail"},
        {{{1, "Nov\xE1k"},
          {2, "Tom\xE1\x9A"},
          {5, "tomas@example.cz"},
          {10, "Vinohradsk\xE1 12"},
          {11, "Praha"},
          {13, "120 00"},
          {14, "CZ"},
          {15,
           "MEMBER_RATING: 2\nOPTIN_TIME: 2024-05-20 18:30:00\nLAST_CHANGED: 2024-05-20 18:30:00"}},
         "E-mail Home Fax Other E-mail"},
        {{{1, "Li"},
          {2, "Wei"},
          {5, "li.wei@example.cn"},
          {6, "+86 10 5555 0188"},
          {15,
           "MEMBER_RATING: 3\nOPTIN_TIME: 2024-07-07 07:07:07\nLAST_CHANGED: 2024-07-07 "
           "07:07:07\nTAGS: vip"}},
         "E-mail Other Fax Other E-mail"}}},
      // A CRM's report: a row of nothing but its owner, and the footer lines.
      {"crm-report.csv",
       {},
       {{{{1, "Tanaka"},
          {2, "Aiko"},
          {3, "VP Operations"},
          {4, "Sakura Logistics"},
          {5, "aiko.tanaka@example.jp"},
          {6, "+81 3 5550 0100"},
          {11, "Tokyo"},
          {14, "Japan"},
          {15, "Contact Owner: Kim Park\nLead Source: Trade Show"}},
         "E-mail Other Fax Other E-mail"},
        {{{1, "Okoro"},
          {2, "Ben"},
          {4, "Okoro Farms"},
          {5, "ben@example.ng"},
          {6, "+234 2 555 0110"},
          {11, "Ibadan"},
          {14, "Nigeria"},
          {15, "Contact Owner: Kim Park\nLead Source: Web"}},
         "E-mail Other Fax Other E-mail"}}},
      {"sheet.csv",
       {},
       {{{{1, "Berg"}, {2, "Anna"}, {5, "+47 22 55 50 10"}, {11, "Oslo"}, {13, "0150"}},
         "Other Home Fax Other E-mail"},
        {{{1, "Nilsen"}, {2, "Ole"}, {5, "+47 55 55 50 20"}, {11, "Bergen"}, {13, "5003"}},
         "Other Home Fax Other E-mail"}}},
      // Files of cards, as phones and address books export them (-a finds them).
      {"../cards/icloud.vcf",
       {"-a"},
       {{{{1, "Lindqvist"},
          {2, "Anna"},
          {3, "Head of Research"},
          {4, "Nordlys Labs"},
          {5, "+46 8 555 0100"},
          {6, "+46 70 555 0199"},
          {7, "anna@nordlys.example"},
          {8, "+46 8 555 0177"},
          {10, "Sveav\xE4gen 44\nFloor 3"},
          {11, "Stockholm"},
          {13, "111 34"},
          {14, "Sweden"},
          {15,
           "Middle name: Maria\nPrefix: Dr.\nDepartment: Research\nHomePage: "
           "https://nordlys.example\nBirthday: 1979-03-14"}},
         "Work Mobile E-mail Other E-mail",
         2},
        {{{1, "Okafor"},
          {2, "Chidi"},
          {5, "+234 2 555 0142"},
          {15, "Prefers calls after six, Lagos time.\n\nAnniversary: 2011-09-24"}},
         "Home Home Fax Other E-mail"}}},
      {"../cards/macos.vcf",
       {"-a"},
       // An organisation's card: the company only.
       {{{{4, "Fjordline Ferries"},
          {5, "booking@fjordline.example"},
          // Labelled Main, and so of that kind.
          {6, "+47 55 55 30 00"},
          {7, "+47 55 55 30 01"},
          {10, "Strandkaien 2"},
          {11, "Bergen"},
          {13, "5013"},
          {14, "Norway"},
          {15, "Night ferry desk.\nAsk for the group rate."}},
         "E-mail Main Fax Other E-mail",
         2}}},
      {"../cards/android.vcf",
       {"-a"},
       {{{{1, "M\xFCller"},
          {2, "J\xF6rg"},
          {5, "+49 151 5550 1234"},
          {6, "+49 30 5550 987"},
          {7, "joerg@example.de"},
          {8, "+49 30 5550 988"},
          {10, "Sch\xF6nhauser Allee 12"},
          {11, "Berlin"},
          {13, "10435"},
          {14, "Deutschland"},
          {15,
           "Gr\xFC\xDF"
           "e an die Familie\n\nNickname: Jogi"}},
         "Mobile Home E-mail Fax E-mail"},
        {{{2, "Mama"}, {5, "+49 170 5550 111"}, {6, "+49 170 5550 112"}},
         "Mobile Mobile Fax Other E-mail"}}},
      {"../cards/google.vcf",
       {"-a"},
       {{{{1, "Raman"},
          {2, "Priya"},
          {3, "Data Lead"},
          {4, "Tessera Analytics"},
          {5, "+91 80 5550 2200"},
          {6, "+91 98450 55501"},
          {7, "priya.raman@example.com"},
          {8, "priya@tessera.example"},
          {10, "Tessera Park, Block B"},
          {11, "Bengaluru"},
          {13, "560103"},
          {14, "India"},
          {15,
           "Sends the team fixtures.\n\nHome address: 14 Lavelle Road, Bengaluru, Karnataka, "
           "560001, India\nBirthday: 1988-11-30\nBlog: https://priya.example"}},
         "Work Mobile E-mail E-mail E-mail",
         1,
         2}},
       {"Imported", "Cricket club"}},
      {"../cards/outlook.vcf",
       {"-a"},
       {{{{1, "Johnson"},
          {2, "Mark"},
          {3, "Dispatcher"},
          {4, "Harbor Freight Lines"},
          {5, "(555) 555-0133"},
          {6, "(555) 555-0135"},
          {7, "(555) 555-0134"},
          {8, "mark.johnson@harbor.example"},
          {9, "(555) 555-0136"},
          {10, "12 Dock Street"},
          {11, "Portland"},
          {12, "OR"},
          {13, "97201"},
          {14, "United States of America"},
          {15, "Caf\xE9 on the pier, Tuesdays.\n\nPrefix: Mr.\nDepartment: Dispatch"}},
         "Work Mobile Home E-mail Fax",
         4}}},
      {"../cards/nextcloud.vcf",
       {"-a"},
       {{{{1, "Marchand"},
          {2, "\xC9lodie"},
          {5, "+33-1-55-50-00-10"},
          {6, "+33-6-55-50-12-34"},
          {7, "elodie@atelier.example"},
          {10, "8 rue des Lilas"},
          {11, "Lyon"},
          {13, "69003"},
          {14, "France"},
          {15,
           // A category named like the city is kept.
           "Cousin; visits in June.\n\nCategories: Lyon\nAnniversary: 20150620\nGender: F\nIM: "
           "xmpp:elodie@chat.example"}},
         "Work Mobile E-mail Other E-mail",
         1,
         2}},
       {"Imported", "Family"}},
  };
  for (const Export& e : exports) {
    // Made anew for each export, so that the out.aba read below comes from this run and not from
    // the one before.
    const support::TempDir dir;
    // The common options come first, the export's own next, and the two paths last, input before
    // output.
    std::vector<std::string> args = {"-s", "-h", "-c", "Imported"};
    args.insert(args.end(), e.options.begin(), e.options.end());
    // The std::string around the macro makes the + signs join text; two bare literals cannot be
    // added.
    args.push_back(std::string(CSVBOOK_SOURCE_DIR) + "/examples/exports/" + e.file);
    args.push_back(dir.path("out.aba"));
    const support::Result r = support::run_csvbook(args);
    // Checked before the archive is read, since a failed run may have left none; the program's own
    // output is shown with the failure.
    ASSERT_EQ(r.status, 0) << e.file << ": " << r.out;
    // A run can succeed and still print a notice, as it does when characters had to be
    // approximated. None of these files may cause one.
    EXPECT_EQ(r.out, "");

    const std::string bytes = support::read_file(dir.path("out.aba"));
    aba_reader::Archive a;
    // An empty string means the archive was read without a fault; otherwise the text returned
    // appears in the failure. Everything below relies on what this call fills in.
    ASSERT_EQ(aba_reader::read_archive(support::as_bytes(bytes), a), "") << e.file;
    EXPECT_EQ(a.categories, e.categories) << e.file;
    // Must stop the test on a mismatch: the loop below runs over the expected records and uses the
    // same index in a.records, which would run past the end if the archive had fewer.
    ASSERT_EQ(a.records.size(), e.records.size()) << e.file;
    // Every record is made of 30 entries, numbered 0 to 29, so two records make 60. The numbers in
    // brackets below are places among these 30, not the contact field numbers of the table.
    EXPECT_EQ(a.entry_count, 30 * e.records.size());
    for (std::size_t i = 0; i < e.records.size(); ++i) {
      const Contact& c = e.records[i];
      // Counted from 1 in messages, to match the order of the records in the table.
      const std::string where = e.file + " record " + std::to_string(i + 1);
      // One more than the 20 fields, so that a field number is its own index; place 0 is unused.
      // All start empty, which is how a text that turns up in an unlisted field is caught.
      std::vector<std::string> expected(21);
      // A number listed twice keeps its last text. Numbers must stay within 0 to 20, for the index
      // is not checked.
      for (const auto& [field, text] : c.fields) expected[static_cast<std::size_t>(field)] = text;
      const std::string flag = expected[16];
      // The words for yes in the exports' languages, spelled exactly as the files have them. Any
      // other text, "Falsch", "falso" or nothing, expects 0, so an export with a new word for yes
      // needs it added here.
      const bool set = flag == "True" || flag == "WAHR" || flag == "Wahr" || flag == "Vrai";
      for (int k = 1; k <= 20; ++k) {
        // Stored as a number and not as text, so it is compared after this loop, at entry 23.
        if (k == 16) continue;
        EXPECT_EQ(aba_reader::contact_text(a.records[i], k), expected[static_cast<std::size_t>(k)])
            << where << " field " << k;
      }
      EXPECT_EQ(a.records[i][23].value, set ? 1u : 0u) << where;
      // Records are numbered from 1 without gaps, so a row that is left out, like the footer lines
      // of crm-report.csv, must not use up a number.
      EXPECT_EQ(a.records[i][0].value, i + 1);
      std::istringstream labels(c.labels);
      // Slot 0 is phone1, the text of contact field 5.
      for (std::size_t slot = 0; slot < 5; ++slot) {
        // Declared inside the loop so that it starts empty each time: when the words run out, the
        // read leaves it empty and label_code gives 99, where a variable kept from the last round
        // would repeat the previous label.
        std::string label;
        labels >> label;
        // The labels lie two entries apart, at 7, 9, 11, 13 and 15. With "Work Mobile E-mail Fax
        // E-mail", slot 1 is entry 9 and must be 7, the code of "Mobile".
        EXPECT_EQ(a.records[i][7 + 2 * slot].value, label_code(label))
            << where << " label " << slot + 1;
      }
      // The last of the record's 30 entries.
      EXPECT_EQ(a.records[i][29].value, c.shown) << where << " shown phone";
      EXPECT_EQ(a.records[i][24].value, c.category) << where << " category";
    }
  }
}

}  // namespace
