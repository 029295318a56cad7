// The Windows console window of the process: virtual terminal processing on its output (the
// renderer's ANSI bytes draw as on a terminal), its code page set to what the renderer writes,
// and its keys read as input records.
#include <windows.h>

#include <atomic>
#include <csignal>

#include "door/platform/console.h"

namespace lnr {

namespace {

// A console handle opened here and closed at the end of the scope.
struct OpenedConsole {
  explicit OpenedConsole(const wchar_t* name)
      : h(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                      nullptr)) {}
  ~OpenedConsole() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  OpenedConsole(const OpenedConsole&) = delete;
  OpenedConsole& operator=(const OpenedConsole&) = delete;
  HANDLE Release() {
    HANDLE r = h;
    h = INVALID_HANDLE_VALUE;
    return r;
  }
  HANDLE h;
};

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

// The caller's line as the door was given it: 0 and 1 are the standard input and output, any
// other value a handle (a socket or a COM port, never a console).
HANDLE CallerHandle(int value) {
  if (value < 0) return INVALID_HANDLE_VALUE;
  if (value == 0) return GetStdHandle(STD_INPUT_HANDLE);
  if (value == 1) return GetStdHandle(STD_OUTPUT_HANDLE);
  return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value));
}

// What the restore needs, prepared when the console is taken.  Handles opened from CONIN$ and
// CONOUT$ stay open for the rest of the process: the control handler writes to them.
struct Taken {
  HANDLE in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE;
  DWORD savedIn = 0, savedOut = 0, rawIn = 0, rawOut = 0;
  UINT savedCodePage = 0, codePage = 0;
  bool haveIn = false, haveOut = false;
  ConsoleTakeOptions options;
};
Taken taken;
std::atomic<int> active{0};
std::atomic<int> resized{0};

void WriteAll(HANDLE out, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD n = 0;
    const DWORD ask = bytes.size() > 65536 ? 65536 : static_cast<DWORD>(bytes.size());
    if (!WriteFile(out, bytes.data(), ask, &n, nullptr) || n == 0) return;  // the console is gone
    bytes.remove_prefix(n);
  }
}

void SetModes(DWORD in, DWORD out, UINT codePage) {
  if (taken.haveIn) SetConsoleMode(taken.in, in);
  if (taken.haveOut) SetConsoleMode(taken.out, out);
  if (codePage) SetConsoleOutputCP(codePage);
}
void EnterRaw() { SetModes(taken.rawIn, taken.rawOut, taken.codePage); }
void LeaveRaw() { SetModes(taken.savedIn, taken.savedOut, taken.savedCodePage); }

// The window closing, the sysop logging off or the machine shutting down end the process
// once the handlers return: the console is given back first.  Ctrl-C and Ctrl-Break are the
// program's own to handle (as SIGINT is on POSIX).
BOOL WINAPI OnControl(DWORD event) {
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    if (taken.options.restore) taken.options.restore();
  return FALSE;
}

// A crash must not leave the console raw: restore it, then let the crash go on as before.
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
LONG WINAPI OnException(EXCEPTION_POINTERS* info) {
  if (taken.options.restore) taken.options.restore();
  return previousFilter ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}
void OnAbort(int sig) {
  if (taken.options.restore) taken.options.restore();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void InstallRestores() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetConsoleCtrlHandler(OnControl, TRUE);
  previousFilter = SetUnhandledExceptionFilter(OnException);
  std::signal(SIGABRT, OnAbort);
}

}  // namespace

TerminalFacts GatherTerminalFacts(bool localSession, int callerIn, int callerOut) {
  TerminalFacts f;
  f.localSession = localSession;
  f.stdinTty = IsConsole(GetStdHandle(STD_INPUT_HANDLE));
  f.stdoutTty = IsConsole(GetStdHandle(STD_OUTPUT_HANDLE));
  f.devTtyOpens = IsConsole(OpenedConsole(L"CONOUT$").h);
  for (int caller : {callerIn, callerOut})
    if (IsConsole(CallerHandle(caller))) f.callerIsControllingTerminal = true;
  return f;
}

