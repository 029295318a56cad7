// The line the BBS hands the door on stdin/stdout (FOSSIL).  A tty is put into raw mode
// while the door runs and restored when the line is closed.  Extended mode (XFOSSIL) leaves
// the line exactly as the BBS set it up and never closes it.
#pragma once

#include <termios.h>

#include "door/line/fd_line.h"

namespace lnr {

class StdioLine final : public FdLine {
 public:
  explicit StdioLine(bool extended, int inFd = 0, int outFd = 1);
  ~StdioLine() override;

  std::string Select() override;
  bool Open(int port) override;
  void SetSpeed(int32_t bps) override;
  void Drain() override;
  void Close() override;

 private:
  bool extended_;
  bool rawSet_ = false;
  termios saved_{};
};

}  // namespace lnr
