// lnrcfg: the sysop's configuration utility.  It runs on the sysop's own terminal, in the
// game's directory, and takes no arguments.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/settings_editor.h"
#include "config/toolkit.h"
#include "config/utility.h"
#include "door/local/console.h"
#include "door/local/terminal.h"

namespace {

// Killed or hung up: the terminal goes back as it was.  A save in progress never leaves half
// a file, since control files are replaced whole by a rename.
void EndOnSignal(int sig) {
  lnr::RestoreSysopTerminal();
  _exit(128 + sig);
}

}  // namespace

int main() {
  lnr::SysopTerminalOptions options;
  options.localSession = true;
  lnr::TerminalKeyboard* keyboard = lnr::StartSysopTerminal(options);
  if (!keyboard) {
    std::fprintf(stderr, "lnrcfg: needs a terminal to run on\n");
    return 1;
  }
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    struct sigaction sa {};
    sa.sa_handler = EndOnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
  lnr::AttachToolkit(lnr::LocalConsole(), *keyboard, lnr::LocalPresenter());
  lnr::Platform().Exit = [](int code, const std::string& message) {
    lnr::RestoreSysopTerminal();
    if (!message.empty()) std::fprintf(stderr, "lnrcfg: %s\n", message.c_str());
    std::exit(code);
  };
  lnr::Tk().KeyboardGone = [] { lnr::Platform().Exit(1, "the terminal has gone"); };
  lnr::Platform().SuspendTerminal = [] { lnr::SuspendSysopTerminal(); };
  lnr::Platform().ResumeTerminal = [] { lnr::ResumeSysopTerminal(); };
  int code = lnr::RunUtility();
  lnr::RestoreSysopTerminal();
  return code;
}
