// The monitor on a Unix socket file in the game directory; the peer is named by SO_PEERCRED.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "door/platform/monitor_endpoint.h"
#include "door/platform/unique_fd.h"

namespace lnr {

namespace {

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  addr = sockaddr_un{};
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

// A socket file with a door behind it answers a connect; one left by a killed door refuses.
// The connect never waits: a door that takes nobody from its queue (a full queue says EAGAIN)
// is alive too.
bool SocketAlive(const sockaddr_un& addr) {
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return false;
  return connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 || errno == EAGAIN;
}

bool UserInGroup(uint32_t uid, uint32_t gid) {
  const passwd* pw = getpwuid(uid);
  if (!pw) return false;
  if (pw->pw_gid == gid) return true;
  const group* gr = getgrgid(gid);
  if (!gr) return false;
  for (char** m = gr->gr_mem; m && *m; ++m)
    if (std::strcmp(*m, pw->pw_name) == 0) return true;
  return false;
}

}  // namespace

// Connections.

struct MonitorConnection::State {
  UniqueFd fd;
};

MonitorConnection::MonitorConnection() = default;
MonitorConnection::MonitorConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}
MonitorConnection::MonitorConnection(MonitorConnection&&) noexcept = default;
MonitorConnection& MonitorConnection::operator=(MonitorConnection&&) noexcept = default;
MonitorConnection::~MonitorConnection() = default;

MonitorConnection MonitorConnection::FromNative(intptr_t native) {
  const int fd = static_cast<int>(native);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  auto state = std::make_unique<State>();
  state->fd.Reset(fd);
  return MonitorConnection(std::move(state));
}

bool MonitorConnection::Valid() const { return state_ && state_->fd.Valid(); }

ptrdiff_t MonitorConnection::Send(std::string_view bytes) {
  if (!Valid()) return -1;
  ssize_t n = send(state_->fd.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) n = 0;
  return n;
}

