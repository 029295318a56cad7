// The switches that name the caller's line: a socket handed over, telnet off, a serial device.
#include <gtest/gtest.h>

#include <algorithm>

#include "door/command_line.h"
#include "door/platform/socket.h"

namespace lnr {
namespace {

TEST(LineSwitches, SocketTelnetAndDevice) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int socket;
    bool telnetOff;
    const char* device;
  };
  const Case cases[] = {
      {"none", {"/L"}, -1, false, ""},
      {"socket", {"/S5"}, 5, false, ""},
      {"socket with dash, plain bytes", {"-s7", "-t"}, 7, true, ""},
      {"device keeps its case", {"/D/dev/ttyUSB0"}, -1, false, "/dev/ttyUSB0"},
  };
  for (const auto& c : cases) {
    DoorConfig config;
    ApplyCommandLine(ParseCommandLine(c.args), config);
    EXPECT_EQ(config.socketHandle, c.socket) << c.name;
    EXPECT_EQ(config.telnetOff, c.telnetOff) << c.name;
    EXPECT_EQ(config.serialDevice, c.device) << c.name;
  }
  EXPECT_NE(CommandLineHelp().find("/Sn"), std::string::npos);
}

// A /S value must be a descriptor number.  Anything else is a bad switch the start-up reports,
// never a socket 0 that silently leaves the caller on stdin/stdout.
TEST(LineSwitches, SocketValueThatIsNoNumberIsInvalid) {
  struct Case {
    const char* arg;
    bool valid;
    int socket;  // as applied, when valid
  };
  const Case cases[] = {
      {"/S3", true, 3},
      {"-s12", true, 12},
      {"/S0", true, 0},
      {"/S-1", true, 0},  // a number: kept as the clamp always read it
      {"/S", false, -1},
      {"/Sabc", false, -1},
      {"/Sunix:/bbs/wwiv/e/1/scratch/door.sock", false, -1},
      {"/Stcp:2323", false, -1},
      {"/S3x", false, -1},
      {"/S 3", false, -1},
      {"/S99999999999", false, -1},  // beyond any descriptor
  };
  for (const Case& c : cases) {
    const CommandLine cmd = ParseCommandLine({c.arg});
    DoorConfig config;
    ApplyCommandLine(cmd, config);
    EXPECT_EQ(config.socketHandle, c.socket) << c.arg;
    if (c.valid) {
      EXPECT_TRUE(cmd.invalidSwitches.empty()) << c.arg;
      continue;
    }
    ASSERT_EQ(cmd.invalidSwitches.size(), 1u) << c.arg;
    EXPECT_EQ(cmd.invalidSwitches[0].find(c.arg), 0u) << cmd.invalidSwitches[0];  // the log names the switch
  }
  // A bad value does not undo a good one given before it, but the run still ends on it.
  const CommandLine both = ParseCommandLine({"/S4", "/Sx"});
  EXPECT_EQ(both.socketHandle, 4);
  EXPECT_EQ(both.invalidSwitches.size(), 1u);
}

// A socket handle above 65535: beyond any descriptor on POSIX (kept at 65535, as always), a
// SOCKET value as Windows gives it (kept as it is).
TEST(LineSwitches, LargeSocketHandleKeepsThePlatformsRange) {
  DoorConfig config;
  ApplyCommandLine(ParseCommandLine({"/S70000"}), config);
  EXPECT_EQ(config.socketHandle, static_cast<int>(std::min(70000L, kLargestSocketHandle)));
}

}  // namespace
}  // namespace lnr
