// The process's working directory.
#pragma once

#include <string>

namespace lnr {

// Makes dir the working directory; 0, or the errno-style reason it could not (ENOENT, EACCES,
// ENOTDIR, ...) for strerror.
int ChangeDirectory(const std::string& dir);

}  // namespace lnr
