// The monitor's transport: the endpoint a door listens on for its node, the connections on it
// (the door's and lnrmon's), their sends and receives that never wait, and what a wait blocks
// on for them.  POSIX: a Unix socket file in the game directory, LNROLL<node>.MON.  Windows: a
// named pipe per node, marked by a file of that name in the game directory, where lnrmon lists
// the nodes as on POSIX.  Who may connect is checked here, where the peer's identity is known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "door/platform/key_wait.h"

namespace lnr {

// Windows waits on at most 64 handles at once (kMaxWaitEntries): the monitor's share of the
// key wait, which leaves room for the caller's line, the console and the stop requests.
// The listener and two for each of 8 sysops' monitors and 8 callers watching from other nodes.
inline constexpr size_t kMonitorWaitRoom = 33;

// The node's endpoint as Listen and ConnectMonitor take it and the game directory shows it:
// LNROLL<node>.MON, relative to the working directory, the game directory.  On POSIX it is the
// socket file; on Windows a file that marks the node's pipe (it goes with the door, even a
// killed one) and names it: \\.\pipe\lnroll-<hash of the directory>-<node>.
std::string MonitorEndpointName(int node);
// The node of a file name of the game directory ("LNROLL12.MON" -> 12), -1 for any other.
int MonitorEndpointNode(std::string_view name);

// Who is at the other end of an accepted connection.
struct MonitorPeer {
  uint32_t pid = 0;
  std::string user;      // for the log: the user id (POSIX), the account's SID (Windows)
  bool allowed = false;  // the door's own user, root or an administrator, or the monitor group's
};

// POSIX's rule over a peer's credentials: the door's own user and root, and, with a monitor
// group, the group's members.
struct PeerCredentials {
  uint32_t pid = 0;
  uint32_t uid = 0;
  uint32_t gid = 0;
};
struct PeerPolicy {
  uint32_t ownUid = 0;
  std::optional<uint32_t> group;
  std::function<bool(uint32_t, uint32_t)> inGroup;  // the user's supplementary groups hold the group
};
bool PeerAllowed(const PeerCredentials& peer, const PeerPolicy& policy);

// One connection, either side's; closed when it goes.
class MonitorConnection {
 public:
  MonitorConnection();
  ~MonitorConnection();
  MonitorConnection(MonitorConnection&&) noexcept;
  MonitorConnection& operator=(MonitorConnection&&) noexcept;

  // Takes over a connected socket descriptor (POSIX) or pipe HANDLE opened for overlapped
  // I/O (Windows), made not to wait: tests hand in one end of a pair.
  static MonitorConnection FromNative(intptr_t native);

  bool Valid() const;
  // Sends what goes without waiting: the bytes taken (0: no room now), -1 once it is broken.
  ptrdiff_t Send(std::string_view bytes);
  // Sends all of it, each wait for room bounded by the connect's timeout; false if not.
  bool SendAll(std::string_view bytes);
  // At most n bytes without waiting: how many, kNothingYet, or 0 once the peer hung up (or
  // the connection broke).
  static constexpr ptrdiff_t kNothingYet = -1;
  ptrdiff_t Receive(char* buf, size_t n);
  // Nothing more is read: what the peer sends is refused (POSIX) or left in the pipe unread
  // (Windows, where its hang-up then shows at the next send).
  void StopReading();
  // What a wait blocks on for reading and for sending what is held: the entries filled.
  size_t Waits(WaitEntry* entries, size_t room, bool read, bool write) const;
  bool Owns(WaitHandle handle) const;
  // Waits at most timeoutMs until bytes can go again; false if they cannot.
  bool WaitWritable(int timeoutMs);
  void Close();

  struct State;  // the platform's own
  explicit MonitorConnection(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> state_;
};

// lnrmon's side: connects to a node's endpoint, waiting at most timeoutMs for a door that
// takes nobody from its queue; SendAll waits no longer either.  An invalid connection when it
// fails, and why.
struct MonitorConnectFailure {
  enum Kind { kNotRunning, kLeftBehind, kBusy, kOther } kind = kOther;
  std::string text;  // the system's words for it
};
MonitorConnection ConnectMonitor(const std::string& endpoint, int timeoutMs, MonitorConnectFailure* why);

// The door's side: listens on its node's endpoint and takes the connections with their peers.
class MonitorListener {
 public:
  MonitorListener();
  ~MonitorListener();
  MonitorListener(const MonitorListener&) = delete;
  MonitorListener& operator=(const MonitorListener&) = delete;

  // Listens at the name (MonitorEndpointName).  POSIX: a socket file left by a door that is
  // gone is replaced; a live door's socket, or a file that is no socket, is left alone.  The
  // file is born mode 0600, or 0660 and the group's with a group's name; nothing at the name
  // is ever changed after it is made.  Windows: the pipe's first instance, open only to the
  // door's user, the administrators and the group.  The error says why not.
  bool Listen(const std::string& name, const std::string& group, std::string* error);
  bool Listening() const;
  size_t Waits(WaitEntry* entries, size_t room) const;  // a connection waits to be taken
  bool Owns(WaitHandle handle) const;

  enum class Taken { kNone, kConnection, kDropped };
  // One waiting connection with its peer; kDropped when one came whose peer cannot be named
  // (it is closed) or the call was interrupted, kNone when none waits.
  Taken Accept(MonitorConnection& connection, MonitorPeer& peer);
  // Stops listening; the socket file goes, if it still is the door's own.
  void Close();

  // Tests only (POSIX): runs when a grouped socket is bound in its private directory (the path
  // given), before it takes its name.
  std::function<void(const std::string&)> beforeNaming;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace lnr
