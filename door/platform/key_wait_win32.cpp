#include "door/platform/key_wait.h"

#include <windows.h>

namespace lnr {

int KeyWait(WaitEntry* entries, size_t n, int timeoutMs) {
  if (n > kMaxWaitEntries) n = kMaxWaitEntries;
  HANDLE handles[kMaxWaitEntries];
  size_t index[kMaxWaitEntries];  // the entry of each handle
  DWORD count = 0;
  for (size_t i = 0; i < n; ++i) {
    entries[i].ready = 0;
    if (entries[i].handle == kNoWaitHandle) continue;
    handles[count] = entries[i].handle;
    index[count] = i;
    ++count;
  }
  const DWORD ms = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
  if (count == 0) {
    Sleep(ms);
    return 0;
  }
  const DWORD r = WaitForMultipleObjects(count, handles, FALSE, ms);
  if (r == WAIT_TIMEOUT) return 0;
  if (r >= WAIT_OBJECT_0 + count) return -1;  // WAIT_FAILED, or an abandoned mutex (none is waited on)
  // The wait names the first one signalled; the later ones are asked without waiting.
  int ready = 0;
  for (DWORD k = r - WAIT_OBJECT_0; k < count; ++k) {
    if (k != r - WAIT_OBJECT_0 && WaitForSingleObject(handles[k], 0) != WAIT_OBJECT_0) continue;
    WaitEntry& e = entries[index[k]];
    e.ready = e.wants != 0 ? e.wants : static_cast<uint8_t>(kWaitInput);
    ++ready;
  }
  return ready;
}

}  // namespace lnr
