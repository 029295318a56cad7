// A serial device through termios: 8N1 raw, a standard speed, carrier from DCD.  Closing
// restores the device's settings but leaves DTR up, so the door never hangs up the call.
#pragma once

#include <termios.h>

#include <string>

#include "door/line/fd_line.h"

namespace lnr {

enum class SerialFamily : uint8_t { Standard, DigiBoard };

// The device of COM n: /dev/ttyS(n-1), or /dev/ttyD(n-1) on the multiport board.  Empty for
// COM 0.
std::string SerialDevicePath(SerialFamily family, int comPort);

class SerialLine final : public FdLine {
 public:
  // `device` replaces the COM-port name when not empty (a board that names its ports itself);
  // `handle`, when not -1, is a descriptor the BBS already opened: used as it is, never reopened.
  explicit SerialLine(SerialFamily family, std::string device = {}, int handle = -1);
  ~SerialLine() override;

  std::string Description() override;
  bool Open(int port) override;
  void SetSpeed(int32_t bps) override;
  void Drain() override;
  void Close() override;

  const std::string& DevicePath() const { return path_; }

 protected:
  bool ModemCarrier() override;

 private:
  SerialFamily family_;
  std::string device_;
  int handle_;
  std::string path_;
  termios saved_{};
  bool modemLines_ = false;  // TIOCMGET works: DCD is the carrier
};

}  // namespace lnr
