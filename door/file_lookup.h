// Files as boards on Linux leave them: a name is looked up as written first, then
// case-insensitively in its directory (a board may write DOOR.SYS or door.sys).
#pragma once

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "door/file_status.h"
#include "door/platform/files.h"

namespace lnr {

// The path to open for name, or nothing when no such file exists in either spelling; error
// then tells which (ENOENT, or the errno of the directory listing that failed).
std::optional<std::string> FindFile(const std::string& name, int* error = nullptr);

// Data files are read only when they are regular files: a FIFO or a device in a file's place
// could hold the door in open() or read() for good, and /dev/zero never ends.  Such a path
// gives this error (a directory gives EISDIR) without being read, and a file larger than
// kLargestFileRead gives EFBIG.
inline constexpr int kNotRegularFile = ENOTSUP;
// Far above any real file of the game: a month's PLAYER.DAT at its 32767 records is 3.4 MB.
inline constexpr size_t kLargestFileRead = size_t{16} << 20;

// path open for reading when it is a regular file, else not Valid() with error set.
// Anything else is looked at with stat() only, so a serial device or a FIFO is never opened.
File OpenRegularFile(const std::string& path, int& error);

// The whole of a regular file into bytes (ENOENT when missing); opened tells
// a path that could not be opened (missing, not allowed) from one that is there but could not
// be read, as a directory, a FIFO, a device or an oversized file.
FileStatus ReadRegularFile(const std::string& path, std::string& bytes, bool* opened = nullptr);

// A readable text for the errors above and the system's errno values.
std::string ReadErrorText(int error);

// Whole-file reads through FindFile (ENOENT when no spelling of the name exists).
FileStatus ReadFileBytes(const std::string& name, std::string& bytes);
FileStatus ReadTextLines(const std::string& name, std::vector<std::string>& lines);

// Splits text into lines at LF; a CR before the LF is dropped, so CR LF and LF-only files
// read alike.  A final line without a line end counts.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace lnr