bool MonitorConnection::SendAll(std::string_view bytes) {
  if (!Valid()) return false;
  size_t at = 0;
  while (at < bytes.size()) {
    // The socket waits for room at most its send timeout (SO_SNDTIMEO, set at the connect).
    ssize_t n = send(state_->fd.Get(), bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

ptrdiff_t MonitorConnection::Receive(char* buf, size_t n) {
  if (!Valid()) return 0;
  ssize_t got;
  do {
    got = read(state_->fd.Get(), buf, n);
  } while (got < 0 && errno == EINTR);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kNothingYet;
  return got < 0 ? 0 : got;
}

void MonitorConnection::StopReading() {
  if (Valid()) shutdown(state_->fd.Get(), SHUT_RD);
}

size_t MonitorConnection::Waits(WaitEntry* entries, size_t room, bool read, bool write) const {
  if (!Valid() || room == 0) return 0;
  // Waited on with neither too: a hang-up still shows.
  entries[0] = {state_->fd.Get(), static_cast<uint8_t>((read ? kWaitInput : 0) | (write ? kWaitOutput : 0)), 0};
  return 1;
}

bool MonitorConnection::Owns(WaitHandle handle) const { return Valid() && handle == state_->fd.Get(); }

bool MonitorConnection::WaitWritable(int timeoutMs) {
  if (!Valid()) return false;
  pollfd w{state_->fd.Get(), POLLOUT, 0};
  return poll(&w, 1, timeoutMs) > 0;
}

void MonitorConnection::Close() {
  if (state_) state_->fd.Reset();
}

MonitorConnection ConnectMonitor(const std::string& endpoint, int timeoutMs, MonitorConnectFailure* why) {
  auto fail = [why](int error) {
    if (why) {
      why->kind = error == ENOENT         ? MonitorConnectFailure::kNotRunning
                  : error == ECONNREFUSED ? MonitorConnectFailure::kLeftBehind
                  : error == ETIMEDOUT    ? MonitorConnectFailure::kBusy
                                          : MonitorConnectFailure::kOther;
      why->text = std::strerror(error);
    }
    return MonitorConnection();
  };
  sockaddr_un addr{};
  if (!FillAddress(endpoint, addr)) return fail(ENAMETOOLONG);
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return fail(errno);
  // A door that takes nobody from its full queue makes a connect wait; the send timeout bounds
  // that wait (and every send after it: a door that stops reading cannot hold the monitor).
  timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    const int saved = errno;
    return fail(saved == EAGAIN || saved == EINPROGRESS ? ETIMEDOUT : saved);
  }
  auto state = std::make_unique<MonitorConnection::State>();
  state->fd = std::move(fd);
  return MonitorConnection(std::move(state));
}

// The listener.

struct MonitorListener::State {
  UniqueFd fd;
  std::string path;
  dev_t dev = 0;
  ino_t ino = 0;
  PeerPolicy policy;
};

MonitorListener::MonitorListener() : state_(std::make_unique<State>()) {
  state_->policy.ownUid = geteuid();
  state_->policy.inGroup = UserInGroup;
}

MonitorListener::~MonitorListener() = default;

namespace {

// The socket file is born with its final mode, and a grouped one gets its group while it is
// still in a private directory (0700, the door's user's): nobody can reach it, swap it or put a
// link in its place before it takes its name, and nothing at the name is changed after.  The
// name is taken with link(), which never replaces or follows what is there.  Without a group
// the socket is simply bound at its name, born 0600.
bool BindNamed(int fd, const std::string& path, gid_t gid, struct stat& st,
               const std::function<void(const std::string&)>& beforeNaming, std::string* why) {
  auto bindAt = [fd, &st](const std::string& at, mode_t mask) {
    sockaddr_un addr;
    if (!FillAddress(at, addr)) {
      errno = ENAMETOOLONG;
      return false;
    }
    const mode_t oldMask = umask(mask);
    bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    int saved = errno;
    umask(oldMask);
    if (bound && (listen(fd, 8) != 0 || lstat(at.c_str(), &st) != 0)) {
      saved = errno;
      unlink(at.c_str());
      bound = false;
    }
    errno = saved;
    return bound;
  };
  if (gid == static_cast<gid_t>(-1)) {
    if (bindAt(path, 0177)) return true;
    *why = "cannot listen on " + path + ": " + std::strerror(errno);
    return false;
  }
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string privateDir = folder + "." + base + ".XXXXXX";
  if (!mkdtemp(privateDir.data())) {
    *why = "cannot make a private directory beside " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::string bound = privateDir + "/s";
  bool ok = bindAt(bound, 0117);
  if (!ok) *why = "cannot listen on " + bound + ": " + std::strerror(errno);
  if (ok && fchownat(AT_FDCWD, bound.c_str(), static_cast<uid_t>(-1), gid, AT_SYMLINK_NOFOLLOW) != 0) {
    *why = "cannot give " + path + " to its group: " + std::strerror(errno);
    ok = false;
  }
  if (ok && beforeNaming) beforeNaming(bound);
  if (ok && link(bound.c_str(), path.c_str()) != 0) {
    *why = errno == EEXIST ? path + " was taken while the socket was made; left alone"
                           : "cannot name the socket " + path + ": " + std::strerror(errno);
    ok = false;
  }
  unlink(bound.c_str());
  rmdir(privateDir.c_str());
  return ok;
}

}  // namespace

bool MonitorListener::Listen(const std::string& path, const std::string& groupName, std::string* error) {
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
  if (lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) return fail(path + " is there and is no socket; left alone");
    if (SocketAlive(addr)) return fail("another door serves " + path);
    if (unlink(path.c_str()) != 0) return fail("cannot replace the stale " + path + ": " + std::strerror(errno));
  }
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.Valid()) return fail(std::string("socket: ") + std::strerror(errno));
  std::string why;
  if (!BindNamed(fd.Get(), path, gid.value_or(static_cast<gid_t>(-1)), st, beforeNaming, &why)) return fail(why);
  state_->fd = std::move(fd);
  state_->path = path;
  state_->dev = st.st_dev;
  state_->ino = st.st_ino;
  state_->policy.group = gid;
  return true;
}

bool MonitorListener::Listening() const { return state_->fd.Valid(); }

size_t MonitorListener::Waits(WaitEntry* entries, size_t room) const {
  if (!Listening() || room == 0) return 0;
  entries[0] = {state_->fd.Get(), kWaitInput, 0};
  return 1;
}

bool MonitorListener::Owns(WaitHandle handle) const { return Listening() && handle == state_->fd.Get(); }

MonitorListener::Taken MonitorListener::Accept(MonitorConnection& connection, MonitorPeer& peer) {
  if (!Listening()) return Taken::kNone;
  UniqueFd fd(accept4(state_->fd.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (!fd.Valid()) return errno == EINTR ? Taken::kDropped : Taken::kNone;
  ucred cred{};
  socklen_t len = sizeof cred;
  // A peer that cannot be named is no one's: its descriptor goes with this call.
  if (getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return Taken::kDropped;
  const PeerCredentials credentials{static_cast<uint32_t>(cred.pid), cred.uid, cred.gid};
  peer.pid = credentials.pid;
  peer.user = std::to_string(credentials.uid);
  peer.allowed = PeerAllowed(credentials, state_->policy);
  auto state = std::make_unique<MonitorConnection::State>();
  state->fd = std::move(fd);
  connection = MonitorConnection(std::move(state));
  return Taken::kConnection;
}

void MonitorListener::Close() {
  if (!Listening()) return;
  state_->fd.Reset();
  // Only our own socket file goes: another door may have taken the name since.
  struct stat st {};
  if (lstat(state_->path.c_str(), &st) == 0 && st.st_dev == state_->dev && st.st_ino == state_->ino)
    unlink(state_->path.c_str());
}

}  // namespace lnr
