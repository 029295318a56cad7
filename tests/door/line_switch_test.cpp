// The switches that name the caller's line: a socket handed over, telnet off, a serial device.
#include <gtest/gtest.h>

#include "door/command_line.h"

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
    EXPECT_EQ(config.SocketHandle, c.socket) << c.name;
    EXPECT_EQ(config.TelnetOff, c.telnetOff) << c.name;
    EXPECT_EQ(config.SerialDevice, c.device) << c.name;
  }
  EXPECT_NE(CommandLineHelp().find("/Sn"), std::string::npos);
}

}  // namespace
}  // namespace lnr
