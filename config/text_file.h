// Whole text files as the utility reads and writes them.
#pragma once

#include <string>
#include <vector>

namespace lnr {

// Reads every line (CR LF or LF ends, lines cut at 255 characters).  Returns 0 or the errno.
int ReadTextFileLines(const std::string& path, std::vector<std::string>& lines);

// Replaces the file with the bytes through a temporary file in the same directory and a
// rename, so an interrupted write never leaves half a file.  An existing file keeps its
// permission bits.  Returns 0 or the errno.
int WriteFileAtomically(const std::string& path, const std::string& bytes);

}  // namespace lnr
