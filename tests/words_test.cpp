// Column names read by their words: folding, the vocabulary, and how each
// exporter's name in each language is understood.
#include "csv/words.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using csv::Concept;
using csv::Owner;

// Text is folded first and split second, and the cases check the two steps as one. "Dép/Région
// (bureau)" loses its accents and capitals, then breaks at the slash, the space and the brackets
// into dep, region, bureau. A digit after a letter starts a new word too, so "phone2" gives phone
// and 2. Folding can lengthen a text, as ß becomes ss, while ä becomes a plain a and not ae.
TEST(Words, FoldAndSplit) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"Straße geschäftlich", {"strasse", "geschaftlich"}},
      {"Tél. mobile", {"tel", "mobile"}},
      {"Mobil-Tel.-Nr.", {"mobil", "tel", "nr"}},
      {"E-Mail 2: Adresse", {"e", "mail", "2", "adresse"}},
      {"Dép/Région (bureau)", {"dep", "region", "bureau"}},
      {"Nom de l\u2019écran", {"nom", "de", "l", "ecran"}},
      {"ÉTAT", {"etat"}},
      {"phone2", {"phone", "2"}},
      // Letters without a decomposition, as Windows-1252 approximates them.
      {"Telefon służbowy", {"telefon", "sluzbowy"}},
      {"Soyadı", {"soyadi"}},
      {"Đorđe", {"dorde"}},
      {"ＦＵＬＬ ＮＡＭＥ", {"full", "name"}},  // compatibility forms
      {"  ,;  ", {}},
  };
  // Words must come back in their order in the text, with no empty ones: the period and hyphen in
  // "Mobil-Tel.-Nr." leave nothing between tel and nr, and a text of separators alone gives an
  // empty list.
  for (const Case& c : cases) EXPECT_EQ(csv::split_words(csv::fold(c.text)), c.words) << c.text;
  // The literal is cut after \xDF because a hex escape takes in each hex digit that follows, and
  // the e would become part of it. Byte DF opens a two-byte sequence that e cannot finish, so fold
  // gives an empty string for the whole text instead of keeping the readable "Stra".
  EXPECT_EQ(csv::fold("Stra\xDF"
                      "e"),
            "");  // not UTF-8
}

// A space goes in where a capital follows a small letter, and before the last capital of a run
// when a small letter comes next: "ZIPCode" becomes "ZIP Code", not "ZIPC ode". Capitals are kept
// in the result. This has to happen before folding, which lowers the very letters that mark the
// borders.
TEST(Words, WordsWrittenTogetherAreSplitAtTheirCapitals) {
  // Digits and underscores get no space here: "workPhone2" becomes "work Phone2", and parting the
  // 2 is left to split_words. The accented and Cyrillic names show that capitals outside ASCII
  // count as well.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"firstName", "first Name"},
      {"workPhone2", "work Phone2"},
      {"ZIPCode", "ZIP Code"},
      {"eMailAddress", "e Mail Address"},
      {"FNAME", "FNAME"},
      {"MEMBER_RATING", "MEMBER_RATING"},
      {"home_address_city", "home_address_city"},
      {"First Name", "First Name"},
      {"Stra\u00DFeGesch\u00E4ftlich", "Stra\u00DFe Gesch\u00E4ftlich"},
      {"\u00C9tatPriv\u00E9", "\u00C9tat Priv\u00E9"},
      {"\u041C\u043E\u0431\u0438\u043B\u044C\u043D\u044B\u0439\u0422\u0435\u043B",
       "\u041C\u043E\u0431\u0438\u043B\u044C\u043D\u044B\u0439 \u0422\u0435\u043B"},
      {"A", "A"},
      {"", ""},
      {"Stra\xDF"
       "eX",
       "Stra\xDF"
       "eX"},  // not UTF-8: as it is
  };
  for (const auto& [name, spaced] : cases) EXPECT_EQ(csv::spaced_at_case(name), spaced) << name;
}

