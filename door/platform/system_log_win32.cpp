/*
 * Discards level and line, so callers need no platform check.
 */
#include "door/platform/system_log.h"

namespace lnr {

void SystemLog(SystemLogLevel, std::string_view) {}

}  // namespace lnr
