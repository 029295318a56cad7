// A connected socket handed over by the BBS.  On a raw telnet connection the door speaks the
// little telnet it must (IAC doubled out, commands stripped in); boards whose socket already
// carries plain bytes turn that layer off.
#pragma once

#include "door/line/stream_line.h"
#include "door/line/telnet_filter.h"

namespace lnr {

class TelnetSocketLine final : public StreamLine {
 public:
  // The line owns the handle from here on: closing the line closes the door's copy (the BBS
  // keeps its own).
  TelnetSocketLine(int handle, bool telnetLayer);

  std::string Description() override;
  bool Open(int port) override;  // the handle must be an open socket
  void SetSpeed(int32_t) override {}
  void Close() override;

 protected:
  void TakeInput(const char* data, size_t len) override;
  void QueueOutput(const char* data, size_t len) override;

 private:
  int handle_;
  bool telnet_;
  TelnetFilter filter_;
  std::string scratch_;
};

}  // namespace lnr
