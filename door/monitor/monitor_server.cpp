/*
 * Serves a node's console to monitor programs over a Unix socket and passes their keystrokes back
 * to the door. Polled accepts connections, flushes queued output and reads messages, which Handle
 * acts on; the first must be a Hello, which settles the peer's mode. Present sends screen changes
 * measured from shared_, the one screen that peers marked inStep hold. A failed or finished peer
 * gets its fd set to -1 and stays in peers_ for Sweep to remove, so references held in loops
 * remain valid. The functions at the end tie one process-wide server to the door's keyboard and
 * presenter.
 */
#include "door/monitor/monitor_server.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/keyboard.h"
#include "door/supervision.h"
#include "door/sysop_log.h"

namespace lnr {

using namespace monitor;

namespace {

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  addr = sockaddr_un{};
  addr.sun_family = AF_UNIX;
  // The path must leave room for the terminating zero, which the cleared struct supplies.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

// A socket file with a door behind it answers a connect; one left by a killed door refuses.
bool SocketAlive(const sockaddr_un& addr) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool alive = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 || errno == EAGAIN;
  close(fd);
  return alive;
}

bool UserInGroup(uid_t uid, gid_t gid) {
  const passwd* pw = getpwuid(uid);
  if (!pw) return false;
  // The primary group is checked apart because a group's member list normally names only the users
  // added to it.
  if (pw->pw_gid == gid) return true;
  const group* gr = getgrgid(gid);
  if (!gr) return false;
  for (char** m = gr->gr_mem; m && *m; ++m)
    if (std::strcmp(*m, pw->pw_name) == 0) return true;
  return false;
}

}  // namespace

std::string MonitorSocketName(int node) { return "LNROLL" + std::to_string(node) + ".MON"; }

// A peer's credentials carry a single group id, so a member whose current group is another is
// found through inGroup. With no group set, just the door's own user and root pass.
bool PeerAllowed(const PeerCredentials& peer, const PeerPolicy& policy) {
  if (peer.uid == policy.ownUid || peer.uid == 0) return true;
  if (!policy.group) return false;
  if (peer.gid == *policy.group) return true;
  return policy.inGroup && policy.inGroup(peer.uid, *policy.group);
}

MonitorServer::MonitorServer(InfoSource info, NowMs now) : info_(std::move(info)), now_(std::move(now)) {
  policy.ownUid = geteuid();
  policy.inGroup = UserInGroup;
}

MonitorServer::~MonitorServer() {
  for (Peer& p : peers_)
    if (p.fd >= 0) close(p.fd);
  if (listenFd_ >= 0) close(listenFd_);
}

// Checks come before changes: the name and group are resolved before the file system is touched.
// The members are set at the very end, so a failed call leaves the server as it was, and each
// failure after bind removes the new socket file.
bool MonitorServer::Listen(const std::string& path, const std::string& groupName, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return fail("socket name too long: " + path);
  std::optional<gid_t> gid;
  if (!groupName.empty()) {
    const group* gr = getgrnam(groupName.c_str());
    if (!gr) return fail("no group named " + groupName);
    gid = gr->gr_gid;
  }
  struct stat st {};
  // lstat does not follow links, so a symbolic link counts as no socket and is left alone.
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return fail(path + " is there and is no socket; left alone");
    if (SocketAlive(addr)) return fail("another door serves " + path);
    if (unlink(path.c_str()) != 0) return fail("cannot replace the stale " + path + ": " + std::strerror(errno));
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(std::string("socket: ") + std::strerror(errno));
  // The file is born 0600: nobody else gets a moment to connect before the mode is set.
  mode_t oldMask = umask(0177);
  int bound = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  int bindErrno = errno;
  umask(oldMask);
  if (bound != 0) {
    close(fd);
    return fail("bind " + path + ": " + std::strerror(bindErrno));
  }
  if (gid) {
    // The group changes before the mode widens, so 0660 never applies to the wrong group; -1
    // leaves the owner as it is. The error text is taken before unlink and close can overwrite
    // errno.
    if (chown(path.c_str(), static_cast<uid_t>(-1), *gid) != 0 || chmod(path.c_str(), 0660) != 0) {
      std::string why = std::strerror(errno);
      unlink(path.c_str());
      close(fd);
      return fail("cannot give " + path + " to group " + groupName + ": " + why);
    }
  }
  if (listen(fd, 8) != 0 || stat(path.c_str(), &st) != 0) {
    std::string why = std::strerror(errno);
    unlink(path.c_str());
    close(fd);
    return fail("listen " + path + ": " + why);
  }
  listenFd_ = fd;
  path_ = path;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  policy.group = gid;
  return true;
}

