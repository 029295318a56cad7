// The caller's line: one small interface of nine operations, several transports
// (the BBS's stdin/stdout, a serial device, a telnet socket) and a test back end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "door/platform/wait.h"

namespace lnr {

class Line {
 public:
  virtual ~Line() = default;
  virtual std::string Description() = 0;  // identification text for the start-up line
  virtual bool Open(int port) = 0;
  virtual void SetSpeed(int32_t bps) = 0;
  virtual void Send(const char* data, size_t len) = 0;  // buffered; Flush() pushes it out
  virtual bool ByteWaiting() = 0;                       // non-blocking
  virtual int Receive() = 0;                            // next byte 0-255, or -1 when none is waiting
  virtual bool Carrier() = 0;
  virtual void Drain() = 0;  // flush and wait until output has left
  virtual void Close() = 0;
  virtual void Flush() = 0;                    // hand buffered output to the line now
  virtual WaitHandle InputHandle() const = 0;  // what to wait on for input (kNoWaitHandle: none)
};

}  // namespace lnr