TEST(Words, Windows1252AndUtf8) {
  // In Windows-1252 byte 80 is the euro sign and 9F is Ÿ, so bytes cannot simply be taken as code
  // points of the same number. Byte 81 has no character assigned and comes out as the control
  // character U+0081, neither dropped nor an error.
  EXPECT_EQ(csv::utf8_from_windows_1252("Stra\xDF"
                                        "e \x80 \x9F \x81"),
            "Straße € Ÿ \u0081");
  // The literal is plain source text, so this expectation, like the accented names in the tables,
  // needs a compiler that reads the source and encodes narrow strings as UTF-8.
  EXPECT_TRUE(csv::is_utf8("Straße"));
  EXPECT_FALSE(
      csv::is_utf8("Stra\xDF"
                   "e"));
  // C3 announces a second byte, but the text ends there. The check has to notice the end before it
  // looks at the next byte.
  EXPECT_FALSE(csv::is_utf8("\xC3"));
  // The three bytes have the right bit pattern and would decode to U+D800, which UTF-8 does not
  // allow. Testing only for lead and continuation bytes would let them through.
  EXPECT_FALSE(csv::is_utf8("\xED\xA0\x80"));  // a surrogate
}

TEST(Words, NoPhraseHasTwoMeanings) {
  const csv::Vocabulary vocabulary;
  // Comparing with an empty list, where a test for emptiness would do, makes a failure print the
  // conflicts themselves.
  EXPECT_EQ(vocabulary.conflicts(), std::vector<std::string>{});
  for (const csv::VocabularyRow& row : csv::vocabulary_rows()) {
    EXPECT_FALSE(row.words.empty()) << row.language;
    // find gives npos when no two bars stand side by side, so npos is the passing result. The
    // message prints the row's words, since a language alone would not tell which row failed.
    EXPECT_EQ(row.words.find("||"), std::string_view::npos) << row.words;
  }
}

// One column name and what read must make of it. An empty reading means the name must not be
// understood at all, which is different from a reading with no owner and ordinal 0. The struct of
// the same name in the first test is local to that test, so the two do not clash.
struct Case {
  std::string name;
  std::optional<csv::Reading> reading;
};

// Builds an expected reading. Ordinal 0 stands for a name without a number, so "Phone Number"
// expects 0 and "Alternate Email 1" expects 1. The braces fill the members of Reading by position,
// and a change of their order has to be followed here.
csv::Reading is(Concept c, Owner o = Owner::None, std::uint32_t ordinal = 0) {
  return {c, o, ordinal};
}

// Passes each raw name to one shared vocabulary, so a test covers the whole path from the name as
// exported to its reading, with no folding or splitting done beforehand.
void expect_readings(const std::vector<Case>& cases) {
  const csv::Vocabulary vocabulary;
  for (const Case& c : cases) {
    const std::optional<csv::Reading> r = vocabulary.read(c.name);
    // This must be an ASSERT, as the lines below dereference both readings. It returns from the
    // helper on a mismatch, so later cases of the same table are not run until that one passes.
    // ASSERT also requires the helper to return void.
    ASSERT_EQ(r.has_value(), c.reading.has_value()) << c.name;
    // Past the assertion both readings are present or both are absent, so testing one is enough.
    // Absent on both sides is a pass.
    if (!r) continue;
    // The casts let a failure print the enum values as plain numbers; the column name in the
    // message tells which case it was.
    EXPECT_EQ(static_cast<int>(r->what), static_cast<int>(c.reading->what)) << c.name;
    EXPECT_EQ(static_cast<int>(r->owner), static_cast<int>(c.reading->owner)) << c.name;
    EXPECT_EQ(r->ordinal, c.reading->ordinal) << c.name;
  }
}

