#include "players/shared_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "door/file_lookup.h"

namespace lnr {

namespace {

struct HeldLock {
  int Fd = -1;
  int Depth = 0;
  pid_t Owner = 0;  // a child after fork must take its own lock, not share the parent's
};

std::map<std::string, HeldLock>& HeldLocks() {
  static std::map<std::string, HeldLock> locks;
  return locks;
}

int OpenRetry(const char* path, int flags, mode_t mode = 0666) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Full pread/pwrite of n bytes at offset; gives the bytes done (short at end of file or on
// error, errno then set).
ssize_t PreadAll(int fd, char* buf, size_t n, off_t at) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd, buf + done, n - done, at + static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(done);
}

ssize_t PwriteAll(int fd, const char* buf, size_t n, off_t at) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd, buf + done, n - done, at + static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (r == 0) errno = EIO;
      break;
    }
    done += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(done);
}

bool WriteAllFd(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t r = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (r == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(r);
  }
  return true;
}

void CloseFd(int fd) {
  if (fd >= 0) ::close(fd);
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

FileStatus Failed(int error) { return FileStatus{error ? error : EIO}; }

}  // namespace

std::string LockPathFor(const std::string& dataPath) {
  size_t slash = dataPath.rfind('/');
  size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = dataPath.rfind('.');
  if (dot == std::string::npos || dot < nameStart || dot == nameStart) return dataPath + ".LCK";
  return dataPath.substr(0, dot) + ".LCK";
}

SharedFileLock::SharedFileLock(const std::string& dataPath) : lockPath_(LockPathFor(dataPath)) {
  auto& locks = HeldLocks();
  auto it = locks.find(lockPath_);
  if (it != locks.end() && it->second.Owner != ::getpid()) {
    // Inherited across fork: the description (and so the lock) is the parent's.
    CloseFd(it->second.Fd);
    locks.erase(it);
    it = locks.end();
  }
  if (it != locks.end()) {
    ++it->second.Depth;
    held_ = true;
    return;
  }
  int fd = OpenRetry(lockPath_.c_str(), O_RDWR | O_CREAT);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  int r;
  do {
    r = ::fcntl(fd, F_OFD_SETLKW, &fl);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    error_ = errno;
    CloseFd(fd);
    return;
  }
  locks[lockPath_] = HeldLock{fd, 1, ::getpid()};
  held_ = true;
}

SharedFileLock::~SharedFileLock() {
  if (!held_) return;
  auto& locks = HeldLocks();
  auto it = locks.find(lockPath_);
  if (it == locks.end()) return;
  if (--it->second.Depth > 0) return;
  CloseFd(it->second.Fd);  // closing the only descriptor of the description drops the lock
  locks.erase(it);
}

FileStatus ReadWholeFile(const std::string& path, std::string& out, bool* opened) {
  int error = ReadRegularFile(path, out, opened);
  if (error != 0) return Failed(error);
  return {};
}

FileStatus ReplaceFile(const std::string& path, std::string_view bytes, DirectorySync sync) {
  std::string tmpl = path + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Failed(errno);
  // mkostemp makes the file private: a file replaced keeps its mode and, where allowed, its
  // owner and group (nodes sharing the game directory may run as different users); a new one
  // gets the mode a plain create would.
  struct stat old{};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {  // only root may give a file away
      int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
      (void)groupOnly;  // a group the user is not in: the file keeps the user's own
    }
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  int error = 0;
  if (!WriteAllFd(fd, bytes)) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(name.data(), path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(name.data());
    return Failed(error);
  }
  if (sync == DirectorySync::Now) SyncDirectoryOf(path);
  return {};
}

void SyncDirectoryOf(const std::string& path) {
  int dirFd = OpenRetry(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    CloseFd(dirFd);
  }
}

FileStatus DeleteFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Failed(errno);
  return {};
}

FileStatus CountRecords(const std::string& path, size_t recordSize, int64_t& count) {
  count = 0;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return Failed(errno);
  if (!S_ISREG(st.st_mode)) return Failed(S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile);
  count = static_cast<int64_t>(st.st_size) / static_cast<int64_t>(recordSize);
  return {};
}

FileStatus ReadRecord(const std::string& path, int64_t index, size_t recordSize, std::string& out) {
  out.clear();
  if (index < 0) return Failed(EINVAL);
  int fd = OpenRegularFile(path);
  if (fd < 0) return Failed(errno);
  out.resize(recordSize);
  errno = 0;
  ssize_t got = PreadAll(fd, out.data(), recordSize, static_cast<off_t>(index * static_cast<int64_t>(recordSize)));
  int e = errno;
  CloseFd(fd);
  if (got != static_cast<ssize_t>(recordSize)) {
    out.clear();
    return Failed(e ? e : ENODATA);
  }
  return {};
}

FileStatus WriteRecord(const std::string& path, int64_t index, std::string_view bytes, DirectorySync sync) {
  if (index < 0) return Failed(EINVAL);
  // The whole file is written anew and put in place by rename: a full disk, a failing write or
  // a kill half-way leaves the old file, never a record part new and part old.
  std::string whole;
  FileStatus read = ReadWholeFile(path, whole);
  if (!read.Ok()) return read;
  size_t at = static_cast<size_t>(index) * bytes.size();
  if (bytes.empty() || at + bytes.size() > whole.size()) return Failed(ENODATA);
  whole.replace(at, bytes.size(), bytes);
  return ReplaceFile(path, whole, sync);
}

FileStatus AppendRecord(const std::string& path, std::string_view bytes, int64_t& index) {
  index = -1;
  int fd = OpenRetry(path.c_str(), O_RDWR | O_CREAT);
  if (fd < 0) return Failed(errno);
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    CloseFd(fd);
    return Failed(e);
  }
  int64_t whole = static_cast<int64_t>(st.st_size) / static_cast<int64_t>(bytes.size());
  off_t at = static_cast<off_t>(whole * static_cast<int64_t>(bytes.size()));
  if (PwriteAll(fd, bytes.data(), bytes.size(), at) != static_cast<ssize_t>(bytes.size())) {
    int e = errno;
    // Take back a partly written record so that the file ends where it did.
    int undone = ::ftruncate(fd, st.st_size);
    (void)undone;
    CloseFd(fd);
    return Failed(e);
  }
  if (::close(fd) != 0) return Failed(errno);
  index = whole;
  return {};
}

std::string FileErrorText(int error) {
  if (error == ENODATA) return "read past the end of the file";
  return ReadErrorText(error);
}

}  // namespace lnr
