// lnrcfg: the sysop's configuration utility.  It runs on the sysop's own terminal, in the
// game's directory, and takes no arguments.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/settings_editor.h"
#include "config/toolkit.h"
#include "config/utility.h"
#include "door/local/console.h"
#include "door/local/terminal.h"

int main() {
  lnr::SysopTerminalOptions options;
  options.localSession = true;
  lnr::TerminalKeyboard* keyboard = lnr::StartSysopTerminal(options);
  if (!keyboard) {
    std::fprintf(stderr, "lnrcfg: needs a terminal to run on\n");
    return 1;
  }
  lnr::AttachToolkit(lnr::LocalConsole(), *keyboard, lnr::LocalPresenter());
  lnr::Platform().Exit = [](int code, const std::string& message) {
    lnr::RestoreSysopTerminal();
    if (!message.empty()) std::fprintf(stderr, "lnrcfg: %s\n", message.c_str());
    std::exit(code);
  };
  lnr::Platform().SuspendTerminal = [] { lnr::SuspendSysopTerminal(); };
  lnr::Platform().ResumeTerminal = [] { lnr::ResumeSysopTerminal(); };
  int code = lnr::RunUtility();
  lnr::RestoreSysopTerminal();
  return code;
}
