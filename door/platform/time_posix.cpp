/*
 * Converts through localtime_r, whose null result on failure becomes false.
 */
#include "door/platform/time.h"

#include <time.h>

namespace lnr {

bool LocalTime(std::time_t t, std::tm& out) { return ::localtime_r(&t, &out) != nullptr; }

}  // namespace lnr
