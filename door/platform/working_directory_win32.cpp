/*
 * Changes directory through the wide system call after a strict UTF-8 conversion, and returns
 * failures as errno values.
 */
#include <windows.h>

#include <cerrno>

#include "door/platform/working_directory.h"

namespace lnr {

// Names are UTF-8 here, as everywhere in the programs; the wide call takes any of them.
int ChangeDirectory(const std::string& dir) {
  if (dir.empty()) return ENOENT;
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, dir.data(), static_cast<int>(dir.size()), nullptr,
                                    0);
  // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail the length query, so a name with replaced
  // characters is never tried.
  if (n <= 0) return EINVAL;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, dir.data(), static_cast<int>(dir.size()), wide.data(), n);
  if (SetCurrentDirectoryW(wide.c_str())) return 0;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    // Other codes report EINVAL here, where ErrnoOf() would give EIO.
    default: return EINVAL;
  }
}

}  // namespace lnr
