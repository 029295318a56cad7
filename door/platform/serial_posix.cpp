#include "door/platform/serial.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "door/platform/fd_io_posix.h"

namespace lnr {

namespace {

// Closing restores the device's settings but leaves DTR up, so the door never hangs up the
// call.
class TermiosSerial final : public SerialIo {
 public:
  TermiosSerial(int fd, const termios& saved, bool modemLines)
      : fd_(fd, fd, UniqueFd(fd)), saved_(saved), modemLines_(modemLines) {}
  ~TermiosSerial() override {
    termios back = saved_;
    back.c_cflag &= ~static_cast<tcflag_t>(HUPCL);  // closing must not drop DTR
    tcsetattr(fd_.In(), TCSADRAIN, &back);
  }

  IoResult Read(char* buf, size_t len) override { return fd_.Read(buf, len); }
  IoResult Write(const char* data, size_t len) override { return fd_.Write(data, len); }
  IoStatus WaitWritable(int timeoutMs) override { return fd_.WaitWritable(timeoutMs); }
  bool PeerGone() override { return fd_.PeerGone(); }
  WaitHandle InputHandle() const override { return fd_.InputHandle(); }

  void SetSpeed(int32_t standardBps) override { SetTerminalSpeed(fd_.In(), standardBps); }
  bool Carrier() override {
    if (!modemLines_) return true;
    int status = 0;
    if (ioctl(fd_.In(), TIOCMGET, &status) != 0) return false;
    return (status & TIOCM_CD) != 0;
  }
  void Drain() override {
    while (tcdrain(fd_.In()) != 0 && errno == EINTR) {
    }
  }

 private:
  FdIo fd_;
  termios saved_;
  bool modemLines_;  // TIOCMGET works: DCD is the carrier
};

// 8N1 raw, DTR and RTS up.  False when the descriptor is no terminal or refuses the settings.
bool SetUp(int fd, termios& saved, bool& modemLines) {
  if (tcgetattr(fd, &saved) != 0) return false;
  termios t = saved;
  cfmakeraw(&t);  // 8 data bits, no parity, no processing
  t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS | HUPCL);
  t.c_cflag |= CS8 | CREAD | CLOCAL;  // carrier is watched through DCD, not by the driver
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &t) != 0) return false;
  int status = 0;
  modemLines = ioctl(fd, TIOCMGET, &status) == 0;
  if (modemLines) {
    int dtrRts = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &dtrRts);
  }
  return true;
}

}  // namespace

std::string SerialPortPath(bool multiport, int comPort) {
  if (comPort < 1) return {};
  const char* stem = multiport ? "/dev/ttyD" : "/dev/ttyS";
  return stem + std::to_string(comPort - 1);
}

bool IsTerminalHandle(int handle) { return handle >= 0 && isatty(handle) == 1; }

std::unique_ptr<SerialIo> OpenSerialPort(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  termios saved{};
  bool modemLines = false;
  if (!fd.Valid() || !SetUp(fd.Get(), saved, modemLines)) return nullptr;
  tcflush(fd.Get(), TCIOFLUSH);
  return std::make_unique<TermiosSerial>(fd.Release(), saved, modemLines);
}

std::unique_ptr<SerialIo> TakeSerialHandle(int handle) {
  // Shared with the BBS, so its flags stay as they are (input is read only after poll()), and
  // what is under way stays too.
  termios saved{};
  bool modemLines = false;
  if (handle < 0 || !SetUp(handle, saved, modemLines)) return nullptr;
  return std::make_unique<TermiosSerial>(handle, saved, modemLines);
}

}  // namespace lnr
