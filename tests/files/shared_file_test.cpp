#include "files/shared_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>

#include "door/supervision.h"
#include "door/sysop_log.h"
#include "players/player_file.h"
#include "support/failing_directory_reads.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

TEST(SharedFile, LockFileTakesTheDataFilesName) {
  struct Case {
    const char* name;
    const char* data;
    const char* lock;
  };
  const Case cases[] = {
      {"extension replaced", "PLAYER.DAT", "PLAYER.LCK"},
      {"directory kept", "/bbs/text/LNROLL.ANS", "/bbs/text/LNROLL.LCK"},
      {"no extension", "bulletin", "bulletin.LCK"},
      {"dot in directory only", "/a.b/BULL", "/a.b/BULL.LCK"},
      {"hidden file", "/x/.rc", "/x/.rc.LCK"},
  };
  for (const auto& c : cases) EXPECT_EQ(LockPathFor(c.data), c.lock) << c.name;
}

TEST(SharedFile, ReplaceFileSwapsTheWholeFileAndLeavesNoTemporary) {
  ScratchDir dir;
  WriteBytes("LNRWIN.DAT", "old contents that are longer\r\n");
  ASSERT_TRUE(ReplaceFile("LNRWIN.DAT", "new\r\n").Ok());
  EXPECT_EQ(ReadBytes("LNRWIN.DAT"), "new\r\n");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
  // A file replaced keeps its mode (a group-shared player file stays shared).
  ASSERT_EQ(chmod("LNRWIN.DAT", 0640), 0);
  ASSERT_TRUE(ReplaceFile("LNRWIN.DAT", "newer\r\n").Ok());
  EXPECT_EQ(std::filesystem::status("LNRWIN.DAT").permissions(), std::filesystem::perms::owner_read |
                                                                     std::filesystem::perms::owner_write |
                                                                     std::filesystem::perms::group_read);
  // A directory that does not exist fails and reports why.
  FileStatus bad = ReplaceFile("no/such/dir/X.DAT", "x");
  EXPECT_EQ(bad.error, ENOENT);
}

TEST(SharedFile, RecordsAreWholeOrNotAtAll) {
  ScratchDir dir;
  int64_t index = -1;
  ASSERT_TRUE(AppendRecord("R.DAT", "aaaa", index).Ok());
  EXPECT_EQ(index, 0);
  ASSERT_TRUE(AppendRecord("R.DAT", "bbbb", index).Ok());
  EXPECT_EQ(index, 1);

  // A torn tail (a record cut short) is written over by the next append.
  WriteBytes("R.DAT", ReadBytes("R.DAT") + "cc");
  int64_t count = 0;
  ASSERT_TRUE(CountRecords("R.DAT", 4, count).Ok());
  EXPECT_EQ(count, 2);
  ASSERT_TRUE(AppendRecord("R.DAT", "dddd", index).Ok());
  EXPECT_EQ(index, 2);
  EXPECT_EQ(ReadBytes("R.DAT"), "aaaabbbbdddd");

  ASSERT_TRUE(WriteRecord("R.DAT", 1, "BBBB").Ok());
  std::string got;
  ASSERT_TRUE(ReadRecord("R.DAT", 1, 4, got).Ok());
  EXPECT_EQ(got, "BBBB");

  // Past the end neither reads nor writes, and the file stays as it was.
  EXPECT_EQ(ReadRecord("R.DAT", 3, 4, got).error, ENODATA);
  EXPECT_EQ(WriteRecord("R.DAT", 3, "eeee").error, ENODATA);
  EXPECT_EQ(ReadBytes("R.DAT"), "aaaaBBBBdddd");
  EXPECT_EQ(ReadRecord("MISSING.DAT", 0, 4, got).error, ENOENT);
  EXPECT_EQ(CountRecords("MISSING.DAT", 4, count).error, ENOENT);
}

// Whether another process could take the lock right now.
bool OtherProcessCanLock(const std::string& lockPath) {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT, 0666);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    _exit(fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SharedFile, LockKeepsOtherProcessesOutAndNestsWithinOne) {
  ScratchDir dir;
  {
    SharedFileLock outer("PLAYER.DAT");
    ASSERT_TRUE(outer.Held());
    {
      SharedFileLock inner("PLAYER.DAT");  // must not wait for itself
      EXPECT_TRUE(inner.Held());
    }
    EXPECT_FALSE(OtherProcessCanLock("PLAYER.LCK"));  // still held after the inner one ended
    EXPECT_TRUE(OtherProcessCanLock("LNROLL.LCK"));   // other files are not blocked
  }
  EXPECT_TRUE(OtherProcessCanLock("PLAYER.LCK"));
}

}  // namespace
}  // namespace lnr