// Takes over fd: it ends up in peers_ or is closed here. A refusal is sent without waiting, and a
// peer that cannot take it just sees the connection close.
void MonitorServer::Adopt(int fd, const PeerCredentials& peer) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  if (!PeerAllowed(peer, policy)) {
    LogEvent(LogLevel::Notice,
             "monitor: refused user " + std::to_string(peer.uid) + " (pid " + std::to_string(peer.pid) + ")");
    std::string bytes = Encode(Refused{"not allowed: this node belongs to another user"});
    ssize_t ignored = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)ignored;
    close(fd);
    return;
  }
  if (peers_.size() >= maxPeers) {
    std::string bytes = Encode(Refused{"busy: too many monitors on this node"});
    ssize_t ignored = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)ignored;
    close(fd);
    return;
  }
  Peer p;
  p.fd = fd;
  peers_.push_back(std::move(p));
}

void MonitorServer::Accept() {
  for (;;) {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
      close(fd);  // a peer that cannot be named is no one's
      continue;
    }
    Adopt(fd, PeerCredentials{cred.pid, cred.uid, cred.gid});
  }
}

// With peers_ full the listener is left out, so new connections wait in the backlog. POLLOUT is
// asked for just where output is queued, since a writable socket would otherwise wake every poll.
size_t MonitorServer::PollFds(pollfd* fds, size_t room) const {
  size_t n = 0;
  if (listenFd_ >= 0 && n < room && peers_.size() < maxPeers) fds[n++] = {listenFd_, POLLIN, 0};
  for (const Peer& p : peers_) {
    if (n >= room) break;
    if (p.fd >= 0) fds[n++] = {p.fd, static_cast<short>(POLLIN | (p.pending.empty() ? 0 : POLLOUT)), 0};
  }
  return n;
}

void MonitorServer::Polled(const pollfd* fds, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (fds[i].revents == 0) continue;
    if (fds[i].fd == listenFd_) {
      // Accept may grow peers_, so it runs outside the loop that holds references into it.
      Accept();
      continue;
    }
    for (Peer& p : peers_) {
      if (p.fd != fds[i].fd) continue;
      if (fds[i].revents & POLLOUT) Flush(p);
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) ReadFrom(p);
      break;
    }
  }
  Sweep();
}

void MonitorServer::Service() {
  if (listenFd_ < 0 && peers_.empty()) return;
  pollfd fds[16];
  size_t n = PollFds(fds, std::size(fds));
  if (n == 0 || poll(fds, n, 0) <= 0) return;
  Polled(fds, n);
}

void MonitorServer::ReadFrom(Peer& p) {
  char buf[512];
  for (;;) {
    ssize_t n = read(p.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      Drop(p);
      return;
    }
    p.reader.Feed(std::string_view(buf, static_cast<size_t>(n)));
    // Messages are handled before Broken is asked, so those decoded ahead of a malformed one still
    // take effect. Handle can drop the peer through Send, hence the check of fd.
    while (auto message = p.reader.Next()) {
      Handle(p, *message);
      if (p.fd < 0) return;
    }
    if (p.reader.Broken()) {
      LogEvent(LogLevel::Notice, "monitor: dropped a monitor that sent a malformed message");
      Drop(p);
      return;
    }
  }
}

