// Where the sysop's screen is: a pure choice over the facts the platform gathers, so it runs in
// the Windows build too (terminal_test.cpp needs a pseudo-terminal).
#include "door/local/terminal.h"

#include <gtest/gtest.h>

namespace lnr {
namespace {

// One row of the table: the facts going in and the choice expected out. Rows name just the facts
// they set, so any other keeps the default TerminalFacts gives it.
struct ChoiceCase {
  const char* name;
  TerminalFacts facts;
  SysopTerminalSource source;
};

// A local session takes stdio if both ends are terminals; with output piped it falls back to
// /dev/tty. A remote session gets Stdio in no row, even with both ends terminals, and gets
// /dev/tty only where that is not the caller's own line: device 7 against a caller on 7 gives
// Headless, against 64 DevTty.
TEST(SysopTerminal, WhereTheSysopsScreenIs) {
  const ChoiceCase cases[] = {
      {"local on a terminal", {.localSession = true, .stdinTty = true, .stdoutTty = true}, SysopTerminalSource::Stdio},
      {"local, output piped, controlling tty",
       {.localSession = true, .stdinTty = true, .stdoutTty = false, .devTtyOpens = true},
       SysopTerminalSource::DevTty},
      {"local without any terminal", {.localSession = true}, SysopTerminalSource::Headless},
      {"caller on the board's pty, which is also /dev/tty",
       {.localSession = false,
        .stdinTty = true,
        .stdoutTty = true,
        .devTtyOpens = true,
        .devTtyDevice = 7,
        .callerInDevice = 7,
        .callerOutDevice = 7},
       SysopTerminalSource::Headless},
      {"caller on a socket, sysop's terminal is /dev/tty",
       {.localSession = false, .stdinTty = true, .stdoutTty = true, .devTtyOpens = true, .devTtyDevice = 7},
       SysopTerminalSource::DevTty},
      {"caller on a serial device, sysop on another terminal",
       {.localSession = false, .devTtyOpens = true, .devTtyDevice = 7, .callerInDevice = 64, .callerOutDevice = 64},
       SysopTerminalSource::DevTty},
      {"caller's line is the controlling terminal",
       {.localSession = false, .devTtyOpens = true, .devTtyDevice = 0, .callerIsControllingTerminal = true},
       SysopTerminalSource::Headless},
      {"caller on stdio, no controlling terminal (daemon board)",
       {.localSession = false, .stdinTty = false, .stdoutTty = false},
       SysopTerminalSource::Headless},
  };
  // EXPECT rather than ASSERT, so one wrong row doesn't hide those after it; the name tells which
  // failed.
  for (const auto& c : cases) EXPECT_EQ(ChooseSysopTerminal(c.facts), c.source) << c.name;
}

}  // namespace
}  // namespace lnr