namespace lnr {
namespace {

// Runs body in a child process whose files may not grow past limit bytes (writes beyond it
// fail with EFBIG, as on a full disk); gives the child's exit code.
int WithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl {
      limit, limit
    };
    setrlimit(RLIMIT_FSIZE, &rl);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SharedFile, AFullDiskLeavesTheOldFileWhole) {
  ScratchDir dir;
  const std::string record(105, 'A');
  WriteBytes("PLAYER.DAT", record);
  // An append that can only be half written is taken back.
  EXPECT_EQ(WithFileSizeLimit(150,
                              [&] {
                                int64_t index = 0;
                                return AppendRecord("PLAYER.DAT", std::string(105, 'B'), index).error == EFBIG ? 0 : 1;
                              }),
            0);
  EXPECT_EQ(ReadBytes("PLAYER.DAT"), record);

  // A replacement that cannot be written whole leaves the old file and no temporary behind.
  WriteBytes("LNRWIN.DAT", "old\r\n");
  EXPECT_EQ(WithFileSizeLimit(100, [] { return ReplaceFile("LNRWIN.DAT", std::string(500, 'x')).Ok() ? 1 : 0; }), 0);
  EXPECT_EQ(ReadBytes("LNRWIN.DAT"), "old\r\n");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 2);
}

}  // namespace
}  // namespace lnr

