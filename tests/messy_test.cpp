// Exports as users bring them: a category column under a header mostly not
// understood, a web address book's system groups, report footers and notes
// between the records, columns known only by their values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aba_reader.hpp"
#include "reference.hpp"
#include "support.hpp"

namespace {

using support::read_file;
using support::run_csvbook;
using support::TempDir;
using support::write_file;

struct Expected {
  std::vector<std::string> fields;  // contact fields 1 to 20, the rest empty
  unsigned category = 1;
  std::vector<unsigned> labels = {0, 1, 2, 3, 4};  // Work, Home, Fax, Other, E-mail
};

// The archive of these records under these category entries.
std::string archive_of(const std::vector<std::string>& entries, const std::vector<Expected>& recs) {
  reference::Archive a;
  reference::header(a, entries, recs.size());
  for (std::size_t k = 0; k < recs.size(); ++k) {
    std::vector<std::string> fields = recs[k].fields;
    fields.resize(20);
    reference::RecordExtras x;
    x.category = recs[k].category;
    x.labels = recs[k].labels;
    reference::record(a, k + 1, fields, reference::identity(), x);
  }
  return a.bytes;
}

struct Ran {
  support::Result run;
  std::string archive;
};

Ran convert(const std::string& list, std::vector<std::string> args) {
  const TempDir dir;
  write_file(dir.path("in.csv"), list);
  args.insert(args.end(), {dir.path("in.csv"), dir.path("out.aba")});
  Ran r;
  r.run = run_csvbook(args);
  r.archive = read_file(dir.path("out.aba"));
  return r;
}

bool has_line(const std::string& out, const std::string& line) {
  return out.find(line + "\n") != std::string::npos;
}

// "First Name,Categories,X,Y,Z": two names of five understood, so the first
// record is taken as the header once the search has read on; the records it
// read are filed under their categories all the same.
TEST(Messy, TheCategoryColumnUnderAMostlyUnknownHeader) {
  const std::string list =
      "First Name,Categories,X,Y,Z\n"
      "Ann,Friends,1,2,3\n"
      "Bob,Work,4,,\n"
      "Cy,,,,6\n"
      "Di,Friends,,,\n";
  const std::string expected = archive_of(
      {"Unfiled", "Friends", "Work"},
      {{{"", "Ann", "", "", "", "", "", "", "", "", "", "", "", "", "X: 1\nY: 2\nZ: 3"}, 2},
       {{"", "Bob", "", "", "", "", "", "", "", "", "", "", "", "", "X: 4"}, 3},
       {{"", "Cy", "", "", "", "", "", "", "", "", "", "", "", "", "Z: 6"}, 1},
       {{"", "Di"}, 2}});
  for (const char* threads : {"1", "4"}) {
    const Ran r = convert(list, {"-a", "-v", "-j", threads});
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_TRUE(support::same_bytes(r.archive, expected));
    EXPECT_TRUE(has_line(r.run.out, "csvbook: category <- \"Categories\" (category)")) << r.run.out;
    EXPECT_TRUE(has_line(r.run.out, "csvbook: categories: Unfiled (1), Friends (2), Work (1)"))
        << r.run.out;
  }
  // Records the search read that hold no contact field are skipped there
  // too, and name no category.
  const std::string sparse =
      "First Name,Categories,X,Y,Z\nAnn,Friends,1,,\n,Work,,,\n,,5,,\nBo,,,,\n";
  for (const char* threads : {"1", "4"}) {
    const Ran r = convert(sparse, {"-a", "-v", "-j", threads});
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_TRUE(support::same_bytes(
        r.archive,
        archive_of({"Unfiled", "Friends"},
                   {{{"", "Ann", "", "", "", "", "", "", "", "", "", "", "", "", "X: 1"}, 2},
                    {{"", "Bo"}, 1}})));
    EXPECT_TRUE(has_line(r.run.out, "csvbook: categories: Unfiled (1), Friends (1)")) << r.run.out;
    EXPECT_TRUE(
        r.run.out.ends_with(", 0 empty records skipped, 2 records without a contact "
                            "field skipped\n"))
        << r.run.out;
  }
  // Past the search's hundred records, the count files the rest.
  std::string longer = "First Name,Categories,X,Y,Z\n";
  for (int k = 0; k < 250; ++k)
    longer += "P" + std::to_string(k) + "," +
              (k % 5 == 0   ? "Golf"
               : k % 5 == 1 ? ""
                            : "Work") +
              ",,,\n";
  for (const char* threads : {"1", "4"}) {
    const Ran r = convert(longer, {"-a", "-v", "-j", threads, "-c", "Mine"});
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_TRUE(has_line(r.run.out, "csvbook: categories: Mine (50), Golf (50), Work (150)"))
        << r.run.out;
  }
}

// A web address book's own groups are no categories: "* myContacts" files
// nothing and names no entry.
TEST(Messy, SystemGroupsAreNoCategories) {
  const std::string list =
      "Name,Group Membership\n"
      "Ann,* myContacts ::: Friends\n"
      "Bob,* starred ::: * myContacts\n"
      "Cy,* myContacts\n";
  const std::string expected =
      archive_of({"Unfiled", "Friends"}, {{{"Ann"}, 2}, {{"Bob"}, 1}, {{"Cy"}, 1}});
  const Ran r = convert(list, {"-a", "-v"});
  ASSERT_EQ(r.run.status, 0) << r.run.out;
  EXPECT_TRUE(support::same_bytes(r.archive, expected));
  EXPECT_TRUE(has_line(r.run.out, "csvbook: categories: Unfiled (2), Friends (1)")) << r.run.out;
}

const std::vector<unsigned> kEmailFirst = {4, 1, 2, 3, 4};

// A report's footer lines and a note between the records hold no contact
// field: they are skipped and counted, wherever they fall.
TEST(Messy, RecordsWithoutAContactFieldAreSkipped) {
  const std::string header = "Owner,First Name,Last Name,Email,Title\n";
  const std::string list = header +
                           "Kim,Ann,Lee,ann@x.org,\n"
                           "(the next ones came in May),,,,\n"
                           ",,,,\n"
                           "Kim,,,,Chief\n"  // a job title alone is no contact
                           "Kim,Bob,,,\n"
                           "\n"
                           "Confidential Information - Do Not Distribute\n"
                           "\"Copyright (c) 2026 Example, Inc. All rights reserved.\"\n"
                           "Generated By: Kim\n";
  const std::string expected = archive_of(
      {"Unfiled"},
      {{{"Lee", "Ann", "", "", "ann@x.org", "", "", "", "", "", "", "", "", "", "Owner: Kim"},
        1,
        kEmailFirst},
       {{"", "Bob", "", "", "", "", "", "", "", "", "", "", "", "", "Owner: Kim"}}});
  for (const char* threads : {"1", "4"}) {
    const Ran r = convert(list, {"-a", "-v", "-j", threads});
    ASSERT_EQ(r.run.status, 0) << r.run.out;
    EXPECT_TRUE(support::same_bytes(r.archive, expected));
    EXPECT_NE(r.run.out.find("csvbook: 2 contacts written to "), std::string::npos) << r.run.out;
    EXPECT_TRUE(r.run.out.ends_with(
        ", 2 empty records skipped, 5 records without a contact field skipped\n"))
        << r.run.out;
  }
  // Without -v nothing is said; with -n the same records are skipped.
  const Ran quiet = convert(list, {"-a"});
  EXPECT_EQ(quiet.run.out, "");
  const Ran dropped = convert(list, {"-a", "-n"});
  EXPECT_TRUE(support::same_bytes(
      dropped.archive,
      archive_of({"Unfiled"},
                 {{{"Lee", "Ann", "", "", "ann@x.org"}, 1, kEmailFirst}, {{"", "Bob"}}})));
  // A header whose every column feeds a field keeps every record, as before.
  const std::string fed = "First Name,Title\nAnn,\n,Chief\n";
  EXPECT_TRUE(support::same_bytes(convert(fed, {"-s", "-h"}).archive,
                                  archive_of({"Unfiled"}, {{{"", "Ann"}}, {{"", "", "Chief"}}})));
  // In a large file counted in chunks, every one is found.
  std::string large = header;
  std::size_t contacts = 0;
  for (int k = 0; large.size() < (3 << 20); ++k) {
    if (k % 7 == 3) {
      large += "Note " + std::to_string(k) + ",,,,\n";
      continue;
    }
    large += "Kim,P" + std::to_string(k) + ",Doe,p" + std::to_string(k) + "@x.org,\n";
    ++contacts;
  }
  // -a decodes the input; -s -h alone counts it in chunks on every thread.
  const Ran one = convert(large, {"-a", "-v", "-j", "1"});
  const Ran four = convert(large, {"-a", "-v", "-j", "4"});
  const Ran chunks = convert(large, {"-s", "-h", "-v", "-j", "4"});
  ASSERT_EQ(one.run.status, 0) << one.run.out;
  ASSERT_EQ(four.run.status, 0) << four.run.out;
  ASSERT_EQ(chunks.run.status, 0) << chunks.run.out;
  EXPECT_TRUE(support::same_bytes(four.archive, one.archive));
  EXPECT_TRUE(support::same_bytes(chunks.archive, one.archive));
  EXPECT_NE(one.run.out.find("csvbook: " + std::to_string(contacts) + " contacts written"),
            std::string::npos)
      << one.run.out;
  for (const Ran* r : {&one, &four, &chunks}) {
    const std::size_t notes =
        static_cast<std::size_t>(std::count(large.begin(), large.end(), '\n')) - 1 - contacts;
    EXPECT_NE(r->run.out.find(std::to_string(notes) + " records without a contact field skipped"),
              std::string::npos)
        << r->run.out;
  }
}

// A column that no name explains, read by its values, as -v tells it.
TEST(Messy, ColumnsKnownByTheirValuesAreShown) {
  const std::string list =
      "Jméno,Příjmení,Kontaktní údaj,Spojení\n"
      "Jan,Novák,jan@novak.cz,+420 601 123 456\n"
      "Eva,Svobodová,,+420 602 654 321\n"
      "Petr,Dvořák,petr@dvorak.cz,603 111 222\n"
      "Jana,Černá,jana@cerna.cz,\n";
  const Ran r = convert(list, {"-a", "-v"});
  ASSERT_EQ(r.run.status, 0) << r.run.out;
  EXPECT_TRUE(has_line(r.run.out,
                       "csvbook: phone1 to phone5, by their kind <- \"Kontaktní údaj\" (e-mail, "
                       "from its values), \"Spojení\" (phone, other, from its values)"))
      << r.run.out;
  // The same records judge the columns however the input comes: a large
  // file with every thread count, and through a pipe.
  std::string large = "Jméno,Spojení,Zzz\n";
  for (int k = 0; large.size() < (2 << 20); ++k)
    large += "P" + std::to_string(k) + ",+420 601 " + std::to_string(100000 + k) + ",\"x\ny\"\n";
  const Ran one = convert(large, {"-a", "-j", "1"});
  ASSERT_EQ(one.run.status, 0) << one.run.out;
  const Ran four = convert(large, {"-a", "-j", "4"});
  EXPECT_TRUE(support::same_bytes(four.archive, one.archive));
  const TempDir dir;
  support::RunOptions piped;
  piped.input = large;
  ASSERT_EQ(run_csvbook({"-a", "-", dir.path("out.aba")}, piped).status, 0);
  EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")), one.archive));
  // Each record's number is its phone1, labelled Other, "Jméno" (a Czech
  // name, alone the full name) its name, and the rest its note.
  aba_reader::Archive a;
  ASSERT_EQ(aba_reader::read_archive(
                {reinterpret_cast<const std::uint8_t*>(one.archive.data()), one.archive.size()}, a),
            "");
  ASSERT_GT(a.records.size(), 100u);
  for (std::size_t k : {std::size_t{0}, std::size_t{57}, a.records.size() - 1}) {
    EXPECT_EQ(aba_reader::contact_text(a.records[k], 5), "+420 601 " + std::to_string(100000 + k));
    EXPECT_EQ(a.records[k][aba_reader::kPlace[5] - 1].value, 3u);  // Other
    EXPECT_EQ(aba_reader::contact_text(a.records[k], 1), "P" + std::to_string(k));
    EXPECT_EQ(aba_reader::contact_text(a.records[k], 15), "Zzz: x\ny");
  }
}

}  // namespace
