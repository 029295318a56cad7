// A supervised door session on a memory line with a test keyboard and a clock whose time of
// day moves as the door sleeps.  The door's end is caught as an exception, so a test can look
// at what the exit sequence left behind.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/door_state.h"
#include "door/line/memory_line.h"
#include "door/line/stream_line.h"
#include "door/local/ansi_screen.h"
#include "door/local/console.h"
#include "door/local/keyboard.h"
#include "door/supervision.h"
#include "support/fake_clock.h"

namespace lnr::test {

struct DoorEnded {
  int code;
};

class SupervisionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    Session().LocalSession = false;
    Session().LocalAnsiActive = true;
    Caller().FirstName = "JOHN";
    Caller().LastName = "DOE";
    Caller().MinutesLeft = 60;
    events.clear();
    lastKey = -1;
    line = MemoryLine{};
    keyboard.keys.clear();
    clock.onSleep = nullptr;
    clock.ticking = true;     // the time of day moves as the door sleeps
    clock.writtenNow = true;  // a file the door writes is dated on the test's calendar
    Hooks().SavePlayer = [this] { events.push_back("save"); };
    SetDoorLine(&line);
    SetLocalKeyboard(&keyboard);
    SetDoorClock(&clock);
    SetClockTime(12, 0, 0);
    ResetExitSequence();
    ClearHangupSignal();
    ClearStopSignal();
    SetProcessEnd([](int code) { throw DoorEnded{code}; });
  }
  void TearDown() override {
    SetProcessEnd(nullptr);
    SetDoorLine(nullptr);
    SetLocalKeyboard(nullptr);
    SetDoorClock(nullptr);
    ResetDoorState();
  }

  // The clock at h:m:s on the same day, no milliseconds slept.
  void SetClockTime(int h, int m, int s) {
    clock.now.hour = h;
    clock.now.minute = m;
    clock.now.second = s;
    clock.ms = 0;
  }
  std::string Hhmmss() {
    DateTime t = clock.Now();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
  }
  // Starts the session clock at h:m:s with the time limit armed.
  void StartAt(int h, int m, int s) {
    SetClockTime(h, m, s);
    NoteStartTime();
    Supervision().TimeLimitArmed = true;
  }
  void SysopKey(int f) {
    keyboard.keys.push_back(0);
    keyboard.keys.push_back(58 + f);
  }
  // Runs the wait; true when the door ended during it.
  bool WaitEnds() {
    try {
      lastKey = DoorWaitKey();
    } catch (const DoorEnded&) {
      return true;
    }
    return false;
  }
  std::string Row(int r) { return LocalConsole().screen.RowText(r); }
  std::string RowStart(int r, size_t n) { return Row(r).substr(0, n); }
  uint8_t AttrAt(int r, int c) { return LocalConsole().screen.At(r, c).attr; }
  int Count(const std::string& what) {
    int n = 0;
    for (const auto& e : events) n += e == what;
    return n;
  }

  MemoryLine line;
  QueueKeyboard keyboard;
  FakeClock clock;
  std::vector<std::string> events;
  int lastKey = -1;
};

}  // namespace lnr::test
