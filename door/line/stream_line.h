// Shared machinery of the byte transports: buffered output flushed in as few writes as the
// line takes, input read only when it is there and at most so much ahead, and the hang-up
// rules (end of input, a failed read or write, a hang-up seen by the transport, a line that
// takes no output for too long, a SIGHUP noted by the signal handler).  The bytes move
// through the platform's transport (door/platform/line_io.h).
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "door/line/line.h"
#include "door/line/line_end_fold.h"
#include "door/platform/line_io.h"

namespace lnr {

// Set from a SIGHUP handler (async-signal-safe); every line then reports no carrier.
void NoteHangupSignal();
bool HangupSignalled();
void ClearHangupSignal();  // tests
// Set from a termination signal's handler: a flush waiting for a line that takes no output
// gives up instead of holding the door's end back.
void NoteStopSignal();
bool StopSignalled();
void ClearStopSignal();  // tests

class StreamLine : public Line {
 public:
  void Send(const char* data, size_t len) override;
  bool ByteWaiting() override;
  int Receive() override;
  bool Carrier() override;
  void Drain() override;
  void Flush() override;
  WaitHandle InputHandle() const override { return hungUp_ || !io_ ? kNoWaitHandle : io_->InputHandle(); }

  // Tests: a transport of their own.
  void SetIo(std::unique_ptr<LineIo> io) { io_ = std::move(io); }
  bool HungUp() const { return hungUp_; }

 protected:
  // Bytes as read go through here; a transport with a protocol layer (telnet) filters them.
  // With foldLineEnds_ a CR LF or CR NUL is taken as one CR.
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

  std::unique_ptr<LineIo> io_;  // none: closed
  std::deque<char> input_;
  std::string pending_;
  bool hungUp_ = false;
  bool foldLineEnds_ = false;
  LineEndFold fold_;
};

}  // namespace lnr
