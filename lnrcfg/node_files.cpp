#include "lnrcfg/node_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "door/file_lookup.h"
#include "door/local/directory.h"
#include "files/shared_file.h"

namespace lnr {

namespace {

void SplitPath(const std::string& path, std::string& dir, std::string& base) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir.clear();
    base = path;
  } else {
    dir = path.substr(0, slash + 1);
    base = path.substr(slash + 1);
  }
}

}  // namespace

std::string ResolveEntryName(const std::string& name, int* listError) {
  if (listError) *listError = 0;
  struct stat st {};
  if (::lstat(name.c_str(), &st) == 0) return name;
  std::string dir, base;
  SplitPath(name, dir, base);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return name;
  std::string found = name;
  int error = 0;
  while (dirent* e = NextDirectoryEntry(d, error)) {
    if (::strcasecmp(e->d_name, base.c_str()) == 0) {
      found = dir + e->d_name;
      break;
    }
  }
  ::closedir(d);
  if (listError) *listError = error;
  return found;
}

bool EntryExists(const std::string& name, int* listError) {
  struct stat st {};
  return ::lstat(ResolveEntryName(name, listError).c_str(), &st) == 0;
}

int CopyFile(const std::string& source, const std::string& target) {
  if (source == target) return kCopySameFile;
  std::string from = ResolveEntryName(source);
  int in = OpenRegularFile(from);  // never a FIFO or a device, which could hang the copy
  if (in < 0) return kCopySourceUnreadable;
  struct stat src {
  }, dst{};
  if (::fstat(in, &src) == 0 && ::stat(target.c_str(), &dst) == 0 && src.st_dev == dst.st_dev &&
      src.st_ino == dst.st_ino) {
    ::close(in);
    return kCopySameFile;
  }

  std::string bytes;
  char block[2048];
  for (;;) {
    ssize_t got = ::read(in, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(in);
      return kCopySourceUnreadable;
    }
    if (got == 0) break;
    bytes.append(block, static_cast<size_t>(got));
  }
  ::close(in);
  // The door's own replace: a whole new file flushed, renamed over the old one (which keeps its
  // owner and mode) and the directory flushed, so a crash leaves the old file or the new.
  const FileStatus put = ReplaceFile(target, bytes);
  if (put.Ok()) return kCopyDone;
  const int e = put.Error;
  return e == ENOSPC || e == EDQUOT || e == EIO || e == EFBIG ? kCopyShortWrite : kCopyTargetUncreatable;
}

std::string NodeFileName(const std::string& nodeText) { return "LNROLL" + nodeText + ".CTL"; }

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return ".";
  return buf;
}

std::string PathInDirectory(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace lnr
