#include "door/platform/process.h"

#include <gtest/gtest.h>

namespace lnr {
namespace {

TEST(Process, TellsARunningProcessFromNone) {
  EXPECT_GT(ProcessId(), 0);
  EXPECT_TRUE(ProcessAlive(ProcessId()));
  EXPECT_FALSE(ProcessAlive(0));
  EXPECT_FALSE(ProcessAlive(-1));
  // Above Linux's largest process id and no Windows process id in use.
  EXPECT_FALSE(ProcessAlive(0x7ffffff0L));
}

}  // namespace
}  // namespace lnr