void MonitorServer::Handle(Peer& p, const Message& message) {
  if (const auto* hello = std::get_if<Hello>(&message)) {
    if (p.hello) return;
    p.hello = true;
    if (hello->version != kProtocolVersion) {
      Send(p, Encode(Refused{"protocol version " + std::to_string(hello->version) + " not spoken; this door speaks " +
                             std::to_string(kProtocolVersion)}));
      // Marked closing, not dropped, so that a refusal still queued can go out; Sweep drops the
      // peer once pending is empty.
      p.closing = true;
      return;
    }
    p.mode = hello->mode;
    NodeInfo info = info_ ? info_() : NodeInfo{};
    info.keysTaken = p.mode == HelloMode::Watch;
    // The peer already has hello and mode set, so Watchers counts it too: the first one attached
    // reads 1.
    if (p.mode != HelloMode::List) info.watchers = static_cast<uint8_t>(Watchers());
    Send(p, Encode(info));
    if (p.mode == HelloMode::List) {
      p.closing = true;
      return;
    }
    LogEvent(LogLevel::Info,
             std::string("monitor: a sysop attached") + (p.mode == HelloMode::ReadOnly ? " (read-only)" : ""));
    // With output still queued, or before the first Present, no screen is sent here and inStep is
    // not set; a later Present gives the whole screen.
    if (console_ && p.pending.empty()) {
      // The whole screen at once, so that an idle node shows without waiting for a change: the
      // screen the watchers in step hold (the next frame brings it up to date), or with none in
      // step the screen as it is.
      const bool othersInStep = std::any_of(peers_.begin(), peers_.end(),
                                            [&p](const Peer& q) { return &q != &p && q.fd >= 0 && q.inStep; });
      // shared_ may be replaced only while nobody relies on it: a watcher in step would get its
      // next change measured from a screen it does not hold.
      if (!othersInStep) {
        shared_ = console_->screen;
        sharedCursor_ = CursorOf(*console_);
      }
      Console held;
      held.screen = shared_;
      held.screen.cursorRow = sharedCursor_.row;
      held.screen.cursorCol = sharedCursor_.col;
      held.screen.cursorVisible = sharedCursor_.visible;
      held.cursorShape = sharedCursor_.shape;
      held.bells = sharedCursor_.bells;
      Send(p, *EncodeScreenChange(nullptr, sharedCursor_, held));
      p.inStep = true;
    }
    return;
  }
  if (!p.hello) {
    p.closing = true;  // a monitor says who it is first
    return;
  }
  if (const auto* keys = std::get_if<monitor::Keys>(&message)) {
    if (p.mode != HelloMode::Watch) return;
    const std::string& b = keys->bytes;
    for (size_t i = 0; i < b.size(); ++i) {
      uint8_t k = static_cast<uint8_t>(b[i]);
      // An extended key is two bytes, 0 and a scan code, and both are queued together: 0, 72 goes
      // in as a pair.
      if (k == 0) {
        if (i + 1 >= b.size()) break;  // a scan code split off its 0 is no key
        keys_.push_back(0);
        keys_.push_back(static_cast<uint8_t>(b[++i]));
      } else {
        keys_.push_back(k);
      }
    }
    // A flood of keys is cut, as a keyboard buffer would be.
    while (keys_.size() > 256) keys_.pop_front();
  }
}

// Once something is queued, later bytes must join the queue, or they would overtake it inside a
// message. If 3000 of 5000 bytes are accepted, the other 2000 wait in pending. A full socket
// counts as zero sent; other errors drop the peer. MSG_NOSIGNAL turns a closed connection into an
// error rather than SIGPIPE.
void MonitorServer::Send(Peer& p, const std::string& bytes) {
  if (p.fd < 0) return;
  if (!p.pending.empty()) {
    p.pending += bytes;
    return;
  }
  ssize_t n = send(p.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) n = 0;
  if (n < 0) {
    Drop(p);
    return;
  }
  if (static_cast<size_t>(n) < bytes.size()) {
    p.pending.assign(bytes, static_cast<size_t>(n));
    p.pendingSince = now_();
  }
}

void MonitorServer::Flush(Peer& p) {
  if (p.fd < 0 || p.pending.empty()) return;
  ssize_t n = send(p.fd, p.pending.data(), p.pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) n = 0;
  if (n < 0) {
    Drop(p);
    return;
  }
  // Progress restarts the timer, so stuckMs measures the time without a single byte taken, not the
  // age of the queue.
  if (n > 0) {
    p.pending.erase(0, static_cast<size_t>(n));
    p.pendingSince = now_();
  }
}

// Leaves the entry in place, because callers may be looping over peers_; a second call does
// nothing more.
void MonitorServer::Drop(Peer& p) {
  if (p.fd >= 0) close(p.fd);
  p.fd = -1;
}

void MonitorServer::Sweep() {
  for (Peer& p : peers_)
    if (p.closing && p.pending.empty()) Drop(p);
  std::erase_if(peers_, [](const Peer& p) { return p.fd < 0; });
}

