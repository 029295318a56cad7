// Files as boards on Linux leave them: a name is looked up as written first, then
// case-insensitively in its directory (a board may write DOOR.SYS or door.sys).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lnr {

// The path to open for name, or nothing when no such file exists in either spelling.
std::optional<std::string> FindFile(const std::string& name);

// Whole-file reads through FindFile.  False when the file cannot be found or read.
bool ReadFileBytes(const std::string& name, std::string& bytes);
bool ReadTextLines(const std::string& name, std::vector<std::string>& lines);

// Splits text into lines at LF; a CR before the LF is dropped, so CR LF and LF-only files
// read alike.  A final line without a line end counts.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace lnr
