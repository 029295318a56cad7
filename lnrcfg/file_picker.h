// The directory file picker: a framed list of the files of the current directory whose
// names match a pattern (case-insensitively), names only or with their details.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace lnr {

struct PickFileSettings {
  bool escAllowed = true;
  bool detailView = false;  // start with size, date, time and attributes shown
  int col = 1, row = 1;     // top left of the list's frame
  int rows = 10;            // entries shown at once
};

enum PickFileCode : int { kPickChosen = 0, kPickEscaped = 1, kPickNoMemory = 2, kPickNoMatch = 3, kPickNoDir = 99 };

struct PickFileResult {
  int code = kPickNoMatch;
  std::string path;  // full path of the chosen file
};

struct PickEntry {
  std::string Name;
  int64_t size = 0;
  time_t modified = 0;
  bool readOnly = false, hidden = false;
};

// DOS-style wildcards: "*" any run, "?" one character; letters match in either case.
bool NameMatches(const std::string& pattern, const std::string& name);
// The matching regular files of a directory, sorted by name; false when it cannot be read.
bool ListMatchingFiles(const std::string& dir, const std::string& pattern, std::vector<PickEntry>& out);
// One row of the detail view, the name padded or cut to nameWidth.
std::string DetailRow(const PickEntry& e, int nameWidth = 12);

PickFileResult PickFile(const std::string& pattern, const PickFileSettings& settings);

}  // namespace lnr
