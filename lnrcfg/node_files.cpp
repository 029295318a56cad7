#include "lnrcfg/node_files.h"

#include <strings.h>

#include <cerrno>

#include "door/file_lookup.h"
#include "door/platform/directory.h"
#include "door/platform/files.h"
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
  FileInfo st;
  if (StatName(name, st) == 0) return name;
  std::string dir, base;
  SplitPath(name, dir, base);
  DirectoryListing d(dir.empty() ? std::string(".") : dir);
  if (!d.Opened()) return name;
  std::string found = name;
  int error = 0;
  std::string entry;
  while (d.Next(entry, error)) {
    if (::strcasecmp(entry.c_str(), base.c_str()) == 0) {
      found = dir + entry;
      break;
    }
  }
  if (listError) *listError = error;
  return found;
}

bool EntryExists(const std::string& name, int* listError) {
  FileInfo st;
  return StatName(ResolveEntryName(name, listError), st) == 0;
}

int CopyFile(const std::string& source, const std::string& target) {
  if (source == target) return kCopySameFile;
  std::string from = ResolveEntryName(source);
  int error = 0;
  File in = OpenRegularFile(from, error);  // never a FIFO or a device, which could hang the copy
  if (!in.Valid()) return kCopySourceUnreadable;
  FileInfo src, dst;
  if (StatOpenFile(in, src) == 0 && StatPath(target, dst) == 0 && src.device == dst.device && src.index == dst.index)
    return kCopySameFile;

  std::string bytes;
  char block[2048];
  for (;;) {
    const int64_t got = ReadSome(in, block, sizeof block, error);
    if (got < 0) return kCopySourceUnreadable;
    if (got == 0) break;
    bytes.append(block, static_cast<size_t>(got));
  }
  in.Close();
  // The door's own replace: a whole new file flushed, renamed over the old one (which keeps its
  // owner and mode) and the directory flushed, so a crash leaves the old file or the new.
  const FileStatus put = ReplaceFile(target, bytes);
  if (put.Ok()) return kCopyDone;
  const int e = put.error;
  bool full = e == ENOSPC || e == EIO || e == EFBIG;
#ifdef EDQUOT  // a quota: not every system has them
  full = full || e == EDQUOT;
#endif
  return full ? kCopyShortWrite : kCopyTargetUncreatable;
}

std::string NodeFileName(const std::string& nodeText) { return "LNROLL" + nodeText + ".CTL"; }

std::string PathInDirectory(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace lnr
