#include "files/shared_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "door/file_lookup.h"
#include "door/local/directory.h"
#include "door/supervision.h"
#include "door/sysop_log.h"

namespace lnr {

namespace {

struct HeldLock {
  int Fd = -1;
  int DataFd = -1;  // the data file, when the lock file could only be share-locked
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

// Opens a file the door writes, creating it when missing: an existing file is opened through
// its links; a missing one is created only where no link stands (a link that leads nowhere
// fails with ENOENT instead of being created through).
int OpenForWriting(const char* path, int flags, mode_t mode = 0666) {
  int fd = OpenRetry(path, flags);
  if (fd >= 0 || errno != ENOENT) return fd;
  fd = OpenRetry(path, flags | O_CREAT | O_NOFOLLOW, mode);
  if (fd < 0 && errno == ELOOP) errno = ENOENT;
  return fd;
}

int64_t MonotonicMs() {
  struct timespec ts {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SleepMs(int ms) {
  struct timespec ts {
    ms / 1000, (ms % 1000) * 1000000L
  };
  nanosleep(&ts, nullptr);
}

// The slices of a lock wait: while this lives, a timer sends this thread a signal every slice
// whose handler does nothing and does not restart the call it interrupts, so a blocked lock
// request returns with EINTR at least that often.
constexpr int kWaitSliceMs = 25;

void OnWaitSlice(int) {}

int WaitSliceSignal() { return SIGRTMIN; }

class WaitSlices {
 public:
  WaitSlices() {
    const int sig = WaitSliceSignal();
    static bool handled = false;  // once per process; a fork keeps it
    if (!handled) {
      struct sigaction sa {};
      sa.sa_handler = OnWaitSlice;
      sigemptyset(&sa.sa_mask);
      sa.sa_flags = 0;  // no SA_RESTART
      if (::sigaction(sig, &sa, nullptr) != 0) return;
      handled = true;
    }
    sigset_t wanted;
    sigemptyset(&wanted);
    sigaddset(&wanted, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &wanted, &savedMask_);
    struct sigevent ev {};
    ev.sigev_notify = SIGEV_THREAD_ID;  // this thread's blocked call, not another thread's
    ev.sigev_signo = sig;
    ev._sigev_un._tid = ::gettid();
    if (::timer_create(CLOCK_MONOTONIC, &ev, &timer_) != 0) {
      ::pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
      return;
    }
    const struct timespec slice { 0, kWaitSliceMs * 1000000L };
    const struct itimerspec every { slice, slice };
    running_ = ::timer_settime(timer_, 0, &every, nullptr) == 0;
    if (!running_) {
      ::timer_delete(timer_);
      ::pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
    }
  }
  ~WaitSlices() {
    if (!running_) return;
    // A tick sent before the timer went is taken on the way back from these calls, by the
    // handler that ignores it (it stays installed).
    ::timer_delete(timer_);
    ::pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
  }
  WaitSlices(const WaitSlices&) = delete;
  WaitSlices& operator=(const WaitSlices&) = delete;
  bool Running() const { return running_; }

 private:
  timer_t timer_{};
  sigset_t savedMask_{};
  bool running_ = false;
};

std::string NameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Logged once per file and run: a sysop needs to hear of it, not at every save.
void NoteInPlaceWrite(const std::string& path, int why) {
  static std::set<std::string> noted;
  if (!noted.insert(path).second) return;
  LogEvent(LogLevel::Notice,
           "note: " + path + " cannot be replaced (" + std::strerror(why) + "); it is written in place from now on");
}

// The whole file rewritten over the old one, for a directory that takes no new file.  The
// old bytes are put back when the rewrite fails part-way.
int RewriteInPlace(const std::string& target, std::string_view bytes) {
  int fd = OpenRetry(target.c_str(), O_RDWR | O_NOFOLLOW);
  if (fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int e = errno ? errno : EINVAL;
    CloseFd(fd);
    return e;
  }
  std::string old(static_cast<size_t>(st.st_size), '\0');
  if (PreadAll(fd, old.data(), old.size(), 0) != static_cast<ssize_t>(old.size())) {
    int e = errno ? errno : EIO;
    CloseFd(fd);
    return e;
  }
  int error = 0;
  if (PwriteAll(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) error = errno;
  if (!error && bytes.size() < old.size() && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (error) {
    PwriteAll(fd, old.data(), old.size(), 0);
    int undone = ::ftruncate(fd, static_cast<off_t>(old.size()));
    (void)undone;
    ::fsync(fd);
  }
  CloseFd(fd);
  return error;
}

// One record written over the old one in place; the old record is put back on failure.
int WriteRecordInPlace(const std::string& target, off_t at, std::string_view bytes, std::string_view old) {
  int fd = OpenRetry(target.c_str(), O_WRONLY | O_NOFOLLOW);
  if (fd < 0) return errno;
  int error = 0;
  if (PwriteAll(fd, bytes.data(), bytes.size(), at) != static_cast<ssize_t>(bytes.size())) error = errno;
  if (!error && ::fsync(fd) != 0) error = errno;
  if (error) {
    PwriteAll(fd, old.data(), old.size(), at);
    ::fsync(fd);
  }
  CloseFd(fd);
  return error;
}

// The replace by a temporary file and rename; gives the errno of the step that failed.
int ReplaceByRename(const std::string& target, std::string_view bytes) {
  std::string tmpl = TemporaryPattern(target);
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return errno ? errno : EIO;
  // mkostemp makes the file private: a file replaced keeps its mode and, where allowed, its
  // owner and group (nodes sharing the game directory may run as different users); a new one
  // gets the mode a plain create would.
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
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
  if (!error && ::rename(name.data(), target.c_str()) != 0) error = errno ? errno : EIO;
  if (error) ::unlink(name.data());
  return error;
}

bool IsTemporaryOf(const std::string& entry, const std::string& base) {
  const std::string lead = NameOf(TemporaryPattern(base));
  const size_t fixed = lead.size() - 6;  // the six X's mkostemp fills in
  if (entry.size() != lead.size() || entry.compare(0, fixed, lead, 0, fixed) != 0) return false;
  for (size_t i = fixed; i < entry.size(); ++i) {
    char c = entry[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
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
    CloseFd(it->second.DataFd);
    locks.erase(it);
    it = locks.end();
  }
  if (it != locks.end()) {
    ++it->second.Depth;
    held_ = true;
    return;
  }
  int fd = OpenForWriting(lockPath_.c_str(), O_RDWR);
  if (fd >= 0) {
    if (!Wait(fd, F_WRLCK, lockPath_)) {
      CloseFd(fd);
      return;
    }
    locks[lockPath_] = HeldLock{fd, -1, 1, ::getpid()};
    held_ = true;
    return;
  }
  error_ = errno;
  if (error_ != EACCES && error_ != EPERM && error_ != EROFS) return;
  // No lock file of our own: share the lock file (when there is one) with the other nodes
  // like this one, keeping out its holders, and lock the data file among ourselves.
  int shared = OpenRetry(lockPath_.c_str(), O_RDONLY);
  int data = OpenRetry(dataPath.c_str(), O_RDWR);
  if (data < 0) {
    CloseFd(shared);
    return;
  }
  if ((shared >= 0 && !Wait(shared, F_RDLCK, lockPath_)) || !Wait(data, F_WRLCK, dataPath)) {
    CloseFd(shared);
    CloseFd(data);
    return;
  }
  error_ = 0;
  locks[lockPath_] = HeldLock{shared, data, 1, ::getpid()};
  held_ = true;
}

// Takes the lock at once when it is free.  Otherwise the request waits in the kernel, which
// wakes it the moment the holder lets go, until it is had, the door has been ending for a
// while or the lock cannot be had at all.  The door's signal handlers restart a blocked lock
// request and a hang-up is no signal, so a timer breaks the wait into slices, between which
// it looks for a termination signal or the caller's hang-up.
bool SharedFileLock::Wait(int fd, short type, const std::string& name) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  int r;
  do {
    r = ::fcntl(fd, F_OFD_SETLK, &fl);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return true;
  if (errno != EAGAIN && errno != EACCES) {
    error_ = errno;
    return false;
  }
  const int64_t start = MonotonicMs();
  bool logged = false;
  // When the door was first seen ending, for every wait of the run: the exit sequence's saves
  // share one grace, so a stuck holder costs it that long once, not once per file.
  static int64_t endingSeenMs = -1;
  WaitSlices slices;
  for (;;) {
    if (DoorEnding() && endingSeenMs < 0) endingSeenMs = MonotonicMs();
    if (endingSeenMs >= 0 && MonotonicMs() - endingSeenMs >= kLockWaitWhenEndingMs) {
      abandoned_ = true;
      error_ = EINTR;
      LogEvent(LogLevel::Notice, "lock: gave up waiting for " + name + " as the door is ending");
      return false;
    }
    if (!logged && MonotonicMs() - start > kLockWaitLoggedAfterSeconds * 1000) {
      logged = true;
      LogEvent(LogLevel::Notice, "lock: waiting for " + name + ", held by another node");
    }
    if (::fcntl(fd, slices.Running() ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) break;
    if (errno == EINTR) continue;  // a slice is over (or a signal came)
    if (slices.Running() || (errno != EAGAIN && errno != EACCES)) {
      error_ = errno;
      return false;
    }
    SleepMs(1);  // no timer to be had: tried again each millisecond
  }
  if (logged)
    LogEvent(LogLevel::Notice, "lock: got " + name + " after " + std::to_string((MonotonicMs() - start) / 1000) + " s");
  return true;
}

SharedFileLock::~SharedFileLock() {
  if (!held_) return;
  auto& locks = HeldLocks();
  auto it = locks.find(lockPath_);
  if (it == locks.end()) return;
  if (--it->second.Depth > 0) return;
  CloseFd(it->second.DataFd);
  CloseFd(it->second.Fd);  // closing the only descriptor of the description drops the lock
  locks.erase(it);
}

FileStatus WriteTarget(const std::string& path, std::string& target) {
  target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? FileStatus{} : Failed(errno);
  if (!S_ISLNK(st.st_mode)) return {};
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return Failed(errno);  // ENOENT: a link that leads nowhere
  target = real;
  std::free(real);
  return {};
}

int OpenToWrite(const char* path, int flags, mode_t mode) { return OpenForWriting(path, flags, mode); }

std::string TemporaryPattern(const std::string& path) { return path + ".lnrtmp-XXXXXX"; }

FileStatus ReplaceFile(const std::string& path, std::string_view bytes, DirectorySync sync) {
  std::string target;
  FileStatus resolved = WriteTarget(path, target);
  if (!resolved.Ok()) return resolved;
  int error = ReplaceByRename(target, bytes);
  if (!error) {
    if (sync == DirectorySync::Now) SyncDirectoryOf(target);
    return {};
  }
  if (RewriteInPlace(target, bytes) != 0) return Failed(error);
  NoteInPlaceWrite(path, error);
  return {};
}

FileStatus ReplaceAtName(const std::string& path, std::string_view bytes, mode_t mode) {
  std::string tmpl = TemporaryPattern(path);
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return Failed(errno);
  int error = 0;
  if (::fchmod(fd, mode) != 0) error = errno;
  if (!error && !WriteAllFd(fd, bytes)) error = errno;
  // Flushed before the rename, so a crash leaves the old file or the new one, never an empty one.
  if (!error && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(name.data(), path.c_str()) != 0) error = errno ? errno : EIO;
  if (error) ::unlink(name.data());
  return error ? Failed(error) : FileStatus{};
}

namespace {

// A listing that fails part-way is logged: the leftovers it may hide stay until a later start.
std::vector<std::string> TemporariesOf(const std::string& target) {
  std::vector<std::string> found;
  DIR* dir = ::opendir(DirectoryOf(target).c_str());
  if (!dir) return found;
  const std::string base = NameOf(target);
  int listError = 0;
  while (const dirent* e = NextDirectoryEntry(dir, listError))
    if (IsTemporaryOf(e->d_name, base)) found.emplace_back(e->d_name);
  ::closedir(dir);
  if (listError)
    LogEvent(LogLevel::Error,
             "cannot list " + DirectoryOf(target) + " for leftovers of " + base + ": " + FileErrorText(listError));
  return found;
}

}  // namespace

int RemoveStaleTemporaries(const std::string& path, const std::string& guardedBy, TemporaryPlace which) {
  std::string target = path;
  if (which == TemporaryPlace::LinkTarget && !WriteTarget(path, target).Ok()) return 0;
  if (TemporariesOf(target).empty()) return 0;  // the usual case takes no lock
  SharedFileLock lock(guardedBy);
  if (lock.Abandoned()) return 0;
  const std::vector<std::string> stale = TemporariesOf(target);
  int removed = 0;
  for (const std::string& name : stale) {
    const std::string full = DirectoryOf(target) + "/" + name;
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(full.c_str()) != 0) continue;
    ++removed;
    LogEvent(LogLevel::Notice, "note: removed " + full + ", left by a node that ended during a save");
  }
  return removed;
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
  struct stat st {};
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
  std::string target;
  FileStatus resolved = WriteTarget(path, target);
  if (!resolved.Ok()) return resolved;
  // The whole file is written anew and put in place by rename: a full disk, a failing write or
  // a kill half-way leaves the old file, never a record part new and part old.
  std::string whole;
  FileStatus read = ReadRegularFile(target, whole);
  if (!read.Ok()) return read;
  size_t at = static_cast<size_t>(index) * bytes.size();
  if (bytes.empty() || at + bytes.size() > whole.size()) return Failed(ENODATA);
  const std::string old = whole.substr(at, bytes.size());
  whole.replace(at, bytes.size(), bytes);
  int error = ReplaceByRename(target, whole);
  if (!error) {
    if (sync == DirectorySync::Now) SyncDirectoryOf(target);
    return {};
  }
  // The record alone needs no new file and no new space.
  if (WriteRecordInPlace(target, static_cast<off_t>(at), bytes, old) != 0) return Failed(error);
  NoteInPlaceWrite(path, error);
  return {};
}

FileStatus AppendRecord(const std::string& path, std::string_view bytes, int64_t& index) {
  index = -1;
  int fd = OpenForWriting(path.c_str(), O_RDWR);
  if (fd < 0) return Failed(errno);
  struct stat st {};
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
