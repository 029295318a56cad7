// Preloaded into the door by the file-fault tests (LD_PRELOAD) to make the file system fail:
//   LNR_FAULT_READONLY=1          opening a relative path for writing, making a temporary
//                                 file, renaming and unlinking fail with EROFS (a read-only
//                                 game directory, even for root);
//   LNR_FAULT_NEWFILE=1           the game directory takes no new file and lets none go, its
//                                 files stay writable (a directory the door's user may not
//                                 write): creating a file, making a temporary file, renaming
//                                 and unlinking there fail with EACCES;
//   LNR_FAULT_STICKY=1            a sticky directory whose files belong to another user:
//                                 renaming over or unlinking an existing file there fails
//                                 with EPERM;
//   LNR_FAULT_SPACE=N             the disk fills: after N bytes written to files whose path
//   LNR_FAULT_FILE=NAME           holds NAME (every file without it), writes fail with ENOSPC
//                                 (the write that crosses the limit is cut short first).
// Terminals, sockets and pipes are never touched.
//
// Both spellings of each call are caught (open and open64, ...): a 32-bit door built with
// 64-bit file offsets calls the ...64 ones.  The shim itself sees both names only with the
// plain offsets, where the headers rename nothing.
#undef _TIME_BITS
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool ReadOnly() {
  static const bool on = std::getenv("LNR_FAULT_READONLY") != nullptr;
  return on;
}
bool NoNewFile() {
  static const bool on = std::getenv("LNR_FAULT_NEWFILE") != nullptr;
  return on;
}
bool Sticky() {
  static const bool on = std::getenv("LNR_FAULT_STICKY") != nullptr;
  return on;
}
bool Exists(const char* path) {
  struct stat st {};
  return ::lstat(path, &st) == 0;
}
// The sticky rule: a file there that is not our own temporary belongs to another user.
bool OthersFile(const char* path) { return Exists(path) && !std::strstr(path, ".lnrtmp-"); }

int Refuse(int error) {
  errno = error;
  return -1;
}

long long SpaceLimit() {
  static const long long limit = [] {
    const char* e = std::getenv("LNR_FAULT_SPACE");
    return e ? std::atoll(e) : -1LL;
  }();
  return limit;
}
long long spaceUsed = 0;

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool InGameDirectory(const char* path) { return path && path[0] != '/'; }

bool WantsWrite(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }

bool LimitedFile(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const char* only = std::getenv("LNR_FAULT_FILE");
  if (!only) return true;
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return std::strstr(target, only) != nullptr;
}

// How many of n bytes the disk still takes (-1 with errno set: none).
ssize_t Room(int fd, size_t n) {
  if (SpaceLimit() < 0 || !LimitedFile(fd)) return static_cast<ssize_t>(n);
  long long left = SpaceLimit() - spaceUsed;
  if (left <= 0) {
    errno = ENOSPC;
    return -1;
  }
  auto take = static_cast<size_t>(std::min<long long>(static_cast<long long>(n), left));
  spaceUsed += static_cast<long long>(take);
  return static_cast<ssize_t>(take);
}

int RefuseReadOnly() {
  errno = EROFS;
  return -1;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t n) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  ssize_t take = Room(fd, n);
  return take < 0 ? -1 : real(fd, buf, static_cast<size_t>(take));
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  ssize_t take = Room(fd, n);
  return take < 0 ? -1 : real(fd, buf, static_cast<size_t>(take), at);
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
  static auto real = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  ssize_t take = Room(fd, n);
  return take < 0 ? -1 : real(fd, buf, static_cast<size_t>(take), at);
}

int open(const char* path, int flags, ...) {
  static auto real = Next<int (*)(const char*, int, ...)>("open");
  va_list ap;
  va_start(ap, flags);
  mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
  va_end(ap);
  if (ReadOnly() && InGameDirectory(path) && WantsWrite(flags)) return RefuseReadOnly();
  if (NoNewFile() && InGameDirectory(path) && (flags & O_CREAT) && !Exists(path)) return Refuse(EACCES);
  return real(path, flags, mode);
}
int open64(const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
  va_end(ap);
  return open(path, flags | O_LARGEFILE, mode);
}
int openat(int dirFd, const char* path, int flags, ...) {
  static auto real = Next<int (*)(int, const char*, int, ...)>("openat");
  va_list ap;
  va_start(ap, flags);
  mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
  va_end(ap);
  if (ReadOnly() && InGameDirectory(path) && WantsWrite(flags)) return RefuseReadOnly();
  if (NoNewFile() && InGameDirectory(path) && (flags & O_CREAT) && !Exists(path)) return Refuse(EACCES);
  return real(dirFd, path, flags, mode);
}
int openat64(int dirFd, const char* path, int flags, ...) {
  va_list ap;
  va_start(ap, flags);
  mode_t mode = (flags & O_CREAT) ? static_cast<mode_t>(va_arg(ap, int)) : 0;
  va_end(ap);
  return openat(dirFd, path, flags | O_LARGEFILE, mode);
}
FILE* fopen(const char* path, const char* mode) {
  static auto real = Next<FILE* (*)(const char*, const char*)>("fopen");
  if (ReadOnly() && InGameDirectory(path) && std::strpbrk(mode, "wa+")) {
    errno = EROFS;
    return nullptr;
  }
  return real(path, mode);
}
FILE* fopen64(const char* path, const char* mode) { return fopen(path, mode); }
int mkostemp(char* tmpl, int flags) {
  static auto real = Next<int (*)(char*, int)>("mkostemp");
  if (ReadOnly() && InGameDirectory(tmpl)) return RefuseReadOnly();
  if (NoNewFile() && InGameDirectory(tmpl)) return Refuse(EACCES);
  return real(tmpl, flags);
}
int mkstemp(char* tmpl) { return mkostemp(tmpl, 0); }
int mkostemp64(char* tmpl, int flags) { return mkostemp(tmpl, flags | O_LARGEFILE); }
int mkstemp64(char* tmpl) { return mkostemp(tmpl, O_LARGEFILE); }
int rename(const char* from, const char* to) {
  static auto real = Next<int (*)(const char*, const char*)>("rename");
  if (ReadOnly() && (InGameDirectory(from) || InGameDirectory(to))) return RefuseReadOnly();
  if (NoNewFile() && (InGameDirectory(from) || InGameDirectory(to))) return Refuse(EACCES);
  if (Sticky() && InGameDirectory(to) && OthersFile(to)) return Refuse(EPERM);
  return real(from, to);
}
int unlink(const char* path) {
  static auto real = Next<int (*)(const char*)>("unlink");
  if (ReadOnly() && InGameDirectory(path)) return RefuseReadOnly();
  if (NoNewFile() && InGameDirectory(path)) return Refuse(EACCES);
  if (Sticky() && InGameDirectory(path) && OthersFile(path)) return Refuse(EPERM);
  return real(path);
}

}  // extern "C"
