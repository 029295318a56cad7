/*
 * Moves a line's bytes over descriptors and folds the system's results into a few statuses. Read
 * and PeerGone ask poll() without waiting, Write makes a single attempt, and WaitWritable is where
 * a caller waits after Again.
 */
#include "door/platform/fd_io_posix.h"

#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace lnr {

namespace {
struct SpeedEntry {
  int32_t bps;
  speed_t code;
};
constexpr std::array<SpeedEntry, 10> kSpeeds{{
    {300, B300},
    {600, B600},
    {1200, B1200},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
}};

// A rate missing from the table falls back to 9600: 14400 gives B9600.
speed_t SpeedCode(int32_t standardBps) {
  for (const auto& e : kSpeeds) {
    if (e.bps == standardBps) return e.code;
  }
  return B9600;
}

}  // namespace

void SetTerminalSpeed(int fd, int32_t standardBps) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  const speed_t s = SpeedCode(standardBps);
  cfsetispeed(&t, s);
  cfsetospeed(&t, s);
  tcsetattr(fd, TCSANOW, &t);
}

ssize_t SocketWrite(int fd, const void* buf, size_t len) { return ::send(fd, buf, len, MSG_DONTWAIT | MSG_NOSIGNAL); }

IoResult FdIo::Read(char* buf, size_t len) {
  pollfd p{in_, POLLIN, 0};
  int r = ::poll(&p, 1, 0);
  if (r < 0) return {errno == EINTR ? IoStatus::Interrupted : IoStatus::Gone};
  if (r == 0) return {IoStatus::Again};
  // Looked at before the hangup bits, as both can be set at once: bytes sent before a hangup are
  // still read, and Gone follows when none are left.
  if (p.revents & POLLIN) {
    ssize_t n = ::read(in_, buf, len);
    if (n > 0) return {IoStatus::Done, static_cast<size_t>(n)};
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return {IoStatus::Again};
    return {IoStatus::Gone};  // EOF, EIO and the rest
  }
  if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return {IoStatus::Gone};
  return {IoStatus::Again};
}

IoResult FdIo::Write(const char* data, size_t len) {
  // A short write is Done as well: of 100 bytes with 40 taken, the count is 40 and the rest is the
  // caller's to send.
  ssize_t n = write_ ? write_(out_, data, len) : ::write(out_, data, len);
  if (n > 0) return {IoStatus::Done, static_cast<size_t>(n)};
  if (n < 0 && errno == EINTR) return {IoStatus::Interrupted};
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {IoStatus::Again};
  return {IoStatus::Gone};  // EPIPE, EIO
}

IoStatus FdIo::WaitWritable(int timeoutMs) {
  pollfd p{out_, POLLOUT, 0};
  int r = ::poll(&p, 1, timeoutMs);
  // A timeout (r is 0) ends as Gone just as an error does.
  if (r > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL))) return IoStatus::Done;
  if (r < 0 && errno == EINTR) return IoStatus::Interrupted;
  return IoStatus::Gone;  // a line that no longer moves
}

bool FdIo::PeerGone() {
  // POLLRDHUP has to be asked for, while the other three bits are reported unasked.
  pollfd p{in_, POLLRDHUP, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL));
}

}  // namespace lnr
