// Today's boards end to end: a DOOR32.SYS caller on a socket or on stdin/stdout (FOSSIL
// whatever the file says), a UTF-8 terminal found at start-up, and the sysop's log of a door
// that runs headless.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "line_bbs_node.h"
#include "pty_harness.h"

namespace lnr::e2e {
namespace {

// DOOR32.SYS with LF line ends, as Unix boards write it; the real name carries a CP437 letter.
std::string Door32(const std::string& comm, const std::string& handle) {
  // The last four lines are security 60, 45 minutes left, emulation 1 and node 2. The 45 and the 2
  // come back in the door's log line, its "Node: 2" text and the log name LNROLL2.LOG.
  return comm + "\n" + handle + "\n38400\nSynchronet 3.20a\n7\nJos\x82 Ruiz\njr\n60\n45\n1\n2\n";
}

// A missing log reads as empty text, so the find() checks fail with a message instead of an
// exception.
std::string LogOf(BbsNode& node, const std::string& name) { return node.ReadFile(name).value_or(""); }

// A socket door: the board writes DOOR32.SYS naming the caller's socket, descriptor 3.
void StartOnSocket(BbsNode& node, const std::string& control, const std::string& dropName) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  node.WriteFile("LNROLL.CTL", control);
  node.WriteFile(dropName, Door32("2", std::to_string(kSocketFd)));
  // The door's end goes first and the end the test types on second, as with slave and master in
  // the serial test below.
  ASSERT_TRUE(node.Start({}, sv[1], sv[0]));
}

TEST(BoardsE2E, Door32SocketCallerDetectedAsUtf8) {
  BbsNode node;
  StartOnSocket(node, "BBSTYPE DOOR32\r\n", "door32.sys");
  // The probe draws black on black, so the caller sees nothing, then asks where the cursor is.
  // From column 1 the three bytes fill one cell on a UTF-8 terminal (column 2) but three on a
  // CP437 one (column 4).
  ASSERT_TRUE(node.WaitFor("\x1B[0;30m\r\xE2\x94\x80\x1B[6n")) << node.Received();
  node.Type("\x1B[3;2R");  // the cursor moved one cell: a UTF-8 terminal
  ASSERT_TRUE(node.WaitFor("Press a key: ")) << node.Received();
  EXPECT_NE(node.Received().find("Caller: JOS\xC3\xA9 RUIZ"), std::string::npos) << node.Received();
  EXPECT_NE(node.Received().find("Node: 2"), std::string::npos);
  node.Type("\xC3\xA9");  // the caller types the letter in UTF-8; the door reads 130
  ASSERT_TRUE(node.WaitFor("Key: \xC3\xA9")) << node.Received();
  node.Type("x");
  EXPECT_EQ(node.WaitForExit(), 0);
  const std::string log = LogOf(node, "LNROLL2.LOG");
  // The log keeps the CP437 byte of the name even though the caller's screen got UTF-8, and names
  // the drop file in the lower case it was found in.
  EXPECT_NE(log.find("start: caller JOS\x82 RUIZ, drop file door32.sys, line socket 3, UTF-8, 45 minutes"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("end: normal end, exit code 0"), std::string::npos) << log;
}

TEST(BoardsE2E, HangUpIsLogged) {
  BbsNode node;
  // A CHARSET line settles the character set without a probe, and LOGFILE replaces the default log
  // name made from the node number.
  StartOnSocket(node, "BBSTYPE DOOR32\r\nCHARSET CP437\r\nLOGFILE node.log\r\n", "DOOR32.SYS");
  ASSERT_TRUE(node.WaitFor("Press a key: ")) << node.Received();
  EXPECT_EQ(node.Received().find("\xE2\x94\x80"), std::string::npos) << "CHARSET given: no probe";
  EXPECT_NE(node.Received().find("Caller: JOS\x82 RUIZ"), std::string::npos) << "CP437 bytes unchanged";
  node.HangUp();
  EXPECT_EQ(node.WaitForExit(), 0);
  const std::string log = LogOf(node, "node.log");
  EXPECT_NE(log.find("hang-up: the caller's line is gone"), std::string::npos) << log;
  EXPECT_NE(log.find("end: hang-up, exit code 0"), std::string::npos) << log;
}

TEST(BoardsE2E, SerialHandleFromDoor32IsTheCallersLine) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  BbsNode node;
  node.WriteFile("LNROLL.CTL", "BBSTYPE DOOR32\r\nCHARSET UTF8\r\n");
  // Only the first line differs from the socket case: 1 makes the same descriptor number a serial
  // handle, and the pseudo-terminal plays the serial line.
  node.WriteFile("DOOR32.SYS", Door32("1", std::to_string(kSocketFd)));
  ASSERT_TRUE(node.Start({}, slave, master));
  ASSERT_TRUE(node.WaitFor("Press a key: ")) << node.Received();
  EXPECT_NE(node.Received().find("Caller: JOS\xC3\xA9 RUIZ"), std::string::npos) << node.Received();
  node.Type("k");
  ASSERT_TRUE(node.WaitFor("Key: k")) << node.Received();
  node.Type("x");
  EXPECT_EQ(node.WaitForExit(), 0);
  EXPECT_NE(LogOf(node, "LNROLL2.LOG").find("line serial handle 3, UTF-8"), std::string::npos);
}

TEST(BoardsE2E, MissingDropFileOnAHeadlessBoardIsLogged) {
  BbsNode node;
  node.WriteFile("LNROLL.CTL", "BBSTYPE DOOR32\r\n");
  // With no drop file to read, the node number can come only from /N4, which is why the log is
  // LNROLL4.LOG. There is no caller's line either, so the log is where the error must show.
  ASSERT_TRUE(node.Start({"/N4", "/Pnode4"}, -1, -1));
  EXPECT_EQ(node.WaitForExit(), 0);
  const std::string log = LogOf(node, "LNROLL4.LOG");
  EXPECT_NE(log.find("node 4 ["), std::string::npos) << log;
  EXPECT_NE(log.find("drop file: cannot read node4/DOOR32.SYS"), std::string::npos) << log;
  EXPECT_NE(log.find("error: Cannot load DOOR32.SYS"), std::string::npos) << log;
  EXPECT_NE(log.find("end: error: Cannot load DOOR32.SYS, exit code 0"), std::string::npos) << log;
}

TEST(BoardsE2E, SynchronetStdioDoorWithATerminalThatDoesNotAnswer) {
  PtyDoor door(PtyStream::Caller);
  door.WriteFile("LNROLL.CTL", "BBSTYPE DOOR32\r\n");
  // Type 0 with handle -1 names no descriptor, so the door talks on stdin/stdout, yet the caller
  // still counts as remote ("Local: no").
  door.WriteFile("node1/DOOR32.SYS", Door32("0", "-1"));
  ASSERT_TRUE(door.Start({"/Pnode1"}, BinaryPath("door_start_probe")));
  ASSERT_TRUE(door.WaitForBytes("\x1B[6n")) << door.Raw();
  ASSERT_TRUE(door.WaitForBytes("Press a key: ")) << door.Raw();  // after the unanswered window
  // Without a reply to the probe the door falls back to CP437, so the name arrives with its byte
  // unchanged.
  EXPECT_NE(door.Raw().find("Caller: JOS\x82 RUIZ"), std::string::npos) << door.Raw();
  EXPECT_NE(door.Raw().find("Local: no"), std::string::npos);
  door.Type("z");
  EXPECT_TRUE(door.WaitForBytes("Key: z"));
  door.Type("x");
  EXPECT_EQ(door.WaitForExit(), 0);
  // The number in the log name is the drop file's node 2, not the 1 of the node1 directory, and
  // the log lies in the game directory.
  const std::string log = door.ReadFile("LNROLL2.LOG").value_or("");
  EXPECT_NE(log.find("line stdin/stdout, CP437"), std::string::npos) << log;
}

// WWIV's STDIO mode: the door runs on a pty that WWIV pumps, and DOOR32.SYS says comm type 0
// with the caller's socket, which stays open in the door.  With FOSSIL the door plays on
// stdin/stdout and leaves that socket alone; WWIV's time left (480 s) is 8 minutes.
TEST(BoardsE2E, WwivStdioModeWithFossilLeavesTheCallersSocketAlone) {
  int sv[2] = {-1, -1};
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  fcntl(sv[1], F_SETFD, 0);  // open in the door, as WWIV leaves it
  PtyDoor door(PtyStream::Caller);
  door.WriteFile("LNROLL.CTL", "BBSTYPE DOOR32\r\nFOSSIL\r\nCHARSET CP437\r\n");
  door.WriteFile("node1/door32.sys",
                 "0\n" + std::to_string(sv[1]) + "\n38400\nWWIV 5.8.0.3617\n999999\nEd Wood\neddie\n50\n480\n1\n1\n");
  ASSERT_TRUE(door.Start({"/Pnode1"}, BinaryPath("door_start_probe")));
  close(sv[1]);
  ASSERT_TRUE(door.WaitForText("Caller: ED WOOD")) << door.ScreenText();
  EXPECT_TRUE(door.WaitForText("Minutes: 8 Graphics: 3 Local: no Node: 1")) << door.ScreenText();
  ASSERT_EQ(send(sv[0], "q", 1, 0), 1);  // a key on the socket is not the door's to read
  door.Type("z");
  EXPECT_TRUE(door.WaitForText("Key: z")) << door.ScreenText();
  char buf[256];
  errno = 0;
  EXPECT_EQ(recv(sv[0], buf, sizeof buf, MSG_DONTWAIT), -1) << "the door wrote to the caller's socket";
  EXPECT_EQ(errno, EAGAIN);
  door.Type("x");
  EXPECT_EQ(door.WaitForExit(), 0);
  // The door closed its end with the key still unread in it (Linux then resets the pair).
  errno = 0;
  EXPECT_EQ(recv(sv[0], buf, sizeof buf, MSG_DONTWAIT), -1);
  EXPECT_EQ(errno, ECONNRESET) << "the door read the caller's socket";
  close(sv[0]);
  const std::string log = door.ReadFile("LNROLL1.LOG").value_or("");
  EXPECT_NE(log.find("drop file node1/door32.sys, line stdin/stdout, CP437, 8 minutes"), std::string::npos) << log;
}

}  // namespace
}  // namespace lnr::e2e
