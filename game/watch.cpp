#include "game/watch.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/ascii.h"
#include "door/local/console.h"
#include "door/local/dos_colour.h"
#include "door/local/screen.h"
#include "door/monitor/monitor_server.h"
#include "door/monitor/watch_channel.h"
#include "door/monitor/watch_client.h"
#include "door/supervision.h"
#include "door/sysop_log.h"
#include "game/commentary.h"
#include "game/game_state.h"
#include "game/watch_rules.h"
#include "players/banter.h"
#include "players/player_file.h"
#include "players/speed_files.h"

namespace lnr {

namespace {

constexpr int kGrey = 7;
constexpr int kAskMs = 700;          // the list's question to every other node, in all
constexpr int kConnectMs = 1000;     // a watch's connect to a door whose queue is full
constexpr int kAnswerMs = 3000;      // a watched door's first answer
constexpr int kNoticeMs = 2500;      // a cheer's outcome on the watcher's row 24
constexpr int kCheerShownMs = 3000;  // a cheer stays at least this long before the next
constexpr int kListRows = 5;

// ---- The watcher's side ----

// A colour set whole (reset first): the terminal shows exactly it, whatever the screen it
// painted before left set.
void SetWholeColour(int attr) {
  const int fore = attr & 0x0F, back = (attr >> 4) & 7;
  const bool blink = attr & 0x80;
  DoorWrite(WholeColourSgr(fore > 7, blink, fore & 7, back));
  Session().CurrentFore = static_cast<uint8_t>(fore | (blink ? 16 : 0));
  Session().CurrentBack = static_cast<uint8_t>(back);
}

// The watched screen on the watcher's line: only the cells that differ from what was last
// painted, in runs of one colour.
class Painter {
 public:
  // Paints rows 1 to lastRow; rows not painted yet are painted whole, and so is a row that
  // something else of this door wrote on meanwhile (the local screen shows it).  True when it
  // wrote anything.
  bool Paint(const Console& view, int lastRow) {
    bool wrote = false;
    int attr = -1;
    const Screen& shown = LocalScreen();
    const bool mirrored = !Session().LocalDisplayOff;  // else the local screen shows none of it
    for (int row = 1; row <= lastRow; ++row) {
      if (known_[row] && mirrored)
        for (int col = 1; col <= kScreenCols && known_[row]; ++col)
          if (!(shown.At(row, col) == painted_.At(row, col))) known_[row] = false;
      int col = 1;
      while (col <= kScreenCols) {
        if (known_[row] && painted_.At(row, col) == Shown(view.screen.At(row, col))) {
          ++col;
          continue;
        }
        DoorGotoXY({.row = row, .col = col});
        wrote = true;
        std::string run;
        for (; col <= kScreenCols && !(known_[row] && painted_.At(row, col) == Shown(view.screen.At(row, col)));
             ++col) {
          const Cell cell = Shown(view.screen.At(row, col));
          if (cell.attr != attr) {
            if (!run.empty()) DoorWrite(run);
            run.clear();
            attr = cell.attr;
            SetWholeColour(attr);
          }
          run.push_back(static_cast<char>(cell.glyph));
          painted_.At(row, col) = cell;
        }
        DoorWrite(run);
      }
      known_[row] = true;
    }
    if (view.screen.cursorRow <= lastRow &&
        (attr >= 0 || cursorRow_ != view.screen.cursorRow || cursorCol_ != view.screen.cursorCol)) {
      DoorGotoXY({.row = view.screen.cursorRow, .col = view.screen.cursorCol});
      cursorRow_ = view.screen.cursorRow;
      cursorCol_ = view.screen.cursorCol;
      wrote = true;
    }
    return wrote;
  }
  void Forget(int row) { known_[row] = false; }

