// The one wait of the door's loops: block until one of a few handles has something (input,
// room for output, a hang-up) or the time-out passes.  poll() on POSIX, WaitForMultipleObjects
// on Windows: neither wakes for nothing, so an idle door wakes only when its caller asks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "door/platform/wait.h"

namespace lnr {

// What an entry waits for (wants) and what the wait found (ready).  A hang-up or an error
// shows whatever was asked.
enum WaitEvent : uint8_t { kWaitInput = 1, kWaitOutput = 2, kWaitHangUp = 4, kWaitError = 8 };

struct WaitEntry {
  WaitHandle handle = kNoWaitHandle;  // kNoWaitHandle: skipped, never ready
  uint8_t wants = kWaitInput;
  uint8_t ready = 0;
};

// The most entries one wait takes (Windows' MAXIMUM_WAIT_OBJECTS; the same on POSIX so a
// caller sized for one fits the other).  Entries beyond it are not waited on.
inline constexpr size_t kMaxWaitEntries = 64;

// Waits at most timeoutMs (negative: without end).  Returns how many entries are ready, 0
// when the time ran out, -1 when the wait failed or a signal cut it short.  On Windows an
// entry is ready when its object is signalled; ready then repeats what it wants, and the
// owner asks its own object what happened (an auto-reset event is reset by the wait).
int KeyWait(WaitEntry* entries, size_t n, int timeoutMs);

}  // namespace lnr
