#include "door/line/fd_line.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace lnr {

namespace {
volatile sig_atomic_t hangupSignal = 0;
volatile sig_atomic_t stopSignal = 0;

ssize_t SysRead(int fd, void* buf, size_t len) { return ::read(fd, buf, len); }
ssize_t SysWrite(int fd, const void* buf, size_t len) { return ::write(fd, buf, len); }
int SysPoll(pollfd* fds, nfds_t n, int timeoutMs) { return ::poll(fds, n, timeoutMs); }

// How long one flush waits for a line that will not take output before calling it gone.
constexpr int kWriteStallMs = 30000;
constexpr int kStoppingStallMs = 200;  // once the door is ending
constexpr size_t kInputHeld = 4096;    // keys read ahead of the game at most
}  // namespace

LineSys SystemLineSys() { return LineSys{SysRead, SysWrite, SysPoll}; }

void NoteHangupSignal() { hangupSignal = 1; }
bool HangupSignalled() { return hangupSignal != 0; }
void ClearHangupSignal() { hangupSignal = 0; }
void NoteStopSignal() { stopSignal = 1; }
bool StopSignalled() { return stopSignal != 0; }
void ClearStopSignal() { stopSignal = 0; }

void FdLine::PollInput() {
  if (hungUp_ || inFd_ < 0) return;
  for (int reads = 0; reads < 16; ++reads) {  // bounded: a flood cannot stall the door
    if (input_.size() >= kInputHeld) {
      // Enough keys are waiting: a flood stays in the line, not here.  A hang-up still shows.
      pollfd p{inFd_, POLLRDHUP, 0};
      if (sys_.Poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))) HangUp();
      return;
    }
    pollfd p{inFd_, POLLIN, 0};
    int r = sys_.Poll(&p, 1, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      HangUp();
      return;
    }
    if (r == 0) return;
    if (p.revents & POLLIN) {
      char buf[512];
      ssize_t n = sys_.Read(inFd_, buf, sizeof buf);
      if (n > 0) {
        TakeInput(buf, static_cast<size_t>(n));
        if (static_cast<size_t>(n) < sizeof buf) return;
        continue;  // more may be waiting
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
      HangUp();  // EOF, EIO and the rest: the caller is gone
      return;
    }
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) HangUp();
    return;
  }
}

void FdLine::TakeInput(const char* data, size_t len) {
  for (size_t i = 0; i < len; ++i)
    if (!foldLineEnds_ || !fold_.Drops(static_cast<uint8_t>(data[i]))) input_.push_back(data[i]);
}

void FdLine::Send(const char* data, size_t len) {
  if (hungUp_) return;
  QueueOutput(data, len);
}

bool FdLine::ByteWaiting() {
  if (input_.empty()) PollInput();
  return !input_.empty();
}

int FdLine::Receive() {
  if (input_.empty()) PollInput();
  if (input_.empty()) return -1;
  int b = static_cast<unsigned char>(input_.front());
  input_.pop_front();
  return b;
}

bool FdLine::Carrier() {
  if (HangupSignalled()) hungUp_ = true;
  if (!hungUp_) PollInput();
  if (!hungUp_ && !ModemCarrier()) HangUp();
  return !hungUp_;
}

void FdLine::Flush() {
  if (hungUp_) {
    pending_.clear();
    return;
  }
  size_t done = 0;
  while (done < pending_.size()) {
    ssize_t n = sys_.Write(outFd_, pending_.data() + done, pending_.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{outFd_, POLLOUT, 0};
      int r = sys_.Poll(&p, 1, StopSignalled() ? kStoppingStallMs : kWriteStallMs);
      if (r > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL))) continue;
      if (r < 0 && errno == EINTR && !StopSignalled() && !HangupSignalled()) continue;
    }
    HangUp();  // EPIPE, EIO, a line that no longer moves
    return;
  }
  pending_.clear();
}

void FdLine::Drain() { Flush(); }

}  // namespace lnr
