// Session supervision: the supervised key wait (time limit, inactivity, carrier, status line,
// the sysop's function keys and the chat), time left, carrier loss, signals and the exit
// sequence that every way out of the door runs exactly once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "door/platform/wait.h"

namespace lnr {

class LocalKeyboard;

void SetLocalKeyboard(LocalKeyboard* keyboard);  // nullptr: no local keyboard
LocalKeyboard* DoorLocalKeyboard();

// What the supervision keeps for one run.
struct SupervisionState {
  int startHour = 0, startMinute = 0, startSecond = 0;  // clock time taken at start-up
  int16_t TimeAdjust = 0;                               // the sysop's F7/F8 minutes
  bool TimeLimitArmed = false;                          // set at the end of start-up
  bool StatusRedraw = true;                             // the next refresh draws the whole status line
  int16_t LastSecondsShown = 999;
  bool HelpLineShown = false;
  bool InfoLineShown = false;
  bool InChat = false;
  bool CarrierLost = false;
  uint16_t WaitCounter = 0;
  bool FromRemote = false;  // the last key came from the caller's line
  // For the sysop's F3 and F5 lines: what the speed tuning files gave, and whether the
  // alternate delay method (marker file UseNew.Del) is in use.
  bool speedFileUsed = false;
  std::string ballText, curveText, SpeedText;
  bool alternateDelay = false;
};
SupervisionState& Supervision();

// Takes the start time (the clock now) for the elapsed-time count.
void NoteStartTime();

uint8_t DoorWaitKey();
// Something besides the caller's line that the key wait serves while it waits (another node
// watched): its handle wakes the wait, and serve runs on every wake; when serve says false
// the wait ends without a key (nothing).  The time limit, the idle-out and the sysop's keys
// hold as in every key wait.
struct WaitSource {
  WaitHandle handle = kNoWaitHandle;
  std::function<bool()> serve;
};
std::optional<uint8_t> DoorWaitKeyWith(const WaitSource& source);
int16_t MinutesLeft();
[[noreturn]] void CarrierLossEnd();
void ExitSequence();
[[noreturn]] void DoorExit(int code);  // runs the exit sequence once, then ends the process

// Installs the exit sequence for every way out: at process exit, and for the stop requests
// (SIGTERM, SIGHUP and SIGINT; on Windows the console's close, log-off, shut-down, Ctrl-C and
// Ctrl-Break): their handlers only note the request; the waits run the exit from normal
// context.  SIGPIPE is ignored, so a write to a gone caller reports EPIPE.
void InstallExitSequence();
// Runs the exit for a signal that has arrived (the waits and pauses call this).
void ServicePendingSignal();
// The door is ending: a termination signal has arrived or the caller's line is gone.  Waits
// that may last (a lock another node holds) give up then.
bool DoorEnding();
// Ends the run for what DoorEnding() saw, through the exit sequence.
[[noreturn]] void EndForDoorEnding();

// A warning for the sysop alone (a game that could not be saved): on the local information
// row now, and again on the local screen after the exit sequence has cleared it.
void SysopWarning(const std::string& text);

// A pause that still ends the door promptly for a signal or a lost carrier: the time passes
// through DoorClock() in short slices.
void SupervisedSleep(int ms);
// Gives the processor back for a moment (an idle wait that must not spin).
void ReleaseTimeSlice();

// What the game lends the door driver.  Each may be empty.
struct DoorHooks {
  std::function<void()> RedrawGameScreen;  // after the chat: the lane screen and scorecard
  std::function<void()> drawTimeoutFrame;  // the inactivity end's message-box frame
  std::function<void()> inactivityEnd;     // close the interrupted game and save the record
  std::function<void()> SavePlayer;        // the exit sequence's save of the current record
  std::function<bool()> InGame;
  std::function<bool()> LaneScreenUp;
  std::function<void()> restoreTerminal;  // the sysop's terminal back as it was found
  std::function<void()> whileWaiting;     // on every wake of a key wait without a key
};
DoorHooks& Hooks();

// Test support: forget that the exit sequence ran, and replace the process end (a test
// throws from it, so nothing after DoorExit runs).
void ResetExitSequence();
void SetProcessEnd(std::function<void(int)> end);  // empty: std::exit

}  // namespace lnr
