// The sysop's console: the terminal (POSIX) or console window (Windows) the local screen is
// painted on and its keys read from.  One per process: taken once, given back on every way out,
// a crash included.  The bytes drawn are the renderer's ANSI; the keys come back as the
// terminal's bytes (POSIX) or as key events (Windows), which the layer above turns into PC keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/platform/wait.h"

namespace lnr {

// Where the sysop's screen is: nowhere, the program's own standard input and output, or the
// controlling terminal (/dev/tty; on Windows the console window of the process).
enum class SysopTerminalSource { Headless, Stdio, DevTty };
struct TerminalFacts {
  bool localSession = true;
  bool stdinTty = false, stdoutTty = false;
  bool devTtyOpens = false;
  uint64_t devTtyDevice = 0;
  // The terminal devices of the caller's line (0 when the line is no terminal or absent).
  uint64_t callerInDevice = 0, callerOutDevice = 0;
  bool callerIsControllingTerminal = false;  // the caller's line is this session's terminal
};
// The caller's line as descriptors (POSIX) or handle values (Windows; 0 and 1 are the standard
// input and output); -1 for none.
TerminalFacts GatherTerminalFacts(bool localSession, int callerIn, int callerOut);

struct ConsoleTakeOptions {
  // Written on taking the console and on giving it back (both must outlive the taking).
  std::string_view enterBytes, restoreBytes;
  bool cp437 = false;  // the bytes drawn are CP437, not UTF-8 (the Windows console's code page)
  // Called on a crash, and on Windows when the console window closes: gives the console back.
  // Must be safe in a signal handler.
  void (*restore)() = nullptr;
};
// Opens the console named, saves its modes, makes its input raw (every key as typed, no echo,
// no interrupt keys; the output keeps its processing) and writes the enter bytes.  While it is
// held a stop (SIGTSTP) gives it back for the time being and a continue takes it again.
bool TakeConsole(SysopTerminalSource source, const ConsoleTakeOptions& options);
// Marks the console as given back; true for the first caller only, so a restore runs once
// whether it comes from a signal handler, the exit sequence or atexit.
bool ReleaseConsole();
bool ConsoleHeld();  // taken and not released
// The restore bytes, then text, then the modes as they were found.  Safe in a signal handler.
void GiveConsoleBack(std::string_view text = {});
// For a while (a shell): the restore bytes and the saved modes; then raw modes and the enter
// bytes again.  Nothing happens once the console has been released.
void SuspendConsole();
void ResumeConsole();
// Writes to the console; a console that takes nothing for a second is given up on.  Safe in a
// signal handler.
void ConsoleWrite(std::string_view bytes);
// True once after the console's size changed or it was taken again after a stop: the screen
// must be painted whole.
bool ConsoleResized();

// A key as a console that reports events gives it (the Windows console): the key's virtual-key
// code, the UTF-16 unit it typed (0: none), the modifiers held and how many times it repeated.
struct ConsoleKeyEvent {
  uint16_t virtualKey = 0;
  char16_t unit = 0;
  bool shift = false, ctrl = false, alt = false;
  uint16_t repeat = 1;
};
enum class ConsoleRead { Nothing, Got, Gone };
// Waits up to timeoutMs for the console's input, then takes what one read gives: a terminal's
// bytes, or key events.  Gone: the terminal hung up or the console is no more.
ConsoleRead PollConsoleInput(WaitHandle input, int timeoutMs, std::string& bytes, std::vector<ConsoleKeyEvent>& keys);
// The input of the console taken (kNoWaitHandle when none is).
WaitHandle ConsoleInputHandle();
// For the sysop's utilities: calls handler when the program is asked to end.  POSIX: SIGTERM,
// SIGHUP, SIGINT, and SIGQUIT when quitToo; Windows: Ctrl-C and Ctrl-Break, the console window
// closing, logoff and shutdown.  code is the exit status that tells so: 128 and the signal's
// number (Windows: 130 for the keys, 129 for the window, 143 for logoff and shutdown).  It runs
// in a signal handler (POSIX) or on the console's own thread (Windows), and must be safe there.
void OnEndRequest(void (*handler)(int code), bool quitToo);

}  // namespace lnr
