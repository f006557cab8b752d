// Output paths that are not plain files: a file mounted on its own, a
// descriptor whose file has no name, a symlink another user planted, a file
// that belongs to someone else.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support.hpp"

namespace {

using support::read_file;
using support::run_csvbook;
using support::TempDir;
using support::write_file;

const std::string kContacts = std::string(CSVBOOK_SOURCE_DIR) + "/examples/contacts.csv";
const std::string kGolden = std::string(CSVBOOK_SOURCE_DIR) + "/tests/golden/contacts.aba";
const std::string kNotConverted = "First Name,Notes\nAnn,\"never closed\n";  // with -s -h

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.insert(e.path().filename().string());
  return names;
}

// What the file open on `fd` holds, from its start.
std::string contents(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return "(no file)";
  std::string s(static_cast<std::size_t>(st.st_size), '\0');
  const ssize_t got = ::pread(fd, s.data(), s.size(), 0);
  s.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return s;
}

std::optional<std::pair<uid_t, gid_t>> nobody() {
  const passwd* pw = ::getpwnam("nobody");
  if (pw == nullptr || pw->pw_uid == 0) return std::nullopt;
  return std::make_pair(pw->pw_uid, pw->pw_gid);
}

// A child that cannot be set up as asked exits with this.
constexpr int kNoSetUp = 126;

// How a run is started besides its arguments: as another user, or with a
// file mounted over another in a mount namespace of its own.
struct Setting {
  std::optional<std::pair<uid_t, gid_t>> user{};
  std::optional<std::pair<std::string, std::string>> bind{};  // what, where
};

bool set_up(const Setting& s) {
  if (s.bind &&
      (::unshare(CLONE_NEWNS) != 0 ||
       ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
       ::mount(s.bind->first.c_str(), s.bind->second.c_str(), nullptr, MS_BIND, nullptr) != 0))
    return false;
  return !s.user || (::setgroups(0, nullptr) == 0 && ::setgid(s.user->second) == 0 &&
                     ::setuid(s.user->first) == 0);
}

struct Ran {
  int status = -1;       // kNoSetUp where the setting could not be made
  std::string messages;  // standard output and error
};

Ran run_in(const Setting& setting, std::vector<std::string> args) {
  const TempDir scratch;
  const std::string messages = scratch.path("messages");
  std::string exe = CSVBOOK_EXE;
  std::vector<char*> argv{exe.data()};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(127);
    if (!set_up(setting)) ::_exit(kNoSetUp);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int wstatus = 0;
  if (pid < 0 || ::waitpid(pid, &wstatus, 0) != pid || !WIFEXITED(wstatus)) return {};
  return {WEXITSTATUS(wstatus), read_file(messages)};
}

// A file mounted over the output path, as a container is given one file,
// cannot be renamed over: the archive is copied into it, silently, and a
// failed run leaves it as it was.
TEST(OutputPaths, AFileMountedOnItsOwnIsWrittenInPlace) {
  const TempDir dir;
  const std::string mounted = dir.path("mounted.aba");
  const std::string out = dir.path("out.aba");
  write_file(mounted, std::string(100000, 'm'));  // longer than the archive
  write_file(out, "under the mount");
  write_file(dir.path("bad.csv"), kNotConverted);
  const Setting bound{.bind = std::make_pair(mounted, out)};
  const Ran r = run_in(bound, {kContacts, out});
  if (r.status == kNoSetUp) GTEST_SKIP() << "no mount namespace can be made here";
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.messages, "");
  EXPECT_TRUE(support::same_bytes(read_file(mounted), read_file(kGolden)));
  EXPECT_EQ(read_file(out), "under the mount");
  EXPECT_EQ(names_in(dir.path("")), (std::set<std::string>{"bad.csv", "mounted.aba", "out.aba"}));

  const Ran failed = run_in(bound, {"-s", "-h", dir.path("bad.csv"), out});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.messages, "csvbook: " + dir.path("bad.csv") + ":2: unterminated quoted field\n");
  EXPECT_TRUE(support::same_bytes(read_file(mounted), read_file(kGolden)));
  EXPECT_EQ(names_in(dir.path("")), (std::set<std::string>{"bad.csv", "mounted.aba", "out.aba"}));
}

