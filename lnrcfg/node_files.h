// The control files in the game's directory: the main file and one file per node.
#pragma once

#include <string>

#include "door/platform/files.h"

namespace lnr {

// True when a directory entry of that name exists, of any kind (hidden and read-only files
// count).  Names match case-insensitively within their directory, as on the BBS's DOS.
// listError: the errno of a directory listing that failed (0 when it did not), after which
// false says nothing of the entry.
bool EntryExists(const std::string& name, int* listError = nullptr);

// The entry's name as it is on disk when it exists under another case, else the name itself.
std::string ResolveEntryName(const std::string& name, int* listError = nullptr);

enum CopyResult : int {
  kCopyDone = 0,
  kCopySameFile = 1,
  kCopySourceUnreadable = 2,
  kCopyTargetUncreatable = 3,
  kCopyShortWrite = 4,
};

// Copies in blocks of up to 2048 bytes.  The target appears whole or not at all (ReplaceFile).
int CopyFile(const std::string& source, const std::string& target);

// "LNROLL" + the node digits as typed + ".CTL".
std::string NodeFileName(const std::string& nodeText);

// The current directory is CurrentDirectory() of door/platform/files.h.
// The directory + "/" + name.
std::string PathInDirectory(const std::string& dir, const std::string& name);

}  // namespace lnr
