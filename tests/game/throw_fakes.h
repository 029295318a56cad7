// Fake time, chance, keys and line for the throw, pin-action and game-driver tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/door_state.h"
#include "door/line/memory_line.h"
#include "door/local/ansi_screen.h"
#include "door/local/console.h"
#include "door/local/keyboard.h"
#include "door/supervision.h"
#include "game/game_state.h"
#include "players/players_state.h"
#include "players/speed_files.h"
#include "support/fake_clock.h"

namespace lnr::testing {

using test::FakeClock;

// Returns the queued values in order (each must lie in 0 .. n-1; 0 once the queue is empty)
// and records every seed and every range asked for.
class ScriptedRandom final : public Random {
 public:
  void Seed(uint32_t seed) override { seeds.push_back(seed); }
  int Next(int n) override {
    ranges.push_back(n);
    if (values.empty()) return 0;
    int v = values.front();
    values.pop_front();
    return v;
  }
  void Queue(std::initializer_list<int> vs) { values.insert(values.end(), vs); }
  std::deque<int> values;
  std::vector<uint32_t> seeds;
  std::vector<int> ranges;
};

// The sysop's keyboard with keys that arrive in time: each key shows up `afterMs` after the
// previous key was taken (read or thrown away), by the fake clock.
class TimedKeyboard final : public LocalKeyboard {
 public:
  explicit TimedKeyboard(FakeClock& clock) : clock_(clock) {}
  bool KeyWaiting() override { return !keys_.empty() && clock_.ms >= lastTaken_ + keys_.front().first; }
  int ReadKey() override {
    if (!KeyWaiting()) return -1;
    int k = keys_.front().second;
    keys_.pop_front();
    lastTaken_ = clock_.ms;
    taken.push_back(static_cast<char>(k));
    return k;
  }
  WaitHandle InputHandle() const override { return kNoWaitHandle; }
  // Keys that are there at once (each right after the one before).
  void Type(const std::string& keys) {
    for (char c : keys) keys_.emplace_back(0, static_cast<unsigned char>(c));
  }
  void TypeAfter(int64_t afterMs, char key) { keys_.emplace_back(afterMs, static_cast<unsigned char>(key)); }
  bool Empty() const { return keys_.empty(); }
  std::string taken;

 private:
  FakeClock& clock_;
  int64_t lastTaken_ = 0;
  std::deque<std::pair<int64_t, int>> keys_;
};

// A remote caller on a memory line, the local screen mirrored through the ANSI interpreter,
// keys from a timed keyboard, fixed clock and draws.  The curve bar steps every 10 ms; the
// ball and message pauses are 0.
class ThrowFixture : public ::testing::Test {
 protected:
  static constexpr int kCurveMs = 10;

  void SetUp() override {
    ResetDoorState();
    ResetPlayersState();
    Session().LocalSession = false;
    Session().LocalAnsiActive = true;
    SetDoorLine(&line);
    SetLocalKeyboard(&keyboard);
    SetDoorClock(&clock);
    SetDoorRandom(&random);
    Speed().CurveDelay = kCurveMs;
    Speed().BallDelay = 0;
    Speed().MessageDelay = 0;
    ResetGameState();
  }
  void TearDown() override {
    SetDoorLine(nullptr);
    SetLocalKeyboard(nullptr);
    SetDoorClock(nullptr);
    SetDoorRandom(nullptr);
    ResetDoorState();
    ResetPlayersState();
    ResetGameState();
  }

  // Stops the bar at `curve`: the space shows up while the block at that column is drawn.
  void StopBarAt(int curve) { keyboard.TypeAfter(static_cast<int64_t>(curve - 25) * kCurveMs, ' '); }

  const Screen& Local() { return LocalConsole().screen; }
  std::string Row(int row, int col, int width) { return Local().RowText(row).substr(col - 1, width); }

  FakeClock clock;
  ScriptedRandom random;
  MemoryLine line;
  TimedKeyboard keyboard{clock};
};

// Installs fake clock and random source for one test without a door session.
struct ScopedFakes {
  ScopedFakes() { Install(); }
  void Install() {  // again after a ResetDoorState
    SetDoorClock(&clock);
    SetDoorRandom(&random);
  }
  ~ScopedFakes() {
    SetDoorClock(nullptr);
    SetDoorRandom(nullptr);
  }
  FakeClock clock;
  ScriptedRandom random;
};

}  // namespace lnr::testing
