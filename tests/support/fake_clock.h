// A clock the test sets: the date and time it gives, and milliseconds that pass only when the
// code under test sleeps (a sleep of no time or less passes none, as on a real clock).
#pragma once

#include <cstdint>

#include "door/clock.h"

namespace lnr::test {

class FakeClock final : public Clock {
 public:
  DateTime Now() override { return now; }
  int64_t MonotonicMs() override { return ms; }
  void SleepMs(int64_t d) override {
    sleeps += 1;
    if (d <= 0) return;
    ms += d;
    slept += d;
  }
  DateTime now;
  int64_t ms = 0;
  int64_t slept = 0;  // milliseconds slept in all
  int sleeps = 0;     // sleep calls
};

}  // namespace lnr::test
