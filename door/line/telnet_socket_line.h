// A connected socket handed over by the BBS.  On a raw telnet connection the door speaks the
// little telnet it must (IAC doubled out, commands stripped in); boards whose socket already
// carries plain bytes turn that layer off.
#pragma once

#include "door/line/fd_line.h"
#include "door/line/telnet_filter.h"

namespace lnr {

class TelnetSocketLine final : public FdLine {
 public:
  TelnetSocketLine(int fd, bool telnetLayer);
  ~TelnetSocketLine() override;

  std::string Description() override;
  bool Open(int port) override;  // the descriptor must be an open socket
  void SetSpeed(int32_t) override {}
  void Close() override;

 protected:
  void TakeInput(const char* data, size_t len) override;
  void QueueOutput(const char* data, size_t len) override;

 private:
  bool telnet_;
  TelnetFilter filter_;
  std::string scratch_;
};

// True when fd is an open socket descriptor.
bool IsSocket(int fd);

// TCP_NODELAY on a TCP caller: each animation step leaves at once instead of waiting, under
// Nagle's rule, for the caller's (delayed) ACK of the step before.  Ignored by other sockets.
void SendSmallWritesAtOnce(int fd);

}  // namespace lnr
