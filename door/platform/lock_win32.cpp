#include <windows.h>

#include <cerrno>

#include "door/platform/lock.h"
#include "door/platform/win32_text.h"

namespace lnr {

namespace {

// Windows locks are mandatory: a locked byte cannot be read by another handle.  Every lock
// of the door is on one byte far past any file's end, so locking a data file (where the lock
// file cannot be had) keeps out the other writers and never a reader.
OVERLAPPED LockedByte() {
  OVERLAPPED ov{};
  ov.Offset = 0;
  ov.OffsetHigh = 0x40000000u;  // byte 2^62
  return ov;
}

}  // namespace

int TryLock(const File& f, LockKind kind) {
  OVERLAPPED ov = LockedByte();
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (kind == LockKind::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (::LockFileEx(reinterpret_cast<HANDLE>(f.Native()), flags, 0, 1, 0, &ov)) return 0;
  const DWORD why = ::GetLastError();
  return why == ERROR_LOCK_VIOLATION || why == ERROR_IO_PENDING ? EAGAIN : ErrnoOf(why);
}

void Unlock(const File& f) {
  if (!f.Valid()) return;
  OVERLAPPED ov = LockedByte();
  ::UnlockFileEx(reinterpret_cast<HANDLE>(f.Native()), 0, 1, 0, &ov);
}

// No slices: each wait is a try, and the waiter pauses between tries.
LockWait::LockWait() = default;
LockWait::~LockWait() = default;

int LockWait::Wait(const File& f, LockKind kind) { return TryLock(f, kind); }

}  // namespace lnr
