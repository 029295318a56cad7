#include "door/sysop_log.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "door/clock.h"
#include "door/door_config.h"

namespace lnr {

namespace {

std::string endReason;
bool endLogged = false;
bool active = false;
bool syslogOn = true;
bool syslogOpen = false;

std::string OneLine(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return s;
}

std::string Stamp() {
  DateTime t = DoorClock().Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

int SyslogPriority(LogLevel level) {
  switch (level) {
    case LogLevel::Error: return LOG_ERR;
    case LogLevel::Notice: return LOG_NOTICE;
    case LogLevel::Info: break;
  }
  return LOG_INFO;
}

}  // namespace

std::string SysopLogPath() {
  const DoorConfig& c = Config();
  if (!c.LogFileName.empty()) return c.LogFileName;
  return "LNROLL" + std::to_string(c.NodeNumber == 0 ? 1 : c.NodeNumber) + ".LOG";
}

std::string SysopLogLine(std::string_view stamp, int node, long pid, std::string_view text) {
  return std::string(stamp) + " node " + std::to_string(node) + " [" + std::to_string(pid) + "] " + OneLine(text);
}

void StartSysopLog() { active = true; }

void LogEvent(LogLevel level, std::string_view text) {
  if (!active) return;
  const int node = Config().NodeNumber == 0 ? 1 : Config().NodeNumber;
  const std::string line = SysopLogLine(Stamp(), node, static_cast<long>(getpid()), text) + "\n";
  // One write() on an O_APPEND descriptor: nodes sharing a file never split each other's lines.
  // Non-blocking: a FIFO in the log's place with nobody reading it must not hold the door.
  // Links are followed to an existing log; a link that leads nowhere is not created through
  // (the rule of every file the door writes).
  const std::string path = SysopLogPath();
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT)
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd >= 0 && isatty(fd)) {  // a log file named after a terminal could be the caller's
    ::close(fd);
    fd = -1;
  }
  if (fd >= 0) {
    ssize_t ignored = ::write(fd, line.data(), line.size());
    (void)ignored;
    ::close(fd);
  }
  if (syslogOn) {
    if (!syslogOpen) {
      openlog("lnroll", LOG_PID, LOG_USER);
      syslogOpen = true;
    }
    syslog(SyslogPriority(level), "node %d: %s", node, OneLine(text).c_str());
  }
}

void NoteEndReason(std::string_view reason) {
  if (endReason.empty()) endReason = std::string(reason);
}

std::string EndReason() { return endReason; }

void LogEnd(int exitCode) {
  if (endLogged) return;
  endLogged = true;
  const std::string reason = endReason.empty() ? "normal end" : endReason;
  LogEvent(exitCode == 0 ? LogLevel::Info : LogLevel::Error,
           "end: " + reason + ", exit code " + std::to_string(exitCode));
}

void ResetSysopLog() {
  active = false;
  endReason.clear();
  endLogged = false;
}

void SetSyslogEnabled(bool on) { syslogOn = on; }

}  // namespace lnr