namespace lnr {
namespace {

using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

// One rule for links, whatever the write: the file a link leads to is written and the link
// stays; a link that leads nowhere is refused and nothing is created through it.
TEST(SharedFileLinks, WritesGoToTheLinksTargetAndADanglingLinkIsRefused) {
  ScratchDir dir;
  std::filesystem::create_directory("elsewhere");
  WriteBytes("elsewhere/P.DAT", "aaaabbbb");
  std::filesystem::create_symlink("elsewhere/P.DAT", "PLAYER.DAT");
  ASSERT_TRUE(WriteRecord("PLAYER.DAT", 1, "BBBB").Ok());
  int64_t index = -1;
  ASSERT_TRUE(AppendRecord("PLAYER.DAT", "cccc", index).Ok());
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(std::filesystem::is_symlink("PLAYER.DAT"));
  EXPECT_EQ(ReadBytes("elsewhere/P.DAT"), "aaaaBBBBcccc");
  std::filesystem::create_symlink("elsewhere/W.DAT", "LNRWIN.DAT");
  WriteBytes("elsewhere/W.DAT", "old");
  ASSERT_TRUE(ReplaceFile("LNRWIN.DAT", "new").Ok());
  EXPECT_TRUE(std::filesystem::is_symlink("LNRWIN.DAT"));
  EXPECT_EQ(ReadBytes("elsewhere/W.DAT"), "new");

  struct Case {
    const char* name;
    std::function<int()> write;
  };
  const Case cases[] = {
      {"append",
       [] {
         int64_t i = 0;
         return AppendRecord("GONE.DAT", "dddd", i).error;
       }},
      {"replace", [] { return ReplaceFile("GONE.DAT", "x").error; }},
      {"record", [] { return WriteRecord("GONE.DAT", 0, "eeee").error; }},
  };
  for (const Case& c : cases) {
    std::filesystem::create_symlink("elsewhere/MISSING.DAT", "GONE.DAT");
    EXPECT_EQ(c.write(), ENOENT) << c.name;
    EXPECT_FALSE(std::filesystem::exists("elsewhere/MISSING.DAT")) << c.name << " created through the link";
    EXPECT_TRUE(std::filesystem::is_symlink("GONE.DAT")) << c.name;
    std::filesystem::remove("GONE.DAT");
  }
}

// A node killed during a replace leaves a whole temporary file; the next start-up's tidy-up
// removes it under the lock, and nothing that only looks alike.
TEST(SharedFileLeftovers, TemporariesOfAKilledReplaceAreRemovedAndNothingElse) {
  ScratchDir dir;
  WriteBytes("PLAYER.DAT", std::string(105, 'A'));
  pid_t pid = fork();
  if (pid == 0) {
    // Stopped for good between writing the temporary file and renaming it.
    for (;;) (void)ReplaceFile("PLAYER.DAT", std::string(105 * 10000, 'B'));  // killed, never looks
  }
  std::string stale;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (stale.empty() && std::chrono::steady_clock::now() < deadline) {
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename().string().starts_with("PLAYER.DAT.")) stale = e.path().filename().string();
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  ASSERT_FALSE(stale.empty()) << "no temporary file seen";
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename().string().starts_with("PLAYER.DAT.")) stale = e.path().filename().string();
  const char* keep[] = {"PLAYER.DAT.backup", "PLAYER.DAT.202611", "PLAYER.DAT.lnrtmp-abc", "LNROLL.MSG.lnrtmp-Ab12Cd"};
  for (const char* k : keep) WriteBytes(k, "keep");
  WriteBytes("PLAYER.DAT.lnrtmp-Zz09Qq", std::string(210, 'C'));
  WriteBytes("LNRWIN.DAT.lnrtmp-Ab12Cd", "Old Champion\r\n");  // a rollover's, under the same lock
  TidyPlayerFile();
  EXPECT_FALSE(std::filesystem::exists("PLAYER.DAT.lnrtmp-Zz09Qq"));
  EXPECT_FALSE(std::filesystem::exists("LNRWIN.DAT.lnrtmp-Ab12Cd"));
  EXPECT_FALSE(std::filesystem::exists(stale));
  for (const char* k : keep) EXPECT_TRUE(std::filesystem::exists(k)) << k;
  EXPECT_EQ(ReadBytes("PLAYER.DAT").size() % 105, 0u);
}

// A directory whose listing fails is logged, and what it holds stays: nothing is taken away on
// a part of a listing.
TEST(SharedFileLeftovers, AListingThatFailsIsLoggedAndRemovesNothing) {
  ScratchDir dir;
  SetSyslogEnabled(false);
  StartSysopLog();
  WriteBytes("PLAYER.DAT", std::string(105, 'A'));
  WriteBytes("PLAYER.DAT.lnrtmp-Zz09Qq", std::string(210, 'C'));
  {
    test::FailingDirectoryReads failing;
    EXPECT_EQ(RemoveStaleTemporaries("PLAYER.DAT", "PLAYER.DAT"), 0);
  }
  ResetSysopLog();
  EXPECT_TRUE(std::filesystem::exists("PLAYER.DAT.lnrtmp-Zz09Qq"));
  const std::string log = ReadBytes("LNROLL1.LOG");
  EXPECT_NE(log.find("cannot list . for leftovers of PLAYER.DAT: Value too large"), std::string::npos) << log;
  EXPECT_EQ(RemoveStaleTemporaries("PLAYER.DAT", "PLAYER.DAT"), 1);
}

// A wait for a lock another node holds ends on a termination signal or a hang-up: a holder
// that lets go soon still lets the ending door save, one that never does is given up on
// after a grace, without the lock; a lock that is free is still taken then.
struct EndingWaitCase {
  const char* Name;
  int Signal;
  int ReleaseAfterMs;  // after the signal; -1: never
  bool WantHeld;
};

void PrintTo(const EndingWaitCase& c, std::ostream* os) { *os << c.Name; }

class SharedFileLockEnding : public ::testing::TestWithParam<EndingWaitCase> {};

TEST_P(SharedFileLockEnding, AWaitEndsOrLandsWhenTheDoorIsEnding) {
  const EndingWaitCase& c = GetParam();
  ScratchDir dir;
  int held[2];
  ASSERT_EQ(pipe(held), 0);
  pid_t holder = fork();
  if (holder == 0) {
    SharedFileLock lock("PLAYER.DAT");
    char b = 1;
    if (write(held[1], &b, 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  char b;
  ASSERT_EQ(read(held[0], &b, 1), 1);
  pid_t waiter = fork();
  if (waiter == 0) {
    InstallExitSequence();
    SharedFileLock lock("PLAYER.DAT");
    const int got = lock.Held() ? 10 : 0;
    SharedFileLock free("LNROLL.MSG");  // no other node holds this one
    _exit(got + (free.Held() ? 0 : 3));
  }
  usleep(200 * 1000);
  kill(waiter, c.Signal);
  if (c.ReleaseAfterMs >= 0) {
    usleep(c.ReleaseAfterMs * 1000);
    kill(holder, SIGKILL);  // the lock goes with the holder
  }
  int status = -1;
  const int limit = (kLockWaitWhenEndingMs + 3000) / 10;
  for (int i = 0; i < limit && waitpid(waiter, &status, WNOHANG) == 0; ++i) usleep(10 * 1000);
  if (status == -1) {
    kill(waiter, SIGKILL);
    waitpid(waiter, &status, 0);
  }
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(held[0]);
  close(held[1]);
  ASSERT_TRUE(WIFEXITED(status)) << "the wait went on";
  EXPECT_EQ(WEXITSTATUS(status), c.WantHeld ? 10 : 0);
}

INSTANTIATE_TEST_SUITE_P(Endings, SharedFileLockEnding,
                         ::testing::Values(EndingWaitCase{"SigtermHolderNeverLetsGo", SIGTERM, -1, false},
                                           EndingWaitCase{"SighupHolderNeverLetsGo", SIGHUP, -1, false},
                                           EndingWaitCase{"SigtermHolderLetsGoSoon", SIGTERM, 500, true},
                                           EndingWaitCase{"SighupHolderLetsGoSoon", SIGHUP, 500, true}),
                         [](const ::testing::TestParamInfo<EndingWaitCase>& i) { return std::string(i.param.Name); });

}  // namespace
}  // namespace lnr