// read is given no language, so words of all these languages are understood side by side. In
// "Straße geschäftlich 2" the first word gives Street, the second Work and the digit the ordinal
// 2. The owner may stand on either side of the concept, as in "Work ZIP" and "Ort privat".
TEST(Words, EachLanguagesNames) {
  // Phrases must win over their single words: "Adresse de messagerie" is an e-mail, while "Adresse
  // privée" is a street. Likewise "Weitere Vornamen" is a middle name with no owner, though
  // "Weitere" makes "Weitere Straße" the Other street. "Segundo nombre" is a middle name too, and
  // its "second" gives no ordinal.
  expect_readings({
      // English: web mails, CRMs, spreadsheets.
      {"First", is(Concept::GivenName)},
      {"Last", is(Concept::FamilyName)},
      {"Middle", is(Concept::MiddleName)},
      {"Comments", is(Concept::Note)},
      {"Phone Number", is(Concept::Phone)},
      {"Mobile Phone Number", is(Concept::Mobile)},
      {"Street Address", is(Concept::Street)},
      {"State/Region", is(Concept::State)},
      {"Company Name", is(Concept::Company)},
      {"Account Name", is(Concept::Company)},
      {"Mailing Street", is(Concept::Street, Owner::Mailing)},
      {"Alternate Email 1", is(Concept::Email, Owner::None, 1)},
      {"Work ZIP", is(Concept::PostalCode, Owner::Work)},
      {"Personal Website", is(Concept::WebPage, Owner::Home)},
      {"Birthday", is(Concept::Birthday)},
      {"Salutation", is(Concept::NamePrefix)},
      // German: the desktop mail program and the mail client.
      {"Vorname", is(Concept::GivenName)},
      {"Nachname", is(Concept::FamilyName)},
      {"Weitere Vornamen", is(Concept::MiddleName)},
      {"Anrede", is(Concept::NamePrefix)},
      {"Firma", is(Concept::Company)},
      {"Abteilung", is(Concept::Department)},
      {"Position", is(Concept::JobTitle)},
      {"Straße geschäftlich 2", is(Concept::Street, Owner::Work, 2)},
      {"Ort privat", is(Concept::City, Owner::Home)},
      {"Bundesland/Kanton privat", is(Concept::State, Owner::Home)},
      {"Postleitzahl geschäftlich", is(Concept::PostalCode, Owner::Work)},
      {"Land/Region geschäftlich", is(Concept::Country, Owner::Work)},
      {"Weitere Straße", is(Concept::Street, Owner::Other)},
      {"Weiteres/r Bundesland/Kanton", is(Concept::State, Owner::Other)},
      {"Telefon geschäftlich", is(Concept::Phone, Owner::Work)},
      {"Tel. dienstlich", is(Concept::Phone, Owner::Work)},
      {"Mobiltelefon", is(Concept::Mobile)},
      {"Mobil-Tel.-Nr.", is(Concept::Mobile)},
      {"Fax-Nummer", is(Concept::Fax)},
      {"Pager-Nummer", is(Concept::Pager)},
      {"E-Mail-Adresse", is(Concept::Email)},
      {"Primäre E-Mail-Adresse", is(Concept::Email)},
      {"E-Mail 2: Adresse", is(Concept::Email, Owner::None, 2)},
      {"Privat: PLZ", is(Concept::PostalCode, Owner::Home)},
      {"Dienstlich: Adresse 2", is(Concept::Street, Owner::Work, 2)},
      {"Notizen", is(Concept::Note)},
      {"Kategorien", is(Concept::Category)},
      {"Geburtstag", is(Concept::Birthday)},
      {"Benutzer 3", is(Concept::Custom, Owner::None, 3)},
      {"Benutzerdef. 1", is(Concept::Custom, Owner::None, 1)},
      {"Anzeigename", is(Concept::FullName)},
      // French.
      {"Prénom", is(Concept::GivenName)},
      {"Nom de famille", is(Concept::FamilyName)},
      {"Nom complet", is(Concept::FullName)},
      {"Deuxième prénom", is(Concept::MiddleName)},
      {"Société", is(Concept::Company)},
      {"Fonction", is(Concept::JobTitle)},
      {"Rue (bureau) 2", is(Concept::Street, Owner::Work, 2)},
      {"Dép/Région (bureau)", is(Concept::State, Owner::Work)},
      {"Code postal (domicile)", is(Concept::PostalCode, Owner::Home)},
      {"Pays/Région (autre)", is(Concept::Country, Owner::Other)},
      {"Téléphone bureau", is(Concept::Phone, Owner::Work)},
      {"Tél. personnel", is(Concept::Phone, Owner::Home)},
      {"Télécopie (bureau)", is(Concept::Fax, Owner::Work)},
      {"Tél. mobile", is(Concept::Mobile)},
      {"Portable", is(Concept::Mobile)},
      {"Récepteur de radiomessagerie", is(Concept::Pager)},
      {"Adresse de messagerie", is(Concept::Email)},
      {"Adresse e-mail principale", is(Concept::Email)},
      {"Adresse privée", is(Concept::Street, Owner::Home)},
      // Spanish.
      {"Apellidos", is(Concept::FamilyName)},
      {"Segundo nombre", is(Concept::MiddleName)},
      {"Compañía", is(Concept::Company)},
      {"Puesto", is(Concept::JobTitle)},
      {"Calle del trabajo", is(Concept::Street, Owner::Work)},
      {"Provincia o estado de trabajo", is(Concept::State, Owner::Work)},
      {"País o región del trabajo", is(Concept::Country, Owner::Work)},
      {"Teléfono particular", is(Concept::Phone, Owner::Home)},
      {"Móvil", is(Concept::Mobile)},
      {"Dirección de correo electrónico", is(Concept::Email)},
      {"Ciudad donde vive", is(Concept::City, Owner::Home)},
      // Italian.
      {"Cognome", is(Concept::FamilyName)},
      {"Società", is(Concept::Company)},
      {"Via (uff.)", is(Concept::Street, Owner::Work)},
      {"CAP (ab.)", is(Concept::PostalCode, Owner::Home)},
      {"Fax (uff.)", is(Concept::Fax, Owner::Work)},
      {"Telefono (ab.)", is(Concept::Phone, Owner::Home)},
      {"Cellulare", is(Concept::Mobile)},
      {"Indirizzo posta elettronica", is(Concept::Email)},
      {"Città di residenza", is(Concept::City, Owner::Home)},
      // Dutch.
      {"Voornaam", is(Concept::GivenName)},
      {"Achternaam", is(Concept::FamilyName)},
      {"Telefoon werk", is(Concept::Phone, Owner::Work)},
      {"Mobiel nummer", is(Concept::Mobile)},
      {"Primair e-mailadres", is(Concept::Email)},
      {"Werkpostcode", is(Concept::PostalCode, Owner::Work)},
      {"Woonplaats", is(Concept::City)},
      // Portuguese.
      {"Primeiro nome", is(Concept::GivenName)},
      {"Sobrenome", is(Concept::FamilyName)},
      {"Telefone comercial", is(Concept::Phone, Owner::Work)},
      {"Telefone residencial", is(Concept::Phone, Owner::Home)},
      {"Número do celular", is(Concept::Mobile)},
      {"Endereço comercial 2", is(Concept::Street, Owner::Work, 2)},
      {"CEP", is(Concept::PostalCode)},
  });
}

