/*
 * Keeps the run's one DoorState in a static built on first use and hands out references to its
 * parts. A reset assigns over the same object, so references taken earlier stay valid but see the
 * new values.
 */
#include "door/door_state.h"

#include "door/local/ansi_screen.h"
#include "door/local/console.h"

namespace lnr {

DoorState& TheDoorState() {
  static DoorState state;
  return state;
}

void ResetDoorState() {
  TheDoorState() = DoorState{};
  LocalConsole() = Console{};
  LocalAnsiReset();
}

DoorConfig& Config() { return TheDoorState().config; }
CallerInfo& Caller() { return TheDoorState().caller; }
DoorSession& Session() { return TheDoorState().session; }
SupervisionState& Supervision() { return TheDoorState().supervision; }
DoorHooks& Hooks() { return TheDoorState().hooks; }
CommandLine& DoorCommandLine() { return TheDoorState().commandLine; }
std::string& OpenedDropFile() { return TheDoorState().openedDropFile; }

}  // namespace lnr
