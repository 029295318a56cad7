// Session supervision: the supervised key wait, time left, carrier loss and the exit sequence.
#pragma once

#include <cstdint>
#include <functional>

namespace lnr {

class LocalKeyboard;

void SetLocalKeyboard(LocalKeyboard* keyboard);  // nullptr: no local keyboard
LocalKeyboard* DoorLocalKeyboard();

uint8_t DoorWaitKey();
int16_t MinutesLeft();
[[noreturn]] void CarrierLossEnd();
void ExitSequence();
[[noreturn]] void DoorExit(int code);  // runs the exit sequence once, then ends the process

// What the game lends the door driver: the chat's redraw, the idle-out salvage, the
// record saved by the exit sequence.  Each may be empty.
struct DoorHooks {
  std::function<void()> RedrawGameScreen;
  std::function<void()> InactivityEnd;
  std::function<void()> SavePlayer;
  std::function<bool()> InGame;
  std::function<bool()> LaneScreenUp;
};
DoorHooks& Hooks();

}  // namespace lnr
