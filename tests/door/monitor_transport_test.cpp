// The door's monitor over the platform's own endpoint, as lnrmon meets it: a watch from the
// hello to the end of the visit, with the door served by the key wait's entries only.  No
// POSIX call, so that it runs on the Windows pipe as on the Unix socket.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "door/monitor/monitor_server.h"
#include "door/platform/key_wait.h"
#include "door/platform/monitor_endpoint.h"
#include "door/sysop_log.h"
#include "support/scratch_dir.h"

namespace lnr {
namespace {

using namespace monitor;
using Clock = std::chrono::steady_clock;

class Node {
 public:
  Node()
      : server_(
            [] {
              NodeInfo info;
              info.node = 3;
              info.caller = "ZED LANE";
              return info;
            },
            [this] { return nowMs_; }) {}
  MonitorServer& server() { return server_; }

  // One turn of the door's key wait: what the monitor waits on, then what was ready.
  void Serve(int timeoutMs) {
    WaitEntry entries[kMonitorWaitRoom];
    const size_t n = server_.WaitEntries(entries, kMonitorWaitRoom);
    if (KeyWait(entries, n, timeoutMs) > 0) server_.ServeReady(entries, n);
  }

 private:
  int64_t nowMs_ = 0;
  MonitorServer server_;
};

// lnrmon's end: what the door says, the door served meanwhile, until `done` or two seconds.
class Monitor {
 public:
  explicit Monitor(MonitorConnection connection) : connection_(std::move(connection)) {}
  template <typename Done>
  bool ReadUntil(Node& node, Done done) {
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < deadline) {
      node.Serve(5);
      WaitEntry wait[2];
      const size_t n = connection_.Waits(wait, 2, true, false);
      if (KeyWait(wait, n, 5) <= 0) continue;
      char buf[4096];
      const ptrdiff_t got = connection_.Receive(buf, sizeof buf);
      if (got == 0) hungUp_ = true;
      if (got > 0) reader_.Feed(std::string_view(buf, static_cast<size_t>(got)));
      while (auto m = reader_.Next()) {
        if (const auto* info = std::get_if<NodeInfo>(&*m)) info_ = *info;
        if (const auto* cells = std::get_if<Cells>(&*m)) ApplyCells(*cells, seen);
        if (const auto* end = std::get_if<End>(&*m)) end_ = end->reason;
      }
      if (done() || hungUp_) return done();
    }
    return done();
  }
  MonitorConnection& connection() { return connection_; }
  const std::optional<NodeInfo>& info() const { return info_; }
  const std::optional<std::string>& end() const { return end_; }
  bool hungUp() const { return hungUp_; }
  Console seen;

 private:
  MonitorConnection connection_;
  FrameReader reader_;
  std::optional<NodeInfo> info_;
  std::optional<std::string> end_;
  bool hungUp_ = false;
};

TEST(MonitorTransport, AWatchFromItsHelloToTheEndOfTheVisit) {
  test::ScratchDir dir;
  SetSyslogEnabled(false);
  Node node;
  const std::string name = MonitorSocketName(3);
  std::string error;
  ASSERT_TRUE(node.server().Listen(name, "", &error)) << error;
  Console con;
  ConsolePutText(con, "Make Selection");
  node.server().Present(con);

  MonitorConnectFailure why;
  Monitor lnrmon(ConnectMonitor(name, 1500, &why));
  ASSERT_TRUE(lnrmon.connection().Valid()) << why.text;
  ASSERT_TRUE(lnrmon.connection().SendAll(Encode(Hello{kProtocolVersion, HelloMode::Watch})));
  EXPECT_TRUE(lnrmon.ReadUntil(node, [&] { return lnrmon.info() && lnrmon.seen.screen == con.screen; }))
      << "the node's information and its whole screen";
  ASSERT_TRUE(lnrmon.info());
  EXPECT_EQ(lnrmon.info()->caller, "ZED LANE");
  EXPECT_TRUE(lnrmon.info()->keysTaken);
  EXPECT_EQ(node.server().Watchers(), 1u);

  // The sysop types at lnrmon: the keys reach the door's queue.
  ASSERT_TRUE(lnrmon.connection().SendAll(Encode(monitor::Keys{std::string("q\0D", 3)})));
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  while (node.server().Keys().size() < 3 && Clock::now() < deadline) node.Serve(10);
  EXPECT_EQ(node.server().Keys(), (std::deque<int>{'q', 0, 'D'}));

  // A change of the screen reaches the watcher.
  ConsolePutText(con, " - 3 frames left");
  node.server().Present(con);
  EXPECT_TRUE(lnrmon.ReadUntil(node, [&] { return lnrmon.seen.screen == con.screen; }));

  // The visit ends: the last screen and why, then the door hangs up and its endpoint goes.
  node.server().Close(VisitEndText("normal end"));
  EXPECT_TRUE(lnrmon.ReadUntil(node, [&] { return lnrmon.end().has_value(); }));
  EXPECT_EQ(lnrmon.end().value_or(""), "the caller left the game");
  EXPECT_TRUE(lnrmon.ReadUntil(node, [&] { return lnrmon.hungUp(); })) << "the door hung up";
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(name)));
}

}  // namespace
}  // namespace lnr
