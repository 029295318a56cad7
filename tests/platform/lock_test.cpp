// Locks between two opens of one file, as between two nodes: exclusive keeps out both kinds,
// shared ones go together, and a locked data file can still be read (Windows locks are
// mandatory: the door's lock is on a byte no data file reaches).
#include "door/platform/lock.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/platform_scratch.h"

namespace lnr {
namespace {

File Open(const char* name) {
  int error = 0;
  File f = OpenFile(name, kOpenReadWrite | kOpenCreate, 0666, error);
  EXPECT_TRUE(f.Valid()) << error;
  return f;
}

TEST(PlatformLock, ExclusiveKeepsOutSharedGoTogether) {
  test::PlatformScratch dir;
  File one = Open("PLAYER.LCK"), two = Open("PLAYER.LCK");
  ASSERT_EQ(TryLock(one, LockKind::Exclusive), 0);
  EXPECT_EQ(TryLock(two, LockKind::Exclusive), EAGAIN);
  EXPECT_EQ(TryLock(two, LockKind::Shared), EAGAIN);
  Unlock(one);
  one.Close();
  EXPECT_EQ(TryLock(two, LockKind::Shared), 0);
  File three = Open("PLAYER.LCK");
  EXPECT_EQ(TryLock(three, LockKind::Shared), 0);
  File four = Open("PLAYER.LCK");
  EXPECT_EQ(TryLock(four, LockKind::Exclusive), EAGAIN);
}

TEST(PlatformLock, AClosedHolderLetsTheWaiterIn) {
  test::PlatformScratch dir;
  File holder = Open("LGEXPORT.LCK"), waiter = Open("LGEXPORT.LCK");
  ASSERT_EQ(TryLock(holder, LockKind::Exclusive), 0);
  {
    LockWait wait;
    const int r = wait.Wait(waiter, LockKind::Exclusive);
    EXPECT_EQ(r, wait.Sliced() ? EINTR : EAGAIN);
  }
  holder.Close();
  LockWait wait;
  int r = 0;
  for (int tries = 0; tries < 100 && (r = wait.Wait(waiter, LockKind::Exclusive)) != 0; ++tries) {
  }
  EXPECT_EQ(r, 0);
}

TEST(PlatformLock, ALockedDataFileStaysReadable) {
  test::PlatformScratch dir;
  test::Put("PLAYER.DAT", "records");
  File writer = Open("PLAYER.DAT");
  ASSERT_EQ(TryLock(writer, LockKind::Exclusive), 0);
  int error = 0;
  File reader = OpenFile("PLAYER.DAT", kOpenRead, 0, error);
  ASSERT_TRUE(reader.Valid());
  char buf[16];
  EXPECT_EQ(ReadAt(reader, buf, 7, 0, error), 7u);
  EXPECT_EQ(std::string(buf, 7), "records");
  EXPECT_EQ(WriteAt(writer, "R", 0), 0);
}

}  // namespace
}  // namespace lnr