 private:
  // A glyph that a terminal would take for a command is shown as one that it cannot.
  static Cell Shown(Cell cell) {
    if (cell.glyph == 0)
      cell.glyph = ' ';
    else if (cell.glyph < 32 || cell.glyph == 127)
      cell.glyph = '?';
    return cell;
  }
  Screen painted_;
  std::array<bool, kScreenRows + 1> known_{};
  int cursorRow_ = 0, cursorCol_ = 0;
};

void WriteRow(int row, int fore, const std::string& text) {
  DoorWriteAt(fore, kGrey, {.row = row, .col = 25},
              " " + text + std::string(53 - std::min<size_t>(53, text.size()), ' '));
}

void DrawLaneList(const std::vector<LaneEntry>& lanes, const std::string& message, bool canWatch) {
  for (int row = 13; row <= 21; ++row) WriteRow(row, 0, "");
  DoorWriteAt(4, kGrey, {.row = 13, .col = 36}, "\xC4\xC4\xCD\xCD");
  DoorWriteAt(1, kGrey, {.row = 13, .col = 41}, "Watch a Game in Progress");
  DoorWriteAt(4, kGrey, {.row = 13, .col = 66}, "\xCD\xCD\xC4\xC4");
  if (canWatch && lanes.empty()) DoorWriteAt(0, kGrey, {.row = 15, .col = 30}, "Nobody bowls on another node now.");
  for (size_t i = 0; i < lanes.size() && i < kListRows; ++i) {
    const int row = 14 + static_cast<int>(i);
    DoorWriteAt(0, kGrey, {.row = row, .col = 26}, "[");
    DoorWriteAt(14, kGrey, {.row = row, .col = 27}, std::string(1, static_cast<char>('A' + i)));
    DoorWriteAt(0, kGrey, {.row = row, .col = 28}, "]");
    DoorWriteAt(lanes[i].lane ? 0 : 8, kGrey, {.row = row, .col = 30}, LaneRowText(lanes[i]));
  }
  if (!message.empty()) DoorWriteAt(4, kGrey, {.row = 19, .col = 26}, message.substr(0, 52));
  if (canWatch) {
    DoorWriteAt(0, kGrey, {.row = 20, .col = 26}, "While you watch: [ ] to cheer, any other key leaves");
    DoorWriteAt(14, kGrey, {.row = 20, .col = 44}, "C");
    DoorWriteAt(0, kGrey, {.row = 21, .col = 26}, "[ ] Watch   [ ] Refresh   [ ] Exit");
    DoorWriteAt(14, kGrey, {.row = 21, .col = 27}, lanes.empty() ? "-" : "A");
    DoorWriteAt(14, kGrey, {.row = 21, .col = 39}, "R");
    DoorWriteAt(14, kGrey, {.row = 21, .col = 53}, "X");
  } else {
    DoorWriteAt(0, kGrey, {.row = 21, .col = 26}, "[ ] Exit");
    DoorWriteAt(14, kGrey, {.row = 21, .col = 27}, "X");
  }
  DoorSetColorAt(15, 0, {.row = 24, .col = 1});
}

// The watcher's row 24 while a cheer is typed or its outcome shown (the watched screen's rows
// 1-23 go on meanwhile).
void ShowWatcherLine(const std::string& text) {
  DoorWriteAt(15, 1, {.row = 24, .col = 1}, (text + std::string(79, ' ')).substr(0, 79));
}

struct Watch {
  WatchClient client;
  Painter painter;
  int64_t openedMs = 0;
  int64_t ownRowUntil = 0;  // row 24 is the watcher's until then
  bool typing = false;
  size_t typed = 0;                      // the cheer's length so far, while typing
  std::optional<std::string> cheeredIn;  // what the bowler was doing at the last cheer sent
  std::string laneFrame;                 // the bowler's frame, as cheers count it
  std::string why;

  // Every wake of the watcher's key wait: what the bowler's door sent, painted.
  bool Serve() {
    const bool open = client.Pump();
    const int64_t now = DoorClock().MonotonicMs();
    // A frame over (as the bowler's door counts them) frees the next cheer, also in the next
    // game's frame of the same number.
    if (client.Lane()) {
      std::string frame = CheerFrame(laneFrame, client.Lane()->activity);
      if (frame != laneFrame) cheeredIn.reset();
      laneFrame = std::move(frame);
    }
    const bool ownRow = typing || now < ownRowUntil;
    if (!ownRow && ownRowUntil != 0) {
      ownRowUntil = 0;
      painter.Forget(24);
    }
    // The bowler's frames go on above a cheer being typed; the cursor goes back to it.
    if (client.Frames() > 0 && painter.Paint(client.View(), ownRow ? 23 : 24) && typing)
      DoorGotoXY({.row = 24, .col = 8 + static_cast<int>(typed)});
    if (!open) {
      why = client.Ended();
      return false;
    }
    if (!client.Lane() && now - openedMs > kAnswerMs) {
      why = "that node does not answer";
      return false;
    }
    return true;
  }

  WaitSource Source() {
    return WaitSource{client.Handle(), [this] { return Serve(); }};
  }

  void Notice(const std::string& text) {
    ShowWatcherLine(text);
    ownRowUntil = DoorClock().MonotonicMs() + kNoticeMs;
  }

