// A serial port as the caller's line: 8N1 raw at a standard speed, carrier from DCD, DTR up.
// termios on POSIX; a COM port (DCB, comm timeouts, modem status) on Windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "door/platform/line_io.h"

namespace lnr {

// The device of COM n (n >= 1): /dev/ttyS(n-1), or /dev/ttyD(n-1) on the multiport board;
// \\.\COMn on Windows, where a multiport board's driver names its ports as COM ports too.
std::string SerialPortPath(bool multiport, int comPort);

// True when handle is a terminal (POSIX) or a character device (Windows): what DOOR32.SYS's
// serial handle must be.
bool IsTerminalHandle(int handle);

class SerialIo : public LineIo {
 public:
  // One of 300 ... 115200.
  virtual void SetSpeed(int32_t standardBps) = 0;
  // DCD; true on a device without modem lines (a pty: its hang-up is the carrier loss).
  virtual bool Carrier() = 0;
  // Waits until what was written has left.
  virtual void Drain() = 0;
};

// Opens the device and sets it up; nullptr when it does not open or is no serial port.
std::unique_ptr<SerialIo> OpenSerialPort(const std::string& path);
// The board's own open handle, set up but never reopened; nullptr when it is no serial port
// (then left open and untouched).  Owned once taken.
std::unique_ptr<SerialIo> TakeSerialHandle(int handle);

}  // namespace lnr
