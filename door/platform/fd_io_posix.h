// The POSIX transport of every line: a descriptor (or an input and an output one) read and
// written without blocking, input read only after poll() says it is there.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <utility>

#include "door/platform/line_io.h"
#include "door/platform/unique_fd.h"

namespace lnr {

class FdIo : public LineIo {
 public:
  using WriteFn = ssize_t (*)(int fd, const void* buf, size_t len);
  // Owns `owned` (the line's descriptor, in and out alike, closed when this goes); `in` and
  // `out` may be other descriptors it only uses.
  FdIo(int in, int out, UniqueFd owned = UniqueFd()) : in_(in), out_(out), owned_(std::move(owned)) {}

  IoResult Read(char* buf, size_t len) override;
  IoResult Write(const char* data, size_t len) override;
  IoStatus WaitWritable(int timeoutMs) override;
  bool PeerGone() override;
  WaitHandle InputHandle() const override { return in_; }

  void SetWrite(WriteFn write) { write_ = write; }  // send() for a socket
  int In() const { return in_; }
  int Out() const { return out_; }

 protected:
  int in_, out_;
  UniqueFd owned_;
  WriteFn write_ = nullptr;  // nullptr: write()
};

// Sets a terminal's input and output speed to one of the standard rates (300 ... 115200); a
// descriptor that is no terminal is left alone.
void SetTerminalSpeed(int fd, int32_t standardBps);

// A socket's write: never blocks and never raises SIGPIPE.
ssize_t SocketWrite(int fd, const void* buf, size_t len);

}  // namespace lnr
