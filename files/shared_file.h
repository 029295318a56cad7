// Files shared by every node of the board in one game directory: an advisory lock per data
// file, whole-file replacement that no reader sees half done, and fixed-length record access
// that writes a whole record or leaves the old one.
//
// Only writers take the lock (it orders read-modify-write and appends).  Readers need not: a
// data file is only ever replaced whole by rename or grown by an append, so an open file is
// one whole version, at worst with a torn record at its end, which every reader skips.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/file_status.h"
#include "door/platform/files.h"
#include "door/platform/lock.h"

namespace lnr {

// The lock file that guards a data file: its name with the extension replaced by ".LCK"
// ("PLAYER.DAT" -> "PLAYER.LCK"), in the same directory.  The data file itself is never
// locked because it may be deleted (month rollover) or replaced by rename.
std::string LockPathFor(const std::string& dataPath);

// An exclusive open-file-description lock on the lock file of a data file, held for the
// life of the object.  Within one process the lock is re-entrant: a nested lock on the same
// file only counts up, so a procedure that locks may call another that locks too.
//
// Where the lock file cannot be opened for writing (a directory that takes no new file, a
// lock file of another user), the lock file is share-locked for reading and the data file
// itself locked exclusively: such a node keeps out the nodes that hold the lock file and the
// other nodes like it.  A lock that cannot be had at all reports its errno and the caller
// goes on unlocked, as the files were used before locking existed.
//
// A lock another node holds is waited for in the kernel, so the wait ends the moment the
// holder lets go.  It ends without the lock when the door has been ending (a termination
// signal, the caller's hang-up) for kLockWaitWhenEndingMs: Abandoned() then tells the caller
// to write nothing.  A wait of more than a few seconds is logged.
class SharedFileLock {
 public:
  explicit SharedFileLock(const std::string& dataPath);
  ~SharedFileLock();
  SharedFileLock(const SharedFileLock&) = delete;
  SharedFileLock& operator=(const SharedFileLock&) = delete;
  bool Held() const { return held_; }
  bool Abandoned() const { return abandoned_; }
  int Error() const { return error_; }

 private:
  bool Wait(const File& f, LockKind kind, const std::string& name);
  std::string lockPath_;
  bool held_ = false;
  bool abandoned_ = false;
  int error_ = 0;
};

// Seconds a lock wait lasts before it is logged.
inline constexpr int kLockWaitLoggedAfterSeconds = 3;
// Once the door is ending (hang-up, SIGTERM, SIGHUP) a lock wait goes on this long before it
// gives up: other nodes hold a lock for milliseconds, so a hung-up caller's last save still
// lands behind a queue of nodes, and only a holder that is stuck costs the door this wait.
inline constexpr int kLockWaitWhenEndingMs = 3000;


// When a replace makes its rename durable: at once, or later through SyncDirectoryOf (a
// writer holding a lock does it after letting go: the lock orders the replaces, the flush
// only makes the last one survive a crash of the machine).
enum class DirectorySync { Now, Later };

// Symbolic links: every write goes to the file a link leads to, which is replaced or grown
// while the link stays; a link that leads nowhere is refused (ENOENT), never created
// through.  The file a write to path goes to:
FileStatus WriteTarget(const std::string& path, std::string& target);
// Opens a file for writing by that rule, creating it with mode (less the umask) when missing;
// flags (door/platform/files.h) without kOpenCreate.  Not Valid() with error set on failure.
File OpenToWrite(const std::string& path, unsigned flags, unsigned mode, int& error);

// Replaces the file with bytes: written to a fresh temporary file beside it, flushed to
// disk, then renamed over the old one.  On failure the old file is untouched.  Where no
// temporary file can be made or put in place (a directory that takes no new file, a sticky
// directory, too little free space), an existing file is rewritten in place instead (logged
// once per file); a rewrite that fails puts the old bytes back.
FileStatus ReplaceFile(const std::string& path, std::string_view bytes, DirectorySync sync = DirectorySync::Now);

// Replaces whatever stands at the name path (a file, a link) by a new file of bytes, made in
// path's own directory and renamed there: a link is replaced, never written through, and the
// file gets mode whatever the umask.  For files in a directory others share (the web root),
// which no link planted there may turn into a write to another file.  No rewrite in place: a
// directory that takes no new file fails with its errno and the old file stays as it was.
FileStatus ReplaceAtName(const std::string& path, std::string_view bytes, unsigned mode);

// Which temporaries RemoveStaleTemporaries looks for: those of the file a link at path leads
// to (ReplaceFile's), or those beside the name itself (ReplaceAtName's).
enum class TemporaryPlace { LinkTarget, Name };

// Removes what a node killed during a replace left: the temporary files of path, under the
// lock of guardedBy, which every replace of path holds (so none of them is a live one).
// Gives how many were removed.
int RemoveStaleTemporaries(const std::string& path, const std::string& guardedBy,
                           TemporaryPlace which = TemporaryPlace::LinkTarget);

// The temporary file name a replace of path uses, before its six X's are filled in.
std::string TemporaryPattern(const std::string& path);

// Flushes the directory holding path to disk, so that a rename in it outlives a crash.
void SyncDirectoryOf(const std::string& path);

// Deletes a file; a file that is already gone counts as deleted.
FileStatus DeleteFile(const std::string& path);

// Number of whole records of recordSize bytes in the file (a trailing partial record, as a
// torn write leaves it, does not count).  A missing file gives ENOENT.
FileStatus CountRecords(const std::string& path, size_t recordSize, int64_t& count);

// Record index (from 0) into out, exactly recordSize bytes; past the end gives ENODATA.
FileStatus ReadRecord(const std::string& path, int64_t index, size_t recordSize, std::string& out);

// Writes one record over an existing one by replacing the whole file, so the record is
// either wholly new or wholly old.  Where the file cannot be replaced (see ReplaceFile), the
// record alone is written in place and flushed; a write that fails puts the old record
// back.  An index at or past the end gives ENODATA.
FileStatus WriteRecord(const std::string& path, int64_t index, std::string_view bytes,
                       DirectorySync sync = DirectorySync::Now);

// Adds one record after the last whole record (over any torn tail), creating the file when
// missing; index gives the new record's position.  Call it under the file's lock so that two
// nodes never get the same position.
FileStatus AppendRecord(const std::string& path, std::string_view bytes, int64_t& index);

// A readable text for an error of the functions above.
std::string FileErrorText(int error);

}  // namespace lnr
