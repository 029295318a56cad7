/*
 * Opens a serial port by device path or takes over a handle, then leaves reading, writing and
 * hang-up handling to StreamLine. The port object lives in io_, which marks the line as open and
 * is let go by Close.
 */
#include "door/line/serial_line.h"

#include "door/line/serial_speed.h"
#include "door/platform/serial.h"

namespace lnr {

std::string SerialDevicePath(SerialFamily family, int comPort) {
  return SerialPortPath(family == SerialFamily::DigiBoard, comPort);
}

SerialLine::SerialLine(SerialFamily family, std::string device, int handle)
    : family_(family), device_(std::move(device)), handle_(handle) {}

SerialLine::~SerialLine() { Close(); }

std::string SerialLine::Description() {
  return family_ == SerialFamily::DigiBoard ? "Multiport serial board" : "Serial port";
}

// The serial port's own calls (none for a transport a test set).
SerialIo* SerialLine::Serial() const { return dynamic_cast<SerialIo*>(io_.get()); }

bool SerialLine::Open(int port) {
  if (io_) return false;  // already open
  std::unique_ptr<SerialIo> serial;
  if (handle_ >= 0) {
    path_ = "handle " + std::to_string(handle_);
    serial = TakeSerialHandle(handle_);  // no terminal: left alone
  } else {
    path_ = device_.empty() ? SerialDevicePath(family_, port) : device_;
    // COM 0 has no path, so it fails here before any device is touched.
    if (path_.empty()) return false;
    serial = OpenSerialPort(path_);
  }
  if (!serial) return false;
  io_ = std::move(serial);
  hungUp_ = false;
  return true;
}

void SerialLine::SetSpeed(int32_t bps) {
  // Does nothing until Open has succeeded, so the speed must be set afterwards.
  if (SerialIo* s = Serial()) s->SetSpeed(NearestStandardSpeed(bps));
}

bool SerialLine::ModemCarrier() {
  SerialIo* s = Serial();
  // Without a serial port behind io_ there is no carrier signal to ask, so carrier counts as
  // present.
  return !s || s->Carrier();
}

void SerialLine::Drain() {
  Flush();
  // Flush may itself have found the caller gone, so the hang-up is checked again before waiting on
  // the port.
  if (SerialIo* s = Serial(); s && !HungUp()) s->Drain();
}

void SerialLine::Close() { io_.reset(); }

}  // namespace lnr
