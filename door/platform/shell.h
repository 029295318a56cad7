// The system's command shell, run on the sysop's console for as long as the sysop stays in it.
#pragma once

namespace lnr {

// Starts the shell (POSIX: $COMSPEC, else $SHELL, else /bin/sh; Windows: %COMSPEC%, else the
// system's cmd.exe) and waits for it to end.  Meanwhile the console's interrupt keys (Ctrl-C,
// and Ctrl-\ or Ctrl-Break) are the shell's: they do not end the program that started it.
void RunShell();

}  // namespace lnr
