// Reading a directory's entries where a failed read is told from the end of the listing:
// readdir() gives NULL for both, and only errno tells them apart.
#pragma once

#include <dirent.h>

namespace lnr {

// The next entry of dir, or nullptr at the end and on an error; error is set to the errno of a
// failed read (EOVERFLOW, EIO, ...) and left as it was at the end.
dirent* NextDirectoryEntry(DIR* dir, int& error);

// For tests: the readdir() NextDirectoryEntry calls (nullptr: the system's).
using ReadDirectoryFunction = dirent* (*)(DIR*);
void SetReadDirectoryForTests(ReadDirectoryFunction read);

}  // namespace lnr