size_t MonitorServer::Watchers() const {
  return static_cast<size_t>(std::count_if(peers_.begin(), peers_.end(), [](const Peer& p) {
    return p.fd >= 0 && p.hello && !p.closing && p.mode != HelloMode::List;
  }));
}

// Keeps the address of con, which must therefore outlive the server's use of it. A watcher with
// output still queued after Flush misses this frame and gets a whole screen once the queue is
// empty; one whose queue drained in time stays in step.
void MonitorServer::Present(const Console& con) {
  console_ = &con;
  if (peers_.empty()) return;
  const int64_t now = now_();
  // Encoded once each, when a watcher needs them: the change for the watchers in step, and the
  // whole screen for the ones that fell behind.
  std::optional<std::optional<std::string>> change;
  std::optional<std::string> whole;
  for (Peer& p : peers_) {
    if (p.fd < 0 || !p.hello || p.closing || p.mode == HelloMode::List) continue;
    if (!p.pending.empty()) {
      Flush(p);
      if (p.fd < 0) continue;
      if (!p.pending.empty()) {
        // Behind: this frame is skipped, and the next one it gets is the whole screen.
        p.inStep = false;
        if (now - p.pendingSince > stuckMs) {
          LogEvent(LogLevel::Notice, "monitor: dropped a monitor that stopped reading");
          Drop(p);
        }
        continue;
      }
    }
    if (p.inStep) {
      // The outer optional tells whether the change has been encoded yet; the inner one is empty
      // when nothing changed.
      if (!change) change = EncodeScreenChange(&shared_, sharedCursor_, con);
      if (*change) Send(p, **change);
    } else {
      if (!whole) whole = EncodeScreenChange(nullptr, sharedCursor_, con);
      Send(p, *whole);
      p.inStep = true;
    }
  }
  // Moved on after the loop, since each change in it is measured from the old screen.
  shared_ = con.screen;
  sharedCursor_ = CursorOf(con);
  Sweep();
}

void MonitorServer::Close(std::string_view reason) {
  const std::string end = Encode(End{std::string(reason)});
  for (Peer& p : peers_) {
    if (p.fd < 0) continue;
    if (p.hello && p.mode != HelloMode::List) {
      // The last frame and the end: a watcher that cannot take them now loses them, the door
      // does not wait.
      if (console_ && p.pending.empty()) {
        auto frame = EncodeScreenChange(p.inStep ? &shared_ : nullptr, sharedCursor_, *console_);
        if (frame) Send(p, *frame);
      }
      Send(p, end);
      if (p.fd >= 0 && !p.pending.empty()) {
        // A short grace for a watcher whose socket is merely full.
        pollfd w{p.fd, POLLOUT, 0};
        if (poll(&w, 1, 50) > 0) Flush(p);
      }
    }
    Drop(p);
  }
  peers_.clear();
  if (listenFd_ >= 0) {
    close(listenFd_);
    listenFd_ = -1;
    // Only our own socket file goes: another door may have taken the name since.
    struct stat st {};
    if (lstat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) unlink(path_.c_str());
  }
}


bool SysopKeyboards::KeyWaiting() {
  if (scanFrom_ == kInner) return true;
  if (scanFrom_ == kMonitor) return !monitor_.empty();
  return (inner_ && inner_->KeyWaiting()) || !monitor_.empty();
}

// Keeps two-byte keys whole across two sources. If a monitor sent 0, 72, the first call returns 0
// and notes kMonitor; the second returns 72 even if a local key has arrived in between. Otherwise
// the local keyboard goes first, and -1 means no key.
int SysopKeyboards::ReadKey() {
  // The scan code of an extended key comes from where its 0 came from.
  const bool scan = scanFrom_ != kNone;
  Source from = scanFrom_;
  scanFrom_ = kNone;
  if (!scan) from = inner_ && inner_->KeyWaiting() ? kInner : monitor_.empty() ? kNone : kMonitor;
  int k = -1;
  if (from == kInner) {
    k = inner_->ReadKey();
  } else if (from == kMonitor && !monitor_.empty()) {
    k = monitor_.front();
    monitor_.pop_front();
  }
  if (!scan && k == 0) scanFrom_ = from;
  return k;
}

// The process-wide monitor.

