// The sysop's real terminal: where it is, raw mode while the door runs, the renderer that paints
// the local console on it, the keyboard that decodes its keys, and the restore that runs on every
// way out (normal end, exit(), and from the exit sequence after SIGTERM, SIGHUP or SIGINT).  The
// terminal itself is the platform's console (door/platform/console.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "door/local/console_keys.h"
#include "door/local/key_decoder.h"
#include "door/local/keyboard.h"
#include "door/local/terminal_renderer.h"
#include "door/platform/console.h"

namespace lnr {

// Keys from the console's input (a terminal's bytes, or the Windows console's key events),
// in the PC key form.  Never blocks, except for the few milliseconds that tell a lone ESC from
// the start of a key sequence.
class TerminalKeyboard final : public LocalKeyboard {
 public:
  using NowMs = std::function<int64_t()>;
  TerminalKeyboard(WaitHandle input, bool utf8, NowMs now = {});
  bool KeyWaiting() override;
  int ReadKey() override;
  WaitHandle InputHandle() const override { return gone_ ? kNoWaitHandle : input_; }
  bool Gone() const override { return gone_; }  // the terminal hung up

 private:
  void Pump(int timeoutMs);
  bool Take(int timeoutMs);
  WaitHandle input_;
  bool gone_ = false;
  NowMs now_;
  KeyDecoder decoder_;
  ConsoleKeyTranslator translator_;
  std::string bytes_;
  std::vector<ConsoleKeyEvent> events_;
};

// Where the sysop's screen is.  The facts are gathered by GatherTerminalFacts (the platform's);
// the choice is pure.
SysopTerminalSource ChooseSysopTerminal(const TerminalFacts& facts);

struct SysopTerminalOptions {
  bool localSession = true;
  int callerInFd = -1, callerOutFd = -1;  // the caller's line, when there is one
  bool headless = false;                  // never attach (the door's /V, tests)
};

// Finds the sysop's terminal, puts it in raw mode on the alternate screen and installs the
// renderer as the local console's presenter.  Returns the keyboard to hand to the door's
// supervision (SetLocalKeyboard), or nullptr when the door runs headless.
TerminalKeyboard* StartSysopTerminal(const SysopTerminalOptions& options);
// Puts the terminal back as it was found.  Idempotent and safe in a signal handler: it only
// writes bytes prepared in advance and restores the saved terminal modes.
void RestoreSysopTerminal();
// A line the sysop's terminal shows once it is given back (a warning that must outlive the
// door's screen); nothing when the terminal was never taken.
void SetSysopFarewell(std::string text);
// Hands the terminal back for a while (a shell started from the utility) and takes it again,
// repainting the whole screen.
void SuspendSysopTerminal();
void ResumeSysopTerminal();
TerminalRenderer* SysopRenderer();
TerminalKeyboard* SysopKeyboard();

}  // namespace lnr
