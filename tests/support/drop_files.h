// Drop files as a board writes them for the door: the lines the door reads filled in, the rest
// blank.
#pragma once

#include <string>

namespace lnr::test {

struct DoorSysLines {
  std::string port = "COM1:";        // line 1: COM0: is a local logon
  std::string baud = "38400";        // line 2: the caller's speed
  std::string lockedBaud = "38400";  // line 5
  std::string name;                  // line 10: the caller's name
  std::string minutes = "45";        // line 19: minutes left
  std::string graphics = "GR";       // line 20: GR for ANSI, NG for plain text
  std::string end = "\r\n";          // each line's end
};

inline std::string DoorSys(const DoorSysLines& l) {
  std::string lines[20];
  lines[0] = l.port;
  lines[1] = l.baud;
  lines[4] = l.lockedBaud;
  lines[9] = l.name;
  lines[18] = l.minutes;
  lines[19] = l.graphics;
  std::string s;
  for (const std::string& line : lines) s += line + l.end;
  return s;
}

}  // namespace lnr::test
