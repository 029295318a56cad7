// A caller on a telnet socket or a pty serial line who leaves in the middle of a game.
#include <gtest/gtest.h>

#include "line_bbs_node.h"

namespace lnr::e2e {
namespace {

// A caller who starts a game, throws one straight ball and then leaves (hang-up or a signal
// from the BBS): the door must end by itself with the ball in the player's saved record.
struct MidGameCase {
  const char* name;
  bool serial;  // a pty as the serial device, else a telnet socket
  int signal;   // 0: the caller hangs up
};
// A failing case is named in the message, not shown as its bytes.
void PrintTo(const MidGameCase& c, std::ostream* os) { *os << c.name; }

int16_t BallsInFirstRecord(const std::string& playerFile) {
  constexpr size_t kBallsAt = 103;
  if (playerFile.size() < kBallsAt + 2) return -1;
  return static_cast<int16_t>(static_cast<uint8_t>(playerFile[kBallsAt]) |
                              (static_cast<uint8_t>(playerFile[kBallsAt + 1]) << 8));
}

class MidGame : public ::testing::TestWithParam<MidGameCase> {};

TEST_P(MidGame, CallerLeavesInTheMiddleOfAGame) {
  const MidGameCase& c = GetParam();
  {
    BbsNode node;
    node.WriteFile("LNROLL.CTL", "BBSTYPE DOORSYS\r\nSTRAIGHT Y\r\nGAMES 5\r\n");
    node.WriteFile("DOOR.SYS", DoorSys("Ed Wood"));
    node.WriteFile("MSGDELAY.CTL", "0\r\n");
    if (c.serial) {
      int master = -1, slave = -1;
      char name[128];
      ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
      close(slave);
      ASSERT_TRUE(node.Start({std::string("/D") + name}, -1, master, kGame));
    } else {
      int sv[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
      ASSERT_TRUE(node.Start({"/S3"}, sv[1], sv[0], kGame));
    }
    ASSERT_TRUE(node.WaitFor("Make Selection")) << c.name;
    node.Type("s");
    ASSERT_TRUE(node.WaitFor("Your High game")) << c.name;
    node.Type("5");
    ASSERT_TRUE(node.WaitForMark(3, 25)) << c.name << ": the first ball's mark on the scorecard";
    if (c.signal)
      node.Signal(c.signal);
    else
      node.HangUp();
    EXPECT_EQ(node.WaitForExit(), 0) << c.name;
    std::optional<std::string> players = node.ReadFile("PLAYER.DAT");
    ASSERT_TRUE(players) << c.name;
    EXPECT_NE(players->find("Ed Wood"), std::string::npos) << c.name;
    EXPECT_EQ(BallsInFirstRecord(*players), 1) << c.name << ": the ball thrown was saved";
  }
}

INSTANTIATE_TEST_SUITE_P(LineE2E, MidGame,
                         ::testing::Values(MidGameCase{"SocketHangUp", false, 0},
                                           MidGameCase{"PtySerialHangUp", true, 0},
                                           MidGameCase{"SocketSigterm", false, SIGTERM},
                                           MidGameCase{"PtySerialSighup", true, SIGHUP}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lnr::e2e
