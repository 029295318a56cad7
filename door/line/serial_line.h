// A serial device: 8N1 raw, a standard speed, carrier from DCD (door/platform/serial.h).
// Closing restores the device's settings but leaves DTR up, so the door never hangs up the
// call.
#pragma once

#include <string>

#include "door/line/stream_line.h"

namespace lnr {

class SerialIo;

enum class SerialFamily : uint8_t { Standard, DigiBoard };

// The device of COM n (/dev/ttyS(n-1), /dev/ttyD(n-1) on the multiport board; \\.\COMn on
// Windows).  Empty for COM 0.
std::string SerialDevicePath(SerialFamily family, int comPort);

class SerialLine final : public StreamLine {
 public:
  // `device` replaces the COM-port name when not empty (a board that names its ports itself);
  // `handle`, when not -1, is a handle the BBS already opened: used as it is, never reopened.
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
  SerialIo* Serial() const;

  SerialFamily family_;
  std::string device_;
  int handle_;
  std::string path_;
};

}  // namespace lnr
