// A caller's door watching another node of the game directory: the connection to that door's
// endpoint as a caller (never as a sysop), the screen it sends, and the question every other
// node is asked for the list of lanes.  The connection is lnrmon's (door/platform/
// monitor_endpoint.h), with a caller's hello.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "door/local/console.h"
#include "door/monitor/protocol/monitor_protocol.h"
#include "door/platform/monitor_endpoint.h"
#include "door/platform/wait.h"

namespace lnr {

class WatchClient {
 public:
  WatchClient() = default;
  WatchClient(const WatchClient&) = delete;
  WatchClient& operator=(const WatchClient&) = delete;

  // Connects to a node's endpoint and asks to watch it as a caller; false with the reason in
  // Ended() when it cannot.
  bool Open(const std::string& endpoint, int timeoutMs);
  WaitHandle Handle() const;  // what the watcher's key wait wakes for

  // Takes what has come, at most maxBytes, never waiting; false once the watch is over (the
  // door ended the visit, refused, hung up or sent what cannot be read).
  bool Pump(size_t maxBytes = 32768);

  const Console& View() const { return view_; }  // rows 1-24 as that door sent them
  const std::optional<monitor::LaneInfo>& Lane() const { return lane_; }
  bool Over() const { return !conn_.Valid(); }
  const std::string& Ended() const { return ended_; }
  uint64_t Frames() const { return frames_; }
  bool Refused() const { return refused_; }

  // One cheer for the bowler; false when it could not be sent at once (nothing waits).
  bool SendCheer(const monitor::Cheer& cheer);

  // Feeds bytes as if read (tests).
  bool Feed(std::string_view bytes);

 private:
  void Finish(std::string why);

  MonitorConnection conn_;
  monitor::FrameReader reader_;
  Console view_;
  std::optional<monitor::LaneInfo> lane_;
  std::string ended_;
  bool refused_ = false;
  uint64_t frames_ = 0;
};

// One other node of the directory as the list of lanes shows it.
struct LaneEntry {
  int node = 0;
  std::optional<monitor::LaneInfo> lane;  // nothing: see problem
  std::string problem;                    // why it shows no lane (refused, no answer)
};

// Every node's endpoint here but ownNode's, asked at once who bowls there; each answer waited for
// until timeoutMs has passed in all.  Nodes that are gone (a socket left behind) are left out.
// meanwhile runs at least every 100 ms of the wait: the asking door answers the same question
// from another node listing at the same time.
std::vector<LaneEntry> AskLanes(int ownNode, int timeoutMs, const std::function<void()>& meanwhile = {});

}  // namespace lnr
