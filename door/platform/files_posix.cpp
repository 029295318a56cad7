/*
 * Implements the file calls straight on POSIX descriptors, a File holding the descriptor number. A
 * failure is turned into an errno value at once by Errno(), before another call can change it. The
 * looping reads and writes take up again after a signal or a partial transfer, and the three stat
 * calls and HandleIdentity all fill a FileInfo through Fill().
 */
#include "door/platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "door/platform/unique_fd.h"

namespace lnr {

namespace {

int Fd(const File& f) { return static_cast<int>(f.Native()); }

// Falls back to EIO, since a failure returned as 0 would read as success.
int Errno() { return errno ? errno : EIO; }

void Fill(const struct stat& st, FileInfo& info) {
  if (S_ISREG(st.st_mode))
    info.kind = FileKind::Regular;
  else if (S_ISDIR(st.st_mode))
    info.kind = FileKind::Directory;
  else if (S_ISLNK(st.st_mode))
    info.kind = FileKind::Link;
  else
    info.kind = FileKind::Other;
  info.size = static_cast<int64_t>(st.st_size);
  info.modified = st.st_mtime;
  info.device = static_cast<uint64_t>(st.st_dev);
  info.index = static_cast<uint64_t>(st.st_ino);
  info.mode = static_cast<unsigned>(st.st_mode & 07777);
}

// The access mode is a choice, not a set of bits: O_RDONLY is 0 on common systems, so reading and
// writing together need O_RDWR. kOpenAppend does not ask for write access by itself; kOpenWrite
// must go with it.
int OpenFlags(unsigned flags) {
  int o = (flags & kOpenReadWrite) == kOpenReadWrite ? O_RDWR : (flags & kOpenWrite) ? O_WRONLY : O_RDONLY;
  if (flags & kOpenAppend) o |= O_APPEND;
  if (flags & kOpenCreate) o |= O_CREAT;
  if (flags & kOpenExclusive) o |= O_EXCL;
  if (flags & kOpenNoFollow) o |= O_NOFOLLOW;
  if (flags & kOpenNonBlocking) o |= O_NONBLOCK;
  // Set within open() itself, O_CLOEXEC leaves no moment in which another thread's fork and exec
  // could pass the descriptor on.
  return o | O_CLOEXEC | O_NOCTTY;
}

}  // namespace

int StatPath(const std::string& path, FileInfo& info) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return Errno();
  Fill(st, info);
  return 0;
}

int StatName(const std::string& path, FileInfo& info) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return Errno();
  Fill(st, info);
  return 0;
}

int File::Close() {
  if (native_ == kNone) return 0;
  // Close also runs from the destructor, often while a caller is on its way out with an errno it
  // still has to report.
  const int saved = errno;
  // Not repeated on EINTR: Linux has released the descriptor by then, and its number may already
  // belong to another thread's file.
  const int r = ::close(static_cast<int>(native_));
  const int error = r != 0 ? Errno() : 0;
  native_ = kNone;
  errno = saved;
  return error;
}

File OpenFile(const std::string& path, unsigned flags, unsigned mode, int& error) {
  int fd;
  do {
    fd = ::open(path.c_str(), OpenFlags(flags), static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  error = fd < 0 ? Errno() : 0;
  // The -1 of a failed open equals File::kNone, so the result is not Valid().
  return File(fd);
}

int StatOpenFile(const File& f, FileInfo& info) {
  struct stat st {};
  if (::fstat(Fd(f), &st) != 0) return Errno();
  Fill(st, info);
  return 0;
}

int64_t ReadSome(const File& f, char* buf, size_t n, int& error) {
  for (;;) {
    ssize_t r = ::read(Fd(f), buf, n);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) error = Errno();
    return r;
  }
}

// error is written only on a failure, so the caller sets it to 0 first to tell a short read at the
// end from a failed one. With 60 bytes left of 100 wanted at offset 500, the first pread gives 60,
// the next asks for 40 at 560 and gets 0, and 60 is returned.
size_t ReadAt(const File& f, char* buf, size_t n, int64_t at, int& error) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(Fd(f), buf + done, n - done, static_cast<off_t>(at) + static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) error = Errno();
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return done;
}

