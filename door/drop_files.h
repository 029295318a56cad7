// The BBS's drop files: what the board tells the door about the caller.  Each reader is a
// pure parser (the file's lines or bytes in, CallerInfo and the few DoorConfig fields a drop
// file replaces out); ReadDropFile is the edge that finds and opens the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/door_config.h"

namespace lnr {

using Lines = std::vector<std::string>;

void ReadDorinfo(const Lines& lines, DoorConfig& config, CallerInfo& caller);
void ReadChainTxt(const Lines& lines, DoorConfig& config, CallerInfo& caller);
void ReadInfoBbs(const Lines& lines, DoorConfig& config, CallerInfo& caller);
void ReadCallinfoBbs(const Lines& lines, DoorConfig& config, CallerInfo& caller);
void ReadDoorSys(const Lines& lines, DoorConfig& config, CallerInfo& caller);
void ReadSfdoorsDat(const Lines& lines, DoorConfig& config, CallerInfo& caller);
void ReadJumperDat(const Lines& lines, DoorConfig& config, CallerInfo& caller);
void ReadTribbsSys(const Lines& lines, DoorConfig& config, CallerInfo& caller);

// What DOOR32.SYS needs to know about the descriptor it names.
struct HandleProbe {
  bool (*isSocket)(int fd);
  bool (*isTerminal)(int fd);
};
HandleProbe SystemHandleProbe();
// DOOR32.SYS: comm type and handle say which line the caller is on (socketHandle,
// serialHandle, or the BBS's stdin/stdout as with FOSSIL), unless socketHandle (from /S)
// already names an open socket: that socket is the line whatever the pair says.  Without
// one, FOSSIL or XFOSSIL (config.Fossil) puts a caller the pair names on stdin/stdout.  The
// rest is the caller; line 9 is read as seconds when line 4 names WWIV.
void ReadDoor32Sys(const Lines& lines, const HandleProbe& probe, DoorConfig& config, CallerInfo& caller);

// PCBoard's binary records of 128 bytes.  False when the file holds less than one record.
inline constexpr size_t kPcboardRecordSize = 128;
bool ReadPcboard12(std::string_view record, DoorConfig& config, CallerInfo& caller);
bool ReadPcboard14(std::string_view record, bool ripFlag, DoorConfig& config, CallerInfo& caller);

// A Microsoft Binary Format single-precision real (4 bytes, little-endian), exactly.
double MbfToDouble(const uint8_t bytes[4]);

// "Name" lines: the characters before the first blank are the first name; every later
// non-blank character, run together, is the last name.  Each is cut at 31.
void SplitName(std::string_view text, std::string& first, std::string& last);

// The file of a drop-file type ("" for the local and maintenance sessions) and its
// DORINFO node character (1-9, then A-Z for 10-35).
std::string DropFileName(uint8_t dropFileType, uint8_t node);
char DorinfoNodeChar(uint8_t node);
// The error report when the file of a type cannot be opened or read.
std::string DropFileError(uint8_t dropFileType, uint8_t node);
// The line some readers show on the local screen before opening ("" for none).
std::string_view DropFileOpeningText(uint8_t dropFileType);

// Reads the text or record of a type into config and caller; false for a short record.
bool ParseDropFile(uint8_t dropFileType, const std::string& bytes, DoorConfig& config, CallerInfo& caller);

// What every reader ends with: names upper-cased, node 0 as 1, the minutes cut to MAXTIME.
void FinishDropFile(DoorConfig& config, CallerInfo& caller);

// The start-up's step: the file of DoorConfig.DropFileType from DropFilePath into Caller(),
// the local logon or the maintenance session.  Does not return when the file cannot be
// opened or read (error report, exit code 0).
void ReadDropFile();

// The file ReadDropFile read, as it is spelt on disk ("" before, and for the local logon and
// the maintenance session).
std::string& OpenedDropFile();

}  // namespace lnr
