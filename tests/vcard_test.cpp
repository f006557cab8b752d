// The content lines of vCard: unfolding, properties and their parameters,
// and the decoding of values.
#include "csv/vcard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace csv::vcard;

// Every content line of a card's body, as "LINE:NAME:VALUE" (values of
// quoted-printable decoded), fed whole and a byte at a time.
std::vector<std::string> lines_of(std::string_view body, CardReader::PassOver pass_over = nullptr) {
  const std::string file = "BEGIN:VCARD\n" + std::string(body) + "\nEND:VCARD\n";
  std::vector<std::string> first;
  for (const std::size_t piece : {file.size(), std::size_t{1}}) {
    CardReader r(pass_over);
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

bool photos(std::string_view name) { return name == "PHOTO"; }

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
  using csv::ListError;
  const auto err = [](ListError e, int line) {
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
       {err(ListError::EndOutsideCard, 3)}},
      {"", {"end"}},
      {"BEGIN:VCARD\nNOTE;ENCODING=QUOTED-PRINTABLE:caf=C3=A9=\n ok=\nyes\nEND:VCARD\n",
       {"1:NOTE=caf\xC3\xA9 okyes ", "end"}},
      {"BEGIN:VCARD\nFN:A\n", {err(ListError::CardNotEnded, 1)}},
      {"BEGIN:VCARD\nFN:A\nEND:VCARD\nEND:VCARD\n", {"1:FN=A ", err(ListError::EndOutsideCard, 4)}},
      {"BEGIN:VCARD\nFN:A\nNOTE;QUOTED-PRINTABLE:a=ZZ\nEND:VCARD\n",
       {err(ListError::BadQuotedPrintable, 3)}},
      {"BEGIN:VCARD\nno colon\nFN:A\nEND:VCARD\nstray\n", {"1:FN=A ", "end"}},
      {"BEGIN:VCARD\rFN:A\rEND:VCARD\rBEGIN:VCARD\rFN:B\rEND:VCARD", {"1:FN=A ", "4:FN=B ", "end"}},
  };
  for (const Case& c : cases)
    for (std::size_t piece : {c.file.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{7}})
      EXPECT_EQ(cards_of(c.file, piece), c.cards) << piece << ": " << c.file;
}

}  // namespace
