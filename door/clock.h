// Time and chance, injected: tests fix the date, the time of day and every draw.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>

namespace lnr {

struct DateTime {
  int year = 2000, month = 1, day = 1;  // month 1-12, day 1-31
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  int weekday = 0;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;                  // local date and time of day
  virtual int64_t MonotonicMs() = 0;           // for pauses and timeouts
  virtual void SleepMs(int64_t ms) = 0;        // a real clock sleeps; a fake one advances
  virtual time_t FileMTime(const char* path);  // a file's last write (0 when missing)
};

class Random {
 public:
  virtual ~Random() = default;
  virtual void Seed(uint32_t seed) = 0;
  virtual int Next(int n) = 0;  // uniform on 0 .. n-1 (0 when n <= 0)
};

// The run's sources, kept in DoorState (ResetDoorState puts the system ones back); tests
// may replace them.
Clock& DoorClock();
Random& DoorRandom();
void SetDoorClock(Clock* clock);     // nullptr restores the system clock
void SetDoorRandom(Random* random);  // nullptr restores the default generator

}  // namespace lnr
