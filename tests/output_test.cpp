// Where the archive and the messages go: never into each other, and a
// failure to start a thread or to print is a failure.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "support.hpp"

namespace {

using support::read_file;
using support::run_csvbook;
using support::write_file;

const std::string kExamples = std::string(CSVBOOK_SOURCE_DIR) + "/examples/";

TEST(Output, MessagesNeverMixWithTheArchive) {
  const std::string golden =
      read_file(std::string(CSVBOOK_SOURCE_DIR) + "/tests/golden/contacts.aba");
  const std::string in = kExamples + "contacts.csv";
  for (const std::string out : {"/dev/stdout", "/proc/self/fd/1"}) {
    const support::Result r = run_csvbook({"-v", in, out});
    EXPECT_EQ(r.status, 0) << out;
    EXPECT_TRUE(support::same_bytes(r.out, golden)) << out;
    EXPECT_EQ(r.err, "csvbook: 12 contacts written to " + out + " (category Unfiled)\n");
  }

  // Through a pipe, with the approximations of -e.
  const support::TempDir dir;
  write_file(dir.path("in.csv"), "Łukasz,Wąsik\nAnn,Berg\n");
  ASSERT_EQ(run_csvbook({"-e", "UTF-8", dir.path("in.csv"), dir.path("file.aba")}).status, 0);
  support::RunOptions piped;
  piped.out_pipe = true;
  const support::Result r = run_csvbook({"-e", "UTF-8", dir.path("in.csv"), "/dev/stdout"}, piped);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(support::same_bytes(r.out, read_file(dir.path("file.aba"))));
  EXPECT_EQ(r.err, "csvbook: " + dir.path("in.csv") +
                       ": 2 characters have no Windows-1252 form and were approximated (the first "
                       "on line 1)\n");
}

TEST(Output, AMessageThatCannotBeWrittenIsAFailure) {
  const support::TempDir dir;
  support::RunOptions full;
  full.out_path = "/dev/full";
  const support::Result r =
      run_csvbook({"-v", kExamples + "contacts.csv", dir.path("out.aba")}, full);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "csvbook: can't write standard output\n");
  EXPECT_EQ(read_file(dir.path("out.aba")),
            read_file(std::string(CSVBOOK_SOURCE_DIR) + "/tests/golden/contacts.aba"));
  // Without a message there is nothing to lose.
  EXPECT_EQ(run_csvbook({kExamples + "contacts.csv", dir.path("out.aba")}, full).status, 0);
}

// Thread stacks as large as the limit on the address space allows one of.
TEST(Output, AThreadThatCannotStart) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
  const support::TempDir dir;
  std::string list;
  while (list.size() < (3 << 20)) list += "Berg,Anna,,,+47 22 55 50 10\n";
  write_file(dir.path("in.csv"), list);
  support::RunOptions limited;
  limited.limits = {{RLIMIT_STACK, 1L << 30}, {RLIMIT_AS, 3L << 29}};
  for (const std::string& out : {dir.path("out.aba"), std::string("-")}) {
    limited.out_pipe = out == "-";
    const support::Result r = run_csvbook({"-j", "8", dir.path("in.csv"), out}, limited);
    EXPECT_EQ(r.status, 1) << out;
    const std::string message = "csvbook: can't start a thread: Resource temporarily unavailable\n";
    EXPECT_EQ(out == "-" ? r.err : r.out, message) << out;
  }
  EXPECT_EQ(read_file(dir.path("out.aba")), "");
}

}  // namespace
