// The supervised wait blocks in the key wait on the caller's line, the sysop's keyboard, the
// monitor and the stop requests, waking at least every second for the status line, the time limit and the
// inactivity time-out; an idle door uses no measurable processor time.
#include "door/supervision.h"

#include <atomic>
#include <cstdlib>

#include "door/clock.h"
#include "door/control_syntax.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/line/line.h"
#include "door/line/stream_line.h"
#include "door/local/console.h"
#include "door/local/keyboard.h"
#include "door/local/terminal.h"
#include "door/local/version.h"
#include "door/monitor/monitor_server.h"
#include "door/platform/key_wait.h"
#include "door/platform/stop_requests.h"
#include "door/sysop_keys.h"
#include "door/sysop_log.h"

namespace lnr {

namespace {

LocalKeyboard* localKeyboard = nullptr;
bool exitStarted = false;
std::function<void(int)> processEnd;
std::string sysopWarning;  // the last warning for the sysop, shown again at the end

// The first stop request not yet served (the platform's code; 0: none).  Set from a signal
// handler or the console's handler thread: a lock-free atomic serves both.
std::atomic<int> pendingStop{0};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kSliceMs = 100;  // longest sleep between checks in a pause
// The line, the keyboard, the stop requests and a watched node.
static_assert(4 + kMonitorWaitRoom <= kMaxWaitEntries);

void OnStopRequest(int request) {
  if (StopRequestIsHangUp(request)) NoteHangupSignal();
  NoteStopSignal();
  if (pendingStop.load() == 0) pendingStop.store(request);
}

Line* RemoteLine() { return Session().LocalSession ? nullptr : DoorLine(); }

// The sysop's terminal has hung up (its window closed): in a local session that is the
// player leaving.
bool LocalTerminalGone() { return localKeyboard && localKeyboard->Gone(); }

int ClockSeconds(const DateTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

// Whole seconds since the start; an hour below the start hour means the session crossed
// midnight.
int ElapsedSeconds() {
  const SupervisionState& s = Supervision();
  DateTime now = DoorClock().Now();
  int start = s.startHour * 3600 + s.startMinute * 60 + s.startSecond;
  int elapsed = ClockSeconds(now) - start;
  if (now.hour < s.startHour) elapsed += 24 * 3600;
  return elapsed;
}

// Inactivity: armed for every session when LOCALOUT is on; otherwise for remote callers
// whenever IDLEOUT is above 0, so an idle caller always goes back to the BBS.
bool IdleArmed() {
  const DoorConfig& c = Config();
  if (c.LocalTimeout) return true;
  return !Session().LocalSession && ReadDecimal(c.IdleMinutes) > 0;
}

int ClockMinutes(const DateTime& t) { return t.hour * 60 + t.minute; }

int IdleMinutesPassed(const DateTime& idleStart) {
  int passed = ClockMinutes(DoorClock().Now()) - ClockMinutes(idleStart);
  if (passed < 0) passed += 24 * 60;
  return passed;
}

[[noreturn]] void EndForInactivity() {
  LogEvent(LogLevel::Notice, "time-out: no key for " + std::to_string(ReadDecimal(Config().IdleMinutes)) + " minutes");
  NoteEndReason("inactivity time-out");
  DoorClearScreen();
  if (Hooks().drawTimeoutFrame) Hooks().drawTimeoutFrame();
  DoorSetColorAt(15, 4, {.row = 9, .col = 34});
  DoorWrite("INACTIVITY TIMEOUT!");
  DoorDelay(2000);
  if (Hooks().inactivityEnd) Hooks().inactivityEnd();
  DoorClearScreen();
  DoorExit(0);
}

std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// Waits for input on the line, the keyboard, a stop request or a watched node, at most
// timeoutMs.  With no handle to wait on (test back ends) the time passes through the clock.
void WaitForInput(Line* line, int timeoutMs, WaitHandle extra) {
  WaitEntry entries[4 + kMonitorWaitRoom];
  size_t n = 0;
  if (line && line->InputHandle() != kNoWaitHandle) entries[n++].handle = line->InputHandle();
  if (localKeyboard && localKeyboard->InputHandle() != kNoWaitHandle)
    entries[n++].handle = localKeyboard->InputHandle();
  bool anyInput = n > 0;
  if (StopRequestHandle() != kNoWaitHandle) entries[n++].handle = StopRequestHandle();
  if (extra != kNoWaitHandle) entries[n++].handle = extra;
  if (!anyInput) {
    DoorClock().SleepMs(timeoutMs);
    return;
  }
  // The sysop's monitor: its endpoint and watchers wait in the same wait.
  MonitorServer* monitor = DoorMonitor();
  const size_t monitorFirst = n;
  if (monitor) n += monitor->WaitEntries(entries + n, kMonitorWaitRoom);
  if (KeyWait(entries, n, timeoutMs) > 0 && monitor) monitor->ServeReady(entries + monitorFirst, n - monitorFirst);
}

// Milliseconds to the next change of the clock second, so the countdown moves on time.
int MsToNextSecond() {
  int ms = (100 - DoorClock().Now().hundredths) * 10;
  if (ms < 20) ms = 20;
  if (ms > 1000) ms = 1000;
  return ms;
}

}  // namespace

void SetLocalKeyboard(LocalKeyboard* keyboard) { localKeyboard = keyboard; }
LocalKeyboard* DoorLocalKeyboard() { return localKeyboard; }

void NoteStartTime() {
  DateTime now = DoorClock().Now();
  SupervisionState& s = Supervision();
  s.startHour = now.hour;
  s.startMinute = now.minute;
  s.startSecond = now.second;
}

int16_t MinutesLeft() {
  int e = ElapsedSeconds();
  int used = (e / 3600) * 60 + (e / 60) % 60;
  return static_cast<int16_t>(Caller().MinutesLeft + Supervision().TimeAdjust - used);
}

void StatusRefresh() {
  if (!Config().StatusLineOn) return;
  SupervisionState& s = Supervision();
  const CallerInfo& caller = Caller();
  Console& con = LocalConsole();
  const uint8_t attr = con.statusAttr;
  LocalHideCursor();
  if (s.StatusRedraw) {
    LocalClearStatus(attr);
    LocalWriteStatus(1, caller.FirstName + " " + caller.LastName, attr);
    std::string title = std::string(kDoorTitleText) + " - Node " + std::to_string(Config().NodeNumber);
    LocalWriteStatus(40 - static_cast<int>(title.size()) / 2, title, attr);
    s.StatusRedraw = false;
    s.LastSecondsShown = 999;
  }
  if (s.TimeLimitArmed && MinutesLeft() < 1) {
    LogEvent(LogLevel::Notice, "time-out: the caller's time is up");
    NoteEndReason("time limit");
    LocalShowCursor();
    DoorWriteLine("");
    DoorExit(0);
  }
  int minutes = MinutesLeft() - 1;
  int seconds = 60 - ElapsedSeconds() % 60;
  if (seconds != s.LastSecondsShown) {
    ConsoleClearRow(con, kStatusRow, 74, attr);
    LocalWriteStatus(74, std::to_string(minutes) + ":" + TwoDigits(seconds), attr);
    s.LastSecondsShown = static_cast<int16_t>(seconds);
  }
  if (!Session().LocalDisplayOff) LocalShowCursor();
}

uint8_t DoorWaitKey() { return *DoorWaitKeyWith(WaitSource{}); }

std::optional<uint8_t> DoorWaitKeyWith(const WaitSource& source) {
  SupervisionState& s = Supervision();
  s.WaitCounter = 0;
  s.FromRemote = false;
  const DateTime idleStart = DoorClock().Now();
  for (;;) {
    ServicePendingSignal();
    if (IdleArmed() && IdleMinutesPassed(idleStart) > ReadDecimal(Config().IdleMinutes)) EndForInactivity();

    Line* line = RemoteLine();
    if (!line && !localKeyboard) DoorExit(0);  // nothing could ever arrive: do not hang
    if (!line && LocalTerminalGone()) CarrierLossEnd();
    int key = -1;
    const bool lineWaitable = line && line->InputHandle() != kNoWaitHandle;
    if (line) {
      if (!line->Carrier()) CarrierLossEnd();
      if (line->ByteWaiting()) {
        key = line->Receive();
        if (key >= 0) s.FromRemote = true;
      }
    }
    if (key < 0 && localKeyboard && localKeyboard->KeyWaiting()) {
      int k = localKeyboard->ReadKey();
      if (k == 0) {
        int scan = localKeyboard->KeyWaiting() ? localKeyboard->ReadKey() : -1;
        if (scan >= 59 && scan <= 68) key = RunSysopKey(scan - 58);
      } else if (k > 0) {
        key = k;
      }
    }
    ++s.WaitCounter;
    StatusRefresh();  // at the start of every wait, then on every wake (at least once a second)
    if (key >= 0) {
      DoorFlush();
      return static_cast<uint8_t>(key);
    }
    if (source.serve && !source.serve()) {
      DoorFlush();
      return std::nullopt;
    }
    if (Hooks().whileWaiting) Hooks().whileWaiting();
    DoorFlush();
    if ((line && line->ByteWaiting()) || (localKeyboard && localKeyboard->KeyWaiting())) continue;
    // A hang-up found by a read or a write since the check above takes the line out of the
    // wait: end now, not at the next wake up to a second later.
    if (lineWaitable && line->InputHandle() == kNoWaitHandle && !line->Carrier()) CarrierLossEnd();
    WaitForInput(line, MsToNextSecond(), source.handle);
  }
}

void CarrierLossEnd() {
  Supervision().CarrierLost = true;
  LogEvent(LogLevel::Notice, "hang-up: the caller's line is gone");
  NoteEndReason("hang-up");
  LocalPutText("\r\nCarrier Dropped, returning to BBS.");
  DoorExit(0);
}

void ExitSequence() {
  if (exitStarted) return;
  exitStarted = true;
  SupervisionState& s = Supervision();
  // The record first: nothing that follows may lose it.
  if (Hooks().SavePlayer) Hooks().SavePlayer();

  Line* line = RemoteLine();
  if (line && !s.CarrierLost && line->Carrier()) {
    // Sent straight to the line: a carrier lost now must not re-enter the exit.
    std::string bytes = "\033[0;37;40m\033[1;1H\033[2J";
    line->Send(bytes.data(), bytes.size());
  }
  if (line) {
    if (!s.CarrierLost) line->Drain();
    if (!Config().ExtendedFossil) line->Close();
  }
  LocalSetWindow(1, kStatusRow);
  LocalClearStatus(0x07);
  LocalSetTextAttr(0x07);
  LocalClearScreen();
  LocalSetWindow(1, kStatusRow - 1);
  if (!sysopWarning.empty()) {
    LocalSetTextAttr(0x0C);
    LocalPutText("lnroll: " + sysopWarning + "\r\n");
    LocalSetTextAttr(0x07);
  }
  LocalSetCursorShape(CursorShape::Underline);
  LocalShowCursor();
  LocalPresent();
  StopMonitorServer();  // the watchers see the last screen and why the visit ended
  if (Hooks().restoreTerminal) Hooks().restoreTerminal();
}

void DoorExit(int code) {
  ExitSequence();
  LogEnd(code);
  if (processEnd) processEnd(code);
  std::exit(code);
}

namespace {
void ExitSequenceAtExit() { ExitSequence(); }
}  // namespace

void InstallExitSequence() {
  // Touch the records the exit sequence uses, so they outlive the at-exit handler.
  Supervision();
  Hooks();
  Session();
  Config();
  LocalConsole();
  static bool installed = false;
  if (installed) return;
  installed = true;
  InstallStopRequests(OnStopRequest);
  IgnoreBrokenPipe();
  std::atexit(ExitSequenceAtExit);
  Supervision().StatusRedraw = true;
}

void ServicePendingSignal() {
  const int request = pendingStop.load();
  if (request == 0) return;
  pendingStop.store(0);
  DrainStopRequests();
  if (StopRequestIsHangUp(request)) CarrierLossEnd();  // the caller's line is gone
  const std::string name = StopRequestName(request);
  LogEvent(LogLevel::Notice, "signal: " + name);
  NoteEndReason(name);
  DoorExit(0);
}

bool DoorEnding() {
  if (pendingStop.load() != 0 || StopSignalled() || HangupSignalled() || Supervision().CarrierLost) return true;
  Line* line = RemoteLine();
  return line && !line->Carrier();
}

void EndForDoorEnding() {
  ServicePendingSignal();
  if (HangupSignalled() || Supervision().CarrierLost || (RemoteLine() && !RemoteLine()->Carrier())) CarrierLossEnd();
  NoteEndReason("ending");
  DoorExit(0);
}

void SysopWarning(const std::string& text) {
  sysopWarning = text.substr(0, 79);
  SetSysopFarewell("lnroll: " + text + "\r\n");
  if (exitStarted) return;  // shown once the exit sequence has cleared the screen
  LocalPutAt(1, 24, sysopWarning, 0x4F);
  ConsoleClearRow(LocalConsole(), 24, static_cast<int>(sysopWarning.size()) + 1, 0x4F);
  Supervision().InfoLineShown = true;  // an information key takes it away again
  LocalPresent();
}

void SupervisedSleep(int ms) {
  Line* line = RemoteLine();
  while (ms > 0) {
    ServicePendingSignal();
    if (line && !line->Carrier()) CarrierLossEnd();
    int slice = ms < kSliceMs ? ms : kSliceMs;
    DoorClock().SleepMs(slice);
    ms -= slice;
    // A comment's pause shows nothing new, but whoever connects to the node's socket meanwhile
    // (a caller come to watch) is answered without waiting for it.
    if (MonitorServer* monitor = DoorMonitor()) monitor->ServeNow();
  }
  ServicePendingSignal();
}

void ReleaseTimeSlice() { YieldTimeSlice(); }

void ResetExitSequence() {
  exitStarted = false;
  sysopWarning.clear();
}
void SetProcessEnd(std::function<void(int)> end) { processEnd = std::move(end); }

}  // namespace lnr
