#include "door/platform/stop_requests.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "door/platform/unique_fd.h"

namespace lnr {

namespace {

volatile sig_atomic_t pipeWriteFd = -1;  // what the handler writes to (never a closed one)
StopNote stopNote = nullptr;

// The self-pipe: the handler writes a byte, the key wait polls the read end.  The handler
// stops writing before the ends close at process exit.
struct SelfPipe {
  UniqueFd read, write;
  ~SelfPipe() { pipeWriteFd = -1; }
} selfPipe;

void OnSignal(int sig) {
  const int savedErrno = errno;
  if (stopNote) stopNote(sig);
  if (pipeWriteFd >= 0) {
    char b = 1;
    ssize_t ignored = write(pipeWriteFd, &b, 1);
    (void)ignored;
  }
  errno = savedErrno;
}

}  // namespace

void InstallStopRequests(StopNote note) {
  static bool installed = false;
  if (installed) return;
  installed = true;
  stopNote = note;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
    selfPipe.read.Reset(fds[0]);
    selfPipe.write.Reset(fds[1]);
    pipeWriteFd = fds[1];
  }
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

WaitHandle StopRequestHandle() { return selfPipe.read.Valid() ? selfPipe.read.Get() : kNoWaitHandle; }

void DrainStopRequests() {
  if (!selfPipe.read.Valid()) return;
  char buf[64];
  while (read(selfPipe.read.Get(), buf, sizeof buf) > 0) {
  }
}

bool StopRequestIsHangUp(int request) { return request == SIGHUP; }

std::string StopRequestName(int request) {
  return request == SIGTERM ? "SIGTERM" : request == SIGINT ? "SIGINT" : "signal " + std::to_string(request);
}

void IgnoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

void YieldTimeSlice() { sched_yield(); }

}  // namespace lnr
