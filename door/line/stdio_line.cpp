#include "door/line/stdio_line.h"

#include <unistd.h>

#include <cerrno>

#include "door/line/serial_speed.h"

namespace lnr {

StdioLine::StdioLine(bool extended, int inFd, int outFd) : FdLine(inFd, outFd), extended_(extended) {}

StdioLine::~StdioLine() { Close(); }

std::string StdioLine::Select() {
  std::string id = extended_ ? "Standard I/O line (left as the BBS set it)" : "Standard I/O line";
  if (isatty(inFd_)) {
    if (const char* name = ttyname(inFd_)) id += std::string(" on ") + name;
  }
  return id;
}

bool StdioLine::Open(int) {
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
  termios t{};
  if (tcgetattr(inFd_, &t) != 0) return;
  speed_t s = SpeedCode(NearestStandardSpeed(bps));
  cfsetispeed(&t, s);
  cfsetospeed(&t, s);
  tcsetattr(inFd_, TCSANOW, &t);
}

void StdioLine::Drain() {
  Flush();
  if (!HungUp() && isatty(outFd_)) {
    while (tcdrain(outFd_) != 0 && errno == EINTR) {
    }
  }
}

void StdioLine::Close() {
  if (extended_) return;  // the BBS keeps the line as it was
  if (rawSet_) {
    tcsetattr(inFd_, TCSADRAIN, &saved_);
    rawSet_ = false;
  }
}

}  // namespace lnr
