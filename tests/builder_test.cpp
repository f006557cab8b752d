// The contact builder: what goes to the note and what is left out as said
// already, the order the slots fill in, and one contact giving one record
// whether it comes as a CSV row or as a card.
#include "builder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "aba_reader.hpp"
#include "support.hpp"

namespace {

using contact::Builder;
using contact::Origin;
using contact::PhoneKind;

// An entry's number counts from 1: a record filed under Friends has category 2, and one that
// matches no entry falls back to Unfiled, category 1.
const std::vector<std::string> kCategories = {"Unfiled", "Friends"};

// All that finish writes for one record. The note is read from texts under contact::kNote, the
// category from extras, and the counts of what went to the note from tally.
struct Built {
  contact::Texts texts;
  contact::Extras extras;
  contact::NoteTally tally;
};

// Runs one record through the builder in the order it needs: begin, then the values from feed,
// then finish. The builder is static, so a value that begin failed to clear would show up in a
// later case, while Built is new each time, so its tally counts this one record. With keep_rest
// false nothing goes to the note, as under -n.
Built build(const std::function<void(Builder&)>& feed, bool keep_rest = true) {
  static Builder b;  // reused, as a dialect reuses it record after record
  Built r;
  b.begin(kCategories, keep_rest);
  feed(b);
  b.finish(r.texts, r.extras, r.tally, contact::kWindows1252);
  return r;
}

// Makes the origin of a value: the label its note line starts with, its place among the record's
// values, which sorts the lines, and the index of its source column, which the tally marks.
Origin at(std::string_view label, std::uint32_t order, std::uint32_t source = 0) {
  return {label, order, source};
}

// One rule of the note: the values fed to the builder and the exact text the note must then have,
// line breaks included. An empty note means that every value was placed in a field or left out.
struct NoteCase {
  const char* rule;
  std::function<void(Builder&)> feed;
  std::string note;
};

TEST(Builder, WhatTheNoteHolds) {
  const std::vector<NoteCase> cases = {
      // Near-duplicates of another meaning are kept.
      {"an anniversary on the birthday's date",
       [](Builder& b) {
         b.note("1980-05-01", at("Birthday", 1));
         b.note("1980-05-01", at("Anniversary", 2));
       },
       "Birthday: 1980-05-01\nAnniversary: 1980-05-01"},
      {"a category named like the city",
       [](Builder& b) {
         // Friends is an entry of kCategories and becomes the record's category, so it gets no
         // line. Lyon is noted although the city holds the same text, since a group is not a city.
         b.field(contact::kCity, "Lyon", at("City", 0));
         const std::vector<std::string_view> groups = {"Friends", "Lyon"};
         static std::vector<std::string_view> kept;
         // The list is static so that it outlives the lambda, because finish runs only after feed
         // has returned.
         kept = groups;
         b.groups(kept, at("Categories", 1));
       },
       "Categories: Lyon"},
      {"a nickname like the first name",
       [](Builder& b) {
         b.field(contact::kFirst, "Jo", at("First", 0));
         b.note("Jo", at("Nickname", 1));
       },
       "Nickname: Jo"},
      {"a value under two labels",
       [](Builder& b) {
         b.note("Bob", at("Nickname", 1));
         b.note("Bob", at("Spitzname", 2));
       },
       "Nickname: Bob\nSpitzname: Bob"},
      // The same meaning is said once.
      {"the same label and value",
       [](Builder& b) {
         // The places differ, 1 and 2, but label and value are equal, and that alone makes the
         // second one a repeat.
         b.note("Bob", at("Nickname", 1));
         b.note("Bob", at("Nickname", 2));
       },
       "Nickname: Bob"},
      {"the same field's value",
       [](Builder& b) {
         // The second label is another, yet no line is written: both values are meant for the same
         // field, and the field already says Acme.
         b.field(contact::kCompany, "Acme", at("Company", 0));
         b.field(contact::kCompany, "Acme", at("Firma", 1));
       },
       ""},
      {"... another value of the field is kept",
       [](Builder& b) {
         b.field(contact::kCompany, "Acme", at("Company", 0));
         b.field(contact::kCompany, "Acme GmbH", at("Firma", 1));
       },
       "Firma: Acme GmbH"},
      {"... the lower rank wins, the other goes to the note",
       [](Builder& b) {
         // The last argument is the rank. Acme GmbH comes first with rank 2 and takes the field,
         // then Acme with rank 1 displaces it, and the displaced value is noted under the label it
         // came with, Firma.
         b.field(contact::kCompany, "Acme GmbH", at("Firma", 0), 2);
         b.field(contact::kCompany, "Acme", at("Company", 1), 1);
       },
       "Firma: Acme GmbH"},
      {"a value meant for a field that holds it",
       [](Builder& b) {
         // The third argument of note names the field a value is meant for. Home City is dropped
         // because kCity holds Lyon already; Birthplace names no field, so the same text is kept.
         b.field(contact::kCity, "Lyon", at("City", 0));
         b.note("Lyon", at("Home City", 1), contact::kCity);
         b.note("Lyon", at("Birthplace", 2));
       },
       "Birthplace: Lyon"},
      {"a full name of the names' words only",
       [](Builder& b) {
         // The words Dr., Ann and Lee are each found in the prefix, the first name or the last
         // name, so the full name adds nothing. The prefix itself has no field here and keeps its
         // own line.
         b.field(contact::kName, "Lee", at("N", 0));
         b.field(contact::kFirst, "Ann", at("N", 0));
         b.name_part("Dr.", at("Prefix", 1));
         b.full_name("Dr. Ann Lee", at("Full name", 2));
       },
       "Prefix: Dr."},
      {"... one with a word of its own is kept",
       [](Builder& b) {
         // Lee is known but Annie is not, and one unknown word is enough to keep the whole full
         // name.
         b.field(contact::kName, "Lee", at("N", 0));
         b.field(contact::kFirst, "Ann", at("N", 0));
         b.full_name("Annie Lee", at("Full name", 2));
       },
       "Full name: Annie Lee"},
      {"... a word is whole: Ann is not Anne",
       [](Builder& b) {
         b.field(contact::kName, "Lee", at("N", 0));
         b.field(contact::kFirst, "Anne", at("N", 0));
         b.full_name("Ann Lee", at("Full name", 2));
       },
       "Full name: Ann Lee"},
      {"blanks say nothing", [](Builder& b) { b.note("   ", at("Spaces", 1)); }, ""},
      // The lines stand in the order of their values, whatever order they
      // were handed over in.
      {"in order",
       [](Builder& b) {
         b.note("c", at("C", 3));
         b.note("a", at("A", 1));
         b.note("b", at("B", 2));
       },
       "A: a\nB: b\nC: c"},
      // One line-break style: the note's own, CRLF where it has CRLF.
      {"after a note with CRLF",
       [](Builder& b) {
         // The record's own note comes first, then an empty line, then the labelled lines. Its
         // CRLF is taken over for the empty line and between the added lines too.
         b.field(contact::kNote, "Met in Lyon.\r\nTwice.", at("Notes", 0));
         b.note("x", at("A", 1));
         b.note("y", at("B", 2));
       },
       "Met in Lyon.\r\nTwice.\r\n\r\nA: x\r\nB: y"},
      {"after a note with LF",
       [](Builder& b) {
         b.field(contact::kNote, "Met in Lyon.\nTwice.", at("Notes", 0));
         b.note("x", at("A", 1));
       },
       "Met in Lyon.\nTwice.\n\nA: x"},
      {"... a lone CR is no CRLF",
       [](Builder& b) {
         // Only a CR directly followed by LF counts as CRLF. The CR here is followed by b, so the
         // added lines are parted by LF and the CR itself stays as it was.
         b.field(contact::kNote, "a\rb", at("Notes", 0));
         b.note("x", at("A", 1));
         b.note("y", at("B", 2));
       },
       "a\rb\n\nA: x\nB: y"},
      {"... with no note of its own, LF",
       [](Builder& b) {
         b.note("x", at("A", 1));
         b.note("y", at("B", 2));
       },
       "A: x\nB: y"},
  };
  for (const NoteCase& c : cases) EXPECT_EQ(build(c.feed).texts[contact::kNote], c.note) << c.rule;
}

// Past five, a phone goes to the note under the label that names its kind
// and owner, at its place among the record's values.
TEST(Builder, APhoneInTheNoteIsNamedByItsKind) {
  // Work, mobile, home, the first e-mail and main fill the five slots, which leaves the fax and
  // the second e-mail. The fax is handed over first but has place 5, the e-mail place 3, so the
  // note runs birthday 1, e-mail 3, web 4, fax 5.
  const Built r = build([](Builder& b) {
    b.note("1990-04-01", at("Birthday", 1));
    b.phone({"w", at("Work", 2), PhoneKind::Work});
    b.phone({"m", at("Mobile", 2), PhoneKind::Mobile});
    b.phone({"h", at("Home", 2), PhoneKind::Home});
    b.phone({"e1", at("E-mail", 2), PhoneKind::Email});
    b.phone({"a", at("Main", 2), PhoneKind::Main});
    b.phone({"+234 1 555 0102", at("Work Fax", 5), PhoneKind::Fax});
    b.phone({"jm@example.com", at("E-mail 2", 3), PhoneKind::Email});
    b.note("x", at("Web", 4));
  });
  EXPECT_EQ(r.texts[contact::kPhone1 + 4], "a");
  EXPECT_EQ(r.texts[contact::kNote],
            "Birthday: 1990-04-01\nE-mail 2: jm@example.com\nWeb: x\nWork Fax: +234 1 555 0102");
}

TEST(Builder, CategoriesAndTheTally) {
  // Makes a feed that hands over nothing but these groups, as coming from source 7. The inner
  // lambda holds its own copy of the list, and kept carries it on until finish has run.
  const auto grouped = [](std::vector<std::string_view> groups) {
    return [groups](Builder& b) {
      static std::vector<std::string_view> kept;
      kept = groups;
      b.groups(kept, at("Groups", 1, 7));
    };
  };
  // Friends is the second entry and sets the category; Work, the group after it, can only go to
  // the note.
  Built r = build(grouped({"Friends", "Work"}));
  EXPECT_EQ(r.extras.category, 2u);
  EXPECT_EQ(r.texts[contact::kNote], "Groups: Work");
  // A first group past the run's entries: the first entry, the name noted.
  r = build(grouped({"Golf"}));
  EXPECT_EQ(r.extras.category, 1u);
  EXPECT_EQ(r.texts[contact::kNote], "Groups: Golf");
  EXPECT_EQ(r.tally.values, 1u);
  // The list of columns grows just far enough to hold the highest source noted: source 7 needs
  // indexes 0 to 7, so eight entries, of which the last is set.
  ASSERT_EQ(r.tally.columns.size(), 8u);
  EXPECT_TRUE(r.tally.columns[7]);
  EXPECT_FALSE(r.tally.columns[0]);
  // -n: the category is filed, nothing is noted.
  r = build(grouped({"Golf", "Work"}), false);
  EXPECT_EQ(r.extras.category, 1u);
  EXPECT_EQ(r.texts[contact::kNote], "");
  EXPECT_EQ(r.tally.values, 0u);
  // A note past 65535 bytes is cut, at a character's start, and counted.
  std::string long_value;
  // Each character is two bytes in UTF-8, so the value has 80,000 bytes, and no note can hold all
  // of it.
  for (int i = 0; i < 40000; ++i) long_value += "\xC3\xA9";
  r = build([&](Builder& b) { b.note(long_value, at("Long", 1)); });
  // "Long: " and then two bytes a character: 65535 would cut one in two.
  EXPECT_EQ(r.texts[contact::kNote].size(), contact::kMaxText - 1);
  // The label takes 6 bytes, and 32,764 characters of two bytes bring the note to 65,534. One more
  // would need 65,536. The cut note still counts as one value noted.
  EXPECT_EQ(r.tally.cut, 1u);
  EXPECT_EQ(r.tally.values, 1u);
}

// A dialect's placeholders are never noted; the field still takes one.
TEST(Builder, WhatSaysNothingIsNotNoted) {
  Builder b;
  // The test is given the value and its source, so "0" says nothing when it comes from source 2
  // but is a real value from source 4.
  const contact::SaysNothing none{
      [](const void*, std::string_view v, std::uint32_t source) { return v == "0" && source == 2; },
      nullptr, 1};
  b.begin(kCategories, true, none);
  // The field takes "0" although it says nothing, and keeps it when "1" arrives from another
  // column. That "1" is then a further value of the field and goes to the note as Privat.
  b.field(contact::kPrivate, "0", at("Private", 0, 2));
  b.field(contact::kPrivate, "1", at("Privat", 1, 3));
  b.note("0", at("Flag", 2, 2));
  b.note("0", at("Count", 3, 4));
  contact::Texts out;
  contact::Extras extras;
  contact::NoteTally tally;
  b.finish(out, extras, tally, contact::kWindows1252);
  EXPECT_EQ(out[contact::kPrivate], "0");
  EXPECT_EQ(out[contact::kNote], "Privat: 1\nCount: 0");
}

// One rule of how phones are spread over the five slots. An empty string in slots stands for a
// slot left free, and shown is the number, counted from 1, of the slot the record displays.
struct SlotCase {
  const char* rule;
  std::vector<contact::Phone> phones;
  std::vector<std::string_view> slots;  // the values of slots 1 to 5
  std::vector<std::string_view> left;   // in the order they go to the note
  std::uint8_t shown = 1;
};

// Makes a phone with no label, since these cases compare values only. Slot 0 means that the phone
// has no slot of its own; 1 to 5 ask for that slot.
contact::Phone ph(std::string_view v, PhoneKind k, bool preferred = false, std::uint8_t slot = 0) {
  return {v, {}, k, preferred, true, slot};
}

TEST(Builder, OneOfEachKindFirst) {
  using K = PhoneKind;
  // Phones with a slot of their own are placed first, then the free slots fill in rounds. With w1,
  // w2, w3, e1, e2 and f, the first round takes w1, e1 and f, the second w2 and e2, and w3 is left
  // over. A repeated value is dropped altogether: it takes no slot and is not left for the note
  // either.
  const std::vector<SlotCase> cases = {
      {"the kinds' order: work, mobile, home, e-mail, main, fax, pager, other",
       {ph("o", K::Other), ph("p", K::Pager), ph("f", K::Fax), ph("a", K::Main), ph("e", K::Email),
        ph("h", K::Home), ph("m", K::Mobile), ph("w", K::Work)},
       {"w", "m", "h", "e", "a"},
       {"f", "p", "o"}},
      {"the second of each kind after the first of all",
       {ph("w1", K::Work), ph("w2", K::Work), ph("w3", K::Work), ph("e1", K::Email),
        ph("e2", K::Email), ph("f", K::Fax)},
       {"w1", "e1", "f", "w2", "e2"},
       {"w3"}},
      {"... the third likewise",
       {ph("m1", K::Mobile), ph("m2", K::Mobile), ph("m3", K::Mobile), ph("h1", K::Home)},
       {"m1", "h1", "m2", "m3", ""},
       {}},
      {"a slot of its own first; a value held already is not placed again",
       {ph("w", K::Work), ph("k", K::Other, false, 1), ph("k", K::Mobile), ph("m", K::Mobile)},
       {"k", "w", "m", "", ""},
       {}},
      {"the preferred one is shown where it lands",
       {ph("w", K::Work), ph("m2", K::Mobile, true), ph("h", K::Home)},
       {"w", "m2", "h", "", ""},
       {},
       2},
      {"... the first filled slot if none is",
       {ph("k", K::Other, false, 2), ph("m", K::Mobile)},
       {"m", "k", "", "", ""},
       {},
       1},
      {"... a preferred one in a slot of its own",
       {ph("k", K::Other, true, 3), ph("m", K::Mobile)},
       {"m", "", "k", "", ""},
       {},
       3},
      {"... the first where every phone keeps a slot of its own",
       {ph("k", K::Other, false, 3)},
       {"", "", "k", "", ""},
       {},
       1},
  };
  for (const SlotCase& c : cases) {
    contact::Placed placed;
    std::vector<std::uint64_t> order;
    std::vector<std::uint32_t> left;
    contact::place_phones(c.phones, placed, order, left);
    std::vector<std::string_view> slots;
    // The slots hold indexes into the case's phones, not values. kEmpty is no index and must be
    // tested for before the lookup.
    for (std::uint32_t i : placed.phone)
      slots.push_back(i == contact::Placed::kEmpty ? std::string_view() : c.phones[i].value);
    EXPECT_EQ(slots, c.slots) << c.rule;
    std::vector<std::string_view> noted;
    for (std::uint32_t i : left) noted.push_back(c.phones[i].value);
    EXPECT_EQ(noted, c.left) << c.rule;
    contact::Extras extras;
    // label_slots works on what place_phones has decided, so it has to come second; it is what
    // sets the shown slot.
    contact::label_slots(c.phones, placed, extras);
    EXPECT_EQ(extras.shown, c.shown) << c.rule;
  }
}

// ---- Through the program: the fixtures, and CSV against cards.

struct Converted {
  // The archive is for checks on single fields, the bytes are for comparing two whole files.
  aba_reader::Archive archive;
  std::string bytes;
};

// Runs the program on the file at the path input and reads its archive back while the temporary
// directory is still in scope. The checks are EXPECT because ASSERT cannot stand in a function
// that returns a value; a failed run therefore still returns, and callers check the number of
// records before they use one.
Converted convert(const std::vector<std::string>& options, const std::string& input) {
  const support::TempDir dir;
  std::vector<std::string> args = options;
  args.push_back(input);
  args.push_back(dir.path("out.aba"));
  const support::Result r = support::run_csvbook(args);
  EXPECT_EQ(r.status, 0) << input << ": " << r.out;
  Converted c;
  c.bytes = support::read_file(dir.path("out.aba"));
  EXPECT_EQ(aba_reader::read_archive(support::as_bytes(c.bytes), c.archive), "") << input;
  return c;
}

// The texts of the five phone slots, which contact_text numbers 5 to 9. A free slot gives an empty
// string, so the result has five entries whatever the record holds.
std::vector<std::string> phones_of(const std::vector<aba_reader::Field>& rec) {
  std::vector<std::string> out;
  for (int k = 5; k <= 9; ++k) out.push_back(aba_reader::contact_text(rec, k));
  return out;
}

std::vector<std::uint32_t> labels_of(const std::vector<aba_reader::Field>& rec) {
  std::vector<std::uint32_t> out;
  // The labels stand at every second position of the record, from 7 for the first slot to 15 for
  // the fifth. These are positions in rec, not the numbers contact_text takes, where 15 is the
  // note.
  for (std::size_t s = 0; s < 5; ++s) out.push_back(rec[7 + 2 * s].value);
  return out;
}

// Every phone column of the German desktop program's header, each with a
// value of its own: one of each kind fills the slots, the rest go to the
// note under their names.
TEST(BuilderFixtures, TheGermanHeadersPhones) {
  std::ifstream in(std::string(CSVBOOK_SOURCE_DIR) + "/tests/headers/outlook-de.txt");
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  // The columns that get a value, looked up by name; the header's other columns stay empty in the
  // row.
  const std::vector<std::pair<std::string, std::string>> filled = {
      {"Nachname", "Müller"},
      {"Fax geschäftlich", "f-work"},
      {"Telefon geschäftlich", "w1"},
      {"Telefon geschäftlich 2", "w2"},
      {"Telefon privat", "h1"},
      {"Telefon privat 2", "h2"},
      {"Mobiltelefon", "m1"},
      {"Pager", "p"},
      {"E-Mail-Adresse", "e1@example.de"},
      {"E-Mail 2: Adresse", "e2@example.de"},
  };
  std::string header, row;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Names are quoted, so one with a comma stays one column. The values in the row are not, so
    // those in filled must hold no comma, quote or line break.
    header += (i ? "," : "") + std::string("\"") + names[i] + "\"";
    std::string value;
    for (const auto& [name, v] : filled)
      if (name == names[i]) value = v;
    row += (i ? "," : "") + value;
  }
  const support::TempDir dir;
  support::write_file(dir.path("de.csv"), header + "\r\n" + row + "\r\n");
  const Converted c = convert({"-s", "-h", "-e", "UTF-8"}, dir.path("de.csv"));
  ASSERT_EQ(c.archive.records.size(), 1u);
  const auto& rec = c.archive.records[0];
  // The fax column comes before the phones in the list above but gets the last slot, because kinds
  // decide and not columns. It gets one at all because no main number is given, which would go
  // ahead of it.
  EXPECT_EQ(phones_of(rec),
            (std::vector<std::string>{"w1", "m1", "h1", "e1@example.de", "f-work"}));
  using L = contact::Label;
  EXPECT_EQ(labels_of(rec),
            (std::vector<std::uint32_t>{L::Work, L::Mobile, L::Home, L::Email, L::Fax}));
  // The second of each kind, then the pager, in header order, each under
  // its kind and owner.
  EXPECT_EQ(aba_reader::contact_text(rec, 15),
            "Telefon gesch\xE4"
            "ftlich 2: w2\nTelefon privat 2: h2\nPager: p\n"
            "E-Mail 2: e2@example.de");
}