bool TakeConsole(SysopTerminalSource source, const ConsoleTakeOptions& options) {
  if (active || source == SysopTerminalSource::Headless) return false;
  taken = Taken{};
  taken.options = options;
  OpenedConsole in(L"CONIN$"), out(L"CONOUT$");
  if (source == SysopTerminalSource::Stdio) {
    taken.in = GetStdHandle(STD_INPUT_HANDLE);
    taken.out = GetStdHandle(STD_OUTPUT_HANDLE);
  } else {
    taken.in = in.h;
    taken.out = out.h;
  }
  taken.haveIn = GetConsoleMode(taken.in, &taken.savedIn);
  taken.haveOut = GetConsoleMode(taken.out, &taken.savedOut);
  if (!taken.haveIn || taken.out == INVALID_HANDLE_VALUE) {  // no keys to read or no screen
    taken = Taken{};
    return false;
  }
  if (source == SysopTerminalSource::DevTty) {
    (void)in.Release();
    (void)out.Release();
  }
  // Every key as a key event (Ctrl-C too), none echoed, and the window's new size as an event.
  taken.rawIn = (taken.savedIn & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                     ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                ENABLE_WINDOW_INPUT;
  // The output reads escape sequences and wraps as a terminal does: the bottom right cell is
  // written without scrolling the screen (the renderer paints every cell).
  taken.rawOut = taken.savedOut | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING |
                 DISABLE_NEWLINE_AUTO_RETURN;
  taken.savedCodePage = GetConsoleOutputCP();
  taken.codePage = options.cp437 ? 437 : CP_UTF8;
  EnterRaw();
  WriteAll(taken.out, options.enterBytes);
  InstallRestores();
  active = 1;
  return true;
}

bool ReleaseConsole() { return active.exchange(0) != 0; }

bool ConsoleHeld() { return active != 0; }

// The text goes out once the modes are back, where a newline also returns the carriage.
void GiveConsoleBack(std::string_view text) {
  WriteAll(taken.out, taken.options.restoreBytes);
  LeaveRaw();
  if (!text.empty()) WriteAll(taken.out, text);
}

void SuspendConsole() {
  if (!active) return;
  WriteAll(taken.out, taken.options.restoreBytes);
  LeaveRaw();
}

void ResumeConsole() {
  if (!active) return;
  EnterRaw();
  WriteAll(taken.out, taken.options.enterBytes);
}

void ConsoleWrite(std::string_view bytes) {
  if (taken.out != INVALID_HANDLE_VALUE) WriteAll(taken.out, bytes);
}

bool ConsoleResized() { return resized.exchange(0) != 0; }

ConsoleRead PollConsoleInput(WaitHandle input, int timeoutMs, std::string&, std::vector<ConsoleKeyEvent>& keys) {
  const DWORD waited = WaitForSingleObject(input, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
  if (waited == WAIT_TIMEOUT) return ConsoleRead::Nothing;
  if (waited != WAIT_OBJECT_0) return ConsoleRead::Gone;
  DWORD pending = 0;
  if (!GetNumberOfConsoleInputEvents(input, &pending)) return ConsoleRead::Gone;
  if (pending == 0) return ConsoleRead::Nothing;
  INPUT_RECORD records[64];
  DWORD got = 0;
  if (!ReadConsoleInputW(input, records, pending < 64 ? pending : 64, &got)) return ConsoleRead::Gone;
  for (DWORD i = 0; i < got; ++i) {
    const INPUT_RECORD& r = records[i];
    if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      resized = 1;
      continue;
    }
    if (r.EventType != KEY_EVENT) continue;  // the mouse, focus and menus are nothing to the door
    const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
    // A character typed as Alt and digits on the keypad comes with Alt's release.
    const bool altComposed = !k.bKeyDown && k.wVirtualKeyCode == VK_MENU && k.uChar.UnicodeChar != 0;
    if (!k.bKeyDown && !altComposed) continue;
    ConsoleKeyEvent e;
    e.virtualKey = altComposed ? 0 : k.wVirtualKeyCode;
    e.unit = static_cast<char16_t>(k.uChar.UnicodeChar);
    e.shift = (k.dwControlKeyState & SHIFT_PRESSED) != 0;
    e.ctrl = (k.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    e.alt = (k.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    e.repeat = k.wRepeatCount;
    keys.push_back(e);
  }
  return got > 0 ? ConsoleRead::Got : ConsoleRead::Nothing;
}

WaitHandle ConsoleInputHandle() { return active ? taken.in : kNoWaitHandle; }


namespace {
void (*endHandler)(int) = nullptr;

BOOL WINAPI OnEndEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: endHandler(130); return TRUE;
    case CTRL_CLOSE_EVENT: endHandler(129); return TRUE;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: endHandler(143); return TRUE;
    default: return FALSE;
  }
}
}  // namespace

// Ctrl-Break stands in for SIGQUIT as well: whether quitToo or not, it ends the program the same.
void OnEndRequest(void (*handler)(int code), bool) {
  endHandler = handler;
  SetConsoleCtrlHandler(OnEndEvent, TRUE);
}

}  // namespace lnr
