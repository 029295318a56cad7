/*
 * Rounds a requested rate to one in the table and gives a terminal that rate's termios code in
 * both directions, keeping its other settings.
 */
#include "door/line/serial_speed.h"

#include <array>
#include <cstdlib>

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
}  // namespace

int32_t NearestStandardSpeed(int32_t bps) {
  if (bps < 300) bps = 300;
  if (bps > 115200) bps = 115200;
  int32_t best = kSpeeds[0].bps;
  for (const auto& e : kSpeeds) {
    // The table ascends and the test accepts equality, so a tie moves up: 450 is 150 from both 300
    // and 600 and gives 600.
    if (std::abs(e.bps - bps) <= std::abs(best - bps)) best = e.bps;
  }
  return best;
}

speed_t SpeedCode(int32_t standardBps) {
  for (const auto& e : kSpeeds) {
    if (e.bps == standardBps) return e.code;
  }
  return B9600;
}

void SetTerminalSpeed(int fd, int32_t bps) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  const speed_t s = SpeedCode(NearestStandardSpeed(bps));
  cfsetispeed(&t, s);
  cfsetospeed(&t, s);
  tcsetattr(fd, TCSANOW, &t);
}

}  // namespace lnr
