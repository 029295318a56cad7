// The sysop's real terminal: where it is, raw mode while the door runs, the renderer that paints
// the local console on it, the keyboard that decodes its keys, and the restore that runs on every
// way out (normal end, exit(), and from the exit sequence after SIGTERM, SIGHUP or SIGINT).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "door/local/key_decoder.h"
#include "door/local/keyboard.h"
#include "door/local/terminal_renderer.h"

namespace lnr {

// Keys from a terminal descriptor, decoded into the PC key form.  Never blocks, except for the
// few milliseconds that tell a lone ESC from the start of a key sequence.
class TerminalKeyboard final : public LocalKeyboard {
 public:
  using NowMs = std::function<int64_t()>;
  TerminalKeyboard(int fd, bool utf8, NowMs now = {});
  bool KeyWaiting() override;
  int ReadKey() override;
  WaitHandle InputHandle() const override { return gone_ ? -1 : fd_; }
  bool Gone() const override { return gone_; }  // the terminal hung up

 private:
  void Pump(int timeoutMs);
  int fd_;
  bool gone_ = false;
  NowMs now_;
  KeyDecoder decoder_;
};

// Where the sysop's screen is.  The facts are gathered by GatherTerminalFacts; the choice is pure.
enum class SysopTerminalSource { Headless, Stdio, DevTty };
struct TerminalFacts {
  bool localSession = true;
  bool stdinTty = false, stdoutTty = false;
  bool devTtyOpens = false;
  dev_t devTtyDevice = 0;
  // The terminal devices of the caller's line (0 when the line is no terminal or absent).
  dev_t callerInDevice = 0, callerOutDevice = 0;
  bool callerIsControllingTerminal = false;  // the caller's line is this session's terminal
};
SysopTerminalSource ChooseSysopTerminal(const TerminalFacts& facts);
TerminalFacts GatherTerminalFacts(bool localSession, int callerInFd, int callerOutFd);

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
