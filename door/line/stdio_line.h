// The line the BBS hands the door on stdin/stdout (FOSSIL).  A tty is put into raw mode
// while the door runs and restored when the line is closed.  Extended mode (XFOSSIL) leaves
// the line exactly as the BBS set it up and never closes it.  Output never blocks: a caller
// who stops reading is waited for in poll(), where a signal or the stall limit ends the wait.
#pragma once

#include <termios.h>

#include "door/line/fd_line.h"

namespace lnr {

class StdioLine final : public FdLine {
 public:
  explicit StdioLine(bool extended, int inFd = 0, int outFd = 1);
  ~StdioLine() override;

  std::string Description() override;
  bool Open(int port) override;
  void SetSpeed(int32_t bps) override;
  void Drain() override;
  void Close() override;

 private:
  void UseNonBlockingOutput();

  bool extended_;
  bool rawSet_ = false;
  int bbsOutFd_;       // the descriptor as the BBS handed it; its flags are never changed
  int ownOutFd_ = -1;  // our own non-blocking description of the same pipe or terminal
  termios saved_{};
};

}  // namespace lnr
