// The content lines of vCard: unfolding, properties and their parameters,
// and the decoding of values.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vcard/reader.hpp"

namespace {

using namespace vcard;

// Every content line of a card's body, as "LINE:NAME:VALUE" (values of
// quoted-printable decoded), fed whole and a byte at a time.
std::vector<std::string> lines_of(std::string_view body, CardReader::Classify classify = nullptr) {
  const std::string file = "BEGIN:VCARD\n" + std::string(body) + "\nEND:VCARD\n";
  std::vector<std::string> first;
  for (const std::size_t piece : {file.size(), std::size_t{1}}) {
    CardReader r(classify);
    std::vector<std::string> out;
    std::string pending;
    std::size_t fed = 0;
    Card card;
    for (bool done = false; !done;) {
      const std::size_t n = std::min(piece, file.size() - fed);
      pending.append(file.substr(fed, n));
      fed += n;
      std::size_t used = 0;
      const csv::Step step = r.next(pending, fed == file.size(), used, &card);
      pending.erase(0, used);
      if (step == csv::Step::Error) out.push_back("error on line " + std::to_string(r.error_line));
      done = step == csv::Step::Record || step == csv::Step::Error || step == csv::Step::End;
    }
    for (const Property& p : card.taken())
      out.push_back(std::to_string(p.line) + ":" + p.name + ":" + p.value);
    if (piece != file.size()) {
      EXPECT_EQ(out, first) << "a byte at a time: " << body.substr(0, 80);
    }
    first = out;
  }
  return first;
}

CardReader::Kind photos(std::string_view name) { return {1, name == "PHOTO"}; }

TEST(VCardLines, Unfolding) {
  struct Case {
    std::string body;
    std::vector<std::string> lines;
  };
  const std::string long_value(kMaxContentLine, 'x');
  const std::vector<Case> cases = {
      {"FN:Ann\r\nN:Lee;Ann\r", {"2:FN:Ann", "3:N:Lee;Ann"}},
      {"A:1\nB:2\rC:3\r\nD:4", {"2:A:1", "3:B:2", "4:C:3", "5:D:4"}},
      // A break and one blank continue the line; a second blank is text.
      {"NOTE:ab\r\n cd\r\n\t ef\r\nX:y", {"2:NOTE:abcd ef", "5:X:y"}},
      {"NOTE:ab\n cd\rX:y", {"2:NOTE:abcd", "4:X:y"}},
      {"NO\r\n TE:a\r\n b", {"2:NOTE:ab"}},
      // 2.1's soft line break goes on on the next line only for quoted-printable.
      {"NOTE;ENCODING=QUOTED-PRINTABLE:ab=\r\ncd\r\nX:y", {"2:NOTE:abcd", "4:X:y"}},
      {"NOTE;quoted-printable:a=\nb=\n c\nX:y", {"2:NOTE:ab c", "5:X:y"}},
      {"NOTE;ENCODING=QUOTED-PRINTABLE:=C3=\n=A9", {"2:NOTE:\xC3\xA9"}},
      {"NOTE:ab=\r\ncd", {"2:NOTE:ab="}},
      {"\r\n\r\nA:b", {"4:A:b"}},
      // A line with no colon, or no name, is passed over.
      {"no colon\n:no name\nA:b", {"4:A:b"}},
      // A property passed over by name is not kept, however long.
      {"PHOTO;ENCODING=b:" + long_value + "\n " + long_value + "\nA:b", {"4:A:b"}},
      {"PHO\n TO:abc\nA:b", {"4:A:b"}},
      {"NOTE:" + long_value, {"error on line 2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.body, photos), c.lines) << c.body.substr(0, 80);
}

std::string shown(const Property& p) {
  std::string s = p.group + "|" + p.name;
  for (const Param& param : p.params) {
    s += ";" + param.name + "=";
    for (std::size_t i = 0; i < param.values.size(); ++i) s += (i ? "," : "") + param.values[i];
  }
  return s + ":" + p.value;
}

TEST(VCardLines, PropertiesAndParameters) {
  struct Case {
    std::string line;
    std::string property;  // "" for none
  };
  const std::vector<Case> cases = {
      {"FN:Ann Lee", "|FN:Ann Lee"},
      {"fn:Ann", "|FN:Ann"},
      {"item1.TEL;type=CELL:+1 555", "item1|TEL;TYPE=CELL:+1 555"},
      {"TEL;TYPE=work,voice;TYPE=pref:1", "|TEL;TYPE=work,voice;TYPE=pref:1"},
      {"TEL;TYPE=\"work,voice\":1", "|TEL;TYPE=work,voice:1"},
      {"TEL;WORK;FAX:1", "|TEL;=WORK;=FAX:1"},
      {"NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=A9",
       "|NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C3=A9"},
      {"X-A;LABEL=\"a:b;c\":v", "|X-A;LABEL=a:b;c:v"},
      {"URL:http://x.org/a:b", "|URL:http://x.org/a:b"},
      {"ADR;TYPE=home:;;Main St 1;Town;;123;Land", "|ADR;TYPE=home:;;Main St 1;Town;;123;Land"},
      {"no colon here", ""},
      {":no name", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::optional<Property> p = parse_property(c.line);
    EXPECT_EQ(p ? shown(*p) : "", c.property) << c.line;
  }
  const Property tel = *parse_property("TEL;TYPE=work,VOICE;type=Cell:1");
  EXPECT_TRUE(has_type(tel, "WORK"));
  EXPECT_TRUE(has_type(tel, "CELL"));
  EXPECT_TRUE(has_type(tel, "VOICE"));
  EXPECT_FALSE(has_type(tel, "FAX"));
  EXPECT_TRUE(has_type(*parse_property("TEL;WORK;FAX:1"), "FAX"));
  EXPECT_FALSE(has_type(*parse_property("TEL;X-TYPE=FAX:1"), "FAX"));
  EXPECT_EQ(param(*parse_property("N;CHARSET=ISO-8859-1:a"), "CHARSET"), "ISO-8859-1");
  EXPECT_FALSE(param(*parse_property("N:a"), "CHARSET").has_value());
  for (const char* qp :
       {"N;ENCODING=QUOTED-PRINTABLE:a", "N;encoding=quoted-printable:a", "N;QUOTED-PRINTABLE:a"})
    EXPECT_TRUE(is_quoted_printable(*parse_property(qp))) << qp;
  EXPECT_FALSE(is_quoted_printable(*parse_property("N;ENCODING=8BIT:a")));
  for (const char* b64 :
       {"PHOTO;ENCODING=b;TYPE=JPEG:AAA", "PHOTO;ENCODING=BASE64:AAA", "PHOTO;BASE64:AAA"})
    EXPECT_TRUE(is_base64(*parse_property(b64))) << b64;
}

TEST(VCardValues, QuotedPrintable) {
  struct Case {
    std::string text;
    bool ok;
    std::string decoded;
  };
  const std::vector<Case> cases = {
      {"=C3=A9t=C3=A9", true, "\xC3\xA9t\xC3\xA9"},
      {"=c3=a9", true, "\xC3\xA9"},
      {"a=\r\nb", true, "ab"},
      {"a=\nb=\rc", true, "abc"},
      {"a=", true, "a"},
      {"=0D=0A", true, "\r\n"},
      {"a=4", false, ""},
      {"=G1", false, ""},
      {"a = b", false, ""},
      {"plain", true, "plain"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(decode_quoted_printable(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.decoded) << c.text;
    }
  }
}

TEST(VCardValues, EscapesAndStructuredValues) {
  EXPECT_EQ(unescape("a\\nb\\Nc"), "a\nb\nc");
  EXPECT_EQ(unescape("a\\,b\\;c\\\\d\\:e"), "a,b;c\\d:e");
  EXPECT_EQ(unescape("a\\tb\\"), "a\\tb\\");
  EXPECT_EQ(split_structured("Lee;Ann;;Dr.;"),
            (std::vector<std::string>{"Lee", "Ann", "", "Dr.", ""}));
  EXPECT_EQ(split_structured("a\\;b;c\\\\;d"), (std::vector<std::string>{"a;b", "c\\", "d"}));
  EXPECT_EQ(split_structured(""), (std::vector<std::string>{""}));
  // A backslash at the end escapes nothing, and stays, as in any text.
  EXPECT_EQ(split_structured("Acme;Sales\\"), (std::vector<std::string>{"Acme", "Sales\\"}));
  EXPECT_EQ(split_structured("\\"), (std::vector<std::string>{"\\"}));
  EXPECT_EQ(split_structured("a\\;"), (std::vector<std::string>{"a;"}));
  EXPECT_EQ(split_structured(";;Main St\\, 1\\nFloor 2;Town"),
            (std::vector<std::string>{"", "", "Main St, 1\nFloor 2", "Town"}));
}

}  // namespace

namespace {

// What a reader makes of a file fed in pieces of at most `piece` bytes, as
// a run's refills cut it: each card as "LINE:NAMES" (its properties' names
// and decoded values), then "end" or the error and its line.
std::vector<std::string> cards_of(std::string_view file, std::size_t piece) {
  CardReader r;
  std::vector<std::string> out;
  std::string pending;
  std::size_t fed = 0;
  for (;;) {
    const std::size_t n = std::min(piece, file.size() - fed);
    pending.append(file.substr(fed, n));
    fed += n;
    const bool eof = fed == file.size();
    for (;;) {
      Card card;
      std::size_t used = 0;
      const csv::Step step = r.next(pending, eof, used, &card);
      pending.erase(0, used);
      if (step == csv::Step::Record) {
        std::string s = std::to_string(card.line) + ":";
        for (const Property& p : card.properties) s += p.name + "=" + p.value + " ";
        out.push_back(s);
        continue;
      }
      if (step == csv::Step::End) return out.push_back("end"), out;
      if (step == csv::Step::Error) {
        out.push_back("error " + std::to_string(static_cast<int>(r.error)) + " on line " +
                      std::to_string(r.error_line));
        return out;
      }
      break;  // More
    }
    if (eof) return out.push_back("more at the end"), out;
  }
}

TEST(VCardCards, CardsAndTheirFaults) {
  const auto err = [](error::Kind e, int line) {
    return "error " + std::to_string(static_cast<int>(e)) + " on line " + std::to_string(line);
  };
  struct Case {
    std::string file;
    std::vector<std::string> cards;
  };
  const std::vector<Case> cases = {
      {"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n", {"1:VERSION=3.0 FN=Ann ", "end"}},
      {"begin:vcard\nFN:A\nend:vcard\n\nBEGIN:VCARD\nFN:B\r\n  c\nEND:VCARD",
       {"1:FN=A ", "5:FN=B c ", "end"}},
      {"\xEF\xBB\xBF", {"end"}},
      {"\xEF\xBB\xBF"
       "BEGIN:VCARD\nFN:A\nEND:VCARD\n",
       {"1:FN=A ", "end"}},
      // Half a mark is text: the card is not begun, and its end stands alone.
      {"\xEF\xBB"
       "BEGIN:VCARD\nFN:A\nEND:VCARD\n",
       {err(error::Kind::EndOutsideCard, 3)}},
      {"", {"end"}},
      {"BEGIN:VCARD\nNOTE;ENCODING=QUOTED-PRINTABLE:caf=C3=A9=\n ok=\nyes\nEND:VCARD\n",
       {"1:NOTE=caf\xC3\xA9 okyes ", "end"}},
      {"BEGIN:VCARD\nFN:A\n", {err(error::Kind::CardNotEnded, 1)}},
      {"BEGIN:VCARD\nFN:A\nEND:VCARD\nEND:VCARD\n",
       {"1:FN=A ", err(error::Kind::EndOutsideCard, 4)}},
      {"BEGIN:VCARD\nFN:A\nNOTE;QUOTED-PRINTABLE:a=ZZ\nEND:VCARD\n",
       {err(error::Kind::BadQuotedPrintable, 3)}},
      {"BEGIN:VCARD\nno colon\nFN:A\nEND:VCARD\nstray\n", {"1:FN=A ", "end"}},
      {"BEGIN:VCARD\rFN:A\rEND:VCARD\rBEGIN:VCARD\rFN:B\rEND:VCARD", {"1:FN=A ", "4:FN=B ", "end"}},
  };
  for (const Case& c : cases)
    for (std::size_t piece : {c.file.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{7}})
      EXPECT_EQ(cards_of(c.file, piece), c.cards) << piece << ": " << c.file;
}

}  // namespace

#include "aba_reader.hpp"
#include "memory_run.hpp"
#include "support.hpp"
#include "vcard/fields.hpp"

namespace {

// The contact of one card's body (its lines, each ending in "\n"), as
// "FIELD=TEXT" for the fields that are not empty, then the labels, the
// shown slot and the category entry, among the run's categories
// (Unfiled, Friends).
// `c` may have mapped other cards before.
std::string contact_of(const std::string& body, CardContact& c, bool keep_rest = true) {
  CardReader r(classify);
  Card card;
  std::size_t used = 0;
  const std::string file = "BEGIN:VCARD\n" + body + "END:VCARD\n";
  EXPECT_EQ(r.next(file, true, used, &card), csv::Step::Record) << body;
  ValueText text("UTF-8");
  EXPECT_FALSE(decode_values(card, text).has_value()) << body;
  const std::vector<std::string> categories = {"Unfiled", "Friends"};
  csv::NoteTally tally;
  card_contact(card, categories, keep_rest, c, tally);
  std::string s;
  for (int k = 1; k <= contact::kFields; ++k)
    if (!c.texts[static_cast<std::size_t>(k)].empty())
      s += std::string(contact::keyword(k)) + "=" +
           std::string(c.texts[static_cast<std::size_t>(k)]) + " ";
  for (std::uint8_t l : c.extras.labels) s += std::string(contact::kLabelNames[l]) + ",";
  return s + std::to_string(c.extras.shown) + " " + std::to_string(c.extras.category);
}

std::string contact_of(const std::string& body, bool keep_rest = true) {
  CardContact c;
  return contact_of(body, c, keep_rest);
}

const std::string kPlain = "Work,Home,Fax,Other,E-mail,1 1";

struct Mapping {
  std::string body;
  std::string contact;
};

void expect_mappings(const std::vector<Mapping>& cases) {
  for (const Mapping& m : cases) EXPECT_EQ(contact_of(m.body), m.contact) << m.body;
}

TEST(VCardMapping, Names) {
  expect_mappings({
      {"N:Lee;Ann;;;\n", "name=Lee first=Ann " + kPlain},
      // Additional names, prefixes and suffixes go to the note.
      {"N:Lee;Ann;Marie;Dr.;Jr.\n",
       "name=Lee first=Ann note=Middle name: Marie\nPrefix: Dr.\nSuffix: Jr. " + kPlain},
      // FN is the name only where N gives none; a word of its own is kept.
      {"FN:Acme Shipping\n", "name=Acme Shipping " + kPlain},
      {"N:;;;;\nFN:Acme Shipping\n", "name=Acme Shipping " + kPlain},
      {"N:Lee;Ann;;Dr.;\nFN:Dr. Ann Lee\n", "name=Lee first=Ann note=Prefix: Dr. " + kPlain},
      {"N:Lee, Jr.;Ann;;;\nFN:Ann Lee, Jr.\n", "name=Lee, Jr. first=Ann " + kPlain},
      {"N:Lee;Ann;;;\nFN:Annie Lee\n", "name=Lee first=Ann note=Full name: Annie Lee " + kPlain},
      // Wherever FN stands, and of several, those that say more than N.
      {"FN:Ann Lee\nN:Lee;Ann;;;\n", "name=Lee first=Ann " + kPlain},
      {"FN:Ann Lee\nFN:Annie Lee\nN:Lee;Ann;;;\nFN:Lee Ann\n",
       "name=Lee first=Ann note=Full name: Annie Lee " + kPlain},
      {"N:Lee;Ann;;;\nFN:Ann Lee, PhD\nFN:Ann Lee\n",
       "name=Lee first=Ann note=Full name: Ann Lee, PhD " + kPlain},
      {"N:Lee;Ann;;;\nFN:Ann B\nFN:Ann Lee\nFN:Ann C\n",
       "name=Lee first=Ann note=Full name: Ann C\nFull name: Ann B " + kPlain},
      {"N:Lee;Ann;;;\nFN:Ann Lee\nFN:Ann B\nFN:Ann C\nFN:Ann D\n",
       "name=Lee first=Ann note=Full name: Ann B\nFull name: Ann C\nFull name: Ann D " + kPlain},
      {"N:Lee;Ann;;;\nFN:\nFN:Ann B\nFN:Ann Lee\nFN:Ann C\nFN:Ann D\n",
       "name=Lee first=Ann note=Full name: Ann C\nFull name: Ann D\nFull name: Ann B " + kPlain},
      {"N:Lee;Ann;;;\nFN:Ann B\nFN:Ann C\nFN:Ann D\n",
       "name=Lee first=Ann note=Full name: Ann C\nFull name: Ann D\nFull name: Ann B " + kPlain},
      {"N:Lee;;;;\nFN: Lee\nFN:Lee\n", "name=Lee " + kPlain},
      {"N:;Ann;;;\nFN:Ann \nFN:Ann Lee\n", "first=Ann note=Full name: Ann Lee " + kPlain},
      {"N:Lee\\;Kim;Ann\\, B;;;\n", "name=Lee;Kim first=Ann, B " + kPlain},
      // The first N and the first ORG give the fields, the others go to the note.
      {"N:Smith;John;;;\nN:Doe;Jane;;;\nORG:Acme;Sales\nORG:Globex\n",
       "name=Smith first=John company=Acme note=Department: Sales\nName: Doe, Jane\nCompany: "
       "Globex " +
           kPlain},
  });
}

TEST(VCardMapping, CompanyTitleNoteAndTheRest) {
  expect_mappings({
      {"ORG:Acme;Sales;West\n", "company=Acme note=Department: Sales, West " + kPlain},
      // A backslash that ends a value escapes nothing: no unit is lost.
      {"ORG:Acme;Sales\\\n", "company=Acme note=Department: Sales\\ " + kPlain},
      {"N:Lee;Ann\\\n", "name=Lee first=Ann\\ " + kPlain},
      {"ORG:Acme;\nTITLE:Boss\nROLE:Buyer\n", "title=Boss company=Acme note=Role: Buyer " + kPlain},
      {"NOTE:a\\nb\\, c\\\\\n", "note=a\nb, c\\ " + kPlain},
      // The note first, then the rest in card order, each under its label.
      {"BDAY:1980-05-01\nNOTE:hi\nURL:http://x.example\nX-FOO:bar\n",
       "note=hi\n\nBirthday: 1980-05-01\nWeb page: http://x.example\nX-FOO: bar " + kPlain},
      // An item group's label names the rest of its group.
      {"item1.URL:http://x.example\nitem1.X-ABLabel:_$!<HomePage>!$_\nitem2.X-ABDATE:2001-02-03\n"
       "item2.X-ABLabel:Wedding\n",
       "note=HomePage: http://x.example\nWedding: 2001-02-03 " + kPlain},
      // Machines' properties are passed over; a second NOTE goes to the note.
      {"UID:1\nREV:2\nPRODID:x\nVERSION:3.0\nX-ABUID:4\nNOTE:a\nNOTE:b\n",
       "note=a\n\nNote: b " + kPlain},
      {"CLASS:PRIVATE\n", "private=1 " + kPlain},
      {"CLASS:confidential\n", "private=1 " + kPlain},
      {"CLASS:PUBLIC\n", kPlain},
      {"X-CSVBOOK-CUSTOM1:a\nX-CSVBOOK-CUSTOM4:d\\;e\n", "custom1=a custom4=d;e " + kPlain},
  });
  // Without the rest (-n), the note holds NOTE alone.
  EXPECT_EQ(contact_of("NOTE:hi\nBDAY:1980-05-01\nN:Lee;Ann;B;;\n", false),
            "name=Lee first=Ann note=hi " + kPlain);
}

// What abadump's cards put back: X-CSVBOOK-BYTES, entries of a count of the
// value's bytes as written and the bytes in hex, or the value as it is where
// they do not fit; an FN of X-CSVBOOK-NAME=NONE gives no name.
TEST(VCardMapping, AbadumpsOwnEscapes) {
  expect_mappings({
      {"NOTE;X-CSVBOOK-BYTES=1-0D:a\\nb\n", "note=a\r\nb " + kPlain},
      {"NOTE;x-csvbook-bytes=2-0d:ab\n", "note=ab\r " + kPlain},
      {"NOTE;X-CSVBOOK-BYTES=0-0D0D,1-81:ab\n",
       "note=\r\ra\x81"
       "b " +
           kPlain},
      // The count is of the value as written: escapes count two.
      {"NOTE;X-CSVBOOK-BYTES=4-07:\\\\\\,b\n",
       "note=\\,\x07"
       "b " +
           kPlain},
      {"N;X-CSVBOOK-BYTES=2-0D7F,0-9D:A;b;;;\n",
       "name=A first=\r\x7F\x9D"
       "b " +
           kPlain},
      // Entries that do not fit the value leave it as written.
      {"NOTE;X-CSVBOOK-BYTES=3-0D:ab\n", "note=ab " + kPlain},
      {"NOTE;X-CSVBOOK-BYTES=1-0D,2-0D:ab\n", "note=ab " + kPlain},
      {"NOTE;X-CSVBOOK-BYTES=1-0:ab\n", "note=ab " + kPlain},
      {"NOTE;X-CSVBOOK-BYTES=1-0G:ab\n", "note=ab " + kPlain},
      {"NOTE;X-CSVBOOK-BYTES=-0D:ab\n", "note=ab " + kPlain},
      {"NOTE;X-CSVBOOK-BYTES=1:ab\n", "note=ab " + kPlain},
      {"NOTE;X-CSVBOOK-BYTES=x-0D:ab\n", "note=ab " + kPlain},
      {"NOTE;X-CSVBOOK-BYTES=99999999999999999999999-0D:ab\n", "note=ab " + kPlain},
      {"N:;;;;\nFN;X-CSVBOOK-NAME=NONE:Acme\nORG:Acme\n", "company=Acme " + kPlain},
      {"N:;;;;\nFN;X-CSVBOOK-NAME=NONE:e@x\nEMAIL:e@x\n",
       "phone1=e@x E-mail,Home,Fax,Other,E-mail,1 1"},
      {"FN;X-CSVBOOK-NAME=other:Ann\n", "name=Ann " + kPlain},
      {"NOTE;X-CSVBOOK-NAME=NONE:hi\n", "note=hi " + kPlain},
  });
}

TEST(VCardMapping, PhonesByTheirTypes) {
  expect_mappings({
      // The kind is the first of CELL, FAX, PAGER, WORK, HOME, MAIN its types name.
      {"TEL;TYPE=WORK,CELL:1\n", "phone1=1 Mobile,Home,Fax,Other,E-mail,1 1"},
      {"TEL;HOME;FAX:1\n", "phone1=1 Fax,Home,Fax,Other,E-mail,1 1"},
      {"TEL;TYPE=pager:1\n", "phone1=1 Pager,Home,Fax,Other,E-mail,1 1"},
      {"TEL;TYPE=HOME;TYPE=VOICE:1\n", "phone1=1 Home,Home,Fax,Other,E-mail,1 1"},
      {"TEL;TYPE=main:1\n", "phone1=1 Main,Home,Fax,Other,E-mail,1 1"},
      {"TEL;TYPE=VOICE,MSG:1\n", "phone1=1 Other,Home,Fax,Other,E-mail,1 1"},
      {"TEL;TYPE=\"cell,voice\";VALUE=uri:tel:+1-555\n",
       "phone1=+1-555 Mobile,Home,Fax,Other,E-mail,1 1"},
      {"EMAIL;TYPE=WORK:a@b\n", "phone1=a@b E-mail,Home,Fax,Other,E-mail,1 1"},
      // One of each kind first, then the second of each, in card order within
      // a kind; PREF says the shown one.
      {"TEL;HOME:h\nTEL;CELL:m1\nEMAIL:e\nTEL;WORK:w\nTEL;CELL;PREF:m2\n",
       "phone1=w phone2=m1 phone3=h phone4=e phone5=m2 Work,Mobile,Home,E-mail,Mobile,5 1"},
      {"TEL;TYPE=WORK;PREF=1:w\nTEL;CELL:m\n",
       "phone1=w phone2=m Work,Mobile,Fax,Other,E-mail,1 1"},
      // A label that names no kind leaves it Other; past five, to the note.
      {"item1.TEL:o\nitem1.X-ABLabel:Lab\nTEL:o2\nTEL;WORK:w\nTEL;WORK:w2\nTEL;WORK:w3\nTEL;CELL:"
       "m\n",
       "phone1=w phone2=m phone3=o phone4=w2 phone5=o2 note=Work: w3 "
       "Work,Mobile,Other,Work,Other,1 1"},
      {"TEL;WORK:1\nTEL;WORK:2\nTEL;WORK:3\nTEL;WORK:4\nTEL;WORK:5\nitem1.TEL:6\n"
       "item1.X-ABLabel:Lab\n",
       "phone1=1 phone2=6 phone3=2 phone4=3 phone5=4 note=Work: 5 Work,Other,Work,Work,Work,1 1"},
      {"TEL;WORK:1\nTEL;WORK:2\nTEL;WORK:3\nTEL;WORK:4\nTEL;WORK:5\nitem1.TEL:6\n"
       "item1.X-ABLabel:Lab\nTEL;CELL:7\n",
       "phone1=1 phone2=7 phone3=6 phone4=2 phone5=3 note=Work: 4\nWork: 5 "
       "Work,Mobile,Other,Work,Work,1 1"},
      // In the note, a phone is named by its kind and its owner, in card order.
      {"TEL;WORK:1\nTEL;CELL:2\nTEL;HOME:3\nEMAIL:4\nTEL;MAIN:5\nTEL;WORK;FAX:6\n"
       "EMAIL;TYPE=INTERNET,HOME:7\nTEL;TYPE=PAGER:8\n",
       "phone1=1 phone2=2 phone3=3 phone4=4 phone5=5 note=Work Fax: 6\nHome E-mail: 7\nPager: 8 "
       "Work,Mobile,Home,E-mail,Main,1 1"},
      // The same number twice is one.
      {"TEL;WORK:1\nTEL;HOME:1\n", "phone1=1 Work,Home,Fax,Other,E-mail,1 1"},
      // csvbook's own slots, then the labels of all five and the shown one.
      {"TEL;TYPE=HOME;X-CSVBOOK-SLOT=3:h\nTEL;TYPE=WORK:w\n",
       "phone1=w phone3=h Work,Home,Home,Other,E-mail,1 1"},
      {"TEL;TYPE=CELL;X-CSVBOOK-SLOT=2:m\nX-CSVBOOK-SLOTS:Pager,Mobile,Main,Main,Fax;1\n",
       "phone2=m Pager,Mobile,Main,Main,Fax,1 1"},
      // Slots that name nothing leave them as they are.
      {"TEL;WORK:w\nX-CSVBOOK-SLOTS:\\\n", "phone1=w " + kPlain},
      // Types in any case, with blanks around them, in any parameter of them.
      {"TEL;TYPE= cell ,work:1\n", "phone1=1 Mobile,Home,Fax,Other,E-mail,1 1"},
      {"TEL;WORK:w\nTEL;TYPE=cell,Pref:m\n", "phone1=w phone2=m Work,Mobile,Fax,Other,E-mail,2 1"},
      {"TEL;WORK:w\nTEL;CELL;PREF=1:m\n", "phone1=w phone2=m Work,Mobile,Fax,Other,E-mail,2 1"},
      {"TEL;WORK:w\nTEL;type=Work;type=Pref:v\n",
       "phone1=w phone2=v Work,Work,Fax,Other,E-mail,2 1"},
  });
}

// A phone with no type that names a kind takes it from its label, in any
// language the lists' vocabulary knows; a type names it first.
TEST(VCardMapping, PhoneLabelsInAnyLanguage) {
  const std::string mobile = " Mobile,Home,Fax,Other,E-mail,1 1";
  expect_mappings({
      {"item1.TEL:m\nitem1.X-ABLabel:Mobile\n", "phone1=m" + mobile},
      {"item1.TEL:m\nitem1.X-ABLabel:Handy\n", "phone1=m" + mobile},
      {"item1.TEL:m\nitem1.X-ABLabel:Celular\n", "phone1=m" + mobile},
      {"item1.TEL:m\nitem1.X-ABLabel:Mobil\n", "phone1=m" + mobile},
      {"item1.TEL:m\nitem1.X-ABLabel:Cellulare\n", "phone1=m" + mobile},
      {"item1.TEL;TYPE=VOICE:m\nitem1.X-ABLabel:_$!<Mobile>!$_\n", "phone1=m" + mobile},
      {"item1.TEL:f\nitem1.X-ABLabel:Fax\n", "phone1=f Fax,Home,Fax,Other,E-mail,1 1"},
      {"item1.TEL:w\nitem1.X-ABLabel:Telefon gesch\xE4"
       "ftlich\n",
       "phone1=w Work,Home,Fax,Other,E-mail,1 1"},
      {"item1.TEL:x\nitem1.X-ABLabel:_$!<Main>!$_\n", "phone1=x Main,Home,Fax,Other,E-mail,1 1"},
      // The type first; a label of no kind, and no label, leave it Other.
      {"item1.TEL;TYPE=HOME:h\nitem1.X-ABLabel:Mobile\n",
       "phone1=h Home,Home,Fax,Other,E-mail,1 1"},
      {"item1.TEL:o\nitem1.X-ABLabel:Boat\n", "phone1=o Other,Home,Fax,Other,E-mail,1 1"},
      {"TEL:o\n", "phone1=o Other,Home,Fax,Other,E-mail,1 1"},
      // An e-mail stays one whatever its label.
      {"item1.EMAIL:e\nitem1.X-ABLabel:Mobile\n", "phone1=e E-mail,Home,Fax,Other,E-mail,1 1"},
      // A group's first label names it, whatever the case of the group and
      // wherever the label stands.
      {"item1.TEL:m\nitem1.X-ABLabel:Mobile\nITEM1.X-ABLABEL:Fax\n", "phone1=m" + mobile},
      {"item2.X-ABLabel:Fax\nitem1.TEL:m\nItem2.TEL:f\nitem1.X-ABLabel:Mobile\n"
       "item2.X-ABLabel:Mobile\n",
       "phone1=m phone2=f Mobile,Fax,Fax,Other,E-mail,1 1"},
  });
  // A label is unescaped as any text.
  EXPECT_EQ(contact_of("item1.URL:http://x.example\nitem1.X-ABLabel:My\\, page\n"),
            "note=My, page: http://x.example " + kPlain);
}

// One converter maps card after card: the kinds of the labels it has read
// are remembered, a few at a time, and each card's phones are what they
// are on a card mapped alone, however many labels came before.
TEST(VCardMapping, PhoneLabelsCardAfterCard) {
  std::vector<std::string> labels = {"Mobile",
                                     "Handy",
                                     "Fax",
                                     "Telefon gesch\xE4"
                                     "ftlich",
                                     "_$!<Main>!$_",
                                     "Boat",
                                     "Cellulare"};
  for (int i = 0; i < 20; ++i) labels.push_back("Boat " + std::to_string(i));
  std::vector<std::string> bodies;
  for (int round = 0; round < 3; ++round)
    for (std::size_t i = 0; i < labels.size(); ++i) {
      // Every known kind again between the others, and then in another order.
      const std::string& label = labels[round == 1 ? labels.size() - 1 - i : i];
      bodies.push_back("item1.TEL:p\nitem1.X-ABLabel:" + label + "\n");
      bodies.push_back("item1.TEL:q\nitem1.X-ABLabel:" + labels[i % 7] + "\n");
    }
  CardContact c;
  for (const std::string& body : bodies) EXPECT_EQ(contact_of(body, c), contact_of(body)) << body;
}

// The mail client's custom fields, and an organisation's card.
TEST(VCardMapping, CustomFieldsAndOrganisations) {
  expect_mappings({
      {"X-CUSTOM1:a\nX-CUSTOM2:b\nX-CUSTOM3:c\\;d\nX-CUSTOM4:e\n",
       "custom1=a custom2=b custom3=c;d custom4=e " + kPlain},
      // Two for one field: the first, and the other to the note.
      {"X-CSVBOOK-CUSTOM1:a\nX-CUSTOM1:b\n", "note=Custom 1: b custom1=a " + kPlain},
      {"X-CSVBOOK-CUSTOM1:a\nX-CUSTOM1:a\n", "custom1=a " + kPlain},
      // KIND:org, or an empty N beside an ORG: the company only.
      {"KIND:org\nFN:Acme Shipping\nORG:Acme Shipping\n", "company=Acme Shipping " + kPlain},
      {"KIND:ORG\nN:;;;;\nFN:Acme\nORG:Acme Shipping\n",
       "company=Acme Shipping note=Full name: Acme " + kPlain},
      {"N:;;;;\nFN:Acme Shipping\nORG:Acme Shipping;\n", "company=Acme Shipping " + kPlain},
      // A person's card with a company keeps the person's name.
      {"KIND:individual\nFN:Ann Lee\nORG:Acme\n", "name=Ann Lee company=Acme " + kPlain},
      {"N:Lee;Ann;;;\nFN:Ann Lee\nORG:Acme\n", "name=Lee first=Ann company=Acme " + kPlain},
      // With no N at all, FN is the name as before.
      {"FN:Acme Shipping\nORG:Acme Shipping\n",
       "name=Acme Shipping company=Acme Shipping " + kPlain},
  });
}

TEST(VCardMapping, AddressesAndCategories) {
  expect_mappings({
      // The street, a line feed, then the extended part; the PO box to the note.
      {"ADR:PO 9;Apt 4;1 Main St;Town;CA;90210;USA\n",
       "address=1 Main St\nApt 4 city=Town state=CA zip=90210 country=USA note=PO box: PO 9 " +
           kPlain},
      // Work first, then home, then the others; the rest to the note.
      {"ADR;TYPE=HOME:;;2 Home Rd;Hometown;;;\nADR:;;3 Other Way;;;;\nADR;TYPE=WORK:;;1 Work "
       "St;Worktown;;;\n",
       "address=1 Work St city=Worktown note=Home address: 2 Home Rd, Hometown\nAddress: 3 Other "
       "Way " +
           kPlain},
      {"ADR;TYPE=WORK:;;;;;;\nADR;TYPE=HOME:;;2 Home Rd;;;;\n", "address=2 Home Rd " + kPlain},
      // LABEL only where no ADR is given.
      {"LABEL:1 Main St\\nTown\nADR:;;1 Main St;Town;;;\n",
       "address=1 Main St city=Town " + kPlain},
      {"LABEL:1 Main St\\nTown\n", "note=Address: 1 Main St\nTown " + kPlain},
      {"LABEL;HOME:1 Elm Road\nLABEL;WORK:2 Oak Lane\n", "note=Address: 1 Elm Road " + kPlain},
      // The first category files the card; the others go to the note.
      {"CATEGORIES:Friends,Golf\n", "note=Categories: Golf Work,Home,Fax,Other,E-mail,1 2"},
      // One that is no entry of the run files the card under the first.
      {"CATEGORIES:Golf\n", "note=Categories: Golf " + kPlain},
      {"CATEGORIES:myContacts,starred\n", kPlain},
      {"CATEGORIES:Friends\\, Golf,Work\n",
       "note=Categories: Golf\nCategories: Work Work,Home,Fax,Other,E-mail,1 2"},
      {"CATEGORIES:Golf\nCATEGORIES:Friends\n",
       "note=Categories: Golf\nCategories: Friends " + kPlain},
      // Of the addresses of one rank, the first gives the fields; the others
      // go to the note by rank, in card order within one.
      {"ADR:;;1 Other Way;;;;\nADR;TYPE=home:;;1 Home Rd;;;;\nADR;TYPE=WORK:;;1 Work St;;;;\n"
       "ADR:;;2 Other Way;;;;\nADR;HOME:;;2 Home Rd;;;;\nADR;TYPE=work:;;2 Work St;;;;\n",
       "address=1 Work St note=Work address: 2 Work St\nHome address: 1 Home Rd\nHome address: 2 "
       "Home Rd\nAddress: 1 Other Way\nAddress: 2 Other Way " +
           kPlain},
      {"ADR:;;1 Main St\\, Apt 2;Town\\;Upper;;;\n",
       "address=1 Main St, Apt 2 city=Town;Upper " + kPlain},
  });
}

// The count reads each card's categories with the same scratch space, card
// after card.
TEST(VCardMapping, TheGroupsOfOneCardAfterAnother) {
  const std::vector<std::string> categories = {"Unfiled"};
  std::vector<std::string_view> groups;
  GroupScratch scratch;
  std::vector<Card> cards(4);
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"CATEGORIES:A long first category\\, with a comma,Second\\, too\nCATEGORIES:Third,"
       "And\\, a fourth\n",
       {"A long first category", "with a comma", "Second", "too", "Third", "And", "a fourth"}},
      {"CATEGORIES:One\n", {"One"}},
      {"NOTE:none\n", {}},
      {"CATEGORIES:Unfiled, starred\n", {"Unfiled"}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const auto& [body, named] = cases[c];
    CardReader r(classify);
    std::size_t used = 0;
    const std::string file = "BEGIN:VCARD\n" + body + "END:VCARD\n";
    ASSERT_EQ(r.next(file, true, used, &cards[c]), csv::Step::Record);
    card_groups(cards[c], groups, categories, scratch);
    EXPECT_EQ(std::vector<std::string>(groups.begin(), groups.end()), named) << body;
    std::vector<std::string> copied = {"stale"};
    card_groups(cards[c], copied, categories);
    EXPECT_EQ(copied, named) << body;
  }
}

// A file of cards through the whole run: "status: message" or the contacts'
// names, and what the archive holds.
struct CardRun {
  std::string file;
  std::string outcome;  // "" for a run that succeeds
};

std::string error_text(const run::Error& e) {
  const std::string what = e.kind == run::ErrorKind::InvalidText
                               ? "invalid " + e.charset
                               : "list error " + std::to_string(static_cast<int>(e.kind));
  return what + " on line " + std::to_string(e.breaks + 1);
}

TEST(VCardRuns, ErrorsAreFoundBeforeAnyRecordWithTheirLines) {
  const auto list = [](error::Kind e, int line) {
    return "list error " + std::to_string(static_cast<int>(e)) + " on line " + std::to_string(line);
  };
  const std::string card = "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n";
  const std::vector<CardRun> cases = {
      {card + "BEGIN:VCARD\r\nFN:B\r\n", list(error::Kind::CardNotEnded, 4)},
      {card + "END:VCARD\r\n", list(error::Kind::EndOutsideCard, 4)},
      {card + "BEGIN:VCARD\r\nNOTE;QUOTED-PRINTABLE:a=G1\r\nEND:VCARD\r\n",
       list(error::Kind::BadQuotedPrintable, 5)},
      {card + "BEGIN:VCARD\r\nNOTE:caf\xE9\r\nEND:VCARD\r\n", "invalid UTF-8 on line 5"},
      {card + "BEGIN:VCARD\r\nNOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:caf=\r\n=E9\r\nEND:"
              "VCARD\r\n",
       "invalid UTF-8 on line 5"},
      {card + "BEGIN:VCARD\r\nNOTE:" + std::string(70000, 'x') + "\r\nEND:VCARD\r\n",
       list(error::Kind::FieldTooLong, 5)},
      {card + "BEGIN:VCARD\r\nNOTE:" + std::string(70000, 'x') + "\r\nEND:VCARD\r\n",
       list(error::Kind::FieldTooLong, 5)},
  };
  for (const CardRun& c : cases)
    for (const std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
      memory_run::Options o;
      o.vcard = true;
      o.threads = threads;
      o.spacing = 16;
      const memory_run::Converted r = memory_run::convert(c.file, o);
      ASSERT_FALSE(r.ok()) << c.file.substr(0, 80);
      EXPECT_EQ(error_text(*r.error), c.outcome) << c.file.substr(0, 80);
      EXPECT_EQ(r.bytes, "") << "no record before the error";
    }
  // Escaped, the long value is short enough.
  std::string escaped;
  for (int i = 0; i < 40000; ++i) escaped += "\\,";
  memory_run::Options o;
  o.vcard = true;
  EXPECT_TRUE(memory_run::convert("BEGIN:VCARD\nNOTE:" + escaped + "\nEND:VCARD\n", o).ok());
}

// The names of an archive's records, "name/first" each.
std::string names_in(const std::string& bytes) {
  aba_reader::Archive a;
  if (aba_reader::read_archive(support::as_bytes(bytes), a) != "") return "(no archive)";
  std::string s;
  for (const auto& rec : a.records)
    s += aba_reader::contact_text(rec, 1) + "/" + aba_reader::contact_text(rec, 2) + " ";
  return s;
}

TEST(VCardRuns, RecognisedByContentAndReadInTheirCharacterSets) {
  memory_run::Options a;
  a.finding = a.standard = a.header = true;
  const std::string card = "BEGIN:VCARD\r\nN:M\xC3\xBCller;J\xC3\xB6rg\r\nEND:VCARD\r\n";
  // -a: the first line that is not blank is BEGIN:VCARD, in any case.
  for (const std::string& file :
       {card, "\xEF\xBB\xBF" + card, "\r\n  \r\n" + card,
        std::string("begin:vcard\nN:M\xC3\xBCller;J\xC3\xB6rg\nEND:VCARD\n")}) {
    const memory_run::Converted r = memory_run::convert(file, a);
    ASSERT_TRUE(r.ok()) << file;
    EXPECT_EQ(r.ran.kind, convert::Kind::VCard);
    EXPECT_EQ(names_in(r.bytes), "M\xFCller/J\xF6rg ") << file;
  }
  // A list whose first line is not a card's begin is CSV.
  EXPECT_EQ(memory_run::convert("name,first\nBEGIN:VCARD,x\n", a).ran.kind,
            convert::Kind::Standard);
  // 2.1: encoded values in their CHARSET=, else the file's; 3.0 in UTF-8.
  memory_run::Options v;
  v.vcard = true;
  const struct {
    std::string body;
    std::string names;
    std::optional<std::string> charset = {};  // of the file, given with -e
  } cases[] = {
      {"VERSION:2.1\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller\n", "M\xFCller/ "},
      {"VERSION:2.1\nN;CHARSET=UTF-8;QUOTED-PRINTABLE:M=C3=BCller\n", "M\xFCller/ "},
      // Without one, in an ASCII file, Windows writers' own set.
      {"VERSION:2.1\nN;ENCODING=QUOTED-PRINTABLE:M=FCller\n", "M\xFCller/ "},
      {"VERSION:2.1\nN;ENCODING=QUOTED-PRINTABLE:M=C3=BCller\n", "M\xFCller/ "},
      // ... in a file of another set, that set ("ą" and "Ł" approximated).
      {"VERSION:2.1\nN;ENCODING=QUOTED-PRINTABLE:W=B1sik;=A3ukasz\n", "Wasik/Lukasz ",
       "ISO-8859-2"},
      {"VERSION:3.0\nN;ENCODING=b;CHARSET=UTF-8:TcO8bGxlcg==\n", "M\xFCller/ "},
  };
  for (const auto& [body, names, charset] : cases) {
    v.charset = charset;
    const memory_run::Converted r = memory_run::convert("BEGIN:VCARD\n" + body + "END:VCARD\n", v);
    ASSERT_TRUE(r.ok()) << body;
    EXPECT_EQ(names_in(r.bytes), names) << body;
  }
  // -e names the file's set; a character without a Windows-1252 form is
  // approximated and counted, encoded values' too, with the first line.
  v.charset = "ISO-8859-15";
  EXPECT_EQ(names_in(memory_run::convert("BEGIN:VCARD\nN:M\xFCller\nEND:VCARD\n", v).bytes),
            "M\xFCller/ ");
  v.charset.reset();
  const memory_run::Converted r = memory_run::convert(
      "BEGIN:VCARD\nN:A\nEND:VCARD\nBEGIN:VCARD\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=B1="
      "B1\n"
      "NOTE:\xE5\xB7\x9D\nEND:VCARD\n",
      v);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.ran.count.decoded.approximated, 2u);
  EXPECT_EQ(r.ran.count.decoded.first_line, 5u);
}

// A file of cards converted by one thread, then by eight over stretches of
// 4 KiB.
struct OneAndMany {
  memory_run::Converted one, many;
};
OneAndMany on_one_and_eight_threads(const std::string& file) {
  memory_run::Options o;
  o.vcard = true;
  OneAndMany r{memory_run::convert(file, o), {}};
  o.spacing = 4096;
  o.threads = 8;
  r.many = memory_run::convert(file, o);
  return r;
}

// Many cards with checkpoints between them: the same archive whatever the
// threads, and each checkpoint where a line starts before a BEGIN:VCARD,
// blank lines between.
TEST(VCardRuns, CheckpointsFallBetweenCards) {
  std::string file;
  for (int i = 0; i < 3000; ++i)
    file += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee" + std::to_string(i) +
            ";Ann\r\nNOTE:folded\r\n  over a line\r\nCATEGORIES:G" +
            std::to_string(i % 5 == 0 ? 0 : i / 150) + "\r\nEND:VCARD\r\n" +
            (i % 7 == 0 ? "\r\n" : "");
  const auto [one, many] = on_one_and_eight_threads(file);
  ASSERT_TRUE(one.ok());
  ASSERT_TRUE(many.ok());
  EXPECT_GT(many.ran.count.checkpoints.size(), 10u);
  for (const run::Checkpoint& c : many.ran.count.checkpoints) {
    const std::size_t begin = file.find_first_not_of("\r\n", c.offset);
    if (begin == std::string::npos) continue;  // the end, after the last card
    EXPECT_EQ(file.compare(begin, 11, "BEGIN:VCARD"), 0) << c.offset;
    EXPECT_EQ(file[c.offset - 1], '\n');
  }
  EXPECT_TRUE(support::same_bytes(many.bytes, one.bytes));
  EXPECT_EQ(many.ran.count.records, 3000u);

  // The first sixteen categories are entries, new ones coming in every
  // chunk and old ones named again; the other cards' go to the note.
  ASSERT_EQ(one.ran.count.categories.size(), 16u);
  EXPECT_EQ(many.ran.count.categories, one.ran.count.categories);
  EXPECT_EQ(one.ran.count.category_records.size(), 16u);
  EXPECT_EQ(many.ran.count.category_records, one.ran.count.category_records);
  // Unfiled holds the cards from 2250 on (G15 to G19) but every fifth (G0).
  EXPECT_EQ(one.ran.count.category_records[0], 750u - 150u);
  EXPECT_EQ(one.ran.count.category_records[1], 150u + (3000u - 150u) / 5);  // G0
}

// Chunks are cut inside cards, and those counted from there fail at the
// card's end: the chunk before each is read on to the next card only, not
// through the chunk, so the count stays on every thread.
TEST(VCardRuns, AChunkCutInsideACardIsReadOnToTheNextCardOnly) {
  std::string file;
  std::size_t longest = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee" + std::to_string(i) +
                             ";Ann\r\nNOTE:a note\r\n  over a line\r\nTEL:555-" +
                             std::to_string(i) + "\r\nEND:VCARD\r\n";
    longest = std::max(longest, card.size());
    file += card;
  }
  const auto [one, many] = on_one_and_eight_threads(file);
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(one.ran.count.read_on_one_thread, 0u);
  ASSERT_TRUE(many.ok());
  EXPECT_TRUE(support::same_bytes(many.bytes, one.bytes));
  // There are at most four chunks for each thread.
  EXPECT_GT(many.ran.count.read_on_one_thread, 0u);
  EXPECT_LE(many.ran.count.read_on_one_thread, 4 * 8 * longest);
}

// Blank lines between cards: a reader given a blank line last waits for the
// byte after it, so the chunk before is read on to the end of the card
// before them, not through the next chunk; the bytes and the lines of any
// error are those of one thread.
TEST(VCardRuns, BlankLinesBetweenCardsKeepTheCountOnEveryThread) {
  struct Case {
    const char* eol;
    const char* between;
  };
  for (const Case& c :
       {Case{"\r\n", "\r\n"}, Case{"\r\n", "\r\n\r\n\r\n"}, Case{"\n", "\n"}, Case{"\n", "\n\n"}}) {
    const std::string eol = c.eol;
    std::string file;
    std::size_t longest = 0;
    for (int i = 0; i < 3000; ++i) {
      const std::string card = "BEGIN:VCARD" + eol + "VERSION:3.0" + eol + "N:Lee" +
                               std::to_string(i) + ";Ann" + eol + "NOTE:a note" + eol +
                               "  over a line" + eol + "TEL:555-" + std::to_string(i) + eol +
                               "END:VCARD" + eol + c.between;
      longest = std::max(longest, card.size());
      file += card;
    }
    SCOPED_TRACE(testing::PrintToString(c.between));
    const auto [one, many] = on_one_and_eight_threads(file);
    ASSERT_TRUE(one.ok());
    ASSERT_TRUE(many.ok());
    EXPECT_TRUE(support::same_bytes(many.bytes, one.bytes));
    EXPECT_EQ(many.ran.count.records, 3000u);
    EXPECT_LE(many.ran.count.read_on_one_thread, 4 * 8 * longest);

    // A card left open near the end: the same line as one thread finds.
    const std::string broken = file.substr(0, file.size() - 200) + "BEGIN:VCARD" + eol;
    const auto [alone, chunked] = on_one_and_eight_threads(broken);
    ASSERT_FALSE(alone.ok());
    ASSERT_FALSE(chunked.ok());
    EXPECT_EQ(error_text(*chunked.error), error_text(*alone.error));
  }
}

}  // namespace

namespace {

// The last card's kept properties, by name, "NAME*COUNT" for runs of one
// name; then the lines that went unread, those with no property, and the
// lines outside cards.
std::string kept_of(const std::string& file, std::size_t piece) {
  CardReader r(classify);
  Card card;
  std::string pending;
  std::size_t fed = 0;
  for (;;) {
    const std::size_t n = std::min(piece, file.size() - fed);
    pending.append(file, fed, n);
    fed += n;
    std::size_t used = 0;
    const csv::Step step = r.next(pending, fed == file.size(), used, &card);
    pending.erase(0, used);
    if (step == csv::Step::Error)
      return "error " + std::to_string(static_cast<int>(r.error)) + " on line " +
             std::to_string(r.error_line);
    if (step == csv::Step::End) break;
  }
  std::string s;
  std::size_t run = 0;
  const std::span<const Property> props = card.taken();
  for (std::size_t i = 0; i < props.size(); ++i) {
    ++run;
    if (i + 1 < props.size() && props[i + 1].name == props[i].name) continue;
    s += props[i].name + "*" + std::to_string(run) + " ";
    run = 0;
  }
  return s + "dropped " + std::to_string(card.dropped) + " skipped " +
         std::to_string(card.skipped) + " outside " + std::to_string(r.lines_outside);
}

std::string repeated(const std::string& line, std::size_t n) {
  std::string s;
  s.reserve(line.size() * n);
  for (std::size_t i = 0; i < n; ++i) s += line;
  return s;
}

// A card keeps the first property of each kind, and of the others only as
// many lines as its pool's budget holds: "TEL:" and 17 digits make 21
// bytes, and 64 for keeping the line, 85; so 65535 bytes are 771 lines
// exactly.
TEST(VCardCards, ACardKeepsWhatItsContactCanUse) {
  const std::string tel = "TEL:12345678901234567\n";
  const auto card = [](const std::string& body) {
    return "BEGIN:VCARD\nFN:Ann\n" + body + "END:VCARD\n";
  };
  struct Case {
    std::string what, file, kept;
  };
  const std::vector<Case> cases = {
      {"a pool filled exactly", card(repeated(tel, 771)),
       "FN*1 TEL*771 dropped 0 skipped 0 outside 0"},
      {"one line past it", card(repeated(tel, 772)), "FN*1 TEL*771 dropped 1 skipped 0 outside 0"},
      {"a hundred thousand", card(repeated(tel, 100000)),
       "FN*1 TEL*771 dropped 99229 skipped 0 outside 0"},
      // The first of a kind is kept whatever its pool holds; e-mails share
      // the phones' pool, notes and the rest have their own.
      {"the first of each kind",
       card(repeated(tel, 5000) + "EMAIL:a@b\nEMAIL:c@d\nNOTE:n\nURL:u\nTITLE:t\nURL:v\n"),
       "FN*1 TEL*771 EMAIL*1 NOTE*1 URL*1 TITLE*1 URL*1 dropped 4230 skipped 0 outside 0"},
      // Folded, a line counts unfolded: "TEL:1234567890" then "1234567".
      {"folded lines", card(repeated("TEL:1234567890\n 1234567\n", 772)),
       "FN*1 TEL*771 dropped 1 skipped 0 outside 0"},
      // The next card starts afresh.
      {"the next card", card(repeated(tel, 772)) + card("TEL:1\nTEL:2\n"),
       "FN*1 TEL*2 dropped 0 skipped 0 outside 0"},
  };
  for (const Case& c : cases)
    for (const std::size_t piece : {c.file.size(), std::size_t{4096}, std::size_t{7}})
      EXPECT_EQ(kept_of(c.file, piece), c.kept) << c.what << ", pieces of " << piece;
}

// A line too long for any field is an error only where it is a property a
// card reads; without a property, in a card or outside one, it is passed
// over whatever its length.
TEST(VCardCards, LongLinesWithoutAPropertyArePassedOver) {
  const std::string huge(kMaxContentLine + 1, 'x');
  const std::string begin = "BEGIN:VCARD\nFN:Ann\n";
  struct Case {
    std::string what, file, outcome;
  };
  const std::vector<Case> cases = {
      {"between cards", huge + "\n" + begin + "END:VCARD\n" + huge + "\n",
       "FN*1 dropped 0 skipped 0 outside 2"},
      {"in a card", begin + huge + "\nEND:VCARD\n", "FN*1 dropped 0 skipped 1 outside 0"},
      {"a colon only in quotes", begin + "X;A=\"" + huge + ":\"\nEND:VCARD\n",
       "FN*1 dropped 0 skipped 1 outside 0"},
      {"no name", begin + ":" + huge + "\nEND:VCARD\n", "FN*1 dropped 0 skipped 1 outside 0"},
      // Blank, it is no line at all, as a short one is.
      {"blank",
       std::string(kMaxContentLine + 1, ' ') + "\n" + begin + "\n" +
           std::string(kMaxContentLine + 1, ' ') + "\nEND:VCARD\n",
       "FN*1 dropped 0 skipped 0 outside 0"},
      {"a group but no name", begin + "item1. ;" + huge + ":x\nEND:VCARD\n",
       "FN*1 dropped 0 skipped 1 outside 0"},
      {"folded", begin + huge.substr(0, 1000) + "\n " + huge + "\nEND:VCARD\n",
       "FN*1 dropped 0 skipped 1 outside 0"},
      {"a photo", begin + "PHOTO:" + huge + "\nEND:VCARD\n", "FN*1 dropped 0 skipped 0 outside 0"},
      // A property whose value no field can hold is an error on its line.
      {"a note", begin + "NOTE:" + huge + "\nEND:VCARD\n",
       "error " + std::to_string(static_cast<int>(error::Kind::FieldTooLong)) + " on line 3"},
      {"a name after its first bytes", begin + "X-" + huge + ":v\nEND:VCARD\n",
       "error " + std::to_string(static_cast<int>(error::Kind::FieldTooLong)) + " on line 3"},
  };
  for (const Case& c : cases)
    for (const std::size_t piece : {c.file.size(), std::size_t{65536}, std::size_t{4099}})
      EXPECT_EQ(kept_of(c.file, piece), c.outcome) << c.what << ", pieces of " << piece;
}

// Each set a card's CHARSET= names has its decoder, a few MiB; only the
// last few used are held, and a set opened again decodes as it did.
TEST(VCardValues, DecodersAreHeldForTheLastSetsOnly) {
  ValueText text("UTF-8");
  const std::vector<std::pair<std::string, std::string>> sets = {
      {"ISO-8859-1", "\xE9"},
      {"iso-8859-15", "\xE9"},
      {"Latin1", "\xE9"},
      {"CP850", "\x82"},
      {"UTF-16LE", std::string("\xE9\0", 2)},
      {"IBM437", "\x82"},
      {"MACINTOSH", "\x8E"},
      {"utf-8", "\xC3\xA9"},
      {"ISO_8859-1", "\xE9"},
      {"UTF-16BE", std::string("\0\xE9", 2)},
  };
  for (int round = 0; round < 2; ++round)
    for (const auto& [set, bytes] : sets) {
      std::string out;
      ASSERT_TRUE(text.decode(bytes, set, out)) << set;
      EXPECT_EQ(out, "\xE9") << set << " in round " << round;
      EXPECT_LE(text.held(), ValueText::kMostDecoders) << set;
    }
  EXPECT_EQ(text.held(), ValueText::kMostDecoders);
  // A set iconv does not know reads as the file's, each time.
  std::string out;
  EXPECT_TRUE(text.decode("\xC3\xA9", "NO-SUCH-SET", out));
  EXPECT_EQ(out, "\xE9");
  EXPECT_TRUE(text.decode("\xC3\xA9", "no-such-set", out));
  EXPECT_EQ(out, "\xE9");
}

// A zero byte decoded from a value, or written in one, could go into the
// archive but would not come back through abadump's CSV: refused on its
// line, as the lists refuse one.
TEST(VCardRuns, AZeroByteInAValueIsRefusedWithItsLine) {
  const std::string card = "BEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n";
  const std::string zero =
      "list error " + std::to_string(static_cast<int>(error::Kind::ZeroByte)) + " on line 6";
  const std::vector<CardRun> cases = {
      {"NOTE;ENCODING=QUOTED-PRINTABLE:a=00b", zero},
      {"NOTE;ENCODING=b:YQBi", zero},  // "a", a zero byte, "b"
      {std::string("NOTE:a\0b", 8), zero},
      {std::string("TEL;TYPE=CELL:1\0", 16), zero},
      {std::string("X-THING;A=\0:v", 13), zero},
      {"N;CHARSET=UTF-16BE;ENCODING=QUOTED-PRINTABLE:=00A=00=00", zero},
      // Where no value is read, a zero byte is passed over with the line.
      {std::string("PHOTO;ENCODING=b:AA\0AA", 22), ""},
      {std::string("no colon \0", 10), ""},
      {"NOTE;ENCODING=QUOTED-PRINTABLE:a=0Ab", ""},
  };
  for (const CardRun& c : cases)
    for (const std::size_t threads : {std::size_t{1}, std::size_t{3}}) {
      memory_run::Options o;
      o.vcard = true;
      o.threads = threads;
      o.spacing = 16;
      const std::string file =
          card + "BEGIN:VCARD\r\nFN:B\r\n" + c.file + "\r\nEND:VCARD\r\n" + card;
      const memory_run::Converted r = memory_run::convert(file, o);
      EXPECT_EQ(r.ok() ? "" : error_text(*r.error), c.outcome) << c.file;
      if (!r.ok()) {
        EXPECT_EQ(r.bytes, "") << "no record before the error";
      }
    }
}

// A card of a great many phones converts as its first lines say: the slots
// are its first five, the note holds what fits, and the card counts as one
// whose note was cut; the same with threads.
TEST(VCardRuns, ACardOfAGreatManyPhones) {
  std::string file = "BEGIN:VCARD\nN:Lee;Ann\n";
  for (int i = 0; i < 100000; ++i) file += "TEL:" + std::to_string(1000000 + i) + "\n";
  file += "TITLE:Boss\nEND:VCARD\nBEGIN:VCARD\nN:Next\nEND:VCARD\n";
  memory_run::Options o;
  o.vcard = true;
  const memory_run::Converted one = memory_run::convert(file, o);
  ASSERT_TRUE(one.ok());
  aba_reader::Archive a;
  ASSERT_EQ(aba_reader::read_archive(support::as_bytes(one.bytes), a), "");
  ASSERT_EQ(a.records.size(), 2u);
  for (int s = 0; s < 5; ++s)
    EXPECT_EQ(aba_reader::contact_text(a.records[0], 5 + s), std::to_string(1000000 + s));
  EXPECT_EQ(aba_reader::contact_text(a.records[0], 3), "Boss");
  const std::string& note = aba_reader::contact_text(a.records[0], 15);
  EXPECT_TRUE(note.starts_with("Other: 1000005\nOther: 1000006\n")) << note.substr(0, 40);
  EXPECT_LE(note.size(), 0xFFFFu);
  EXPECT_EQ(one.ran.tally.cut, 1u);
  EXPECT_EQ(aba_reader::contact_text(a.records[1], 1), "Next");
  o.threads = 4;
  o.spacing = 4096;
  const memory_run::Converted many = memory_run::convert(file, o);
  ASSERT_TRUE(many.ok());
  EXPECT_TRUE(support::same_bytes(many.bytes, one.bytes));
  EXPECT_EQ(many.ran.tally.cut, 1u);
}

}  // namespace
