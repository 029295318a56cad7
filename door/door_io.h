// Door output and input: every character the game shows and every key it reads passes
// through these operations.  game/ and players/ reach the caller only through them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace lnr {

class Line;
class Screen;

// Session flags.
struct DoorSession {
  bool LocalSession = true;
  bool callerKnown = false;  // the drop file has been read: LocalSession tells a local caller
  bool LocalDisplayOff = false;
  bool LocalAnsiActive = false;
  bool AnsiCaller = true;
  uint8_t CurrentFore = 7;
  uint8_t CurrentBack = 0;
  std::string CommandStack;
};
DoorSession& Session();

// The line to the caller (nullptr in a local session) and the sysop's local screen.
void SetDoorLine(Line* line);
Line* DoorLine();
Screen& LocalScreen();

void DoorWrite(std::string_view text);
void DoorWriteLine(std::string_view text);
void DoorSendRaw(std::string_view bytes);
// A place on the 80x24 screen, 1-based.  Callers name the fields ({.row = r, .col = c}) so a
// swapped pair reads wrong at the call; every call that places the cursor takes one.
struct ScreenPos {
  int row = 1;
  int col = 1;
};

void DoorSetColorAt(int fore, int back, ScreenPos at);
// Text in a colour at a place: DoorSetColorAt, then DoorWrite.
void DoorWriteAt(int fore, int back, ScreenPos at, std::string_view text);
void DoorSetColor(int fore, int back);
void DoorSetForeground(int fore);
void DoorSetBackground(int back);
void DoorClearScreen();
void DoorClearEol();
void DoorGotoXY(ScreenPos at);
uint8_t DoorReadKey();
struct WaitSource;
// DoorReadKey while serving a source besides the line (supervision.h); nothing when the
// source ended the wait.
std::optional<uint8_t> DoorReadKeyWith(const WaitSource& source);
bool DoorKeyPressed();
// Throws away every key waiting: the caller's (not asked in a local session) and the local
// keyboard's, so keys typed ahead on a slow line do not act late.
void DoorPurgeInput();
std::string DoorReadLine(int maxLen, bool highlight);
void DoorDelay(int ms);
bool FileExists(const std::string& name);
void DoorFlush();  // hand buffered output to the line (before every pause and key wait)

// A text stream for formatted values (numbers with a field width); what is written to it
// reaches DoorWrite at once, in order with the other Door* output.
std::ostream& DoorOutput();

}  // namespace lnr
