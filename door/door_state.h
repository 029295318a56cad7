// What the door keeps for one run, in one place: the control file's settings, the caller,
// the session flags, the supervision's counters, the hooks the game lends, the command line,
// the drop file read and the clock and chance in use.  Config(), Caller(), Session(),
// Supervision(), Hooks(), DoorCommandLine(), OpenedDropFile(), DoorClock() and DoorRandom()
// are views onto its parts.
#pragma once

#include <string>

#include "door/clock.h"
#include "door/command_line.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/supervision.h"

namespace lnr {

struct DoorState {
  DoorConfig config;
  CallerInfo caller;
  DoorSession session;
  SupervisionState supervision;
  DoorHooks hooks;
  CommandLine commandLine;
  std::string openedDropFile;
  Clock* clock = nullptr;    // nullptr: the system clock
  Random* random = nullptr;  // nullptr: the default generator
};

DoorState& TheDoorState();

// Everything back as at the start of a run (the system clock, the default generator), the
// local screen blank: what a test starts from.
void ResetDoorState();

}  // namespace lnr
