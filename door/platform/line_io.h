// The bytes of the caller's line, moved without blocking: a descriptor on POSIX; a socket, a
// COM port or the standard handles on Windows.  What the bytes mean (the telnet layer, line
// ends, when the caller counts as gone, how much is read ahead) is the line's, above the seam.
#pragma once

#include <cstddef>
#include <cstdint>

#include "door/platform/wait.h"

namespace lnr {

enum class IoStatus : uint8_t {
  Done,         // bytes moved (Read: at least one)
  Again,        // nothing to read, or no room to write, just now
  Interrupted,  // a signal cut the call short: try again
  Gone,         // end of input, a hang-up or an error: the caller is gone
};

struct IoResult {
  IoStatus status = IoStatus::Gone;
  size_t bytes = 0;
};

class LineIo {
 public:
  virtual ~LineIo() = default;
  virtual IoResult Read(char* buf, size_t len) = 0;
  virtual IoResult Write(const char* data, size_t len) = 0;
  // After a Write that gave Again: waits up to timeoutMs for room.  Done: write again;
  // Interrupted: a signal or a stop request came; Gone: a hang-up, an error or the time ran out.
  virtual IoStatus WaitWritable(int timeoutMs) = 0;
  // The far end has gone, seen without reading anything (the line holds enough keys already).
  virtual bool PeerGone() = 0;
  // What the key wait waits on for input.
  virtual WaitHandle InputHandle() const = 0;
};

}  // namespace lnr