// The web-mail export: its fax has a slot, its second e-mail goes to the
// note under its own name.
TEST(BuilderFixtures, TheWebmailExportsPhones) {
  const Converted c = convert({"-s", "-h", "-e", "UTF-8"},
                              std::string(CSVBOOK_SOURCE_DIR) + "/examples/exports/webmail.csv");
  ASSERT_GE(c.archive.records.size(), 1u);
  const auto& rec = c.archive.records[0];
  EXPECT_EQ(phones_of(rec),
            (std::vector<std::string>{"+34 91 555 0102", "+34 600 555 010", "+34 91 555 0101",
                                      "maria.garcia@example.es", "+34 91 555 0103"}));
  // The line breaks on both sides make this a match of a whole line, so a longer label or value
  // would not pass.
  EXPECT_NE(aba_reader::contact_text(rec, 15).find("\nAlternate Email 1: pepa@example.com\n"),
            std::string::npos);
}

// One contact, as a CSV row under a header and as a card: the same record.
struct BothWays {
  // The same contact written twice. The header and the row must name what the card's properties
  // name, in an order that gives the note lines the same sequence.
  const char* rule;
  std::string header, row;  // the CSV
  std::string card;         // the card's properties, between BEGIN and END
};

TEST(BuilderFixtures, CsvAndCardsGiveTheSameRecord) {
  const std::vector<BothWays> cases = {
      {"a full name of the names' words is no line", "First Name,Last Name,Full name",
       "Ann,Lee,Ann Lee", "N:Lee;Ann;;;\nFN:Ann Lee\n"},
      {"... one with a word of its own is", "First Name,Last Name,Full name", "Ann,Lee,Annie Lee",
       "N:Lee;Ann;;;\nFN:Annie Lee\n"},
      {"a full name alone is the name", "Full name,Company", "Ann Lee,Acme",
       "FN:Ann Lee\nORG:Acme\n"},
      {"a company alone", "Company,Job Title", "Acme Shipping,Desk",
       "KIND:org\nFN:Acme Shipping\nORG:Acme Shipping\nTITLE:Desk\n"},
      {"the phones one of each kind first, the pager to the note",
       "Last Name,Pager,Business Phone,Mobile Phone,Home Phone,E-mail Address,Business Fax",
       "Lee,p,w,m,h,e@x.example,f",
       "N:Lee;;;;\nTEL;TYPE=PAGER:p\nTEL;TYPE=WORK:w\nTEL;TYPE=CELL:m\nTEL;TYPE=HOME:h\n"
       "EMAIL:e@x.example\nTEL;TYPE=WORK,FAX:f\n"},
      {"the address, the category and a group named like the city",
       "Last Name,Business Street,Business City,Business Postal Code,Business Country/Region,"
       "Categories",
       "Lee,1 Quai,Lyon,69001,France,\"Friends;Lyon\"",
       "N:Lee;;;;\nADR;TYPE=WORK:;;1 Quai;Lyon;;69001;France\nCATEGORIES:Friends,Lyon\n"},
      {"the note, a birthday, custom fields", "Last Name,Notes,Birthday,User 1,User 2",
       "Lee,Met in Lyon.,1980-05-01,a,b",
       "N:Lee;;;;\nNOTE:Met in Lyon.\nBDAY:1980-05-01\nX-CUSTOM1:a\nX-CUSTOM2:b\n"},
  };
  for (const BothWays& c : cases) {
    const support::TempDir dir;
    support::write_file(dir.path("c.csv"), c.header + "\n" + c.row + "\n");
    support::write_file(dir.path("c.vcf"), "BEGIN:VCARD\nVERSION:3.0\n" + c.card + "END:VCARD\n");
    // Both runs get the same -c, so that the category lists in the two archives are equal and only
    // the records could make them differ.
    const Converted csv = convert({"-s", "-h", "-c", "Friends"}, dir.path("c.csv"));
    const Converted card = convert({"-V", "-c", "Friends"}, dir.path("c.vcf"));
    ASSERT_EQ(csv.archive.records.size(), 1u) << c.rule;
    // Comparing whole files covers slots, labels, category and note at once, without naming the
    // fields.
    EXPECT_TRUE(support::same_bytes(card.bytes, csv.bytes)) << c.rule;
    // Two empty records would be equal as well. Joining the 20 texts with a bar after each gives
    // exactly 20 bars for an empty record, so anything else shows that the contact did arrive.
    std::ostringstream record;
    for (int k = 1; k <= 20; ++k)
      record << aba_reader::contact_text(card.archive.records[0], k) << '|';
    EXPECT_NE(record.str(), std::string(20, '|')) << c.rule;
  }
}

}  // namespace
