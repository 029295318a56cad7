// What `lnrmon` knows of the node it watches: the door's messages applied to a copy of the
// door's local console.  Pure: bytes in, state out (the fuzz target feeds it anything).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "door/local/console.h"
#include "door/monitor/protocol/monitor_protocol.h"

namespace lnr::monitor {

class MonitorView {
 public:
  // Bytes from the door; false once the stream is broken (the monitor then hangs up).
  bool Feed(std::string_view bytes);

  const Console& console() const { return console_; }
  const std::optional<NodeInfo>& info() const { return info_; }
  bool Ended() const { return end_.has_value(); }
  const std::string& EndReason() const { return *end_; }
  bool Refused() const { return refused_.has_value(); }
  const std::string& RefusedReason() const { return *refused_; }
  bool Broken() const { return reader_.Broken(); }
  uint64_t Frames() const { return frames_; }

 private:
  FrameReader reader_;
  Console console_;
  std::optional<NodeInfo> info_;
  std::optional<std::string> end_, refused_;
  uint64_t frames_ = 0;
};

}  // namespace lnr::monitor
