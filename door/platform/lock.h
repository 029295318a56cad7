// Locks on open files between processes (and between the opens of one process): on POSIX an
// open file description's record lock on the whole file, on Windows LockFileEx.  A lock goes
// when the File that took it is closed.
#pragma once

#include "door/platform/files.h"

namespace lnr {

enum class LockKind { Shared, Exclusive };

// Takes the lock at once when it is free: 0, EAGAIN when another holds it, else the errno.
int TryLock(const File& f, LockKind kind);
// Lets a lock go before its File is closed (closing lets it go too; on Windows not always at
// once).
void Unlock(const File& f);

// A wait for a lock in slices: while this lives, Wait blocks in the system at most about
// kSliceMs and returns EINTR when the slice ran out, so the waiter can look around between
// slices.  Where no slices can be had (Sliced() false), Wait only tries, as TryLock does.
class LockWait {
 public:
  static constexpr int kSliceMs = 25;
  LockWait();
  ~LockWait();
  LockWait(const LockWait&) = delete;
  LockWait& operator=(const LockWait&) = delete;
  bool Sliced() const { return sliced_; }
  // 0 when had, EINTR when the slice ran out (or a signal came), EAGAIN when held and not
  // sliced, else the errno.
  int Wait(const File& f, LockKind kind);

 private:
  bool sliced_ = false;
  void* state_ = nullptr;
};

}  // namespace lnr