// A descriptor's path leads to the file open on it. One that has no name
// (deleted, a memfd) is written through the descriptor; one that still has
// its name is replaced as any file is, and the descriptor keeps the old one.
TEST(OutputPaths, ADescriptorsFileIsWhatTheArchiveGoesTo) {
  const std::string golden = read_file(kGolden);
  const std::string before(100000, 'b');  // longer than the archive
  const std::string memfd_name = "csvbook-test-out";
  // Where a memfd's link text would lead if it were followed.
  const std::string memfd_text = "/memfd:" + memfd_name + " (deleted)";
  enum class Kind { Deleted, Memfd, Named };
  for (const Kind kind : {Kind::Deleted, Kind::Memfd, Kind::Named}) {
    for (const std::string via : {"/proc/self/fd/", "/dev/fd/", "/dev/stdout"}) {
      const TempDir dir;
      const int fd = kind == Kind::Memfd
                         ? ::memfd_create(memfd_name.c_str(), 0)
                         : ::open(dir.path("out.aba").c_str(), O_RDWR | O_CREAT, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, before.data(), before.size()), static_cast<ssize_t>(before.size()));
      if (kind == Kind::Deleted) ::unlink(dir.path("out.aba").c_str());
      support::RunOptions opts;
      std::string path = via + std::to_string(fd);
      if (via == "/dev/stdout") {
        opts.out_path = "/proc/self/fd/" + std::to_string(fd);
        path = via;
      }
      const std::string what = path + (kind == Kind::Memfd     ? ", a memfd"
                                       : kind == Kind::Deleted ? ", a deleted file"
                                                               : ", a named file");
      const support::Result r = run_csvbook({kContacts, path}, opts);
      EXPECT_EQ(r.status, 0) << what;
      EXPECT_EQ(r.out + r.err, "") << what;
      if (kind == Kind::Named) {
        EXPECT_TRUE(support::same_bytes(read_file(dir.path("out.aba")), golden)) << what;
        EXPECT_EQ(contents(fd), before) << what;
      } else {
        EXPECT_TRUE(support::same_bytes(contents(fd), golden)) << what;
      }
      EXPECT_EQ(names_in(dir.path("")),
                kind == Kind::Named ? std::set<std::string>{"out.aba"} : std::set<std::string>{})
          << what;
      EXPECT_FALSE(support::exists(memfd_text)) << what;
      std::filesystem::remove(memfd_text);
      ::close(fd);
    }
  }
}

// A symlink in a sticky, world-writable directory is followed only where
// the kernel's protected-symlinks rule would follow it: the link's owner is
// the one running or the directory's owner. Otherwise the run fails as for
// a file it cannot open, and what the link points to stays as it was.
TEST(OutputPaths, ASymlinkInAStickyDirectoryIsFollowedAsTheKernelWould) {
  const auto other = nobody();
  if (!other) GTEST_SKIP() << "no second user";
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const uid_t root = 0;
  const uid_t stranger = other->first + 1;  // a third user, who need not exist
  const struct {
    const char* what;
    mode_t mode;
    uid_t dir_owner;
    uid_t link_owner;
    bool as_other;  // run as the second user rather than root
    bool through;   // reached through a link elsewhere
    bool followed;
  } cases[] = {
      {"another's link", 01777, root, other->first, false, false, false},
      {"another's link, through a link elsewhere", 01777, root, other->first, false, true, false},
      {"a stranger's link, run by the second user", 01777, root, stranger, true, false, false},
      {"the directory owner's link", 01777, other->first, other->first, false, false, true},
      {"the caller's link", 01777, other->first, root, false, false, true},
      {"the second user's own link", 01777, root, other->first, true, false, true},
      {"a directory that is not sticky", 0777, root, other->first, false, false, true},
      {"a sticky directory not world-writable", 01775, root, other->first, false, false, true},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    ASSERT_EQ(::chmod(dir.path("").c_str(), 0755), 0);
    for (const char* sub : {"shared", "home", "elsewhere"}) {
      std::filesystem::create_directory(dir.path(sub));
      ASSERT_EQ(::chmod(dir.path(sub).c_str(), 0777), 0);
    }
    ASSERT_EQ(::chmod(dir.path("shared").c_str(), c.mode), 0);
    ASSERT_EQ(::chown(dir.path("shared").c_str(), c.dir_owner, 0), 0);
    const std::string victim = dir.path("home/precious.txt");
    write_file(victim, "precious");
    ASSERT_EQ(::chmod(victim.c_str(), 0666), 0);
    const std::string link = dir.path("shared/out.aba");
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, 0), 0);
    std::string path = link;
    if (c.through) {
      path = dir.path("elsewhere/out.aba");
      ASSERT_EQ(::symlink(link.c_str(), path.c_str()), 0);
    }
    const Ran r = run_in(Setting{.user = c.as_other ? other : std::nullopt}, {kContacts, path});
    if (c.followed) {
      EXPECT_EQ(r.status, 0) << c.what << ": " << r.messages;
      EXPECT_EQ(r.messages, "") << c.what;
      EXPECT_TRUE(support::same_bytes(read_file(victim), read_file(kGolden))) << c.what;
    } else {
      EXPECT_EQ(r.status, 1) << c.what;
      EXPECT_EQ(r.messages, "csvbook: can't open output file " + path + "\n") << c.what;
      EXPECT_TRUE(support::same_bytes(read_file(victim), "precious")) << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.what;
    EXPECT_EQ(names_in(dir.path("shared")), (std::set<std::string>{"out.aba"})) << c.what;
    EXPECT_EQ(names_in(dir.path("home")), (std::set<std::string>{"precious.txt"})) << c.what;
  }
}

