// The door's side of the sysop's monitor: the node's endpoint (door/platform/monitor_endpoint.h),
// the watchers attached to it, and the frames and keys that pass.  Nobody watching costs nothing:
// the listening endpoint is one more handle in the key wait.  A watcher is sent the
// cells that changed since its last frame, in one non-blocking write per frame; one that falls
// behind is sent the whole screen once it reads again, and one that reads nothing for a while
// is dropped.  The caller is never kept waiting for a watcher.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/local/console.h"
#include "door/local/keyboard.h"
#include "door/monitor/protocol/monitor_protocol.h"
#include "door/monitor/watch_channel.h"
#include "door/platform/monitor_endpoint.h"

namespace lnr {

// The node's endpoint in the game directory, LNROLL<node>.MON: the socket file on POSIX, on
// Windows the file that marks the node's pipe.
std::string MonitorSocketName(int node);

// Who may connect is the endpoint's check (door/platform/monitor_endpoint.h): the door's own
// user (and root or an administrator, who can read the door's memory anyway), and, when the
// control file names a MONITORGROUP, members of that group.

class MonitorServer {
 public:
  using NowMs = std::function<int64_t()>;
  using InfoSource = std::function<monitor::NodeInfo()>;
  using LaneSource = std::function<monitor::LaneInfo()>;

  MonitorServer(InfoSource info, NowMs now);
  ~MonitorServer();
  MonitorServer(const MonitorServer&) = delete;
  MonitorServer& operator=(const MonitorServer&) = delete;

  // Listens on the endpoint (MonitorListener::Listen says what is left alone); the monitor
  // stays off when it cannot.
  bool Listen(const std::string& path, const std::string& group, std::string* error);
  bool Listening() const { return listener_.Listening(); }

  // Takes a connection as the listener would, from this peer (tests hand in one end of a
  // socketpair).
  void Adopt(MonitorConnection connection, const MonitorPeer& peer);

  // The key wait: what to wait on (at most kMonitorWaitRoom), then serving what it found ready.
  size_t WaitEntries(WaitEntry* entries, size_t room) const;
  void ServeReady(const WaitEntry* entries, size_t n);
  // A look of its own, without waiting (from the frames, so that a monitor is served during
  // the animations too).
  void ServeNow();

  // A frame for every watcher whose screen differs from the console.
  void Present(const Console& con);

  // Sends the end of the visit to every watcher and closes everything; the socket file goes.
  void Close(std::string_view reason);

  std::deque<int>& Keys() { return keys_; }  // sysop keys in the PC form, oldest first
  size_t Watchers() const;                   // attached for the screen, sysops and callers
  size_t CallerWatchers() const;             // callers of other nodes watching
  size_t Connections() const { return peers_.size(); }

  // Callers of other nodes (the caller's channel): the lane they are told of, whether they
  // may watch at all (WATCHING), and the bowler's shutting them out for the rest of the visit.
  LaneSource lane;
  bool callersAllowed = true;
  void ShutOutCallers();
  bool CallersShutOut() const { return callersShutOut_; }
  // Cheers taken and not shown yet, oldest first (the game shows and pops them).  They are
  // all of the frame the bowler is in: none is taken away from the lanes, and those waiting
  // go when the frame is over.
  std::deque<monitor::Cheer>& Cheers() { return cheers_; }
  // What the bowler does now, when it changes (the cheers of a frame that is over go).
  void FollowActivity(std::string_view activity);
  // A sysop's chat with the caller is between them: callers watching keep the screen as it
  // was before it, with one line that says why, and get the whole screen back when it ends.
  // The sysops' watchers see the chat.
  void HoldCallers(const Console& con);
  void ReleaseCallers(const Console& con);

  // What one client may cost a poll round: one read of at most this many bytes (a watcher's
  // no more than the key queue has room for), and connections taken from the queue.
  static constexpr size_t kReadPerRound = 512;
  static constexpr size_t kKeyRoom = 256;  // sysop keys waiting for the door, at most
  // Bytes of keys taken from the watchers in a second, at most: a watcher typing without end
  // costs the door a bounded share of each second, not every wake-up.
  static constexpr size_t kKeyBytesPerSecond = 512;
  static constexpr int kAcceptsPerRound = 4;
  // Connections answered and closed at once (another user, busy) beyond this many in a second
  // leave the socket unserved for the rest of that second.
  static constexpr int kTurnedAwayPerSecond = 8;
  // Callers watching at once, at most; they hold no sysop's slot.
  static constexpr size_t kCallerWatchers = 8;
  // Bytes read from one watching caller in a second, at most (a cheer is under 110).
  static constexpr size_t kCallerBytesPerSecond = 256;

  // Tunables (tests shorten them).
  int stuckMs = 5000;        // a watcher whose frame has not left for this long is dropped
  int helloMs = 3000;        // a connection that has not said Hello by then is closed
  int refusalLogMs = 60000;  // refusals after the first are logged as a count per this long
  // Connections besides the watching callers; each waits on at most two handles, and
  // kMonitorWaitRoom holds them all with the callers' kCallerWatchers.
  size_t maxPeers = 8;
  // Tests only: runs when a grouped socket is bound in its private directory (the path given),
  // before it takes its name.
  std::function<void(const std::string&)> beforeNaming;

