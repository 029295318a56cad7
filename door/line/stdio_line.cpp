#include "door/line/stdio_line.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "door/line/serial_speed.h"
#include "door/line/telnet_socket_line.h"

namespace lnr {

namespace {
ssize_t SocketWrite(int fd, const void* buf, size_t len) { return ::send(fd, buf, len, MSG_DONTWAIT | MSG_NOSIGNAL); }
}  // namespace

StdioLine::StdioLine(bool extended, int inFd, int outFd) : FdLine(inFd, outFd), extended_(extended), bbsOutFd_(outFd) {
  foldLineEnds_ = true;  // a board's relay passes the client's CR LF or CR NUL through
}

StdioLine::~StdioLine() { Close(); }

std::string StdioLine::Description() {
  std::string id = extended_ ? "Standard I/O line (left as the BBS set it)" : "Standard I/O line";
  if (isatty(inFd_)) {
    if (const char* name = ttyname(inFd_)) id += std::string(" on ") + name;
  }
  return id;
}

// O_NONBLOCK on the BBS's own descriptor would change it for the BBS too (the description is
// shared), so a pipe or terminal is opened again for the door alone; a socket takes a
// non-blocking send per call.  A regular file never blocks and is left as it is.
void StdioLine::UseNonBlockingOutput() {
  struct stat st {};
  if (ownOutFd_ >= 0 || bbsOutFd_ < 0 || fstat(bbsOutFd_, &st) != 0) return;
  if (S_ISSOCK(st.st_mode)) {
    sys_.Write = SocketWrite;
    SendSmallWritesAtOnce(bbsOutFd_);  // a caller's TCP connection on stdin/stdout (inetd style)
    return;
  }
  if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) return;
  const std::string path = "/proc/self/fd/" + std::to_string(bbsOutFd_);
  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;  // writes then block as plain stdout does
  ownOutFd_ = fd;
  outFd_ = fd;
}

bool StdioLine::Open(int) {
  UseNonBlockingOutput();
  if (!isatty(inFd_)) return true;  // a pipe or a socket: nothing to set up
  if (extended_) {
    tcflush(inFd_, TCIFLUSH);  // only the type-ahead is dropped; the BBS's output stays
    return true;
  }
  if (tcgetattr(inFd_, &saved_) != 0) return true;
  termios raw = saved_;
  cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(inFd_, TCSADRAIN, &raw) == 0) rawSet_ = true;  // type-ahead is kept
  return true;
}

void StdioLine::SetSpeed(int32_t bps) {
  if (extended_ || !rawSet_) return;
  SetTerminalSpeed(inFd_, bps);
}

void StdioLine::Drain() {
  Flush();
  if (!HungUp() && isatty(outFd_)) {
    while (tcdrain(outFd_) != 0 && errno == EINTR) {
    }
  }
}

void StdioLine::Close() {
  if (ownOutFd_ >= 0) {
    Flush();
    ::close(ownOutFd_);
    ownOutFd_ = -1;
    outFd_ = bbsOutFd_;
  }
  if (extended_) return;  // the BBS keeps the line as it was
  if (rawSet_) {
    tcsetattr(inFd_, TCSADRAIN, &saved_);
    rawSet_ = false;
  }
}

}  // namespace lnr
