#include "files/shared_file.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "door/file_lookup.h"
#include "door/platform/directory.h"
#include "door/platform/files.h"
#include "door/platform/lock.h"
#include "door/platform/process.h"
#include "door/supervision.h"
#include "door/sysop_log.h"

namespace lnr {

namespace {

struct HeldLock {
  File lock;
  File data;  // the data file, when the lock file could only be share-locked
  int depth = 0;
  long owner = 0;  // a child after fork must take its own lock, not share the parent's
};

std::map<std::string, HeldLock>& HeldLocks() {
  static std::map<std::string, HeldLock> locks;
  return locks;
}

// Opens a file the door writes, creating it when missing: an existing file is opened through
// its links; a missing one is created only where no link stands (a link that leads nowhere
// fails with ENOENT instead of being created through).
File OpenForWriting(const std::string& path, unsigned flags, unsigned mode, int& error) {
  File f = OpenFile(path, flags, mode, error);
  if (f.Valid() || error != ENOENT) return f;
  f = OpenFile(path, flags | kOpenCreate | kOpenNoFollow, mode, error);
  if (!f.Valid() && error == ELOOP) error = ENOENT;
  return f;
}

int64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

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
  int error = 0;
  File f = OpenFile(target, kOpenReadWrite | kOpenNoFollow, 0, error);
  if (!f.Valid()) return error;
  FileInfo st;
  error = StatOpenFile(f, st);
  if (error || st.kind != FileKind::Regular) return error ? error : EINVAL;
  std::string old(static_cast<size_t>(st.size), '\0');
  if (ReadAt(f, old.data(), old.size(), 0, error) != old.size()) return error ? error : EIO;
  error = WriteAt(f, bytes, 0);
  if (!error && bytes.size() < old.size()) error = Truncate(f, static_cast<int64_t>(bytes.size()));
  if (!error) error = SyncFile(f);
  if (error) {
    WriteAt(f, old, 0);
    Truncate(f, static_cast<int64_t>(old.size()));
    SyncFile(f);
  }
  return error;
}

// One record written over the old one in place; the old record is put back on failure.
int WriteRecordInPlace(const std::string& target, int64_t at, std::string_view bytes, std::string_view old) {
  int error = 0;
  File f = OpenFile(target, kOpenWrite | kOpenNoFollow, 0, error);
  if (!f.Valid()) return error;
  error = WriteAt(f, bytes, at);
  if (!error) error = SyncFile(f);
  if (error) {
    WriteAt(f, old, at);
    SyncFile(f);
  }
  return error;
}

// The replace by a temporary file and rename; gives the errno of the step that failed.
int ReplaceByRename(const std::string& target, std::string_view bytes) {
  std::string name;
  int error = 0;
  File f = CreateTemporary(TemporaryPattern(target), name, error);
  if (!f.Valid()) return error ? error : EIO;
  // The temporary file is private: a file replaced keeps its mode and, where allowed, its
  // owner and group (nodes sharing the game directory may run as different users); a new one
  // gets the mode a plain create would.
  KeepOwnerAndMode(f, target);
  error = WriteAll(f, bytes);
  if (!error) error = SyncFile(f);
  const int closed = f.Close();
  if (!error) error = closed;
  if (!error) error = RenameFile(name, target);
  if (error) RemoveFile(name);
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
  if (it != locks.end() && it->second.owner != ProcessId()) {
    // Inherited across fork: the description (and so the lock) is the parent's.
    locks.erase(it);
    it = locks.end();
  }
  if (it != locks.end()) {
    ++it->second.depth;
    held_ = true;
    return;
  }
  int error = 0;
  File lock = OpenForWriting(lockPath_, kOpenReadWrite, 0666, error);
  if (lock.Valid()) {
    if (!Wait(lock, LockKind::Exclusive, lockPath_)) return;
    locks[lockPath_] = HeldLock{std::move(lock), File(), 1, ProcessId()};
    held_ = true;
    return;
  }
  error_ = error;
  if (error_ != EACCES && error_ != EPERM && error_ != EROFS) return;
  // No lock file of our own: share the lock file (when there is one) with the other nodes
  // like this one, keeping out its holders, and lock the data file among ourselves.
  File shared = OpenFile(lockPath_, kOpenRead, 0, error);
  File data = OpenFile(dataPath, kOpenReadWrite, 0, error);
  if (!data.Valid()) return;
  if ((shared.Valid() && !Wait(shared, LockKind::Shared, lockPath_)) || !Wait(data, LockKind::Exclusive, dataPath))
    return;
  error_ = 0;
  locks[lockPath_] = HeldLock{std::move(shared), std::move(data), 1, ProcessId()};
  held_ = true;
}

// Takes the lock at once when it is free.  Otherwise the request waits in the kernel, which
// wakes it the moment the holder lets go, until it is had, the door has been ending for a
// while or the lock cannot be had at all.  The door's signal handlers restart a blocked lock
// request and a hang-up is no signal, so a timer breaks the wait into slices, between which
// it looks for a termination signal or the caller's hang-up.
bool SharedFileLock::Wait(const File& f, LockKind kind, const std::string& name) {
  const int tried = TryLock(f, kind);
  if (tried == 0) return true;
  if (tried != EAGAIN) {
    error_ = tried;
    return false;
  }
  const int64_t start = MonotonicMs();
  bool logged = false;
  // When the door was first seen ending, for every wait of the run: the exit sequence's saves
  // share one grace, so a stuck holder costs it that long once, not once per file.
  static int64_t endingSeenMs = -1;
  LockWait slices;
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
    const int r = slices.Wait(f, kind);
    if (r == 0) break;
    if (r == EINTR) continue;  // a slice is over (or a signal came)
    if (slices.Sliced() || r != EAGAIN) {
      error_ = r;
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
  if (--it->second.depth > 0) return;
  Unlock(it->second.data);
  it->second.data.Close();
  Unlock(it->second.lock);
  it->second.lock.Close();  // closing the only descriptor of the description drops the lock
  locks.erase(it);
}

FileStatus WriteTarget(const std::string& path, std::string& target) {
  target = path;
  FileInfo st;
  const int looked = StatName(path, st);
  if (looked != 0) return looked == ENOENT ? FileStatus{} : Failed(looked);
  if (st.kind != FileKind::Link) return {};
  std::string real;
  const int resolved = RealPath(path, real);
  if (resolved != 0) return Failed(resolved);  // ENOENT: a link that leads nowhere
  target = real;
  return {};
}

File OpenToWrite(const std::string& path, unsigned flags, unsigned mode, int& error) {
  return OpenForWriting(path, flags, mode, error);
}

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

FileStatus ReplaceAtName(const std::string& path, std::string_view bytes, unsigned mode) {
  std::string name;
  int error = 0;
  File f = CreateTemporary(TemporaryPattern(path), name, error);
  if (!f.Valid()) return Failed(error);
  error = SetFileMode(f, mode);
  if (!error) error = WriteAll(f, bytes);
  // Flushed before the rename, so a crash leaves the old file or the new one, never an empty one.
  if (!error) error = SyncFile(f);
  const int closed = f.Close();
  if (!error) error = closed;
  if (!error) error = RenameFile(name, path);
  if (error) RemoveFile(name);
  return error ? Failed(error) : FileStatus{};
}

namespace {

// A listing that fails part-way is logged: the leftovers it may hide stay until a later start.
std::vector<std::string> TemporariesOf(const std::string& target) {
  std::vector<std::string> found;
  DirectoryListing dir(DirectoryOf(target));
  if (!dir.Opened()) return found;
  const std::string base = NameOf(target);
  int listError = 0;
  std::string entry;
  while (dir.Next(entry, listError))
    if (IsTemporaryOf(entry, base)) found.push_back(entry);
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
    FileInfo st;
    if (StatName(full, st) != 0 || st.kind != FileKind::Regular) continue;
    if (RemoveFile(full) != 0) continue;
    ++removed;
    LogEvent(LogLevel::Notice, "note: removed " + full + ", left by a node that ended during a save");
  }
  return removed;
}

void SyncDirectoryOf(const std::string& path) { SyncDirectory(DirectoryOf(path)); }

FileStatus DeleteFile(const std::string& path) {
  const int error = RemoveFile(path);
  if (error != 0 && error != ENOENT) return Failed(error);
  return {};
}

FileStatus CountRecords(const std::string& path, size_t recordSize, int64_t& count) {
  count = 0;
  FileInfo st;
  const int error = StatPath(path, st);
  if (error != 0) return Failed(error);
  if (st.kind != FileKind::Regular) return Failed(st.kind == FileKind::Directory ? EISDIR : kNotRegularFile);
  count = st.size / static_cast<int64_t>(recordSize);
  return {};
}

FileStatus ReadRecord(const std::string& path, int64_t index, size_t recordSize, std::string& out) {
  out.clear();
  if (index < 0) return Failed(EINVAL);
  int e = 0;
  File f = OpenRegularFile(path, e);
  if (!f.Valid()) return Failed(e);
  out.resize(recordSize);
  const size_t got = ReadAt(f, out.data(), recordSize, index * static_cast<int64_t>(recordSize), e);
  f.Close();
  if (got != recordSize) {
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
  if (WriteRecordInPlace(target, static_cast<int64_t>(at), bytes, old) != 0) return Failed(error);
  NoteInPlaceWrite(path, error);
  return {};
}

FileStatus AppendRecord(const std::string& path, std::string_view bytes, int64_t& index) {
  index = -1;
  int error = 0;
  File f = OpenForWriting(path, kOpenReadWrite, 0666, error);
  if (!f.Valid()) return Failed(error);
  FileInfo st;
  error = StatOpenFile(f, st);
  if (error != 0) return Failed(error);
  int64_t whole = st.size / static_cast<int64_t>(bytes.size());
  const int64_t at = whole * static_cast<int64_t>(bytes.size());
  error = WriteAt(f, bytes, at);
  if (error != 0) {
    // Take back a partly written record so that the file ends where it did.
    Truncate(f, st.size);
    return Failed(error);
  }
  error = f.Close();
  if (error != 0) return Failed(error);
  index = whole;
  return {};
}

std::string FileErrorText(int error) {
  if (error == ENODATA) return "read past the end of the file";
  return ReadErrorText(error);
}

}  // namespace lnr
