#include "config/text_file.h"

#include <utility>

#include "door/file_lookup.h"
#include "players/shared_file.h"

namespace lnr {

int ReadTextFileLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::string bytes;
  // A regular file only: a FIFO or a device named like a control file would hang the utility.
  if (int err = ReadRegularFile(path, bytes); err != 0) return err;
  for (std::string& line : SplitLines(bytes)) {
    if (line.size() > 255) line.resize(255);
    lines.push_back(std::move(line));
  }
  return 0;
}

int WriteFileAtomically(const std::string& path, const std::string& bytes) {
  return ReplaceFile(path, bytes).Error;
}

}  // namespace lnr
