/*
 * Fits any requested rate to a fixed table.
 */
#include "door/line/serial_speed.h"

#include <array>
#include <cstdlib>

namespace lnr {

namespace {
constexpr std::array<int32_t, 10> kSpeeds{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
}  // namespace

int32_t NearestStandardSpeed(int32_t bps) {
  if (bps < 300) bps = 300;
  if (bps > 115200) bps = 115200;
  int32_t best = kSpeeds[0];
  for (int32_t s : kSpeeds) {
    // The table ascends, so <= settles ties upward: 1800 is 600 from both 1200 and 2400 and gives
    // 2400.
    if (std::abs(s - bps) <= std::abs(best - bps)) best = s;
  }
  return best;
}

}  // namespace lnr
