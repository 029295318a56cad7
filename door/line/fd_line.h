// Shared machinery of the descriptor transports: buffered output flushed with one write(),
// input read only after poll() says it is there, and the hang-up rules (EOF, EIO, POLLHUP,
// POLLERR, EPIPE, a SIGHUP noted by the signal handler).
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <string>

#include "door/line/line.h"
#include "door/line/line_end_fold.h"

namespace lnr {

// The system calls the transports make, behind a seam so tests can make them fail.
struct LineSys {
  ssize_t (*Read)(int fd, void* buf, size_t len);
  ssize_t (*Write)(int fd, const void* buf, size_t len);
  int (*Poll)(pollfd* fds, nfds_t n, int timeoutMs);
};
LineSys SystemLineSys();

// Set from a SIGHUP handler (async-signal-safe); every descriptor line then reports no carrier.
void NoteHangupSignal();
bool HangupSignalled();
void ClearHangupSignal();  // tests
// Set from a termination signal's handler: a flush waiting for a line that takes no output
// gives up instead of holding the door's end back.
void NoteStopSignal();
bool StopSignalled();
void ClearStopSignal();  // tests

class FdLine : public Line {
 public:
  FdLine(int inFd, int outFd) : inFd_(inFd), outFd_(outFd) {}

  void Send(const char* data, size_t len) override;
  bool ByteWaiting() override;
  int Receive() override;
  bool Carrier() override;
  void Drain() override;
  void Flush() override;
  WaitHandle InputHandle() const override { return hungUp_ ? -1 : inFd_; }

  void SetSys(const LineSys& sys) { sys_ = sys; }
  bool HungUp() const { return hungUp_; }

 protected:
  // Bytes as read from the descriptor go through here; a transport with a protocol layer
  // (telnet) filters them.  With foldLineEnds_ a CR LF or CR NUL is taken as one CR.
  virtual void TakeInput(const char* data, size_t len);
  // Bytes handed to Send() go through here on their way to the output buffer.
  virtual void QueueOutput(const char* data, size_t len) { pending_.append(data, len); }
  // A transport with modem lines reports the carrier detect here.
  virtual bool ModemCarrier() { return true; }

  void HangUp() {
    hungUp_ = true;
    pending_.clear();
  }
  void PollInput();  // read whatever is waiting, without blocking

  int inFd_;
  int outFd_;
  LineSys sys_ = SystemLineSys();
  std::deque<char> input_;
  std::string pending_;
  bool hungUp_ = false;
  bool foldLineEnds_ = false;
  LineEndFold fold_;
};

}  // namespace lnr