int WriteAt(const File& f, std::string_view bytes, int64_t at) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t r = ::pwrite(Fd(f), bytes.data() + done, bytes.size() - done,
                         static_cast<off_t>(at) + static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return Errno();
    // A write that takes nothing and reports nothing would otherwise keep the loop going for ever.
    if (r == 0) return EIO;
    done += static_cast<size_t>(r);
  }
  return 0;
}

int WriteAll(const File& f, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t r = ::write(Fd(f), bytes.data() + done, bytes.size() - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return Errno();
    if (r == 0) return EIO;
    done += static_cast<size_t>(r);
  }
  return 0;
}

// Unlike WriteAll, a signal is not retried here: the caller sees EINTR or a short count and
// decides.
int64_t WriteSome(const File& f, std::string_view bytes, int& error) {
  ssize_t r = ::write(Fd(f), bytes.data(), bytes.size());
  if (r < 0) error = Errno();
  return r;
}

int Truncate(const File& f, int64_t size) { return ::ftruncate(Fd(f), static_cast<off_t>(size)) == 0 ? 0 : Errno(); }

int TruncatePath(const std::string& path, int64_t size) {
  return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0 ? 0 : Errno();
}

int SyncFile(const File& f) { return ::fsync(Fd(f)) == 0 ? 0 : Errno(); }

void SyncDirectory(const std::string& dir) {
  int fd;
  do {
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  UniqueFd owned(fd);
  if (owned.Valid()) ::fsync(fd);
}

File CreateTemporary(const std::string& pattern, std::string& name, int& error) {
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  // mkostemp() writes the chosen name over the X's, hence the writable, NUL-ended copy; it creates
  // the file with mode 0600.
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);
  error = fd < 0 ? Errno() : 0;
  name = buf.data();
  return File(fd);
}

void KeepOwnerAndMode(const File& f, const std::string& of) {
  const int fd = Fd(f);
  struct stat old {};
  if (::stat(of.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // The owner goes before the mode, because a change of owner can clear the set-user-ID and
    // set-group-ID bits that fchmod then puts back.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {  // only root may give a file away
      int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
      (void)groupOnly;  // a group the user is not in: the file keeps the user's own
    }
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    ::fchmod(fd, static_cast<mode_t>(DefaultFileMode()));
  }
}

int SetFileMode(const File& f, unsigned mode) { return ::fchmod(Fd(f), static_cast<mode_t>(mode)) == 0 ? 0 : Errno(); }

unsigned DefaultFileMode() {
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

void ShareWithDirectoryGroup(const std::string& dir, const std::string& file) {
  struct stat d {
  }, f{};
  if (::stat(dir.c_str(), &d) != 0 || !(d.st_mode & S_IWGRP) || ::lstat(file.c_str(), &f) != 0 || !S_ISREG(f.st_mode))
    return;
  // When the group cannot be changed the mode stays too, or group write would go to a group other
  // than the directory's. On success 0600 becomes 0660.
  if (f.st_gid != d.st_gid && ::lchown(file.c_str(), static_cast<uid_t>(-1), d.st_gid) != 0) return;
  if ((f.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
    (void)!::chmod(file.c_str(), (f.st_mode & 07777) | S_IRGRP | S_IWGRP);
}

int RenameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : Errno();
}

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : Errno(); }

int MakeHardLink(const std::string& existing, const std::string& link) {
  return ::link(existing.c_str(), link.c_str()) == 0 ? 0 : Errno();
}

int MakeDirectory(const std::string& path, unsigned mode) {
  return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : Errno();
}

bool PathExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool CanWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

int RealPath(const std::string& path, std::string& real) {
  // Given no buffer, realpath() allocates the result, which has to go back through free().
  char* r = ::realpath(path.c_str(), nullptr);
  if (!r) return Errno();
  real = r;
  std::free(r);
  return 0;
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

bool HandleIdentity(intptr_t handle, FileInfo& info) {
  struct stat st {};
  // The range is checked before the cast, which could cut a large value down to a valid
  // descriptor: 4294967297 would become 1.
  if (handle < 0 || handle > INT_MAX || ::fstat(static_cast<int>(handle), &st) != 0) return false;
  Fill(st, info);
  return true;
}

bool IsTerminal(intptr_t handle) { return handle >= 0 && handle <= INT_MAX && ::isatty(static_cast<int>(handle)); }

void WriteStandardError(std::string_view text) {
  ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

}  // namespace lnr
