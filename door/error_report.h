// Set-up errors of the door: reported on the sysop's local screen only, never to the caller.
#pragma once

#include <string_view>

namespace lnr {

// Two bells, "ERROR: " + message on its own line, two bells, then a 2-second pause.  When no
// terminal shows the local screen, the line also goes to the standard error stream, provided
// that stream is not a terminal (which may well be the caller's).
void DoorErrorReport(std::string_view message);

}  // namespace lnr
