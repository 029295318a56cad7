// The monitor's transport on each platform (a Unix socket file, a named pipe): a door's
// endpoint and lnrmon's connection to it in one process.  The peer is named and let in, bytes
// pass both ways, the door's sends never wait, a hang-up shows on either side, the name is
// served by one door only, and it goes with the door.
#include "door/platform/monitor_endpoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "door/platform/key_wait.h"
#include "door/platform/process.h"

namespace lnr {
namespace {

// The test runs in a directory of its own: the game directory the endpoint belongs to.
class InScratchDirectory {
 public:
  InScratchDirectory() {
    static int made = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("lnr_endpoint_" + std::to_string(ProcessId()) + "_" + std::to_string(++made));
    std::filesystem::create_directory(path_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~InScratchDirectory() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::filesystem::path path_, old_;
};

using Clock = std::chrono::steady_clock;

MonitorConnection AcceptOne(MonitorListener& door, MonitorPeer& peer) {
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  while (Clock::now() < deadline) {
    WaitEntry wait[1];
    const size_t n = door.Waits(wait, 1);
    if (n == 0) break;
    KeyWait(wait, n, 100);
    MonitorConnection taken;
    if (door.Accept(taken, peer) == MonitorListener::Taken::kConnection) return taken;
  }
  return MonitorConnection();
}

// What arrives within two seconds, until `want` bytes or a hang-up; reads of at most `chunk`.
std::string ReceiveSome(MonitorConnection& from, size_t want, bool* hungUp = nullptr, size_t chunk = 4096) {
  std::string got;
  if (hungUp) *hungUp = false;
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  char buf[4096];
  while (got.size() < want && Clock::now() < deadline) {
    WaitEntry wait[2];
    const size_t n = from.Waits(wait, 2, true, false);
    KeyWait(wait, n, 100);
    const ptrdiff_t r = from.Receive(buf, std::min(chunk, sizeof buf));
    if (r == 0) {
      if (hungUp) *hungUp = true;
      break;
    }
    if (r > 0) got.append(buf, static_cast<size_t>(r));
  }
  return got;
}

TEST(MonitorEndpoint, ADoorAndItsMonitorTalkAndSeeEachOtherGo) {
  InScratchDirectory dir;
  const std::string name = MonitorEndpointName(7);
  EXPECT_EQ(name, "LNROLL7.MON");
  EXPECT_EQ(MonitorEndpointNode(name), 7);

  MonitorListener door;
  std::string error;
  ASSERT_TRUE(door.Listen(name, "", &error)) << error;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(name))) << "the game directory shows the node";
  MonitorConnectFailure why;
  MonitorConnection monitor = ConnectMonitor(name, 1500, &why);
  ASSERT_TRUE(monitor.Valid()) << why.text;
  MonitorPeer peer;
  MonitorConnection watcher = AcceptOne(door, peer);
  ASSERT_TRUE(watcher.Valid()) << "the door takes the connection";
  EXPECT_TRUE(peer.allowed) << "the door's own user: " << peer.user;
  EXPECT_EQ(peer.pid, static_cast<uint32_t>(ProcessId()));

  // The monitor to the door, taken in bounded reads.
  ASSERT_TRUE(monitor.SendAll("hello, door"));
  EXPECT_EQ(ReceiveSome(watcher, 5, nullptr, 5), "hello");
  EXPECT_EQ(ReceiveSome(watcher, 6), ", door");
  char one[1];
  EXPECT_EQ(watcher.Receive(one, 1), MonitorConnection::kNothingYet);

