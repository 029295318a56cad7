// Sessions without a BBS: the local logon, where the sysop types a name at the local
// keyboard, and the maintenance session, which asks nothing.
#pragma once

#include <string>

#include "door/door_config.h"

namespace lnr {

// firstNumber: the first command-line parameter read as a number (0 when it is none).
void LocalLogon(long firstNumber, DoorConfig& config, CallerInfo& caller);
void MaintenanceSession(CallerInfo& caller);

// A line typed at the local keyboard, echoed on the local console (plain text): printable
// characters up to maxLen, backspace, Enter.  Ends early, with what was typed, when the
// keyboard is gone.
std::string ReadLocalLine(int maxLen);

}  // namespace lnr
