#include "door/local_logon.h"

#include <cctype>

#include "door/door_io.h"
#include "door/drop_files.h"
#include "door/local/ascii.h"
#include "door/local/console.h"
#include "door/local/keyboard.h"
#include "door/platform/key_wait.h"
#include "door/supervision.h"

namespace lnr {

namespace {

// The next byte from the local keyboard, or -1 once it can give no more.
int NextLocalKey(LocalKeyboard* keyboard) {
  for (;;) {
    if (keyboard->KeyWaiting()) {
      int k = keyboard->ReadKey();
      if (k >= 0) return k;
    }
    WaitEntry keys{.handle = keyboard->InputHandle()};  // none once the terminal is gone
    if (keys.handle == kNoWaitHandle) return -1;
    KeyWait(&keys, 1, 200);
    ServicePendingSignal();  // SIGTERM or SIGHUP during the logon still ends the door
  }
}

}  // namespace

std::string ReadLocalLine(int maxLen) {
  LocalKeyboard* keyboard = DoorLocalKeyboard();
  std::string line;
  if (!keyboard) return line;
  for (;;) {
    LocalPresent();
    int k = NextLocalKey(keyboard);
    if (k < 0 || k == 13 || k == 10) break;  // LF: Enter typed ahead while the tty was still cooked
    if (k == 0) {                            // an extended key: its scan code follows, and neither is text
      NextLocalKey(keyboard);
      continue;
    }
    if (k == 8 || k == 127) {  // Backspace, as BS or as DEL
      if (line.empty()) continue;
      line.pop_back();
      LocalPutText("\b \b");
    } else if (k >= 32 && static_cast<int>(line.size()) < maxLen) {
      line.push_back(static_cast<char>(k));
      LocalPutText(std::string(1, static_cast<char>(k)));
    }
  }
  LocalPutText("\r\n");
  LocalPresent();
  return line;
}

void LocalLogon(long firstNumber, DoorConfig& config, CallerInfo& caller) {
  if (firstNumber > 0) config.NodeNumber = static_cast<uint8_t>(std::min(firstNumber, 255L));
  caller.LocalSession = true;
  caller.ConnectSpeed = 0;

  LocalPutText("\r\n");
  LocalPutText("\xDA" + std::string(31, '\xC4') + "\xBF\r\n");
  LocalPutText("\xB3          Local Logon          \xB3\r\n");
  LocalPutText("\xC0" + std::string(31, '\xC4') + "\xD9\r\n");
  LocalPutText("\r\n");
  LocalPutText("Please enter your name below (or leave blank for " + config.SysopFirst + " " + config.SysopLast +
               "):\r\n");
  LocalPutText(">");

  std::string answer = ReadLocalLine(60);
  if (!answer.empty()) {
    SplitName(UpperAscii(answer), caller.FirstName, caller.LastName);
    if (caller.LastName.empty()) {
      LocalPutText("Please enter your last name:\r\n");
      LocalPutText(">");
      std::string last;
      for (char c : UpperAscii(ReadLocalLine(30)))
        if (c != ' ') last.push_back(c);
      caller.LastName = last.substr(0, 31);
    }
  } else {
    caller.FirstName = config.SysopFirst.substr(0, 31);
    caller.LastName = config.SysopLast.substr(0, 31);
  }
  caller.GraphicsMode = 3;
  caller.MinutesLeft = 120;
}

void MaintenanceSession(CallerInfo& caller) {
  caller.LocalSession = true;
  caller.FirstName = "SYSTEM";
  caller.LastName = "MAINTENANCE";
  caller.MinutesLeft = 120;
  caller.GraphicsMode = 3;
}

}  // namespace lnr
