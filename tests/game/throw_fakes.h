// Fake time and chance for the throw, pin-action and game-driver tests.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "door/clock.h"

namespace lnr::testing {

class FakeClock final : public Clock {
 public:
  DateTime Now() override { return now; }
  int64_t MonotonicMs() override { return ms; }
  void SleepMs(int64_t d) override {
    if (d > 0) ms += d;
  }
  DateTime now;
  int64_t ms = 0;
};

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

// Installs the fakes as the door's clock and random source for one test.
struct ScopedFakes {
  ScopedFakes() {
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