namespace {

std::unique_ptr<MonitorServer> doorMonitor;
std::string activity = "starting";
DateTime activitySince;
bool activityTimed = false;
int64_t lastServiceMs = 0;

std::unique_ptr<SysopKeyboards> keyboards;

// The sysop's terminal (when there is one) and the monitors see every paint.
class MonitorPresenter final : public ConsolePresenter {
 public:
  explicit MonitorPresenter(ConsolePresenter* inner) : inner_(inner) {}
  void Present(const Console& con) override {
    if (inner_) inner_->Present(con);
    if (!doorMonitor) return;
    // The animations do not pass the key wait's poll: a monitor is served here as well, a few
    // times a second at most.
    int64_t now = DoorClock().MonotonicMs();
    // At 100 ms apart, this makes at most ten rounds a second. Serving before Present lets a
    // watcher that has just said hello get this frame as well.
    if (now - lastServiceMs >= 100) {
      lastServiceMs = now;
      doorMonitor->Service();
    }
    doorMonitor->Present(con);
  }

 private:
  ConsolePresenter* inner_;
};
std::unique_ptr<MonitorPresenter> presenter;

NodeInfo DoorNodeInfo() {
  NodeInfo info;
  info.node = Config().NodeNumber;
  info.minutesLeft = MinutesLeft();
  if (!activityTimed) {
    activitySince = DoorClock().Now();
    activityTimed = true;
  }
  info.sinceHour = static_cast<uint8_t>(activitySince.hour);
  info.sinceMinute = static_cast<uint8_t>(activitySince.minute);
  info.sinceSecond = static_cast<uint8_t>(activitySince.second);
  info.watchers = doorMonitor ? static_cast<uint8_t>(doorMonitor->Watchers()) : 0;
  info.pid = static_cast<uint32_t>(getpid());
  info.caller = Caller().FirstName + " " + Caller().LastName;
  info.activity = activity;
  return info;
}

}  // namespace

// Puts a listening server behind the door's keyboard and presenter. A failure is logged and the
// door goes on without monitors; doorMonitor is set only after Listen succeeds, so a later call
// may try again.
void StartMonitorServer() {
  if (doorMonitor || !Config().MonitorOn) return;
  auto server = std::make_unique<MonitorServer>(DoorNodeInfo, [] { return DoorClock().MonotonicMs(); });
  const std::string path = MonitorSocketName(Config().NodeNumber);
  std::string error;
  if (!server->Listen(path, Config().MonitorGroup, &error)) {
    LogEvent(LogLevel::Notice, "monitor: off, " + error);
    return;
  }
  doorMonitor = std::move(server);
  LogEvent(LogLevel::Info, "monitor: listening on " + path);
  // A local session without a keyboard ends at once; everywhere else the monitors' keys join
  // the local keyboard's.
  if (!Session().LocalSession || DoorLocalKeyboard()) {
    keyboards = std::make_unique<SysopKeyboards>(DoorLocalKeyboard(), doorMonitor->Keys());
    SetLocalKeyboard(keyboards.get());
  }
  presenter = std::make_unique<MonitorPresenter>(LocalPresenter());
  SetLocalPresenter(presenter.get());
}

// The last screen goes out before the end message; resetting doorMonitor then makes
// MonitorPresenter pass paints to the terminal alone.
void StopMonitorServer() {
  if (!doorMonitor) return;
  doorMonitor->Present(LocalConsole());
  doorMonitor->Close(VisitEndText(EndReason()));
  doorMonitor.reset();
}

MonitorServer* DoorMonitor() { return doorMonitor.get(); }

void NoteActivity(std::string_view text) {
  // Repeating the current text keeps its start time, so the time shown is when the activity began.
  if (activityTimed && text == activity) return;
  activity = std::string(text.substr(0, kMaxText));
  activitySince = DoorClock().Now();
  activityTimed = true;
}

// An unlisted reason is quoted: "disk full" gives "the door ended: disk full", and an empty one
// counts as a normal end.
std::string VisitEndText(std::string_view reason) {
  struct Said {
    std::string_view reason, text;
  };
  static constexpr Said kSaid[] = {
      {"normal end", "the caller left the game"},
      {"eject", "the sysop ejected the caller"},
      {"hang-up", "the caller hung up"},
      {"time limit", "the caller's time ran out"},
      {"inactivity time-out", "the caller was idle too long"},
  };
  if (reason.empty()) reason = "normal end";
  for (const Said& s : kSaid)
    if (s.reason == reason) return std::string(s.text);
  return "the door ended: " + std::string(reason);
}

}  // namespace lnr
