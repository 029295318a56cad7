// The Windows test board itself, with a stand-in door (tests/windows/probe): each caller gets
// a node, DOOR32.SYS names the caller's socket with comm type 2, the door inherits that handle
// and can use it, starts in the game directory, and its exit code is reported; a door that
// ends hangs its own caller up while another node's door still runs (no door holds another
// caller's socket).
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>

#include "wine_board.h"

namespace lnr::e2e {
namespace {

class WindowsBoard : public WindowsTest {
  std::vector<std::string> Programs() const override { return {"lnr_win_board.exe", "lnr_door32_probe.exe"}; }
};

// The probe's whole line to the caller.
bool ProbeSaid(BoardCaller& caller) {
  return caller.WaitUntil(
      [&] {
        size_t at = caller.Received().find("probe: ");
        return at != std::string::npos && caller.Received().find("\r\n", at) != std::string::npos;
      },
      WineBoard::kWaitMs);
}

TEST_P(WindowsBoard, BoardHandsEachDoorItsCallersSocket) {
  WineBoard board(GetParam());
  board.UseDoor("lnr_door32_probe.exe");
  ASSERT_TRUE(board.Start(2));
  const int port = board.Port();
  ASSERT_GT(port, 0) << board.Log();

  BoardCaller first(board), second(board);
  ASSERT_TRUE(first.Connect(port));
  ASSERT_TRUE(ProbeSaid(first)) << board.Log();
  ASSERT_TRUE(second.Connect(port));
  ASSERT_TRUE(ProbeSaid(second)) << board.Log();

  const std::string drop = board.pty().ReadFile("node1/DOOR32.SYS").value_or("");
  ASSERT_EQ(drop.substr(0, 3), "2\r\n") << "comm type 2 (telnet): " << drop;
  const std::string handle = drop.substr(3, drop.find("\r\n", 3) - 3);
  EXPECT_NE(first.Received().find("probe: comm type 2, handle " + handle + ", node 1, switch none, in " +
                                  WinePath(board.GameDir())),
            std::string::npos)
      << first.Received();
  EXPECT_NE(second.Received().find("node 2"), std::string::npos) << second.Received();

  // The first door ends: its caller's line closes although the second door still runs.
  first.Type("3");
  ASSERT_TRUE(board.Says("node 1: the door ended, exit code 3")) << board.Log();
  ASSERT_TRUE(first.WaitUntil(
      [&] {
        char c;
        return recv(first.CallerFd(), &c, 1, MSG_DONTWAIT) == 0;
      },
      5000))
      << "the first caller's line stays open";
  // A hang-up reaches the second door as the end of its line.
  second.Drop();
  EXPECT_TRUE(board.Says("node 2: the door ended, exit code 99")) << board.Log();
  EXPECT_EQ(board.WaitForExit(), 0) << board.Log();
}

// Some boards name the handle on the command line too.
TEST_P(WindowsBoard, BoardCanNameTheHandleOnTheCommandLine) {
  WineBoard board(GetParam());
  board.UseDoor("lnr_door32_probe.exe");
  ASSERT_TRUE(board.Start(1, {}, true));
  const int port = board.Port();
  ASSERT_GT(port, 0) << board.Log();
  BoardCaller caller(board);
  ASSERT_TRUE(caller.Connect(port));
  ASSERT_TRUE(ProbeSaid(caller)) << board.Log();
  const std::string drop = board.pty().ReadFile("node1/DOOR32.SYS").value_or("");
  const std::string handle = drop.substr(3, drop.find("\r\n", 3) - 3);
  EXPECT_NE(caller.Received().find("handle " + handle + ", node 1, switch " + handle + ","), std::string::npos)
      << caller.Received();
  caller.Type("0");
  EXPECT_TRUE(board.Says("node 1: the door ended, exit code 0")) << board.Log();
  EXPECT_NE(board.Log().find(" /S" + handle), std::string::npos) << board.Log();
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowsBoard, ::testing::ValuesIn(kWindowsArchs),
                         [](const ::testing::TestParamInfo<std::string>& row) { return row.param; });

}  // namespace
}  // namespace lnr::e2e
