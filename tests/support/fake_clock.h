// A clock the test sets: the date and time it gives, and milliseconds that pass only when the
// code under test sleeps (a sleep of no time or less passes none, as on a real clock).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>

#include "door/clock.h"

namespace lnr::test {

// A date and time of the test's calendar as the file system counts it.
inline time_t LocalTime(const DateTime& d) {
  struct tm tm {};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = d.hour;
  tm.tm_min = d.minute;
  tm.tm_sec = d.second;
  tm.tm_isdst = -1;
  return mktime(&tm);
}

class FakeClock final : public Clock {
 public:
  // `now`; with `ticking`, its time of day moved on by `ms` (round midnight, the date stays).
  DateTime Now() override {
    if (!ticking) return now;
    DateTime t = now;
    int64_t secs = (now.hour * 3600 + now.minute * 60 + now.second + ms / 1000) % (24 * 3600);
    t.hour = static_cast<int>(secs / 3600);
    t.minute = static_cast<int>(secs / 60 % 60);
    t.second = static_cast<int>(secs % 60);
    t.hundredths = static_cast<int>(ms / 10 % 100);
    return t;
  }
  int64_t MonotonicMs() override { return ms; }
  void SleepMs(int64_t d) override {
    sleeps += 1;
    if (d > 0) {
      ms += d;
      slept += d;
    }
    if (onSleep) onSleep(ms);
  }
  // A missing file has no time (0). Else `fileTime` when set; else, with `writtenNow`, a file
  // written since the clock was made was written Now() on the test's calendar and an older one
  // keeps its own time, or `before` when set.
  time_t FileMTime(const char* path) override {
    time_t t = Clock::FileMTime(path);
    if (t == 0) return 0;
    if (fileTime) return *fileTime;
    if (!writtenNow) return t;
    if (t < made - 1) return before ? *before : t;
    return LocalTime(Now());
  }

  DateTime now;
  int64_t ms = 0;
  int64_t slept = 0;  // milliseconds slept in all
  int sleeps = 0;     // sleep calls
  bool ticking = false;
  std::function<void(int64_t ms)> onSleep;  // after every sleep, with the milliseconds then
  std::optional<time_t> fileTime;
  bool writtenNow = false;
  std::optional<time_t> before;
  time_t made = time(nullptr);
};

}  // namespace lnr::test
