/*
 * Sends one line to syslog, opening the log on the first call.
 */
#include "door/platform/system_log.h"

#include <syslog.h>

#include <string>

namespace lnr {

void SystemLog(SystemLogLevel level, std::string_view line) {
  static bool open = false;
  if (!open) {
    openlog("lnroll", LOG_PID, LOG_USER);
    open = true;
  }
  int priority = LOG_INFO;
  if (level == SystemLogLevel::Error) priority = LOG_ERR;
  if (level == SystemLogLevel::Notice) priority = LOG_NOTICE;
  // The fixed "%s" keeps percent signs in the line from being read as formats.
  syslog(priority, "%s", std::string(line).c_str());
}

}  // namespace lnr
