// The caller's line end to end: the start-up door with a telnet socket handed over or a pty
// as its serial device; the caller types, hangs up, or the BBS sends SIGTERM or SIGHUP.
#include <gtest/gtest.h>

#include "line_bbs_node.h"

namespace lnr::e2e {
namespace {

// The door on a telnet socket: ready once it asks for a key.
void StartOnSocket(BbsNode& node, const std::string& name = "Ed Wood") {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  node.WriteFile("LNROLL.CTL", "BBSTYPE DOORSYS\r\n");
  node.WriteFile("DOOR.SYS", DoorSys(name));
  ASSERT_TRUE(node.Start({"/S3"}, sv[1], sv[0]));
  ASSERT_TRUE(node.WaitFor("\033[!"));  // the RIP query
  ASSERT_TRUE(node.WaitFor("Press a key: ")) << node.Received();
}

TEST(LineE2E, TelnetSocketCallerWithIacBothWays) {
  BbsNode node;
  StartOnSocket(node, "Ed W\xFFod");
  EXPECT_NE(node.Received().find("Caller: ED W\xFF\xFFOD"), std::string::npos) << "IAC doubled";
  const char keys[] = "\xFF\xFB\x01\xFF\xFA\x18\x00\xFF\xF0z";  // negotiation and a subnegotiation first
  node.Type(std::string(keys, sizeof keys - 1));
  ASSERT_TRUE(node.WaitFor("Key: z")) << node.Received();
  ASSERT_TRUE(node.WaitFor("Another key ends: "));
  node.Type("x");
  EXPECT_EQ(node.WaitForExit(), 0);
}

TEST(LineE2E, HangUpEndsTheDoorWithoutAKey) {
  BbsNode node;
  StartOnSocket(node);
  node.HangUp();
  EXPECT_EQ(node.WaitForExit(), 0);
}

TEST(LineE2E, SigtermEndsTheDoorThroughTheExitSequence) {
  BbsNode node;
  StartOnSocket(node);
  size_t before = node.Received().size();
  node.Signal(SIGTERM);
  EXPECT_EQ(node.WaitForExit(), 0);
  // The caller's screen is put back to grey on black and cleared on the way out.
  EXPECT_NE(node.Received().find("\033[0;37;40m\033[1;1H\033[2J", before), std::string::npos);
}

TEST(LineE2E, SighupCountsAsALostCarrier) {
  BbsNode node;
  StartOnSocket(node);
  size_t before = node.Received().size();
  node.Signal(SIGHUP);
  EXPECT_EQ(node.WaitForExit(), 0);
  EXPECT_EQ(node.Received().size(), before) << "nothing more is sent to a gone caller";
}

TEST(LineE2E, PtyAsTheSerialDevice) {
  int master = -1, slave = -1;
  char name[128];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  close(slave);  // the door opens it by name
  for (bool hangUp : {false, true}) {
    BbsNode node;
    if (hangUp) {
      ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
      close(slave);
    }
    node.WriteFile("LNROLL.CTL", "BBSTYPE DOORSYS\r\n");  // the internal serial routines
    node.WriteFile("DOOR.SYS", DoorSys("Ed Wood"));
    ASSERT_TRUE(node.Start({std::string("/D") + name}, -1, master));
    ASSERT_TRUE(node.WaitFor("Press a key: ")) << node.Received();
    if (hangUp) {
      node.HangUp();
    } else {
      node.Type("q");
      ASSERT_TRUE(node.WaitFor("Key: q"));
      ASSERT_TRUE(node.WaitFor("Another key ends: "));
      node.Type("x");
    }
    EXPECT_EQ(node.WaitForExit(), 0) << hangUp;
  }
}

}  // namespace
}  // namespace lnr::e2e
