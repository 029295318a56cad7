// UniqueFd: a descriptor closed by its owner, once, wherever the owner goes.  POSIX descriptors,
// so the Windows build of the portable layers leaves this file out.
#include "door/platform/unique_fd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace lnr {
namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFd, ClosesOnceWhereverItsOwnerGoes) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int readEnd = fds[0];
  {
    UniqueFd writer(fds[1]);
    UniqueFd reader(readEnd);
    UniqueFd moved(std::move(reader));
    EXPECT_FALSE(reader.Valid());
    EXPECT_EQ(moved.Get(), readEnd);
    UniqueFd assigned;
    assigned = std::move(moved);  // the empty one closes nothing; the moved-from lets go
    EXPECT_TRUE(IsOpen(readEnd));
    int kept = writer.Release();
    EXPECT_FALSE(writer.Valid());
    EXPECT_TRUE(IsOpen(kept));
    close(kept);
    errno = ENOENT;
  }
  EXPECT_EQ(errno, ENOENT) << "closing must not overwrite the failure that made the owner leave";
  EXPECT_FALSE(IsOpen(readEnd));
}

}  // namespace
}  // namespace lnr
