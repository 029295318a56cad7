#include "door/line/serial_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "door/line/serial_speed.h"
#include "door/platform/unique_fd.h"

namespace lnr {

std::string SerialDevicePath(SerialFamily family, int comPort) {
  if (comPort < 1) return {};
  const char* stem = family == SerialFamily::DigiBoard ? "/dev/ttyD" : "/dev/ttyS";
  return stem + std::to_string(comPort - 1);
}

SerialLine::SerialLine(SerialFamily family, std::string device, int handle)
    : FdLine(-1, -1), family_(family), device_(std::move(device)), handle_(handle) {}

SerialLine::~SerialLine() { Close(); }

std::string SerialLine::Description() {
  return family_ == SerialFamily::DigiBoard ? "Multiport serial board" : "Serial port";
}

bool SerialLine::Open(int port) {
  if (inFd_ >= 0) return false;  // already open
  int fd = -1;
  UniqueFd opened;  // a device opened here, closed again unless the line takes it
  if (handle_ >= 0) {
    path_ = "handle " + std::to_string(handle_);
    // Shared with the BBS, so its flags stay as they are (input is read only after poll()).
    if (tcgetattr(handle_, &saved_) != 0) return false;  // not a terminal: left alone
    fd = handle_;
  } else {
    path_ = device_.empty() ? SerialDevicePath(family_, port) : device_;
    if (path_.empty()) return false;
    opened.Reset(::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    fd = opened.Get();
    if (fd < 0) return false;
    if (tcgetattr(fd, &saved_) != 0) return false;
  }
  termios t = saved_;
  cfmakeraw(&t);  // 8 data bits, no parity, no processing
  t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS | HUPCL);
  t.c_cflag |= CS8 | CREAD | CLOCAL;  // carrier is watched through DCD, not by the driver
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &t) != 0) return false;
  int status = 0;
  modemLines_ = ioctl(fd, TIOCMGET, &status) == 0;
  if (modemLines_) {
    int dtrRts = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &dtrRts);
  }
  if (fd != handle_) tcflush(fd, TCIOFLUSH);  // the BBS's descriptor keeps what is under way
  (void)opened.Release();                     // the line's now: Close() lets it go
  inFd_ = outFd_ = fd;
  hungUp_ = false;
  return true;
}

void SerialLine::SetSpeed(int32_t bps) {
  if (inFd_ < 0) return;
  SetTerminalSpeed(inFd_, bps);
}

bool SerialLine::ModemCarrier() {
  if (!modemLines_ || inFd_ < 0) return true;  // a pty: its hang-up is the carrier loss
  int status = 0;
  if (ioctl(inFd_, TIOCMGET, &status) != 0) return false;
  return (status & TIOCM_CD) != 0;
}

void SerialLine::Drain() {
  Flush();
  if (inFd_ >= 0 && !HungUp()) {
    while (tcdrain(inFd_) != 0 && errno == EINTR) {
    }
  }
}

void SerialLine::Close() {
  if (inFd_ < 0) return;
  termios back = saved_;
  back.c_cflag &= ~static_cast<tcflag_t>(HUPCL);  // closing must not drop DTR
  tcsetattr(inFd_, TCSADRAIN, &back);
  ::close(inFd_);
  inFd_ = outFd_ = -1;
}

}  // namespace lnr
