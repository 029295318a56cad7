// The sysop's function keys at the local keyboard (F1-F10) and the chat with the caller.
#pragma once

#include <string>

namespace lnr {

// Carries out function key F<n> (1-10).  Returns the key the wait yields: 3 after the chat
// key, -1 for every other key.
int RunSysopKey(int n);

// The chat with the caller, as "The Pin Boy"; ends on ESC and lets the game redraw.
void SysopChat();

// The information line on local row 24 (the caller does not see it); a second press of an
// information key removes it.
void ToggleInfoLine(const std::string& text);

// The F3 line from the speed tuning texts, cut to 80 characters.
std::string SpeedInfoText();

}  // namespace lnr
