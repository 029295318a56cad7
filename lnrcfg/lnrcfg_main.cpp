// lnrcfg: the sysop's configuration utility.  It runs on the sysop's own terminal, in the
// game's directory; its only arguments are --help and --version.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "door/command_line.h"
#include "door/local/console.h"
#include "door/local/terminal.h"
#include "door/platform/console.h"
#include "lnrcfg/settings_editor.h"
#include "lnrcfg/toolkit.h"
#include "lnrcfg/utility.h"

namespace {

// Killed or hung up: the terminal goes back as it was.  A save in progress never leaves half
// a file, since control files are replaced whole by a rename.
void EndOnSignal(int code) {
  lnr::RestoreSysopTerminal();
  std::_Exit(code);
}

constexpr std::string_view kHelp =
    "lnrcfg - set-up utility of the lnroll bowling door\n"
    "\n"
    "usage: lnrcfg [--help | --version]\n"
    "\n"
    "Run it in the game directory on the sysop's own terminal.  The first time it asks\n"
    "for the sysop's name, the BBS name, the drop file type and the line, and writes\n"
    "LNROLL.CTL; after that it opens the settings editor and the node menu, where\n"
    "LNROLLn.CTL files for nodes with their own settings are added and edited.\n"
    "The manual is lnrcfg(8).\n";

// Prints to the shell that asked, before the terminal is taken.
int Answer(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "/?") return Answer(kHelp);
    if (arg == "--version") return Answer(lnr::VersionText("lnrcfg"));
    std::fprintf(stderr, "lnrcfg: unknown argument %s (lnrcfg --help lists them)\n", argv[i]);
    return 2;
  }
  lnr::SysopTerminalOptions options;
  options.localSession = true;
  lnr::TerminalKeyboard* keyboard = lnr::StartSysopTerminal(options);
  if (!keyboard) {
    std::fprintf(stderr, "lnrcfg: needs a terminal to run on\n");
    return 1;
  }
  lnr::OnEndRequest(EndOnSignal, true);
  lnr::AttachToolkit(lnr::LocalConsole(), *keyboard, lnr::LocalPresenter());
  lnr::ExitAndShellHooks().exit = [](int code, const std::string& message) {
    lnr::RestoreSysopTerminal();
    if (!message.empty()) std::fprintf(stderr, "lnrcfg: %s\n", message.c_str());
    std::exit(code);
  };
  lnr::UtilityToolkit().keyboardGone = [] { lnr::ExitAndShellHooks().exit(1, "the terminal has gone"); };
  lnr::ExitAndShellHooks().suspendTerminal = [] { lnr::SuspendSysopTerminal(); };
  lnr::ExitAndShellHooks().resumeTerminal = [] { lnr::ResumeSysopTerminal(); };
  int code = lnr::RunUtility();
  lnr::RestoreSysopTerminal();
  return code;
}
