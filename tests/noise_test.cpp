// What a note leaves out: a value that only says again what the record's
// fields say, and one that only software reads; and the values that look
// like them but add something, which it keeps. Lists and cards alike.
#include "csv/noise.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aba_reader.hpp"
#include "csv/names.hpp"
#include "csv/words.hpp"
#include "support.hpp"
#include "vcard/fields.hpp"
#include "vcard/reader.hpp"

namespace {

using Row = std::vector<std::string>;
using namespace support;

// The note: contact field 15.
constexpr std::size_t kNoteField = 15;

// The note of one record under a header, as a run with -s -h makes it.
std::string note_of(const Row& header, const Row& row, bool keep_rest = true) {
  // Declared before the map, which holds a pointer to it until that pointer is cleared below, so
  // the pointer never outlives what it refers to.
  const csv::Vocabulary words;
  // keep_rest set to false stands for -n. In the test's last check "Ann (Acme)" has a word the
  // name lacks, so a display name line would be due; with the flag off only the Notes column's own
  // "n" is left.
  csv::NameMap map = csv::header_names(&words, false, keep_rest);
  // Columns are counted from 1 here, while header and row are indexed from 0; the lookup in row
  // below takes the 1 off again.
  for (std::size_t i = 0; i < header.size(); ++i) csv::name_column(map, i + 1, header[i], true);
  csv::finish_names(map);
  // Cleared once finish_names is done, so pick_fields has to manage with what the map already
  // holds and cannot look a header word up again.
  map.vocabulary = nullptr;
  std::vector<std::string_view> texts;
  // Puts the texts in the order of map.columns, one for each entry there, not in the order of the
  // row. A row shorter than its header gives an empty text for a missing column instead of a read
  // past its end.
  for (std::size_t column : map.columns)
    texts.push_back(column <= row.size() ? std::string_view(row[column - 1]) : std::string_view());
  csv::Picks picks;
  contact::Texts out;
  contact::Extras extras;
  csv::NoteTally tally;
  // "Golf" is not among these, which is why the group membership case expects it to stay in the
  // note as a line of its own.
  const std::vector<std::string> categories = {"Unfiled"};
  csv::pick_fields(map, texts, picks, out, extras, categories, tally);
  // Copied into a string of its own while the row, picks and extras it was made from still exist.
  return std::string(out[kNoteField]);
}

// header and row run in parallel, one value under each name. note is the whole note expected,
// labels included, so a line too many fails a case as surely as one missing. rule is printed when
// a case fails.
struct NoteCase {
  const char* rule;
  Row header;
  Row row;
  std::string note;
};

TEST(Noise, AListsNoteLeavesOutWhatAddsNothing) {
  // Accented letters are single bytes, since note_of hands the texts on without decoding them.
  // "Sch\xE4" and "fer" are separate literals because a hex escape takes in every hex digit after
  // it: joined, the f and the e would become part of the number. "M\xFCller" needs no such split,
  // as l is no hex digit.
  const std::vector<NoteCase> cases = {
      // ---- Names whose every word the record's names hold.
      {"a full name", {"First Name", "Last Name", "Name"}, {"Chidi", "Okafor", "Chidi Okafor"}, ""},
      {"a display name, family first",
       {"First Name", "Last Name", "Display Name"},
       {"Anna", "Lindqvist", "Lindqvist, Anna"},
       ""},
      {"a file-as name, with the middle name the note keeps",
       {"First Name", "Middle Name", "Last Name", "File As"},
       {"Anna", "Maria", "Lindqvist", "Lindqvist, Anna Maria"},
       "Middle Name: Maria"},
      {"an e-mail's display name, with its address",
       {"First Name", "Last Name", "E-mail Address", "E-mail Display Name"},
       {"J\xFCrgen", "M\xFCller", "juergen.mueller@example.de",
        "J\xFCrgen M\xFCller (juergen.mueller@example.de)"},
       ""},
      {"... in German",
       {"Vorname", "Nachname", "E-Mail-Adresse", "E-Mail: Angezeigter Name"},
       {"Grete",
        "Sch\xE4"
        "fer",
        "grete@example.de",
        "Grete Sch\xE4"
        "fer"},
       ""},
      {"... in French",
       {"Pr\xE9nom", "Nom", "Nom complet de l'adresse de messagerie"},
       {"H\xE9l\xE8ne", "Dubois", "H\xE9l\xE8ne Dubois"},
       ""},
      {"... the second e-mail's, with the second address",
       {"First Name", "Last Name", "E-mail 2 Address", "E-mail 2 Display Name"},
       {"Ann", "Lee", "ann@lee.example", "ann@lee.example"},
       ""},
      // ---- Near misses: a word of their own, and the line stays.
      {"a display name with a word of its own",
       {"First Name", "Last Name", "Display Name"},
       {"Anna", "Lindqvist", "Anna Lindqvist (Nordlys)"},
       "Display Name: Anna Lindqvist (Nordlys)"},
      {"an e-mail's display name with another address",
       {"First Name", "Last Name", "E-mail Address", "E-mail Display Name"},
       {"Ann", "Lee", "ann@lee.example", "Ann Lee (office@lee.example)"},
       "E-mail Display Name: Ann Lee (office@lee.example)"},
      {"a part of a word is no word",
       {"First Name", "Last Name", "Display Name"},
       {"Anna", "Lindqvist", "Ann Lindqvist"},
       "Display Name: Ann Lindqvist"},
      // ---- A web address book's formatted address.
      {"a formatted address of the chosen address's words",
       {"Address 1 - Street", "Address 1 - City", "Address 1 - Country", "Address 1 - Formatted"},
       {"14 Marina Road\nFlat 2", "Lagos", "Nigeria", "14 Marina Road\nLagos\nNigeria"},
       ""},
      {"... with a word of its own",
       {"Address 1 - Street", "Address 1 - City", "Address 1 - Formatted"},
       {"14 Marina Road", "Lagos", "14 Marina Road\nLagos\nPO Box 7"},
       "Address 1 - Formatted: 14 Marina Road\nLagos\nPO Box 7"},
      // ---- Values only software reads, in the exporters' languages.
      {"an e-mail's type", {"Last Name", "E-mail Type"}, {"Doe", "SMTP"}, ""},
      {"... the third's", {"Last Name", "E-mail 3 Type"}, {"Doe", "EX"}, ""},
      {"... in German", {"Nachname", "E-Mail-Typ"}, {"Doe", "SMTP"}, ""},
      {"... in French", {"Nom", "Type de messagerie"}, {"Doe", "SMTP"}, ""},
      {"... in Italian", {"Cognome", "Tipo posta elettronica"}, {"Doe", "X400"}, ""},
      {"... in Spanish", {"Apellidos", "Tipo de correo electr\xF3nico"}, {"Doe", "SMTP"}, ""},
      {"... in Dutch", {"Achternaam", "E-mailtype"}, {"Doe", "SMTP"}, ""},
      {"a web address book's system groups, beside a group of the user's",
       {"Last Name", "Group Membership"},
       {"Doe", "System Group: My Contacts ::: * starred ::: myContacts ::: Golf"},
       "Group Membership: Golf"},
  };
  // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
  for (const NoteCase& c : cases) EXPECT_EQ(note_of(c.header, c.row), c.note) << c.rule;
  // A full name that is the record's name is no line either way.
  EXPECT_EQ(note_of({"Display Name", "E-mail Type"}, {"Ann Lee", "SMTP"}), "");
  // -n: nothing of the kind is added.
  EXPECT_EQ(note_of({"Last Name", "Display Name", "Notes"}, {"Lee", "Ann (Acme)", "n"}, false),
            "n");
}

// The note of one card, its values decoded as a run decodes them.
std::string card_note(const std::string& body) {
  // Takes a body of property lines through the steps in order: read the card, decode its values,
  // then build the contact. Each step works on what the one before left in card, so none can be
  // moved or dropped.
  vcard::CardReader r(vcard::classify);
  vcard::Card card;
  std::size_t used = 0;
  // The body goes in just before END:VCARD with nothing between, so each of its lines must end in
  // a newline; otherwise the end mark would become part of the last property.
  const std::string file = "BEGIN:VCARD\nVERSION:3.0\n" + body + "END:VCARD\n";
  EXPECT_EQ(r.next(file, true, used, &card), csv::Step::Record) << body;
  vcard::ValueText text("UTF-8");
  // decode_values changes the card in place and returns a value only when something went wrong,
  // hence the check that there is none.
  EXPECT_FALSE(vcard::decode_values(card, text).has_value()) << body;
  // Cricket is a category here and Chess is not. From "System Group: My
  // Contacts,starred,Cricket,Chess" the system groups fall away, Cricket is matched to its
  // category, and only "Categories: Chess" is left for the note.
  const std::vector<std::string> categories = {"Unfiled", "Cricket"};
  vcard::CardContact c;
  csv::NoteTally tally;
  vcard::card_contact(card, categories, true, c, tally);
  return std::string(c.texts[kNoteField]);
}

// body holds property lines only, each with its newline; card_note adds the lines around them.
struct CardCase {
  const char* rule;
  std::string body;
  std::string note;
};

TEST(Noise, ACardsNoteLeavesOutWhatAddsNothing) {
  // N gives the family name first, so "Chidi Okafor" in FN matches by its words and not by their
  // order. Each case starts with this line to have a name to be compared with.
  const std::string n = "N:Okafor;Chidi;;;\n";
  // The Android cases show how a label is chosen. A known type gives its own word: relation 14
  // becomes "Spouse". Type 0 takes the user's label, "Godmother"; type 99 is unknown and has no
  // label, so the general "Relation" is used. For another kind the label comes first, as with
  // "Game tag", and without one the part of the kind after the slash, as with "sip".
  const std::vector<CardCase> cases = {
      {"a full name of N's words", n + "FN:Chidi Okafor\n", ""},
      {"... and an e-mail address",
       n + "FN:Chidi Okafor (chidi@example.com)\nEMAIL:chidi@example.com\n", ""},
      {"... but not with a word of its own", n + "FN:Chidi \"Chief\" Okafor\n",
       "Full name: Chidi \"Chief\" Okafor"},
      // Each kind of key or flag that only software reads.
      {"a record's local id", n + "X-IRMC-LUID:000200000016\n", ""},
      {"its uid, revision and producer", n + "UID:9b1c\nREV:2024-01-01\nPRODID:-//x//y\n", ""},
      {"an encryption flag", n + "X-PM-ENCRYPT:true\nX-PM-SIGN:true\nX-PM-SCHEME:pgp-mime\n", ""},
      {"a gender as a number", n + "X-WAB-GENDER:2\n", ""},
      {"a mail program's layout", n + "X-MS-OL-DESIGN:<card/>\nX-MS-OL-DEFAULT-POSTAL-ADDRESS:2\n",
       ""},
      {"a reference that names nothing",
       n + "RELATED:urn:uuid:9b1c8f00-1234-5678-9abc-def012345678\n", ""},
      {"... in any case", n + "RELATED:URN:UUID:9b1c\n", ""},
      {"a reference with a name is kept", n + "RELATED;TYPE=spouse:Ada Okafor urn:uuid:9b1c\n",
       "Related: Ada Okafor urn:uuid:9b1c"},
      {"a related name is kept", n + "RELATED;VALUE=text:Ada Okafor\n", "Related: Ada Okafor"},
      {"system groups are no categories",
       n + "CATEGORIES:System Group: My Contacts,starred,Cricket,Chess\n", "Categories: Chess"},
      // An Android custom value by its data kind (data1, data2 the type,
      // data3 the user's own label).
      {"a nickname", n + "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;Jogi;1;;;;;;;;;;;;;\n",
       "Nickname: Jogi"},
      {"a maiden name",
       n + "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;Eze;3;;;;;;;;;;;;;\n",
       "Maiden name: Eze"},
      {"a relation by its type",
       n + "X-ANDROID-CUSTOM:vnd.android.cursor.item/relation;Ada Okafor;14;;;;;;;;;;;;;\n",
       "Spouse: Ada Okafor"},
      {"... or by its own label",
       n + "X-ANDROID-CUSTOM:vnd.android.cursor.item/relation;Eva;0;Godmother;;;;;;;;;;;;\n",
       "Godmother: Eva"},
      {"... a type past the known ones",
       n + "X-ANDROID-CUSTOM:vnd.android.cursor.item/relation;Eva;99;;;;;;;;;;;;;\n",
       "Relation: Eva"},
      {"an event by its type",
       n + "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;2010-06-12;1;;;;;;;;;;;;;\n",
       "Anniversary: 2010-06-12"},
      {"... the other kind",
       n + "X-ANDROID-CUSTOM:vnd.android.cursor.item/contact_event;2015-01-02;2;;;;;;;;;;;;;\n",
       "Event: 2015-01-02"},
      {"any other kind by its label",
       n + "X-ANDROID-CUSTOM:vnd.com.example.profile;jogi99;;Game tag;;;;;;;;;;;;\n",
       "Game tag: jogi99"},
      {"... or by its kind's name", n + "X-ANDROID-CUSTOM:vnd.android.cursor.item/sip;sip:c@x\n",
       "sip: sip:c@x"},
      {"... and nothing without a value",
       n + "X-ANDROID-CUSTOM:vnd.android.cursor.item/nickname;;1;;;;;;;;;;;;;\n", ""},
  };
  for (const CardCase& c : cases) EXPECT_EQ(card_note(c.body), c.note) << c.rule;
}

// Calls the checks directly, without a record around them, to pin down how texts are cut and
// compared.
TEST(Noise, WordsAreCutAtBlanksAndPunctuation) {
  const std::vector<std::string_view> known = {"Lindqvist", "Anna-Maria", "anna@nordlys.example"};
  // Case is ignored, and the known values are cut as the text is: "Anna-Maria" supplies both anna
  // and maria, and the comma after LINDQVIST is dropped.
  EXPECT_TRUE(csv::name_adds_nothing("LINDQVIST, anna maria", known));
  EXPECT_TRUE(csv::name_adds_nothing("Anna Lindqvist <anna@nordlys.example>", known));
  // A blank text has no words, so none can be missing from the known ones.
  EXPECT_TRUE(csv::name_adds_nothing(" ", known));
  // The name is known but the address is another one, and that is enough to keep the whole text.
  EXPECT_FALSE(csv::name_adds_nothing("Anna Lindqvist <anna@example.com>", known));
  // Words must match whole; the beginning of a known word does not count.
  EXPECT_FALSE(csv::name_adds_nothing("Lindqvis", known));
  // The line break separates parts just as a blank does, and the empty address parts neither add a
  // word nor get in the way.
  EXPECT_TRUE(csv::address_adds_nothing(
      "2 Elm Road\nOslo", std::vector<std::string_view>{"2 Elm Road", "Oslo", "", "", ""}));
  // The prefix alone, with no identifier after it, is not taken for a reference.
  EXPECT_FALSE(csv::bare_reference("urn:uuid:"));
  // The prefix counts only at the start of the text, not somewhere inside a web address.
  EXPECT_FALSE(csv::bare_reference("http://example.com/urn:uuid:1"));
}

// The long values of a run: one past 65535 bytes in a column that feeds
// only the note, or in a type, is read; one in a field's column fails.
struct LongCase {
  // said is looked for anywhere in what the run prints, so an empty one is found in any output and
  // asks nothing of it. note_size is compared only for runs that end with status 0, so the refused
  // cases leave it at its default.
  const char* rule;
  std::string csv;
  std::vector<std::string> options;
  int status;
  std::string said;  // a line it prints
  std::size_t note_size = 0;
};

TEST(Noise, ALongValueOfTheNoteOrATypeIsRead) {
  // 70000 bytes is 4465 over the limit of 65535. The same length is put in a column for the note,
  // in a type and in a name, so only the column's role decides the outcome.
  const std::string long_value(70000, 'w');
  const std::string web = "Last Name,Web Page\nDoe," + long_value + "\n";
  // The one word a type is known by stands after 70000 other letters; the run must still get
  // through the row.
  const std::string type = "Last Name,Phone 1 - Type,Phone 1 - Value\nDoe," +
                           std::string(70000, 'M') + " Mobile,+1 555 0100\n";
  // The long value is in the second line of the file, after the header, which is where the ":2" in
  // the expected message comes from.
  const std::string name = "Last Name,Web Page\n" + long_value + ",x\n";
  const std::vector<LongCase> cases = {
      {"a web page, cut with the note",
       web,
       {"-a"},
       0,
       "csvbook: 1 notes were longer than 65535 bytes and were cut\n",
       65535},
      {"... with -s -h",
       web,
       {"-s", "-h"},
       0,
       "csvbook: 1 notes were longer than 65535 bytes and were cut\n",
       65535},
      {"... with -n, dropped", web, {"-a", "-n"}, 0, "", 0},
      {"a type, read as far as it needs", type, {"-a"}, 0, "", 0},
      {"... with -n", type, {"-a", "-n"}, 0, "", 0},
      {"a family name: a field, refused",
       name,
       {"-a"},
       1,
       "in.csv:2: field longer than 65535 bytes\n"},
      {"... as standard CSV without a header",
       web,
       {"-s"},
       1,
       "in.csv:2: field longer than 65535 bytes\n"},
  };
  for (const LongCase& c : cases) {
    // A new directory for each case, so an archive left by an earlier run cannot be taken for this
    // one's.
    const TempDir dir;
    write_file(dir.path("in.csv"), c.csv);
    std::vector<std::string> args = c.options;
    args.push_back(dir.path("in.csv"));
    args.push_back(dir.path("out.aba"));
    const Result r = run_csvbook(args);
    EXPECT_EQ(r.status, c.status) << c.rule << ": " << r.err;
    const std::string said = r.out + r.err;  // a fault is said on standard output
    EXPECT_NE(said.find(c.said), std::string::npos) << c.rule << ": " << said;
    // A refused run has no archive to look into, so its checks end with the status and the
    // message.
    if (c.status != 0) continue;
    aba_reader::Archive a;
    const std::string bytes = read_file(dir.path("out.aba"));
    // read_archive returns an empty text on success. Both this and the record count are ASSERTs
    // because records[0] is used right after them.
    ASSERT_EQ(aba_reader::read_archive(as_bytes(bytes), a), "") << c.rule;
    ASSERT_EQ(a.records.size(), 1u) << c.rule;
    const std::string& note = aba_reader::contact_text(a.records[0], static_cast<int>(kNoteField));
    // The label "Web Page: " counts towards the limit: 10 bytes of label and 70000 of value make
    // 70010, cut to 65535, which leaves 65525 of the value.
    EXPECT_EQ(note.size(), c.note_size) << c.rule;
    if (c.note_size > 0) {
      // The first 12 bytes are the label and two letters of the value, which shows that the cut
      // takes the end of the note and not its start.
      EXPECT_EQ(note.substr(0, 12), "Web Page: ww") << c.rule;
    }
  }
  // The type's words past the cut are not needed: it is a mobile.
  const TempDir dir;
  // The reverse of the type case above: the known word comes first and the filler after it, so the
  // type can be settled before the limit is reached.
  write_file(dir.path("in.csv"), "Last Name,Phone 1 - Type,Phone 1 - Value\nDoe,Mobile " +
                                     std::string(70000, 'x') + ",+1 555 0100\n");
  // ASSERT, since the dump below reads the archive this run writes.
  ASSERT_EQ(run_csvbook({"-a", dir.path("in.csv"), dir.path("out.aba")}).status, 0);
  const Result dump = run_abadump({dir.path("out.aba")});
  EXPECT_NE(dump.out.find("Mobile"), std::string::npos) << dump.out;
}

}  // namespace