// An owner word with no concept beside it reads as that owner's phone, and a number is kept:
// "Ufficio 2" is Work phone 2. "Privat" alone is the Private concept with Home as owner, but in
// "Telefon privat" it only says whose phone it is.
TEST(Words, OwnerWordsAloneAndWordsWithTwoMeanings) {
  // Title, BareName, Particular and Apelido are concepts of their own. read reports the doubt and
  // does not choose, say, JobTitle for "Title"; only a fuller name such as "jobTitle" settles it.
  expect_readings({
      {"Work", is(Concept::Phone, Owner::Work)},
      {"Home", is(Concept::Phone, Owner::Home)},
      {"Other", is(Concept::Phone, Owner::Other)},
      {"Domicile", is(Concept::Phone, Owner::Home)},
      {"Privat", is(Concept::Private, Owner::Home)},
      {"Privé", is(Concept::Private, Owner::Home)},
      {"Özel", is(Concept::Private, Owner::Home)},
      {"Telefon privat", is(Concept::Phone, Owner::Home)},
      {"Straße privat", is(Concept::Street, Owner::Home)},
      {"Home Office Phone", is(Concept::Phone, Owner::Home)},  // the first owner word
      {"Title", is(Concept::Title)},
      {"Titre", is(Concept::Title)},
      {"Name", is(Concept::BareName)},
      {"Nom", is(Concept::BareName)},
      {"Nome", is(Concept::BareName)},
      {"Company Name", is(Concept::Company)},  // a concept word before "name"
      {"Arbete", is(Concept::Phone, Owner::Work)},
      {"Hem", is(Concept::Phone, Owner::Home)},
      {"Ufficio 2", is(Concept::Phone, Owner::Work, 2)},
      {"Particular", is(Concept::Particular, Owner::Home)},
      {"Fax particular", is(Concept::Fax, Owner::Home)},  // with another word, only whose
      {"Teléfono particular", is(Concept::Phone, Owner::Home)},
      {"Apelido", is(Concept::Apelido)},
      {"Yksityinen", is(Concept::Private, Owner::Home)},
  });
}