// A chain of links is followed as far as the kernel follows one: 40 links.
TEST(OutputPaths, AChainOfLinksIsFollowedAsFarAsTheKernelWould) {
  for (const int links : {40, 41}) {
    const TempDir dir;
    write_file(dir.path("target.aba"), "old");
    std::string next = "target.aba";
    for (int k = 0; k < links; ++k) {
      const std::string name = "link" + std::to_string(k);
      std::filesystem::create_symlink(next, dir.path(name));
      next = name;
    }
    const support::Result r = run_csvbook({kContacts, dir.path(next)});
    const std::string what = std::to_string(links) + " links";
    if (links == 40) {
      EXPECT_EQ(r.status, 0) << what;
      EXPECT_EQ(r.out, "") << what;
      EXPECT_TRUE(support::same_bytes(read_file(dir.path("target.aba")), read_file(kGolden)));
    } else {
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(r.out, "csvbook: can't open output file " + dir.path(next) + "\n") << what;
      EXPECT_EQ(read_file(dir.path("target.aba")), "old") << what;
    }
    EXPECT_EQ(names_in(dir.path("")).size(), static_cast<std::size_t>(links) + 1) << what;
  }
}

// The new archive is another file; it keeps the owner and group of the one
// it replaces where the run may give them, and its permission bits, the
// set-user-ID bit among them. Where it may not, the file is replaced all the
// same.
TEST(OutputPaths, TheReplacedFileKeepsItsOwnerAndGroup) {
  const auto other = nobody();
  if (!other) GTEST_SKIP() << "no second user";
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const auto [uid, gid] = *other;
  const struct {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool as_other;
    gid_t group_after;
  } cases[] = {
      {"another's file, by root", uid, gid, 0640, false, gid},
      {"set-user-ID, by root", uid, gid, 04750, false, gid},
      {"another group, by root", 0, gid, 0664, false, gid},
      {"a group the owner is not in, by the owner", uid, 0, 0640, true, gid},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    ASSERT_EQ(::chmod(dir.path("").c_str(), 0777), 0);
    const std::string out = dir.path("out.aba");
    write_file(out, "old");
    ASSERT_EQ(::chown(out.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(out.c_str(), c.mode), 0);
    struct stat was {};
    ASSERT_EQ(::stat(out.c_str(), &was), 0);
    const Ran r = run_in(Setting{.user = c.as_other ? other : std::nullopt}, {kContacts, out});
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.messages;
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, was.st_ino) << c.what;
    EXPECT_EQ(st.st_uid, c.owner) << c.what;
    EXPECT_EQ(st.st_gid, c.group_after) << c.what;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.what;
    EXPECT_TRUE(support::same_bytes(read_file(out), read_file(kGolden))) << c.what;
    EXPECT_EQ(names_in(dir.path("")), (std::set<std::string>{"out.aba"})) << c.what;
  }
}

}  // namespace
