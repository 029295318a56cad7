// Line speeds: the standard rates a serial device can be set to.
#pragma once

#include <cstdint>

namespace lnr {

// Clamped to 300-115200, then the nearest standard rate (the higher one on a tie).
int32_t NearestStandardSpeed(int32_t bps);

}  // namespace lnr