  // The door to the monitor: far more than the connection holds.  The door's sends take what
  // fits and then nothing, never waiting; once the monitor reads, the rest goes, in order.
  std::string frames;
  for (int i = 0; frames.size() < (4u << 20); ++i) frames += "frame " + std::to_string(i) + ";";
  size_t sent = 0;
  bool full = false;
  for (int round = 0; round < 100000 && !full; ++round) {
    const ptrdiff_t n = watcher.Send(std::string_view(frames).substr(sent));
    ASSERT_GE(n, 0);
    full = n == 0;
    sent += static_cast<size_t>(n);
  }
  EXPECT_TRUE(full) << "a watcher that does not read fills its connection";
  EXPECT_LT(sent, frames.size());
  std::string received;
  char buf[4096];
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (received.size() < frames.size() && Clock::now() < deadline) {
    WaitEntry wait[4];
    size_t n = monitor.Waits(wait, 2, true, false);
    if (sent < frames.size()) n += watcher.Waits(wait + n, 2, false, true);
    KeyWait(wait, n, 100);
    const ptrdiff_t r = monitor.Receive(buf, sizeof buf);
    ASSERT_NE(r, 0) << "the door is still there";
    if (r > 0) received.append(buf, static_cast<size_t>(r));
    if (sent < frames.size()) {
      const ptrdiff_t took = watcher.Send(std::string_view(frames).substr(sent));
      ASSERT_GE(took, 0);
      sent += static_cast<size_t>(took);
    }
  }
  EXPECT_EQ(received.size(), frames.size());
  EXPECT_TRUE(received == frames) << "every byte, in order";

  // The monitor hangs up: the door's wait wakes and its read says so.
  monitor.Close();
  bool hungUp = false;
  EXPECT_EQ(ReceiveSome(watcher, 1, &hungUp), "");
  EXPECT_TRUE(hungUp);
  watcher.Close();

  // The door answers and hangs up at once (a refusal): the monitor reads the answer, then the
  // end.
  MonitorConnection refused = ConnectMonitor(name, 1500, &why);
  ASSERT_TRUE(refused.Valid()) << why.text;
  MonitorConnection turnedAway = AcceptOne(door, peer);
  ASSERT_TRUE(turnedAway.Valid());
  EXPECT_EQ(turnedAway.Send("busy"), 4);
  turnedAway.Close();
  EXPECT_EQ(ReceiveSome(refused, 100, &hungUp), "busy");
  EXPECT_TRUE(hungUp);
  refused.Close();

  // One door per node (on POSIX the probe of a live door is a connection of its own, so this
  // comes after the door's last accept).
  MonitorListener second;
  EXPECT_FALSE(second.Listen(name, "", &error));
  EXPECT_NE(error.find("another door serves"), std::string::npos) << error;

  // The door goes, and its endpoint with it.
  door.Close();
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(name)));
  MonitorConnection late = ConnectMonitor(name, 200, &why);
  EXPECT_FALSE(late.Valid());
  EXPECT_EQ(why.kind, MonitorConnectFailure::kNotRunning) << why.text;
  EXPECT_TRUE(second.Listen(name, "", &error)) << "the name is free for the next door: " << error;
  second.Close();
}

TEST(MonitorEndpoint, AFileAtTheNameOrAnUnknownGroup) {
  InScratchDirectory dir;
  const std::string name = MonitorEndpointName(8);
  std::ofstream(name, std::ios::binary) << "records";
  MonitorListener door;
  std::string error;
  EXPECT_FALSE(door.Listen(name, "", &error));
  EXPECT_NE(error.find("left alone"), std::string::npos) << error;
  EXPECT_EQ(std::filesystem::file_size(name), 7u) << "a file that is no endpoint is left as it is";
  EXPECT_FALSE(door.Listening());
  // An empty one, as a door that never closed it leaves it: lnrmon says so.
  std::ofstream(MonitorEndpointName(5), std::ios::binary).flush();
  MonitorConnectFailure why;
  EXPECT_FALSE(ConnectMonitor(MonitorEndpointName(5), 200, &why).Valid());
  EXPECT_EQ(why.kind, MonitorConnectFailure::kLeftBehind) << why.text;
  EXPECT_FALSE(door.Listen(MonitorEndpointName(9), "no-such-group-here", &error));
  EXPECT_NE(error.find("no group"), std::string::npos) << error;
  EXPECT_FALSE(door.Listening());
}

}  // namespace
}  // namespace lnr
