#include "lnrcfg/text_file.h"

#include <utility>

#include "door/file_lookup.h"
#include "files/shared_file.h"

namespace lnr {

FileStatus ReadTextFileLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::string bytes;
  // A regular file only: a FIFO or a device named like a control file would hang the utility.
  if (const FileStatus read = ReadRegularFile(path, bytes); !read.Ok()) return read;
  // Whole lines: the control file's syntax cuts them at 255, and tells a value it cut.
  lines = SplitLines(bytes);
  return {};
}

FileStatus WriteFileAtomically(const std::string& path, const std::string& bytes) { return ReplaceFile(path, bytes); }

}  // namespace lnr
