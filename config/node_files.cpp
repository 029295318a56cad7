/*
 * Finds files whose names may differ in case from the one asked for, and copies a file so that the
 * target appears whole or not at all. CopyFile resolves its source by case but takes the target
 * name exactly as given. It writes to a temporary file and renames that at the end, reporting each
 * outcome as a kCopy code.
 */
#include "config/node_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "door/file_lookup.h"

namespace lnr {

namespace {

// The directory part keeps its slash, so dir + name is a path again: "a/b.ctl" gives "a/" and
// "b.ctl".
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

// An exact match wins; otherwise the first entry readdir yields that matches without regard to
// case. With no match or an unreadable directory the name comes back unchanged. lstat counts a
// dangling symbolic link as present.
std::string ResolveEntryName(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) == 0) return name;
  std::string dir, base;
  SplitPath(name, dir, base);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return name;
  std::string found = name;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, base.c_str()) == 0) {
      found = dir + e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

bool EntryExists(const std::string& name) {
  struct stat st {};
  return ::lstat(ResolveEntryName(name).c_str(), &st) == 0;
}

int CopyFile(const std::string& source, const std::string& target) {
  if (source == target) return kCopySameFile;
  std::string from = ResolveEntryName(source);
  int in = OpenRegularFile(from);  // never a FIFO or a device, which could hang the copy
  if (in < 0) return kCopySourceUnreadable;
  struct stat src {
  }, dst{};
  // Catches one file reached by two names, such as a hard link. A target that does not exist fails
  // stat and the copy goes on.
  if (::fstat(in, &src) == 0 && ::stat(target.c_str(), &dst) == 0 && src.st_dev == dst.st_dev &&
      src.st_ino == dst.st_ino) {
    ::close(in);
    return kCopySameFile;
  }

  size_t slash = target.rfind('/');
  // In the target's own directory, since rename cannot cross file systems.
  std::string tmp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".lnrcfg.XXXXXX";
  int out = ::mkstemp(tmp.data());
  if (out < 0) {
    ::close(in);
    return kCopyTargetUncreatable;
  }
  // The mask can only be read by setting it, so it is put back at once. mkstemp creates the file
  // as 0600; a mask of 022 makes it 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(out, 0666 & ~mask);

  int result = kCopyDone;
  char block[2048];
  for (;;) {
    ssize_t got = ::read(in, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result = kCopySourceUnreadable;
      break;
    }
    if (got == 0) break;
    ssize_t put = ::write(out, block, static_cast<size_t>(got));
    if (put != got) {
      result = kCopyShortWrite;
      break;
    }
  }
  ::close(in);
  // close can report a write error that was held back, so it counts before the rename.
  if (::close(out) != 0 && result == kCopyDone) result = kCopyShortWrite;
  if (result == kCopyDone && ::rename(tmp.c_str(), target.c_str()) != 0) result = kCopyTargetUncreatable;
  if (result != kCopyDone) ::unlink(tmp.c_str());
  return result;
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
