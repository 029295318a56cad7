// Whole text files as the utility reads and writes them.
#pragma once

#include <string>
#include <vector>

#include "door/file_status.h"

namespace lnr {

// Reads every line whole (CR LF or LF ends).
FileStatus ReadTextFileLines(const std::string& path, std::vector<std::string>& lines);

// Replaces the file with the bytes as the door replaces the player file (ReplaceFile): a
// temporary file beside it, flushed, renamed over the old one, the directory flushed; an
// existing file keeps its mode and, where allowed, its owner and group.
FileStatus WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace lnr
