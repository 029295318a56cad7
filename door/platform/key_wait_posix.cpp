/*
 * Waits with one poll() call, turning wants into its events and revents into ready bits.
 */
#include "door/platform/key_wait.h"

#include <poll.h>

namespace lnr {

int KeyWait(WaitEntry* entries, size_t n, int timeoutMs) {
  if (n > kMaxWaitEntries) n = kMaxWaitEntries;
  pollfd fds[kMaxWaitEntries];
  for (size_t i = 0; i < n; ++i) {
    const uint8_t wants = entries[i].wants;
    fds[i] = {entries[i].handle,
              static_cast<short>(((wants & kWaitInput) ? POLLIN : 0) | ((wants & kWaitOutput) ? POLLOUT : 0)), 0};
    // Cleared before the poll, so a time-out or a failure leaves no stale bits from an earlier
    // wait.
    entries[i].ready = 0;
  }
  const int r = poll(fds, static_cast<nfds_t>(n), timeoutMs);
  if (r <= 0) return r;
  for (size_t i = 0; i < n; ++i) {
    const short got = fds[i].revents;
    uint8_t ready = 0;
    if (got & POLLIN) ready |= kWaitInput;
    if (got & POLLOUT) ready |= kWaitOutput;
    if (got & POLLHUP) ready |= kWaitHangUp;
    // POLLNVAL marks a descriptor that is not open; poll counts it in r too.
    if (got & (POLLERR | POLLNVAL)) ready |= kWaitError;
    entries[i].ready = ready;
  }
  return r;
}

}  // namespace lnr
