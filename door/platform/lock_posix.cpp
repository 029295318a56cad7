#include "door/platform/lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace lnr {

namespace {

int Fcntl(const File& f, int command, LockKind kind) {
  struct flock fl {};
  fl.l_type = kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  return ::fcntl(static_cast<int>(f.Native()), command, &fl) == 0 ? 0 : (errno ? errno : EIO);
}

// The slices: a timer sends this thread a signal every slice whose handler does nothing and
// does not restart the call it interrupts, so a blocked lock request returns with EINTR at
// least that often.
void OnWaitSlice(int) {}

int WaitSliceSignal() { return SIGRTMIN; }

struct Slices {
  timer_t timer{};
  sigset_t savedMask{};
};

}  // namespace

int TryLock(const File& f, LockKind kind) {
  int r;
  do {
    r = Fcntl(f, F_OFD_SETLK, kind);
  } while (r == EINTR);
  return r == EACCES ? EAGAIN : r;
}

void Unlock(const File&) {}  // the close that follows lets the lock go

LockWait::LockWait() {
  const int sig = WaitSliceSignal();
  static bool handled = false;  // once per process; a fork keeps it
  if (!handled) {
    struct sigaction sa {};
    sa.sa_handler = OnWaitSlice;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART
    if (::sigaction(sig, &sa, nullptr) != 0) return;
    handled = true;
  }
  auto* s = new Slices;
  sigset_t wanted;
  sigemptyset(&wanted);
  sigaddset(&wanted, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &wanted, &s->savedMask);
  struct sigevent ev {};
  ev.sigev_notify = SIGEV_THREAD_ID;  // this thread's blocked call, not another thread's
  ev.sigev_signo = sig;
  ev._sigev_un._tid = ::gettid();
  if (::timer_create(CLOCK_MONOTONIC, &ev, &s->timer) != 0) {
    ::pthread_sigmask(SIG_SETMASK, &s->savedMask, nullptr);
    delete s;
    return;
  }
  const struct timespec slice { 0, kSliceMs * 1000000L };
  const struct itimerspec every { slice, slice };
  if (::timer_settime(s->timer, 0, &every, nullptr) != 0) {
    ::timer_delete(s->timer);
    ::pthread_sigmask(SIG_SETMASK, &s->savedMask, nullptr);
    delete s;
    return;
  }
  state_ = s;
  sliced_ = true;
}

LockWait::~LockWait() {
  auto* s = static_cast<Slices*>(state_);
  if (!s) return;
  // A tick sent before the timer went is taken on the way back from these calls, by the
  // handler that ignores it (it stays installed).
  ::timer_delete(s->timer);
  ::pthread_sigmask(SIG_SETMASK, &s->savedMask, nullptr);
  delete s;
}

int LockWait::Wait(const File& f, LockKind kind) {
  const int r = Fcntl(f, sliced_ ? F_OFD_SETLKW : F_OFD_SETLK, kind);
  return r == EACCES && !sliced_ ? EAGAIN : r;
}

}  // namespace lnr
