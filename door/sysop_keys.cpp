#include "door/sysop_keys.h"

#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/console.h"
#include "door/monitor/monitor_server.h"
#include "door/supervision.h"
#include "door/sysop_log.h"

namespace lnr {

namespace {

constexpr const char* kHelpLine = " F1=Help \xB3 F2=Chat \xB3 F3=Speed \xB3 F7=+5Min \xB3 F8=-5Min \xB3 F10=Eject \xB3";
constexpr uint8_t kChatPrompt = 175;  // the chat's line mark
constexpr int kChatTop = 20, kChatBottom = 24, kWrapColumn = 75;

bool ChatPossible() {
  const DoorHooks& h = Hooks();
  return h.InGame && h.InGame() && h.LaneScreenUp && h.LaneScreenUp();
}

void ClearCallerRows(int from, int to) {
  DoorSetColorAt(0, 0, {.row = from, .col = 1});
  for (int r = from; r <= to; ++r) {
    DoorGotoXY({.row = r, .col = 1});
    DoorClearEol();
  }
}

void HelpKey() {
  SupervisionState& s = Supervision();
  if (!s.HelpLineShown) {
    LocalWriteStatus(1, kHelpLine, LocalConsole().statusAttr);
    s.HelpLineShown = true;
  } else {
    s.HelpLineShown = false;
    s.StatusRedraw = true;
  }
  s.LastSecondsShown = 999;
}

[[noreturn]] void EjectCaller() {
  LogEvent(LogLevel::Notice, "eject: the sysop sent the caller back to the BBS");
  NoteEndReason("eject");
  DoorSetColorAt(7, 0, {.row = 1, .col = 1});
  DoorClearScreen();
  DoorWrite("The SYSOP has terminated the game and is returning you to the BBS!");
  ReleaseTimeSlice();
  DoorDelay(1000);  // flushed first: the caller reads the message during the pause
  ReleaseTimeSlice();
  DoorExit(0);  // the exit sequence saves the player's record
}

// The chat's cursor: every character is placed explicitly, so the caller's screen and the
// local one cannot drift apart.
struct ChatCursor {
  int row = kChatTop;
  int col = 1;
  std::string word;
  int blankCol = 0;  // column of the last blank on this line, 0 when none
};

void ChatMark(ChatCursor& c) {
  DoorSetColorAt(7, 0, {.row = c.row, .col = 1});
  DoorWrite(std::string(1, static_cast<char>(kChatPrompt)));
  c.col = 2;
}

void ChatFreshArea(ChatCursor& c) {
  ClearCallerRows(kChatTop, kChatBottom);
  c.row = kChatTop;
  ChatMark(c);
}

// A new line for wrapped text; on the last row the area starts again at the top.
void ChatNewLine(ChatCursor& c) {
  c.blankCol = 0;
  if (c.row >= kChatBottom) {
    ChatFreshArea(c);
    return;
  }
  ++c.row;
  if (c.row == 22) ClearCallerRows(22, kChatBottom);
  c.col = 1;
}

void ChatPut(ChatCursor& c, int colour, const std::string& text) {
  DoorSetColorAt(colour, 0, {.row = c.row, .col = c.col});
  DoorWrite(text);
  c.col += static_cast<int>(text.size());
}

void ChatKey(ChatCursor& c, uint8_t key, int colour) {
  DoorSetColorAt(colour, 0, {.row = c.row, .col = c.col});
  DoorWrite(std::string(1, static_cast<char>(key)));
  switch (key) {
    case 8:
      DoorWrite(" \b");
      if (c.col > 1) --c.col;
      if (!c.word.empty()) c.word.pop_back();
      return;
    case 13:
      c.word.clear();
      c.blankCol = 0;
      if (c.row >= kChatBottom) {
        ChatFreshArea(c);
      } else {
        ++c.row;
        if (c.row == 22) ClearCallerRows(22, kChatBottom);
        ChatMark(c);
      }
      return;
    case ' ':
      c.word.clear();
      c.blankCol = c.col;
      ++c.col;
      break;
    default:
      c.word.push_back(static_cast<char>(key));
      ++c.col;
      break;
  }
  if (c.col <= kWrapColumn) return;  // the cursor has not passed the wrap column
  if (c.blankCol > 0) {
    std::string erase;
    for (int i = c.col - 1; i > c.blankCol; --i) erase += "\b \b";
    DoorWrite(erase);
    std::string word = c.word;
    ChatNewLine(c);
    c.word = word;
    ChatPut(c, colour, word);
  } else {
    c.word.clear();
    ChatNewLine(c);
  }
}

}  // namespace

std::string SpeedInfoText() {
  const SupervisionState& s = Supervision();
  std::string text = s.speedFileUsed ? "BALLSPD.CTL used! \xB3 Ball = " + s.ballText + " \xB3 Curve = " + s.curveText +
                                           " \xB3 Baud = " + s.SpeedText
                                     : "BALLSPD.CTL NOT used! <> Ball = " + s.ballText + " <> Curve = " + s.curveText +
                                           " <> Baud = " + s.SpeedText;
  if (text.size() > 80) text.resize(80);
  return text;
}

void ToggleInfoLine(const std::string& text) {
  SupervisionState& s = Supervision();
  Console& con = LocalConsole();
  const int row = con.screen.cursorRow, col = con.screen.cursorCol;
  if (s.InfoLineShown) {
    const DoorSession& session = Session();
    ClearCallerRows(24, 24);
    // Both screens back where they were, in the caller's colours: the game goes on writing.
    DoorSetColorAt(session.CurrentFore & 15, session.CurrentBack, {.row = row, .col = col});
    if (session.CurrentFore & 16) DoorWrite("\033[5m");  // the colour memory's blink, too
    s.InfoLineShown = false;
    return;
  }
  std::string line = text.substr(0, kScreenCols);
  LocalPutAt(1, 24, line, 0x07);
  // The rest of the row goes with DoorClearEol, so the caller's line is cleared (ESC[K) too.
  if (line.size() < static_cast<size_t>(kScreenCols)) {
    const uint8_t attr = LocalTextAttr();
    LocalSetTextAttr(0x07);
    LocalGotoXY(static_cast<int>(line.size()) + 1, 24);
    DoorClearEol();
    LocalSetTextAttr(attr);
    LocalGotoXY(col, row);
  } else {
    DoorSendRaw("\033[K");  // nothing of the local row is left to clear
  }
  s.InfoLineShown = true;
}

namespace {

// The callers watching from other nodes are kept out of the chat while it lasts.
struct ChatKeptFromCallers {
  ChatKeptFromCallers() {
    if (MonitorServer* monitor = DoorMonitor()) monitor->HoldCallers(LocalConsole());
  }
  ~ChatKeptFromCallers() {
    if (MonitorServer* monitor = DoorMonitor()) monitor->ReleaseCallers(LocalConsole());
  }
  ChatKeptFromCallers(const ChatKeptFromCallers&) = delete;
  ChatKeptFromCallers& operator=(const ChatKeptFromCallers&) = delete;
};

}  // namespace

void SysopChat() {
  SupervisionState& s = Supervision();
  const ChatKeptFromCallers kept;
  s.InChat = true;
  DoorSetColorAt(15, 4, {.row = 19, .col = 1});
  DoorWrite(" The Pin Boy wants to chat with you.       [ESC] to exit.");
  DoorClearEol();
  ChatCursor c;
  ClearCallerRows(kChatTop, kChatBottom);
  ChatMark(c);
  DoorSetColorAt(11, 0, {.row = c.row, .col = c.col});
  for (;;) {
    uint8_t key = DoorReadKey();
    if (key == 127) key = 8;  // the caller's Backspace key, sent as DEL
    int colour = Supervision().FromRemote ? 15 : 11;
    if (key == 27) {
      DoorSetColorAt(colour, 0, {.row = c.row, .col = c.col});
      DoorWrite("\x1B");
      break;
    }
    ChatKey(c, key, colour);
  }
  ClearCallerRows(19, kChatBottom);
  DoorSetColorAt(7, 0, {.row = 19, .col = 1});
  if (Hooks().RedrawGameScreen) Hooks().RedrawGameScreen();
  LocalHideCursor();
  s.InChat = false;
}

int RunSysopKey(int n) {
  SupervisionState& s = Supervision();
  switch (n) {
    case 1: HelpKey(); break;
    case 2:
      if (s.InChat) break;  // already chatting
      if (ChatPossible())
        SysopChat();
      else
        ToggleInfoLine("Chat will only work while a game is in progress.");
      return 3;
    case 3: ToggleInfoLine(SpeedInfoText()); break;
    case 4: ToggleInfoLine(Config().ControlFileName); break;
    case 5: ToggleInfoLine(s.alternateDelay ? "Using alternate delay method!" : "Using original delay method!"); break;
    case 7: s.TimeAdjust = static_cast<int16_t>(s.TimeAdjust + 5); break;
    case 8: s.TimeAdjust = static_cast<int16_t>(s.TimeAdjust - 5); break;
    case 10: EjectCaller();
    default: break;  // F6, F9: nothing
  }
  return -1;
}

}  // namespace lnr
