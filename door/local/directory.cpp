/*
 * Fetches one directory entry per call, through a process-wide replaceable reader.
 */
#include "door/local/directory.h"

#include <cerrno>

namespace lnr {

namespace {
ReadDirectoryFunction readDirectory = nullptr;
}

dirent* NextDirectoryEntry(DIR* dir, int& error) {
  // Without this, an errno left from earlier would make the end look like a failure.
  errno = 0;
  dirent* e = readDirectory ? readDirectory(dir) : ::readdir(dir);
  if (!e && errno != 0) error = errno;
  return e;
}

void SetReadDirectoryForTests(ReadDirectoryFunction read) { readDirectory = read; }

}  // namespace lnr