// Capitals and underscores both serve as word borders, so "homePostalCode" reads like three
// separate words and "emailAddress2" still yields its ordinal 2. "FNAME" has no border inside and
// must be known as a whole.
TEST(Words, NamesWrittenTogether) {
  // "home_address_city" holds both an address word and a city word, and the more exact one has to
  // win: the result is City, not Street.
  expect_readings({
      // A paid mail host's camelCase, a web app's snake_case.
      {"firstName", is(Concept::GivenName)},
      {"lastName", is(Concept::FamilyName)},
      {"middleName", is(Concept::MiddleName)},
      {"workPhone", is(Concept::Phone, Owner::Work)},
      {"homePhone", is(Concept::Phone, Owner::Home)},
      {"mobilePhone", is(Concept::Mobile)},
      {"workCity", is(Concept::City, Owner::Work)},
      {"homePostalCode", is(Concept::PostalCode, Owner::Home)},
      {"jobTitle", is(Concept::JobTitle)},
      {"emailAddress2", is(Concept::Email, Owner::None, 2)},
      {"home_address_city", is(Concept::City, Owner::Home)},
      {"work_phone", is(Concept::Phone, Owner::Work)},
      // A mailing-list service's capitals: one word each.
      {"FNAME", is(Concept::GivenName)},
      {"LNAME", is(Concept::FamilyName)},
      {"PHONE", is(Concept::Phone)},
      {"EMAIL", is(Concept::Email)},
      {"ADDRESS", is(Concept::Street)},
      {"MEMBER_RATING", std::nullopt},
      {"OPTIN_TIME", std::nullopt},
      // Written together without capitals, a name is one unknown word.
      {"firstname", std::nullopt},
      {"workphone", std::nullopt},
  });
}

// Columns whose values the note leaves out, or keeps only where they add
// a word: an e-mail's type and display name, a formatted address.
TEST(Words, NamesTheNoteWeighs) {
  // These names contain phrases that mean something else alone. "Nom complet" is a full name and
  // "Adresse de messagerie" an e-mail, yet joined they must read as EmailName. In the same way
  // "E-mail Type" must not pass for an e-mail address, and "Nom del cap" must yield neither a bare
  // name nor the postal code that "CAP" gives in Italian.
  expect_readings({
      {"E-Mail-Typ", is(Concept::SoftwareOnly)},
      {"E-mail Type", is(Concept::SoftwareOnly)},
      {"E-mail 3 Type", is(Concept::SoftwareOnly, Owner::None, 3)},
      {"Type de messagerie", is(Concept::SoftwareOnly)},
      {"Tipo posta elettronica", is(Concept::SoftwareOnly)},
      {"Tipo de correo electrónico 2", is(Concept::SoftwareOnly, Owner::None, 2)},
      {"E-mail Display Name", is(Concept::EmailName)},
      {"E-mail 2 Display Name", is(Concept::EmailName, Owner::None, 2)},  // a number inside
      {"E-Mail: Angezeigter Name", is(Concept::EmailName)},
      {"Nom complet de l'adresse de messagerie", is(Concept::EmailName)},
      {"Address 1 - Formatted", is(Concept::FormattedAddress, Owner::None, 1)},
      {"Formatted Name", is(Concept::FullName)},  // a card's FN, not an address
      {"Nom del cap", std::nullopt},              // the manager's name: a line of its own
  });
}

// One unknown word is enough to drop a name, however clear the rest is: "Telefon" is a phone, but
// "Telefon Assistent" must not be read as one. Guessing from the known part would put values under
// the wrong concept.
TEST(Words, NamesThatMeanNothingKnown) {
  // "Business" and "Büro" differ from "Work", which alone does mean a phone. "Number" and "2" give
  // no concept for a number to belong to, and the long sentence must not become an e-mail column
  // because it mentions email addresses.
  expect_readings({
      {"Connected On", std::nullopt},
      {"Messenger-Name", std::nullopt},  // an unknown word with a known one
      {"Telefon Assistent", std::nullopt},
      {"Business", std::nullopt},  // an owner alone that is no phone
      {"Özel 1", std::nullopt},    // the private flag has no number
      {"Private 2", std::nullopt},
      {"Büro", std::nullopt},
      {"Number", std::nullopt},
      {"2", std::nullopt},
      {"", std::nullopt},
      {"When exporting your connection data, some email addresses are missing", std::nullopt},
  });
}

}  // namespace
