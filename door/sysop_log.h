// The sysop's log: one line per event of a run (start, error reports, hang-up, time-out,
// eject, end) to syslog and to the node's log file in the game directory.  Nothing of it
// ever goes to the caller's line, so a door running headless on a board still tells the
// sysop why it ended.
#pragma once

#include <string>
#include <string_view>

namespace lnr {

enum class LogLevel : uint8_t { Info, Notice, Error };

// Logging starts with the door's start-up (a --help run or a test that never starts the
// door writes no file).
void StartSysopLog();

// The node's log file: LOGFILE from the control file, else LNROLL<node>.LOG.
std::string SysopLogPath();

// One event.  The text is made one line (control bytes as "?", so a name from a drop file
// cannot forge a line) and stamped with the date, time, node and process.
void LogEvent(LogLevel level, std::string_view text);

// The line of the log file for an event, without its line end (pure: tests read it).
std::string SysopLogLine(std::string_view stamp, int node, long pid, std::string_view text);

// Why the run is ending, for its last line ("normal end" unless a path says otherwise); the
// first reason noted wins, as later ones only follow from it.
void NoteEndReason(std::string_view reason);
std::string EndReason();  // empty until a path noted one
// The last line: reason and exit code.  Written once per run.
void LogEnd(int exitCode);

// Test support.
void ResetSysopLog();
void SetSyslogEnabled(bool on);

}  // namespace lnr
