/*
 * Supplies the door's time and random numbers through two replaceable objects. DoorClock and
 * DoorRandom look up the door state on each call and fall back to the built-in ones when nothing
 * is set there.
 */
#include "door/clock.h"

#include <chrono>
#include <random>
#include <thread>

#include "door/door_state.h"
#include "door/platform/files.h"
#include "door/platform/time.h"

namespace lnr {

// A file that cannot be examined gives 0, the same as one dated at the epoch.
time_t Clock::FileMTime(const char* path) {
  FileInfo st;
  if (StatPath(path, st) != 0) return 0;
  return st.modified;
}

namespace {

class SystemClock final : public Clock {
 public:
  DateTime Now() override {
    using namespace std::chrono;
    auto now = system_clock::now();
    time_t t = system_clock::to_time_t(now);
    // The calendar fields are worked out once a second: the door asks for the time on every
    // key it reads, and a caller pasting or flooding sends thousands a second.
    if (t != lastSecond_) {
      LocalTime(t, tm_);
      lastSecond_ = t;
    }
    const struct tm& tm = tm_;
    DateTime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    d.weekday = tm.tm_wday;
    // For example, 567 ms into the second gives 56.
    d.hundredths = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10);
    return d;
  }
  int64_t MonotonicMs() override {
    using namespace std::chrono;
    // Unaffected by changes to the system time; only differences between two readings mean
    // anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void SleepMs(int64_t ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

 private:
  time_t lastSecond_ = -1;
  struct tm tm_ {};
};

class DefaultRandom final : public Random {
 public:
  void Seed(uint32_t seed) override { engine_.seed(seed); }
  int Next(int n) override {
    // Avoids a division by zero, and draws nothing from the engine. Otherwise the result lies in 0
    // to n - 1.
    if (n <= 0) return 0;
    return static_cast<int>(engine_() % static_cast<uint32_t>(n));
  }

 private:
  std::minstd_rand engine_{static_cast<uint32_t>(time(nullptr))};
};

SystemClock systemClock;
DefaultRandom defaultRandom;

}  // namespace

Clock& DoorClock() {
  Clock* clock = TheDoorState().clock;
  return clock ? *clock : systemClock;
}
Random& DoorRandom() {
  Random* random = TheDoorState().random;
  return random ? *random : defaultRandom;
}
// Only the pointer is kept, so the object must outlive its use here; null brings back the system
// clock.
void SetDoorClock(Clock* clock) { TheDoorState().clock = clock; }
void SetDoorRandom(Random* random) { TheDoorState().random = random; }

}  // namespace lnr