 private:
  struct Peer {
    MonitorConnection conn;
    int64_t since = 0;  // connected
    bool hello = false;
    monitor::HelloMode mode = monitor::HelloMode::List;
    monitor::FrameReader reader;
    bool inStep = false;  // holds shared_: the next frame is the change from it
    std::string pending;  // what one write could not take
    int64_t pendingSince = 0;
    bool closing = false;  // drop after the pending bytes
    // A watching caller: the bytes read this second, the lane last told, the bowler's
    // activity at its last cheer taken.
    int64_t readSince = 0;
    size_t readBytes = 0;
    std::optional<monitor::LaneInfo> laneTold;
    std::optional<std::string> cheeredIn;
  };
  bool Caller(const Peer& p) const { return p.hello && monitor::CallerMode(p.mode); }
  bool Watching(const Peer& p) const {
    return p.conn.Valid() && p.hello && !p.closing && p.mode != monitor::HelloMode::List &&
           p.mode != monitor::HelloMode::CallerList;
  }
  void HelloCaller(Peer& p);
  void TakeCheer(Peer& p, const monitor::Cheer& cheer);
  void PresentTo(Peer& p, const Console& con, const Screen& shared, const monitor::CursorState& sharedCursor,
                 std::optional<std::optional<std::string>>& change, std::optional<std::string>& whole, int64_t now,
                 int lastRow);

  void Accept();
  void TurnAway(MonitorConnection& connection, std::string_view reason);
  void NoteRefusal(const MonitorPeer& peer);
  void FlushRefusals();
  size_t KeyBytesLeft() const;  // of this second's
  bool Reads(const Peer& peer) const;
  void ReadFrom(Peer& peer);
  void Handle(Peer& peer, const monitor::Message& message);
  void Send(Peer& peer, const std::string& bytes);
  void Flush(Peer& peer);
  void Drop(Peer& peer);
  void DropLapsedPeers();  // finished and silent connections; the refusal count when due

  InfoSource info_;
  NowMs now_;
  MonitorListener listener_;
  std::vector<Peer> peers_;
  std::deque<int> keys_;
  int64_t keyBytesSince_ = 0;  // the second whose key bytes are counted
  size_t keyBytes_ = 0;
  // Turned away in the second that began at turnedAwaySince_; the listener rests when too many.
  int64_t turnedAwaySince_ = 0;
  int turnedAway_ = 0;
  // Refusals: the first of a window is logged, the rest counted and logged when it closes.
  bool refusalWindow_ = false;
  int64_t refusalWindowSince_ = 0;
  size_t refusalsUnlogged_ = 0;
  std::string lastRefusedUser_;
  const Console* console_ = nullptr;  // the console last presented
  // The screen as the watchers in step hold it: one change from it serves them all.
  Screen shared_;
  monitor::CursorState sharedCursor_;
  // The same for the watching callers, of rows 1-24.
  Screen callerShared_;
  monitor::CursorState callerSharedCursor_;
  bool callersShutOut_ = false;
  CheerGate cheerGate_;
  std::deque<monitor::Cheer> cheers_;
  std::optional<Console> callersHeld_;  // what the callers see during a chat
  std::string cheerFrame_;              // the frame the waiting cheers were taken in; empty off the lanes
};

// The local keyboard and the monitors' keys as one keyboard: a key from either reaches the
// door exactly as a key typed at the sysop's terminal.  An extended key's scan code is taken
// from where its 0 came from.
class SysopKeyboards final : public LocalKeyboard {
 public:
  SysopKeyboards(LocalKeyboard* inner, std::deque<int>& monitorKeys) : inner_(inner), monitor_(monitorKeys) {}
  bool KeyWaiting() override;
  int ReadKey() override;
  WaitHandle InputHandle() const override { return inner_ ? inner_->InputHandle() : kNoWaitHandle; }
  bool Gone() const override { return inner_ && inner_->Gone(); }

 private:
  enum Source { kNone, kInner, kMonitor };
  LocalKeyboard* inner_;
  std::deque<int>& monitor_;
  Source scanFrom_ = kNone;
};

// The door's own monitor (from lnroll's start): listens unless MONITOR OFF, mirrors the local
// console to it and takes its keys as the local keyboard's.
void StartMonitorServer();
// The exit sequence: the last screen and the end of the visit to every watcher; the socket
// file is removed.
void StopMonitorServer();
MonitorServer* DoorMonitor();  // nullptr when off

// What the caller is doing, for the monitor's list ("main menu", "game, frame 3"); the time
// is taken when the text changes.
void NoteActivity(std::string_view text);
// The name the caller is shown by (the alias or first name), for callers watching.
void NoteShownName(std::string_view name);

// The end reason the sysop's log keeps, said for the monitor.
std::string VisitEndText(std::string_view reason);

}  // namespace lnr
