#include "door/local/terminal.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "door/local/console.h"

namespace lnr {

namespace {

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<TerminalRenderer> renderer;

// The renderer behind the console, repainting everything after the window changed size or the
// door was stopped and continued.
class SysopPresenter final : public ConsolePresenter {
 public:
  void Present(const Console& con) override {
    if (!renderer) return;
    if (ConsoleResized()) renderer->Invalidate();
    renderer->Present(con);
  }
};
SysopPresenter presenter;
std::unique_ptr<TerminalKeyboard> keyboard;

// A sysop whose terminal shows CP437 itself (SyncTERM, a DOS-era console) says so with
// LNR_CP437=1.  The locale is no guide: boards and cron often run with LANG=C on UTF-8 terminals.
bool WantsCp437() {
  const char* v = std::getenv("LNR_CP437");
  return v && *v && std::string_view(v) != "0";
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(WaitHandle input, bool utf8, NowMs now)
    : input_(input), now_(now ? std::move(now) : NowMs(SteadyMs)), decoder_(utf8), translator_(utf8) {}

// One read of the console's input into the decoder: a terminal's bytes, or key events as the
// bytes a terminal would have sent.
bool TerminalKeyboard::Take(int timeoutMs) {
  bytes_.clear();
  events_.clear();
  switch (PollConsoleInput(input_, timeoutMs, bytes_, events_)) {
    case ConsoleRead::Nothing: return false;
    case ConsoleRead::Gone: gone_ = true; return false;
    case ConsoleRead::Got: break;
  }
  for (const ConsoleKeyEvent& e : events_) translator_.Translate(e, bytes_);
  int64_t t = now_();
  for (char c : bytes_) decoder_.Feed(static_cast<uint8_t>(c), t);
  return true;
}

void TerminalKeyboard::Pump(int timeoutMs) {
  if (gone_) return;
  if (!Take(timeoutMs)) return;
  while (!gone_ && Take(0)) {
  }
}

bool TerminalKeyboard::KeyWaiting() {
  Pump(0);
  decoder_.Tick(now_());
  if (!decoder_.KeyWaiting() && decoder_.Deadline() >= 0) {
    // An ESC on its own so far: wait the few milliseconds that decide what it is.
    int64_t left = decoder_.Deadline() - now_();
    if (left > 0) Pump(static_cast<int>(left));
    decoder_.Tick(now_());
  }
  return decoder_.KeyWaiting();
}

int TerminalKeyboard::ReadKey() {
  if (!decoder_.KeyWaiting()) KeyWaiting();
  return decoder_.ReadKey();
}

SysopTerminalSource ChooseSysopTerminal(const TerminalFacts& f) {
  if (f.localSession) {
    if (f.stdinTty && f.stdoutTty) return SysopTerminalSource::Stdio;
    return f.devTtyOpens ? SysopTerminalSource::DevTty : SysopTerminalSource::Headless;
  }
  // With a caller on the line, the controlling terminal is the sysop's only when it is not
  // the caller's line itself (a board running the door on a pty hands it that pty).
  if (!f.devTtyOpens || f.callerIsControllingTerminal) return SysopTerminalSource::Headless;
  if (f.devTtyDevice != 0 && (f.devTtyDevice == f.callerInDevice || f.devTtyDevice == f.callerOutDevice))
    return SysopTerminalSource::Headless;
  return SysopTerminalSource::DevTty;
}

TerminalKeyboard* StartSysopTerminal(const SysopTerminalOptions& options) {
  if (ConsoleHeld() || options.headless) return keyboard.get();
  SysopTerminalSource source = ChooseSysopTerminal(
      GatherTerminalFacts(options.localSession, options.callerInFd, options.callerOutFd));
  if (source == SysopTerminalSource::Headless) return nullptr;
  RendererOptions ro;
  ro.cp437 = WantsCp437();
  const char* term = std::getenv("TERM");
  ro.brightAsBold = term && std::string_view(term) == "linux";  // the console shows bold as bright
  ConsoleTakeOptions co;
  co.enterBytes = kTerminalEnterBytes;
  co.restoreBytes = kTerminalRestoreBytes;
  co.cp437 = ro.cp437;
  co.restore = RestoreSysopTerminal;
  if (!TakeConsole(source, co)) return nullptr;

  renderer = std::make_unique<TerminalRenderer>([](std::string_view s) { ConsoleWrite(s); }, ro);
  renderer->Invalidate();
  keyboard = std::make_unique<TerminalKeyboard>(ConsoleInputHandle(), !ro.cp437);
  SetLocalPresenter(&presenter);
  static bool atExitInstalled = false;
  if (!atExitInstalled) {
    atExitInstalled = true;
    std::atexit(RestoreSysopTerminal);
  }
  return keyboard.get();
}

namespace {
std::string farewell;  // set in normal context only; the restore merely reads it
}  // namespace

void SetSysopFarewell(std::string text) { farewell = std::move(text); }

void RestoreSysopTerminal() {
  if (!ReleaseConsole()) return;
  if (renderer) renderer->Stop();
  GiveConsoleBack(farewell);
}

void SuspendSysopTerminal() { SuspendConsole(); }

void ResumeSysopTerminal() {
  if (!ConsoleHeld()) return;
  ResumeConsole();
  if (renderer) {
    renderer->Invalidate();
    renderer->Present(LocalConsole());
  }
}

TerminalRenderer* SysopRenderer() { return ConsoleHeld() ? renderer.get() : nullptr; }
TerminalKeyboard* SysopKeyboard() { return ConsoleHeld() ? keyboard.get() : nullptr; }

}  // namespace lnr
