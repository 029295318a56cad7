// The program's flow on a scripted caller's line.  The line notes how much output had gone
// out at every key read, so a test can look at the caller's screen as it stood when the
// player pressed any key; the door's end is caught as an exception.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/line/line.h"
#include "door/local/ansi_screen.h"
#include "door/local/console.h"
#include "door/local/keyboard.h"
#include "door/supervision.h"
#include "game/game_state.h"
#include "players/player_record.h"
#include "players/playing_day.h"
#include "throw_fakes.h"

namespace lnr::testing {

struct ProgramEnded {
  int code;
};

// A caller's line whose input is a script typed key by key: the next key arrives only when
// the door waits for one (it asks again and again, where a curve-bar step asks at most
// twice between two writes), so purges of waiting input never eat keys typed later.  Once
// the script is used up and the door keeps waiting, the caller hangs up: a test never hangs.
class ScriptLine final : public Line {
 public:
  std::string Description() override { return "Script line"; }
  bool Open(int) override { return true; }
  void SetSpeed(int32_t) override {}
  void Send(const char* data, size_t len) override {
    output.append(data, len);
    idleChecks = 0;
  }
  bool ByteWaiting() override {
    if (!input.empty()) return true;
    if (++idleChecks < 3) return false;
    if (script.empty()) {
      droppedCarrier = true;
      return false;
    }
    input.insert(input.end(), script.front().begin(), script.front().end());
    script.pop_front();
    return true;
  }
  int Receive() override {
    if (input.empty()) return -1;
    idleChecks = 0;
    keyAt.push_back(output.size());
    int b = static_cast<unsigned char>(input.front());
    input.pop_front();
    return b;
  }
  bool Carrier() override { return !droppedCarrier; }
  void Drain() override {}
  void Close() override {}
  void Flush() override {}
  WaitHandle InputHandle() const override { return kNoWaitHandle; }

  // Keys typed one after another, each when the door waits; TypeAhead keys arrive together.
  void Type(const std::string& keys) {
    for (char k : keys) script.push_back(std::string(1, k));
  }
  void TypeAhead(const std::string& keys) { script.push_back(keys); }
  bool Done() const { return input.empty() && script.empty(); }

  std::deque<std::string> script;
  std::deque<char> input;
  std::string output;
  std::vector<size_t> keyAt;  // output length when each key was read
  int idleChecks = 0;
  bool droppedCarrier = false;
};

class ProgramFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    ResetPlayersState();
    Session().LocalSession = false;
    Session().LocalAnsiActive = true;
    Config().SysopFirst = "Big";
    Config().BbsName = "Lanes";
    Caller().FirstName = "Zed";
    Caller().LastName = "Lane";
    Caller().MinutesLeft = 60;
    ResetGameState();
    SetDoorLine(&line);
    SetLocalKeyboard(&keyboard);
    SetDoorClock(&fakes.clock);
    SetDoorRandom(&fakes.random);
    ResetExitSequence();
    SetProcessEnd([](int code) { throw ProgramEnded{code}; });
  }
  void TearDown() override {
    SetProcessEnd(nullptr);
    SetDoorLine(nullptr);
    SetLocalKeyboard(nullptr);
    SetDoorClock(nullptr);
    SetDoorRandom(nullptr);
    ResetDoorState();
  }

  // Runs f; gives the exit code when the program ended, kReturned when f returned and
  // kScriptRanOut when the door was still waiting for keys after the script.
  static constexpr int kReturned = -1, kScriptRanOut = -2;
  template <typename F>
  int Run(F f) {
    try {
      f();
    } catch (const ProgramEnded& e) {
      return line.droppedCarrier ? kScriptRanOut : e.code;
    }
    return kReturned;
  }

  // The caller's screen when key number n (from 0) of the script was read.
  Console ScreenAtKey(size_t n) const {
    Console con;
    AnsiState state;
    size_t upTo = n < line.keyAt.size() ? line.keyAt[n] : line.output.size();
    AnsiWrite(state, con, std::string_view(line.output).substr(0, upTo));
    return con;
  }
  static std::string Text(const Console& con, int row, int col, size_t len) {
    return con.screen.RowText(row).substr(static_cast<size_t>(col - 1), len);
  }
  static int Fore(const Console& con, int row, int col) { return con.screen.At(row, col).attr & 0x0F; }
  static int Back(const Console& con, int row, int col) { return (con.screen.At(row, col).attr >> 4) & 7; }
  bool Sent(const std::string& text) const { return line.output.find(text) != std::string::npos; }

  ScriptLine line;
  QueueKeyboard keyboard;
  ScopedFakes fakes;
};

}  // namespace lnr::testing
