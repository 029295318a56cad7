// Door output and input.  Caller bytes go to the line's buffer (Line::Send) and leave on
// DoorFlush, which every pause and every key wait calls first; the same text is mirrored on
// the sysop's local console.
#include "door/door_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ostream>
#include <streambuf>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/error_report.h"
#include "door/file_lookup.h"
#include "door/line/line.h"
#include "door/local/ansi_screen.h"
#include "door/local/console.h"
#include "door/local/dos_colour.h"
#include "door/local/keyboard.h"
#include "door/platform/files.h"
#include "door/supervision.h"

namespace lnr {

namespace {

Line* doorLine = nullptr;
constexpr size_t kMaxText = 255;

// ANSI colour codes of the DOS colours 0-7 (add 30 for the foreground, 40 for the background).
int ForeCode(int dos) { return 30 + AnsiOfDos(dos); }
int BackCode(int dos) { return 40 + AnsiOfDos(dos); }

// Foreground classes: normal, bright, blinking, blinking bright.
enum ForeClass { kNormal = 0, kBright = 1, kBlink = 2, kBlinkBright = 3 };
ForeClass ClassOf(int fore) { return static_cast<ForeClass>((fore >> 3) & 3); }

// The shortest attribute prefix that turns the current class into the new one.  A prefix
// starting with "0;" resets the attributes, the background included.
struct Prefix {
  const char* text;
  bool resets;
};
constexpr Prefix kPrefix[4][4] = {
    // current:   N               B                 K                 BK
    /* new N  */ {{"", false}, {"0;", true}, {"0;", true}, {"0;", true}},
    /* new B  */ {{"1;", false}, {"", false}, {"0;1;", true}, {"0;1;", true}},
    /* new K  */ {{"5;", false}, {"0;5;", true}, {"", false}, {"0;5;", true}},
    /* new BK */ {{"1;5;", false}, {"5;", false}, {"1;", false}, {"", false}},
};

std::string Esc(const std::string& body) { return "\033[" + body; }

// With the local display off the cursor still moves as if the text had been drawn.
void LocalAdvance(size_t columns) {
  int col = LocalWhereX() + static_cast<int>(std::min<size_t>(columns, kScreenCols));
  LocalGotoXY(std::min(col, kScreenCols), LocalWhereY());
}

// With the local display off, the caller's cursor is still followed on a screen nobody sees,
// so that line input echoes where the caller's cursor really is (the visible console only
// advances by the length of each text, escape sequences included).
struct CursorShadow {
  Console console;
  AnsiState ansi;
};
CursorShadow& Shadow() {
  static CursorShadow shadow;
  return shadow;
}

// Where the caller's cursor stands, as the local side knows it.
const Screen& CallerCursor() { return Session().LocalDisplayOff ? Shadow().console.screen : LocalConsole().screen; }

// Next element of the command stack: what stands before the first ";".
std::string PopCommand(std::string& stack) {
  size_t semi = stack.find(';');
  std::string element = stack.substr(0, semi);
  stack = semi == std::string::npos ? std::string() : stack.substr(semi + 1);
  if (stack.size() > kMaxText) stack.resize(kMaxText);
  return element;
}

}  // namespace

void SetDoorLine(Line* line) {
  doorLine = line;
  NoteCallerLineFd(line ? HandleNumber(line->InputHandle())
                        : File::kNone);  // so no diagnostic goes there, even once it is closed
}
Line* DoorLine() { return doorLine; }
Screen& LocalScreen() { return LocalConsole().screen; }

void DoorSendRaw(std::string_view bytes) {
  if (Session().LocalSession || !doorLine) return;
  if (!doorLine->Carrier()) CarrierLossEnd();
  doorLine->Send(bytes.data(), bytes.size());
}

// Texts are not cut at 255 characters: the game keeps to that size itself, and a longer text
// (a whole template block, say) is worth showing whole.
void DoorWrite(std::string_view text) {
  LocalHideCursor();
  if (!Session().LocalSession) DoorSendRaw(text);
  if (Session().LocalDisplayOff) {
    LocalAdvance(text.size());
    AnsiWrite(Shadow().ansi, Shadow().console, text);
  } else if (Session().LocalAnsiActive) {
    LocalAnsiWrite(text);
  } else {
    LocalPutText(text);
  }
  LocalHideCursor();
}

void DoorWriteLine(std::string_view text) {
  LocalHideCursor();
  if (!Session().LocalSession) {
    std::string out(text);
    out += "\r\n";
    DoorSendRaw(out);
  }
  if (Session().LocalDisplayOff) {
    LocalAdvance(text.size());
    LocalGotoXY(1, std::min(LocalWhereY() + 1, kStatusRow - 1));  // a new line, drawing nothing
    AnsiWrite(Shadow().ansi, Shadow().console, std::string(text) + "\r\n");
  } else if (Session().LocalAnsiActive) {
    std::string out(text);
    out += "\r\n";
    LocalAnsiWrite(out);
  } else {
    LocalPutText(text);
    LocalPutText("\r\n");
  }
  LocalHideCursor();
}

void DoorSetColorAt(int fore, int back, ScreenPos at) {
  std::string attr;
  if (fore >= 0 && fore <= 7) {
    attr = "0;" + std::to_string(ForeCode(fore));
  } else if (fore == 8) {
    attr = "1;30";
  } else {
    attr = "1;" + std::to_string(ForeCode(fore - 8));
  }
  DoorWrite(Esc(attr + ";" + std::to_string(BackCode(back)) + "m") +
            Esc(std::to_string(at.row) + ";" + std::to_string(at.col) + "H"));
  LocalHideCursor();
}

void DoorSetForeground(int fore) {
  DoorSession& s = Session();
  if (fore < 0 || fore > 31 || fore == s.CurrentFore) return;
  if (!s.LocalDisplayOff) LocalSetTextColour(fore);
  if (!s.LocalSession) {
    if (fore == 7 && s.CurrentBack == 0) {
      DoorSendRaw("\033[0m");
    } else {
      const Prefix& p = kPrefix[ClassOf(fore)][ClassOf(s.CurrentFore)];
      std::string body = std::string(p.text) + std::to_string(ForeCode(fore));
      if (p.resets && s.CurrentBack != 0) body += ";" + std::to_string(BackCode(s.CurrentBack));
      DoorSendRaw(Esc(body + "m"));
    }
  }
  s.CurrentFore = static_cast<uint8_t>(fore);
}

void DoorSetBackground(int back) {
  DoorSession& s = Session();
  if (back < 0 || back > 7 || back == s.CurrentBack) return;
  if (!s.LocalDisplayOff) LocalSetTextBackground(back);
  s.CurrentBack = static_cast<uint8_t>(back);
  if (!s.LocalSession) {
    if (s.CurrentFore == 7 && back == 0) {
      DoorSendRaw("\033[0m");
    } else {
      DoorSendRaw(Esc(std::to_string(BackCode(back)) + "m"));
    }
  }
}

void DoorWriteAt(int fore, int back, ScreenPos at, std::string_view text) {
  DoorSetColorAt(fore, back, at);
  DoorWrite(text);
}

void DoorSetColor(int fore, int back) {
  DoorSession& s = Session();
  if (fore < 0 || fore > 31 || back < 0 || back > 7) return;
  bool foreDiffers = fore != s.CurrentFore;
  bool backDiffers = back != s.CurrentBack;
  if (!foreDiffers && !backDiffers) return;
  if (!foreDiffers) return DoorSetBackground(back);
  if (!backDiffers) return DoorSetForeground(fore);
  if (!s.LocalDisplayOff) {
    LocalSetTextColour(fore);
    LocalSetTextBackground(back);
  }
  if (!s.LocalSession) {
    if (fore == 7 && back == 0) {
      DoorSendRaw("\033[0m");
    } else {
      const Prefix& p = kPrefix[ClassOf(fore)][ClassOf(s.CurrentFore)];
      std::string body = std::string(p.text) + std::to_string(ForeCode(fore));
      if (!(p.resets && back == 0)) body += ";" + std::to_string(BackCode(back));
      DoorSendRaw(Esc(body + "m"));
    }
  }
  s.CurrentFore = static_cast<uint8_t>(fore);
  s.CurrentBack = static_cast<uint8_t>(back);
}

void DoorClearScreen() {
  DoorSession& s = Session();
  if (!s.LocalSession) DoorSendRaw("\033[2J");
  if (s.LocalDisplayOff) LocalSetTextAttr(LocalConsole().statusAttr);
  LocalClearScreen();
  if (s.LocalDisplayOff) {
    ShowLocalDisplayOff();
    ConsoleClearScreen(Shadow().console);
  }
}

void DoorClearEol() {
  if (!Session().LocalSession) DoorSendRaw("\033[K");
  LocalClearEol();
}

void DoorGotoXY(ScreenPos at) {
  LocalGotoXY(at.col, at.row);
  if (Session().LocalDisplayOff) ConsoleGotoXY(Shadow().console, at.col, at.row);
  if (!Session().LocalSession) DoorSendRaw(Esc(std::to_string(at.row) + ";" + std::to_string(at.col) + "f"));
}

bool DoorKeyPressed() {
  DoorFlush();
  if (!Session().LocalSession && doorLine && doorLine->ByteWaiting()) return true;
  LocalKeyboard* keyboard = DoorLocalKeyboard();
  return keyboard && keyboard->KeyWaiting();
}

void DoorPurgeInput() {
  if (doorLine != nullptr && !Session().LocalSession)
    while (doorLine->ByteWaiting() && doorLine->Receive() >= 0) {
    }
  LocalKeyboard* keyboard = DoorLocalKeyboard();
  if (keyboard != nullptr)
    while (keyboard->KeyWaiting() && keyboard->ReadKey() >= 0) {
    }
}

uint8_t DoorReadKey() {
  for (;;) {
    uint8_t key = DoorWaitKey();
    if (key == 14) key = 1;  // Ctrl-N counts as Ctrl-A: neither reaches the game
    if (key == 0 || key == 1) continue;
    return key;
  }
}

std::optional<uint8_t> DoorReadKeyWith(const WaitSource& source) {
  for (;;) {
    std::optional<uint8_t> key = DoorWaitKeyWith(source);
    if (!key) return std::nullopt;
    if (*key == 14 || *key == 0 || *key == 1) continue;
    return key;
  }
}

std::string DoorReadLine(int maxLen, bool highlight) {
  DoorSession& s = Session();
  if (maxLen < 0) maxLen = 0;
  if (maxLen > static_cast<int>(kMaxText)) maxLen = static_cast<int>(kMaxText);
  const size_t limit = static_cast<size_t>(maxLen);

  std::string element = PopCommand(s.CommandStack);
  if (!element.empty()) {
    int fore = s.CurrentFore;
    DoorSetForeground(15);
    element.resize(std::min(element.size(), limit));
    DoorWrite(element);
    DoorSetForeground(fore);
    return element;
  }

  const bool field = s.AnsiCaller && highlight;
  const int foreBefore = s.CurrentFore;
  const int backBefore = s.CurrentBack;
  int fieldCol = 0;
  if (field) {
    DoorSetColor(7, 1);
    DoorWrite(std::string(limit, ' ') + std::string(limit, '\b'));
    fieldCol = CallerCursor().cursorCol;
  }

  std::string line;
  for (;;) {
    uint8_t key = DoorReadKey();
    if (key == 13) break;
    if (key == 127) key = 8;  // most telnet and SSH clients send DEL for the Backspace key
    if (key != 0 && key != 8 && key != 9 && (key < 32 || key > 126)) key = '.';
    const Screen& local = CallerCursor();
    if (key == 8) {
      if (line.empty()) continue;
      line.pop_back();
      DoorSetColorAt(15, 1, {.row = local.cursorRow, .col = local.cursorCol});
      DoorWrite("\b \b");
    } else if (line.size() < limit) {
      line.push_back(static_cast<char>(key));
      DoorSetColorAt(15, 1, {.row = local.cursorRow, .col = local.cursorCol});
      DoorWrite(std::string(1, static_cast<char>(key)));
    }
  }

  if (field) {
    DoorSetColor(15, backBefore);
    int back = CallerCursor().cursorCol - fieldCol;
    DoorWrite(std::string(back > 0 ? static_cast<size_t>(back) : 0, '\b') + line +
              std::string(limit - line.size(), ' '));
    DoorSetForeground(foreBefore);
  }
  DoorWriteLine("");

  if (line.find(';') != std::string::npos) {
    s.CommandStack = line;
    line = PopCommand(s.CommandStack);
    line.resize(std::min(line.size(), limit));
  }
  return line;
}

void DoorDelay(int ms) {
  if (ms < 0) ms = 0;
  if (ms > 65535) ms = 65535;
  DoorFlush();
  SupervisedSleep(ms);  // a signal or a lost carrier still ends the door during a pause
}

bool FileExists(const std::string& name) {
  // Something other than a regular file counts as there without being opened (a FIFO would
  // hold the open); reading it then gives the file's error.
  FileInfo st;
  if (StatPath(name, st) != 0) return false;
  if (st.kind != FileKind::Regular) return true;
  int error = 0;
  File f = OpenRegularFile(name, error);
  return f.Valid() || error == EISDIR || error == kNotRegularFile;
}

void DoorFlush() {
  if (doorLine && !Session().LocalSession) doorLine->Flush();
  LocalPresent();
}

namespace {

// DoorOutput: formatted values reach DoorWrite in the order they are written.
class DoorStreamBuf final : public std::streambuf {
 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    char c = traits_type::to_char_type(ch);
    DoorWrite(std::string_view(&c, 1));
    return ch;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    DoorWrite(std::string_view(s, static_cast<size_t>(n)));
    return n;
  }
};

}  // namespace

std::ostream& DoorOutput() {
  static DoorStreamBuf buf;
  static std::ostream stream(&buf);
  return stream;
}

}  // namespace lnr
