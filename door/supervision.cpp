// First cut of the supervised wait: a key from the line or the local keyboard, blocking in
// poll() so that an idle door uses no CPU.  Time limit, idle-out, status line and sysop keys
// are layered on here.
#include "door/supervision.h"

#include <poll.h>

#include <cstdlib>

#include "door/door_io.h"
#include "door/line/line.h"
#include "door/local/keyboard.h"

namespace lnr {

namespace {
LocalKeyboard* localKeyboard = nullptr;
bool exitDone = false;
}  // namespace

void SetLocalKeyboard(LocalKeyboard* keyboard) { localKeyboard = keyboard; }
LocalKeyboard* DoorLocalKeyboard() { return localKeyboard; }

DoorHooks& Hooks() {
  static DoorHooks hooks;
  return hooks;
}

uint8_t DoorWaitKey() {
  DoorFlush();
  for (;;) {
    Line* line = Session().LocalSession ? nullptr : DoorLine();
    if (line) {
      if (!line->Carrier()) CarrierLossEnd();
      if (line->ByteWaiting()) {
        int b = line->Receive();
        if (b >= 0) return static_cast<uint8_t>(b);
      }
    }
    if (localKeyboard && localKeyboard->KeyWaiting()) {
      int k = localKeyboard->ReadKey();
      if (k >= 0) return static_cast<uint8_t>(k);
    }
    pollfd fds[2];
    int n = 0;
    if (line && line->WaitFd() >= 0) fds[n++] = {line->WaitFd(), POLLIN, 0};
    if (localKeyboard && localKeyboard->WaitFd() >= 0) fds[n++] = {localKeyboard->WaitFd(), POLLIN, 0};
    if (n == 0) DoorExit(0);  // nothing can ever arrive: do not hang
    poll(fds, static_cast<nfds_t>(n), 1000);
  }
}

int16_t MinutesLeft() { return 0; }

void CarrierLossEnd() { DoorExit(0); }

void ExitSequence() {
  if (exitDone) return;
  exitDone = true;
  if (Hooks().SavePlayer) Hooks().SavePlayer();
  DoorFlush();
}

void DoorExit(int code) {
  ExitSequence();
  std::exit(code);
}

}  // namespace lnr
