// What the door keeps for one run, in one place: the control file's settings, the caller,
// the session flags, the supervision's counters, the hooks the game lends, the command line
// and the drop file read.  Config(), Caller(), Session(), Supervision(), Hooks(),
// DoorCommandLine() and OpenedDropFile() are views onto its parts.
#pragma once

#include <string>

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
};

DoorState& TheDoorState();

// Everything back as at the start of a run, the local screen blank: what a test starts from.
void ResetDoorState();

}  // namespace lnr
