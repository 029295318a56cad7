// Line speeds: the standard rates a serial device can be set to.
#pragma once

#include <termios.h>

#include <cstdint>

namespace lnr {

// Clamped to 300-115200, then the nearest standard rate (the higher one on a tie).
int32_t NearestStandardSpeed(int32_t bps);
// The termios code of a standard rate (B9600 for 9600).
speed_t SpeedCode(int32_t standardBps);
// Sets a terminal's input and output speed to the standard rate nearest bps; a descriptor that
// is no terminal is left alone.
void SetTerminalSpeed(int fd, int32_t bps);

}  // namespace lnr
