// Stop requests on POSIX: a signal noted by the handler and the self-pipe ready for the key
// wait until drained.  Raises signals, so the Windows build leaves this file out (its console
// control events need a console of their own).
#include "door/platform/stop_requests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

#include "door/platform/key_wait.h"

namespace lnr {
namespace {

std::atomic<int> noted{0};
void Note(int request) { noted = request; }

TEST(StopRequests, ASignalIsNotedAndWakesTheKeyWaitUntilDrained) {
  InstallStopRequests(Note);
  ASSERT_NE(StopRequestHandle(), kNoWaitHandle);
  WaitEntry e{.handle = StopRequestHandle()};
  EXPECT_EQ(KeyWait(&e, 1, 0), 0);
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_EQ(noted.load(), SIGTERM);
  EXPECT_EQ(KeyWait(&e, 1, 1000), 1);
  EXPECT_TRUE(e.ready & kWaitInput);
  DrainStopRequests();
  EXPECT_EQ(KeyWait(&e, 1, 0), 0);
}

TEST(StopRequests, NamesAndTheHangUp) {
  EXPECT_EQ(StopRequestName(SIGTERM), "SIGTERM");
  EXPECT_EQ(StopRequestName(SIGINT), "SIGINT");
  EXPECT_EQ(StopRequestName(SIGUSR1), "signal " + std::to_string(SIGUSR1));
  EXPECT_TRUE(StopRequestIsHangUp(SIGHUP));
  EXPECT_FALSE(StopRequestIsHangUp(SIGTERM));
}

}  // namespace
}  // namespace lnr
