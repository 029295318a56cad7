#include "door/platform/key_wait.h"

#include <windows.h>

namespace lnr {

int KeyWait(WaitEntry* entries, size_t n, int timeoutMs) {
  if (n > kMaxWaitEntries) n = kMaxWaitEntries;
  // WaitForMultipleObjects takes each handle once: entries that share one share its slot.
  HANDLE handles[kMaxWaitEntries];
  size_t slot[kMaxWaitEntries];  // each entry's handle in handles[], or n for none
  DWORD count = 0;
  for (size_t i = 0; i < n; ++i) {
    entries[i].ready = 0;
    slot[i] = n;
    if (entries[i].handle == kNoWaitHandle) continue;
    for (DWORD k = 0; k < count && slot[i] == n; ++k)
      if (handles[k] == entries[i].handle) slot[i] = k;
    if (slot[i] == n) {
      slot[i] = count;
      handles[count++] = entries[i].handle;
    }
  }
  const DWORD ms = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
  if (count == 0) {
    Sleep(ms);
    return 0;
  }
  const DWORD r = WaitForMultipleObjects(count, handles, FALSE, ms);
  if (r == WAIT_TIMEOUT) return 0;
  if (r >= WAIT_OBJECT_0 + count) {
    // WAIT_FAILED (a handle closed under the wait), or an abandoned mutex (none is waited on):
    // the time still passes, so a caller's loop does not spin on the failure.
    Sleep(ms == INFINITE ? 1000 : ms);
    return -1;
  }
  // The wait names the first one signalled; the later ones are asked without waiting.
  bool signalled[kMaxWaitEntries] = {};
  const DWORD first = r - WAIT_OBJECT_0;
  signalled[first] = true;
  for (DWORD k = first + 1; k < count; ++k) signalled[k] = WaitForSingleObject(handles[k], 0) == WAIT_OBJECT_0;
  int ready = 0;
  for (size_t i = 0; i < n; ++i) {
    if (slot[i] == n || !signalled[slot[i]]) continue;
    entries[i].ready = entries[i].wants != 0 ? entries[i].wants : static_cast<uint8_t>(kWaitInput);
    ++ready;
  }
  return ready;
}

}  // namespace lnr
