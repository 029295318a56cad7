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
#include "door/line/fd_line.h"
#include "door/line/memory_line.h"
#include "door/local/ansi_screen.h"
#include "door/local/console.h"
#include "door/local/keyboard.h"
#include "door/supervision.h"

namespace lnr::test {

// Time of day = start + the milliseconds slept; `onSleep` may act at a given moment.
class TickingClock final : public Clock {
 public:
  DateTime Now() override {
    DateTime t = start;
    int64_t secs = start.hour * 3600 + start.minute * 60 + start.second + ms / 1000;
    secs %= 24 * 3600;
    t.hour = static_cast<int>(secs / 3600);
    t.minute = static_cast<int>(secs / 60 % 60);
    t.second = static_cast<int>(secs % 60);
    t.hundredths = static_cast<int>(ms / 10 % 100);
    return t;
  }
  int64_t MonotonicMs() override { return ms; }
  // A file written while the test runs was written "now" on the test's calendar; one dated by
  // the test (utime) keeps its date.
  time_t FileMTime(const char* path) override {
    time_t t = Clock::FileMTime(path);
    if (t == 0 || t < made - 1) return t;
    DateTime n = Now();
    struct tm tm {};
    tm.tm_year = n.year - 1900;
    tm.tm_mon = n.month - 1;
    tm.tm_mday = n.day;
    tm.tm_hour = n.hour;
    tm.tm_min = n.minute;
    tm.tm_sec = n.second;
    tm.tm_isdst = -1;
    return mktime(&tm);
  }
  void SleepMs(int64_t d) override {
    ms += d;
    if (onSleep) onSleep(ms);
  }
  void SetTime(int h, int m, int s) {
    start.hour = h;
    start.minute = m;
    start.second = s;
    ms = 0;
  }
  std::string Hhmmss() {
    DateTime t = Now();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
  }
  DateTime start;
  int64_t ms = 0;
  std::function<void(int64_t)> onSleep;
  time_t made = time(nullptr);
};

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
    Hooks().SavePlayer = [this] { events.push_back("save"); };
    SetDoorLine(&line);
    SetLocalKeyboard(&keyboard);
    SetDoorClock(&clock);
    clock.SetTime(12, 0, 0);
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

  // Starts the session clock at h:m:s with the time limit armed.
  void StartAt(int h, int m, int s) {
    clock.SetTime(h, m, s);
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
  TickingClock clock;
  std::vector<std::string> events;
  int lastKey = -1;
};

}  // namespace lnr::test
