#include "door/sysop_log.h"

#include <cerrno>
#include <cstdio>

#include "door/clock.h"
#include "door/door_config.h"
#include "door/platform/files.h"
#include "door/platform/process.h"
#include "door/platform/system_log.h"

namespace lnr {

namespace {

std::string endReason;
bool endLogged = false;
bool active = false;
bool syslogOn = true;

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

SystemLogLevel SyslogPriority(LogLevel level) {
  switch (level) {
    case LogLevel::Error: return SystemLogLevel::Error;
    case LogLevel::Notice: return SystemLogLevel::Notice;
    case LogLevel::Info: break;
  }
  return SystemLogLevel::Info;
}

}  // namespace

std::string SysopLogPath() {
  const DoorConfig& c = Config();
  if (!c.logFileName.empty()) return c.logFileName;
  return "LNROLL" + std::to_string(c.NodeNumber == 0 ? 1 : c.NodeNumber) + ".LOG";
}

std::string SysopLogLine(std::string_view stamp, int node, long pid, std::string_view text) {
  return std::string(stamp) + " node " + std::to_string(node) + " [" + std::to_string(pid) + "] " + OneLine(text);
}

void StartSysopLog() { active = true; }

void LogEvent(LogLevel level, std::string_view text) {
  if (!active) return;
  const int node = Config().NodeNumber == 0 ? 1 : Config().NodeNumber;
  const std::string line = SysopLogLine(Stamp(), node, ProcessId(), text) + "\n";
  // One write() on an O_APPEND descriptor: nodes sharing a file never split each other's lines.
  // Non-blocking: a FIFO in the log's place with nobody reading it must not hold the door.
  // Links are followed to an existing log; a link that leads nowhere is not created through
  // (the rule of every file the door writes).
  const std::string path = SysopLogPath();
  int error = 0;
  File log = OpenFile(path, kOpenWrite | kOpenAppend | kOpenNonBlocking, 0, error);
  if (!log.Valid() && error == ENOENT)
    log = OpenFile(path, kOpenWrite | kOpenAppend | kOpenCreate | kOpenNoFollow | kOpenNonBlocking, 0644, error);
  if (log.Valid() && IsTerminal(log.Native())) log.Close();  // a log named after a terminal could be the caller's
  if (log.Valid()) WriteSome(log, line, error);
  if (syslogOn) SystemLog(SyslogPriority(level), "node " + std::to_string(node) + ": " + OneLine(text));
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
