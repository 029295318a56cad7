// Set-up errors of the door: reported on the sysop's local screen only, never to the caller.
#pragma once

#include <cstdint>
#include <string_view>

namespace lnr {

// Two bells, "ERROR: " + message on its own line, two bells, then a 2-second pause.  When no
// terminal shows the local screen, the line also goes to the standard error stream, provided
// that stream is not a terminal (which may well be the caller's) nor the caller's line.
void DoorErrorReport(std::string_view message);

// True when fd is the same open file (device and inode) as the caller's line or as what may be
// it: the line's descriptor, the socket or serial handle the board passed, and, unless the
// session is known to be local, stdin and stdout, where boards put a caller.  A board may give
// the door the caller's socket as stderr too; no diagnostic may go there.
bool IsCallersLine(intptr_t handle);

// The descriptor the caller's line reads (-1: none), noted when the door's line is set.
void NoteCallerLineFd(intptr_t handle);

}  // namespace lnr
