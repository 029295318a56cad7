// The line the BBS hands the door on stdin/stdout (FOSSIL).  A tty is put into raw mode
// while the door runs and restored when the line is closed.  Extended mode (XFOSSIL) leaves
// the line exactly as the BBS set it up and never closes it.  Output never blocks where the
// platform allows: a caller who stops reading is waited for, and a signal or the stall limit
// ends the wait.
#pragma once

#include "door/line/stream_line.h"
#include "door/platform/std_streams.h"

namespace lnr {

class StdioLine final : public StreamLine {
 public:
  explicit StdioLine(bool extended, int in = kStandardInput, int out = kStandardOutput);
  ~StdioLine() override;

  std::string Description() override;
  bool Open(int port) override;
  void SetSpeed(int32_t bps) override;
  void Drain() override;
  void Close() override;

 private:
  StdStreamsIo* Streams() const;

  bool extended_;
  bool rawSet_ = false;
};

}  // namespace lnr
