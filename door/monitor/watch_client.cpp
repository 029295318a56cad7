/*
 * Runs the asking side of the caller's channel, in two ways. A WatchClient keeps one connection:
 * after Open, repeated calls to Pump move bytes through the frame reader into the view, the lane
 * and the end reason. AskLanes instead puts one short question to each other node with an endpoint
 * in the current directory and gathers the answers in a single wait loop. Nothing here reconnects.
 */
#include "door/monitor/watch_client.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "door/platform/directory.h"
#include "door/platform/key_wait.h"

namespace lnr {

using namespace monitor;

namespace {

std::string ConnectProblem(const MonitorConnectFailure& why) {
  switch (why.kind) {
    case MonitorConnectFailure::kNotRunning:
    case MonitorConnectFailure::kLeftBehind: return "nobody is on that node now";
    case MonitorConnectFailure::kBusy: return "that node is busy; try again";
    default: return "that node cannot be reached";
  }
}

}  // namespace

bool WatchClient::Open(const std::string& endpoint, int timeoutMs) {
  MonitorConnectFailure why;
  conn_ = ConnectMonitor(endpoint, timeoutMs, &why);
  if (!conn_.Valid()) {
    ended_ = ConnectProblem(why);
    return false;
  }
  if (!conn_.SendAll(Encode(Hello{kProtocolVersion, HelloMode::CallerWatch}))) {
    Finish("that node does not answer");
    return false;
  }
  return true;
}

WaitHandle WatchClient::Handle() const {
  WaitEntry entry;
  return conn_.Waits(&entry, 1, true, false) == 1 ? entry.handle : kNoWaitHandle;
}

void WatchClient::Finish(std::string why) {
  conn_.Close();
  // The first reason stays, whatever a later call brings. An End or Refused with an empty reason
  // leaves ended_ empty, so ask Over() whether the connection is gone.
  if (ended_.empty()) ended_ = std::move(why);
}

bool WatchClient::Feed(std::string_view bytes) {
  reader_.Feed(bytes);
  // Next gives nothing both for an incomplete frame and for a broken stream, so Broken is asked
  // after the loop, once the whole messages ahead of the bad frame have been applied. An End or
  // Refused returns at once and leaves later messages unhandled.
  while (auto message = reader_.Next()) {
    if (auto* cells = std::get_if<Cells>(&*message)) {
      ApplyCells(*cells, view_);
      ++frames_;
    } else if (auto* lane = std::get_if<LaneInfo>(&*message)) {
      lane_ = *lane;
    } else if (auto* end = std::get_if<End>(&*message)) {
      Finish(end->reason);
      return false;
    } else if (auto* refused = std::get_if<monitor::Refused>(&*message)) {
      refused_ = true;
      Finish(refused->reason);
      return false;
    }
    // Nothing else is meant for a caller: a sysop's Info, keys or cheers change nothing here.
  }
  if (reader_.Broken()) {
    Finish("that node sent what this door cannot show");
    return false;
  }
  return true;
}

bool WatchClient::Pump(size_t maxBytes) {
  if (!conn_.Valid()) return false;
  char buf[8192];
  size_t taken = 0;
  // maxBytes bounds one call, so a busy door cannot keep the watcher here; the rest waits for the
  // next call. Reaching the default 32768 takes at least four reads of 8192.
  while (taken < maxBytes) {
    // Only what is there: lnrmon's connection may block in a read (it reads after its wait),
    // and the watcher's key wait calls this on every wake.
    WaitEntry waits[2];
    const size_t n0 = conn_.Waits(waits, 2, true, false);
    if (n0 == 0 || KeyWait(waits, n0, 0) <= 0) return true;
    const ptrdiff_t n = conn_.Receive(buf, std::min(sizeof buf, maxBytes - taken));
    if (n == MonitorConnection::kNothingYet) return true;
    // A door that said End or Refused has already made Feed return false, so this reason is for
    // one that left without a word.
    if (n <= 0) {
      Finish("the bowler's door went away");
      return false;
    }
    taken += static_cast<size_t>(n);
    if (!Feed(std::string_view(buf, static_cast<size_t>(n)))) return false;
  }
  return true;
}

bool WatchClient::SendCheer(const Cheer& cheer) {
  if (!conn_.Valid()) return false;
  const std::string bytes = Encode(cheer);
  return conn_.Send(bytes) == static_cast<ptrdiff_t>(bytes.size());
}

std::vector<LaneEntry> AskLanes(int ownNode, int timeoutMs, const std::function<void()>& meanwhile) {
  struct Asked {
    LaneEntry entry;
    MonitorConnection conn;
    FrameReader reader;
  };
  std::vector<Asked> asked;
  {
    DirectoryListing dir(".");
    int error = 0;
    std::string name;
    std::vector<std::pair<int, std::string>> endpoints;
    while (dir.Opened() && dir.Next(name, error)) {
      const int node = MonitorEndpointNode(name);
      if (node >= 0 && node != ownNode) endpoints.emplace_back(node, name);
    }
    if (error) return {};  // a listing cut short would leave lanes out unseen
    // Pairs sort by number first, so node 2 comes before node 10, and the result keeps this order.
    std::sort(endpoints.begin(), endpoints.end());
    for (const auto& [node, endpoint] : endpoints) {
      Asked a;
      a.entry.node = node;
      MonitorConnectFailure why;
      a.conn = ConnectMonitor(endpoint, timeoutMs, &why);
      if (!a.conn.Valid()) {
        if (why.kind == MonitorConnectFailure::kLeftBehind || why.kind == MonitorConnectFailure::kNotRunning)
          continue;  // an endpoint its door left behind
        a.entry.problem = ConnectProblem(why);
      } else {
        // A door that turns the question away may answer and close before it is asked: its
        // answer is read even when the question cannot be sent.
        a.conn.SendAll(Encode(Hello{kProtocolVersion, HelloMode::CallerList}));
      }
      asked.push_back(std::move(a));
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    std::vector<WaitEntry> waits;
    // waits[i] belongs to whose[i]. The pointers stay good because asked no longer grows, and both
    // lists are rebuilt each round so that closed connections drop out.
    std::vector<Asked*> whose;
    for (Asked& a : asked) {
      if (!a.conn.Valid()) continue;
      WaitEntry e[2];
      const size_t n = a.conn.Waits(e, 2, true, false);
      for (size_t i = 0; i < n; ++i) {
        waits.push_back(e[i]);
        whose.push_back(&a);
      }
    }
    if (waits.empty()) break;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    // With meanwhile the wait is sliced: 250 ms left becomes waits of about 100, 100 and 50 if
    // nothing arrives. Without it, one wait covers all the time left.
    const int ready = KeyWait(waits.data(), waits.size(),
                              static_cast<int>(meanwhile ? std::min<int64_t>(left, 100) : left));
    if (meanwhile) meanwhile();
    // A timeout ends the loop here only when the wait covered all the time left; after a slice the
    // deadline check decides.
    if (ready < 0 || (ready == 0 && !meanwhile)) break;
    if (ready == 0) continue;
    for (size_t i = 0; i < waits.size(); ++i) {
      // Two waits can share one connection, and handling the first may have closed it, so validity
      // is checked again.
      Asked& a = *whose[i];
      // Only a connection its wait found ready is read: a read may block otherwise.
      if (waits[i].ready == 0 || !a.conn.Valid()) continue;
      char buf[1024];
      const ptrdiff_t n = a.conn.Receive(buf, sizeof buf);
      if (n == MonitorConnection::kNothingYet) continue;
      bool done = n <= 0;
      if (n > 0) a.reader.Feed(std::string_view(buf, static_cast<size_t>(n)));
      while (auto m = a.reader.Next()) {
        if (auto* lane = std::get_if<LaneInfo>(&*m)) a.entry.lane = *lane;
        if (auto* refused = std::get_if<monitor::Refused>(&*m)) a.entry.problem = refused->reason;
        done = true;
      }
      if (a.reader.Broken()) done = true;
      if (done) a.conn.Close();
    }
  }
  std::vector<LaneEntry> out;
  for (Asked& a : asked) {
    // Covers the deadline, a hang-up, a broken stream and a message that is neither a Lane nor a
    // refusal.
    if (!a.entry.lane && a.entry.problem.empty()) a.entry.problem = "does not answer";
    out.push_back(std::move(a.entry));
  }
  return out;
}

}  // namespace lnr
