/*
 * Lists a directory through opendir() and readdir(); a countdown shared by the whole process lets
 * tests force a failed read.
 */
#include "door/platform/directory.h"

#include <dirent.h>

#include <cerrno>

namespace lnr {

namespace {
int failAfter = -1;
}

DirectoryListing::DirectoryListing(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) openError_ = errno ? errno : EIO;
  handle_ = d;
}

DirectoryListing::~DirectoryListing() {
  if (handle_) ::closedir(static_cast<DIR*>(handle_));
}

bool DirectoryListing::Next(std::string& name, int& error) {
  if (!handle_) return false;
  if (failAfter == 0) {
    error = EOVERFLOW;
    return false;
  }
  if (failAfter > 0) --failAfter;
  // A value left by an earlier call would otherwise turn the plain end of the listing into an
  // error.
  errno = 0;
  dirent* e = ::readdir(static_cast<DIR*>(handle_));
  if (!e) {
    if (errno != 0) error = errno;
    return false;
  }
  name = e->d_name;
  return true;
}

void SetDirectoryReadsFailAfterForTests(int after) { failAfter = after; }

}  // namespace lnr
