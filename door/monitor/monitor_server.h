// The door's side of the sysop's monitor: the node's Unix socket in the game directory, the
// watchers attached to it, and the frames and keys that pass.  Nobody watching costs nothing:
// the listening socket is one more descriptor in the key wait's poll.  A watcher is sent the
// cells that changed since its last frame, in one non-blocking write per frame; one that falls
// behind is sent the whole screen once it reads again, and one that reads nothing for a while
// is dropped.  The caller is never kept waiting for a watcher.
#pragma once

#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>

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

namespace lnr {

// The node's socket file, in the game directory: LNROLL<node>.MON.
std::string MonitorSocketName(int node);

// Who may connect: the door's own user (and root, who can read the door's memory anyway),
// and, when the control file names a MONITORGROUP, members of that group.
struct PeerCredentials {
  pid_t pid = 0;
  uid_t uid = 0;
  gid_t gid = 0;
};
struct PeerPolicy {
  uid_t ownUid = 0;
  std::optional<gid_t> group;
  std::function<bool(uid_t, gid_t)> inGroup;  // the user's supplementary groups hold the group
};
bool PeerAllowed(const PeerCredentials& peer, const PeerPolicy& policy);

class MonitorServer {
 public:
  using NowMs = std::function<int64_t()>;
  using InfoSource = std::function<monitor::NodeInfo()>;

  MonitorServer(InfoSource info, NowMs now);
  ~MonitorServer();
  MonitorServer(const MonitorServer&) = delete;
  MonitorServer& operator=(const MonitorServer&) = delete;

  // Listens on the socket at path (relative to the working directory).  A socket file left by a
  // door that is gone is replaced; a live door's socket, or a file that is no socket, is left
  // alone and the monitor stays off.  The file is born mode 0600, or 0660 and the group's with
  // the group's name; nothing at the path is ever changed after it is made.
  bool Listen(const std::string& path, const std::string& group, std::string* error);
  bool Listening() const { return listenFd_ >= 0; }

  // Takes a connected socket as the listener would, with these credentials (tests hand in one
  // end of a socketpair).
  void Adopt(int fd, const PeerCredentials& peer);

  // The key wait's poll: the descriptors to wait on, then serving what the poll found ready.
  size_t PollFds(pollfd* fds, size_t room) const;
  void ServeReady(const pollfd* fds, size_t n);
  // A poll of its own, without waiting (from the frames, so that a monitor is served during
  // the animations too).
  void ServeNow();

  // A frame for every watcher whose screen differs from the console.
  void Present(const Console& con);

  // Sends the end of the visit to every watcher and closes everything; the socket file goes.
  void Close(std::string_view reason);

  std::deque<int>& Keys() { return keys_; }  // sysop keys in the PC form, oldest first
  size_t Watchers() const;                   // attached for the screen
  size_t Connections() const { return peers_.size(); }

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

  // Tunables (tests shorten them).
  int stuckMs = 5000;        // a watcher whose frame has not left for this long is dropped
  int helloMs = 3000;        // a connection that has not said Hello by then is closed
  int refusalLogMs = 60000;  // refusals after the first are logged as a count per this long
  size_t maxPeers = 8;
  PeerPolicy policy;
  // Tests only: runs when a grouped socket is bound in its private directory (the path given),
  // before it takes its name.
  std::function<void(const std::string&)> beforeNaming;

 private:
  struct Peer {
    int fd = -1;
    int64_t since = 0;  // connected
    bool hello = false;
    monitor::HelloMode mode = monitor::HelloMode::List;
    monitor::FrameReader reader;
    bool inStep = false;  // holds shared_: the next frame is the change from it
    std::string pending;  // what one write could not take
    int64_t pendingSince = 0;
    bool closing = false;  // drop after the pending bytes
  };

  bool BindNamed(int fd, const std::string& path, gid_t gid, struct stat& st, std::string* why);
  void Accept();
  void TurnAway(int fd, std::string_view reason);
  void NoteRefusal(const PeerCredentials& peer);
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
  int listenFd_ = -1;
  std::string path_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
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
  uid_t lastRefusedUid_ = 0;
  const Console* console_ = nullptr;  // the console last presented
  // The screen as the watchers in step hold it: one change from it serves them all.
  Screen shared_;
  monitor::CursorState sharedCursor_;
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

// The end reason the sysop's log keeps, said for the monitor.
std::string VisitEndText(std::string_view reason);

}  // namespace lnr