  // C: a line typed on row 24 while the game goes on above it.  False when the watch ended.
  bool TypeCheer() {
    const std::string name = DisplayName();
    const size_t room = std::min<size_t>(CheerRoom(name), 70);
    std::string text;
    typing = true;
    const WaitSource source = Source();
    bool open = true;
    for (;;) {
      ShowWatcherLine("Cheer: " + text);
      typed = text.size();
      DoorGotoXY({.row = 24, .col = 8 + static_cast<int>(text.size())});
      std::optional<uint8_t> key = DoorReadKeyWith(source);
      if (!key) {
        open = false;
        break;
      }
      if (*key == 13) break;
      if (*key == 27) {
        text.clear();
        break;
      }
      if (*key == 8 || *key == 127) {
        if (!text.empty()) text.pop_back();
      } else if (*key >= 32 && *key < 127 && text.size() < room) {
        text.push_back(static_cast<char>(*key));
      }
    }
    typing = false;
    if (!open) return false;
    const std::string activity = client.Lane() ? client.Lane()->activity : "";
    switch (CheckTypedCheer(text, LoadCensorList(), cheeredIn, activity)) {
      case CheerCheck::Empty: Notice(""); break;
      case CheerCheck::Censored: Notice("The management does not allow that language: not sent."); break;
      case CheerCheck::SameFrame: Notice("One cheer a frame: wait for the next frame."); break;
      case CheerCheck::Send:
        if (client.SendCheer({name, text})) {
          cheeredIn = activity;
          Notice("Cheer sent.");
        } else {
          Notice("The cheer could not be sent.");
        }
        break;
    }
    return true;
  }
};

// Watches one node until the watcher leaves or the watch ends; says how it ended.
std::string WatchNode(int node) {
  const std::string nodeName = "Node " + std::to_string(node);
  Watch watch;
  if (!watch.client.Open(MonitorSocketName(node), kConnectMs)) return nodeName + ": " + watch.client.Ended();
  NoteActivity("watching node " + std::to_string(node));
  watch.openedMs = DoorClock().MonotonicMs();
  DoorSetColor(7, 0);
  DoorClearScreen();
  const WaitSource source = watch.Source();
  for (;;) {
    std::optional<uint8_t> key = DoorReadKeyWith(source);
    if (!key) break;
    if (UpperAsciiKey(*key) == 'C' && watch.client.Frames() > 0) {
      if (!watch.TypeCheer()) break;
      continue;
    }
    return "You left " + nodeName + ".";
  }
  if (watch.client.Refused()) return nodeName + " cannot be watched: " + watch.why + ".";
  return nodeName + ": " + watch.why + ".";
}

// ---- The bowler's side ----

bool atApproach = false;
bool cheerShown = false;
int64_t cheerShownMs = 0;
std::array<std::string, 4> cheerLines;  // the cheer on display
bool noteDrawn = false;

constexpr int kNoteRow = 22, kNoteCol = 50, kNoteWidth = 29;

// The panel's note on the box's bottom edge: how many watch and the key to bowl alone.
std::string NoteText(size_t watchers, bool shutOut) {
  std::string text;
  if (shutOut)
    text = " Bowling alone this visit ";
  else if (watchers > 0)
    text = " Watched by " + std::to_string(watchers) + "  [W] Shut out ";
  if (text.empty()) return text;
  text.resize(kNoteWidth, '\xC4');
  return text;
}

void DrawNote(const std::string& text) {
  const Screen& screen = LocalScreen();
  const ScreenPos at{.row = screen.cursorRow, .col = screen.cursorCol};
  DoorWriteAt(0, kGrey, {.row = kNoteRow, .col = kNoteCol}, text);
  const size_t key = text.find("[W]");
  if (key != std::string::npos)
    DoorWriteAt(14, kGrey, {.row = kNoteRow, .col = kNoteCol + static_cast<int>(key) + 1}, "W");
  DoorSetColorAt(0, 6, at);
}

bool NoteOnScreen(const std::string& text) {
  const Screen& screen = LocalScreen();
  for (size_t i = 0; i < text.size(); ++i)
    if (screen.At(kNoteRow, kNoteCol + static_cast<int>(i)).glyph != static_cast<uint8_t>(text[i])) return false;
  return true;
}

void DrawCheerLines() {
  const Screen& screen = LocalScreen();
  const ScreenPos at{.row = screen.cursorRow, .col = screen.cursorCol};
  for (size_t i = 0; i < cheerLines.size(); ++i)
    DoorWriteAt(i == 0 ? 1 : 0, kGrey, {.row = 7 + static_cast<int>(i), .col = 50}, cheerLines[i]);
  DoorSetColorAt(0, 6, at);
}

bool CheerOnScreen() {
  const Screen& screen = LocalScreen();
  for (size_t i = 0; i < cheerLines.size(); ++i)
    for (size_t k = 0; k < cheerLines[i].size(); ++k)
      if (screen.At(7 + static_cast<int>(i), 50 + static_cast<int>(k)).glyph != static_cast<uint8_t>(cheerLines[i][k]))
        return false;
  return true;
}

void ShowCheer(const monitor::Cheer& cheer) {
  cheerLines = CheerBoxLines(cheer);
  DrawCheerLines();
  cheerShown = true;
  cheerShownMs = DoorClock().MonotonicMs();
}

}  // namespace

void DrawWatchMenuEntry() {
  if (!Config().watchingOn) return;
  DoorWriteAt(7, 0, {.row = 21, .col = 39}, "[ ]atch a Game in Progress");
  DoorWriteAt(14, 0, {.row = 21, .col = 40}, "W");
  DoorSetColorAt(15, 0, {.row = 24, .col = 1});
}

void WatchFromMenu(const std::function<void()>& drawMainScreen) {
  const bool canWatch = Session().AnsiCaller;
  std::string message = canWatch ? "" : "Watching needs ANSI: your terminal is plain text.";
  for (;;) {
    NoteActivity("watching");
    std::vector<LaneEntry> lanes;
    if (canWatch) {
      lanes = AskLanes(Config().NodeNumber, kAskMs, [] {
        if (MonitorServer* monitor = DoorMonitor()) monitor->ServeNow();
      });
      if (lanes.size() > kListRows) lanes.resize(kListRows);
    }
    DrawLaneList(lanes, message, canWatch);
    message.clear();
    const uint8_t key = UpperAsciiKey(DoorReadKey());
    if (key == 'X' || key == 'Q' || key == 27) break;
    if (!canWatch || key < 'A' || key >= 'A' + lanes.size()) continue;
    const LaneEntry& picked = lanes[key - 'A'];
    if (!picked.lane) {
      message = "Node " + std::to_string(picked.node) + ": " + picked.problem + ".";
      continue;
    }
    message = WatchNode(picked.node);
    drawMainScreen();
  }
  drawMainScreen();
}

WaitingAtApproach::WaitingAtApproach() { atApproach = true; }
WaitingAtApproach::~WaitingAtApproach() { atApproach = false; }

void ServeWatchersAtApproach() {
  MonitorServer* monitor = DoorMonitor();
  // A sysop's chat has the bottom rows, whatever the watchers do meanwhile.
  if (!monitor || !atApproach || !Flags().InGame || !Flags().LaneScreenUp || Flags().PracticeMode ||
      Supervision().InChat)
    return;
  const std::string note = NoteText(monitor->CallerWatchers(), monitor->CallersShutOut());
  if (!note.empty()) {
    if (!NoteOnScreen(note)) DrawNote(note);
    noteDrawn = true;
  } else {
    ClearWatchNote();
  }
  // Something of the bowler's own (the commentary's toggle, a redraw) wrote over the cheer.
  if (cheerShown && !CheerOnScreen()) DrawCheerLines();
  std::deque<monitor::Cheer>& cheers = monitor->Cheers();
  if (cheers.empty() || (cheerShown && DoorClock().MonotonicMs() - cheerShownMs < kCheerShownMs)) return;
  const monitor::Cheer cheer = cheers.front();
  cheers.pop_front();
  // The bowler's own censor list has the last word, whatever the watcher's door let through.
  if (ContainsCensoredWord(cheer.text, LoadCensorList())) return;
  ShowCheer(cheer);
}

void ClearShownCheer() {
  if (!cheerShown) return;
  cheerShown = false;
  const Screen& screen = LocalScreen();
  const ScreenPos at{.row = screen.cursorRow, .col = screen.cursorCol};
  ClearCommentBox();
  DoorSetColorAt(0, 6, at);
}

void ClearWatchNote() {
  if (!noteDrawn) return;
  DrawNote(std::string(kNoteWidth, '\xC4'));
  noteDrawn = false;
}

void ShutOutWatchers() {
  MonitorServer* monitor = DoorMonitor();
  if (!monitor || !Config().watchingOn || monitor->CallersShutOut()) return;
  monitor->ShutOutCallers();
  LogEvent(LogLevel::Info, "monitor: the bowler shut the watching callers out");
  ServeWatchersAtApproach();
}

}  // namespace lnr
