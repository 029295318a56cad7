// Files as the door uses them, on POSIX and on Windows alike: every open is binary (the bytes
// on disk are the bytes read and written, so data files are the same on both), errors are
// errno values (0 for none), paths are UTF-8 with '/' (Windows takes it too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace lnr {

enum class FileKind { Regular, Directory, Link, Other };

struct FileInfo {
  FileKind kind = FileKind::Other;
  int64_t size = 0;
  std::time_t modified = 0;
  uint64_t device = 0, index = 0;  // together they name the file (a link's names share them)
  unsigned mode = 0;               // permission bits (07777); Windows: 0444 read-only, else 0666
};

// True when a directory path already ends in a separator: '/', and on Windows '\\' too (a
// board there writes its paths so), so nothing is appended to it.
inline bool EndsInSeparator(std::string_view path) {
  if (path.empty()) return false;
#ifdef _WIN32
  if (path.back() == '\\') return true;
#endif
  return path.back() == '/';
}

// The file at path, through links (stat), or the name itself (lstat; a link is of kind Link).
int StatPath(const std::string& path, FileInfo& info);
int StatName(const std::string& path, FileInfo& info);

// An open file, closed when its owner goes (a descriptor on POSIX, a HANDLE on Windows).
class File {
 public:
  static constexpr intptr_t kNone = -1;
  File() = default;
  explicit File(intptr_t native) : native_(native) {}
  File(File&& other) noexcept : native_(other.Release()) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      native_ = other.Release();
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }

  bool Valid() const { return native_ != kNone; }
  intptr_t Native() const { return native_; }
  [[nodiscard]] intptr_t Release() {
    intptr_t n = native_;
    native_ = kNone;
    return n;
  }
  // 0, or the errno of a close that failed (a write the system had kept back, as on NFS).
  // errno itself is kept as it was.
  int Close();

 private:
  intptr_t native_ = kNone;
};

enum OpenFlag : unsigned {
  kOpenRead = 1,
  kOpenWrite = 2,
  kOpenReadWrite = kOpenRead | kOpenWrite,
  kOpenAppend = 4,        // every write at the end, in one piece
  kOpenCreate = 8,        // made with mode (less the umask) when missing
  kOpenExclusive = 16,    // with kOpenCreate: fails with EEXIST when there
  kOpenNoFollow = 32,     // POSIX: a link at the name is not opened through (ELOOP)
  kOpenNonBlocking = 64,  // POSIX: a FIFO in a file's place cannot hold the open or a write
};

// Opens path (never as the process's controlling terminal, never inherited by a child);
// not Valid() with error set when it cannot be.
File OpenFile(const std::string& path, unsigned flags, unsigned mode, int& error);
int StatOpenFile(const File& f, FileInfo& info);

// Up to n bytes from the file's position: the count (0 at the end), or -1 with error set.
int64_t ReadSome(const File& f, char* buf, size_t n, int& error);
// n bytes at offset at: the bytes read, short only at the end of the file or on an error
// (error then set).
size_t ReadAt(const File& f, char* buf, size_t n, int64_t at, int& error);
// Writes all of bytes at offset at, or at the file's position (at the end for kOpenAppend):
// 0, or the errno of the write that failed (EIO for one that wrote nothing).
int WriteAt(const File& f, std::string_view bytes, int64_t at);
int WriteAll(const File& f, std::string_view bytes);
// One write of bytes at the file's position: the count written, or -1 with error set.
int64_t WriteSome(const File& f, std::string_view bytes, int& error);
int Truncate(const File& f, int64_t size);
int TruncatePath(const std::string& path, int64_t size);
int SyncFile(const File& f);
// Flushes a directory, so that a rename in it outlives a crash (Windows: the rename was).
void SyncDirectory(const std::string& dir);

// A new file of the process's own at pattern, whose last six X's are replaced to make a name
// no file has (name gets it); private to the user until given a mode.
File CreateTemporary(const std::string& pattern, std::string& name, int& error);
// Gives f the mode, and where allowed the owner and group, of the regular file at of, or the
// mode a plain create would when there is none (Windows: nothing to keep).
void KeepOwnerAndMode(const File& f, const std::string& of);
int SetFileMode(const File& f, unsigned mode);
// 0666 less the umask: the mode a file created now gets.
unsigned DefaultFileMode();
// Gives a file in dir dir's group and the group's read and write, where dir lets its group
// write (a mailer of that group rewrites it); Windows: nothing.
void ShareWithDirectoryGroup(const std::string& dir, const std::string& file);

// Puts from in to's place, replacing it (rename).  On Windows, where a file others hold open
// cannot be replaced, it is tried again for a while before failing.
int RenameFile(const std::string& from, const std::string& to);
int RemoveFile(const std::string& path);  // unlink; ENOENT when missing
// A second name for a file; where the system has no links for it, a copy.
int MakeHardLink(const std::string& existing, const std::string& link);
int MakeDirectory(const std::string& path, unsigned mode);  // EEXIST when there
bool PathExists(const std::string& path);                   // access F_OK
bool CanWrite(const std::string& path);                     // access W_OK
// The absolute path without links; error as realpath gives it (ENOENT: a link leading nowhere).
int RealPath(const std::string& path, std::string& real);
// The working directory, "." when it cannot be told.
std::string CurrentDirectory();

// The standard streams by number, as handles to the functions below.
inline constexpr intptr_t kStandardInput = 0, kStandardOutput = 1, kStandardError = 2;
// Whether a handle (a File's Native(), a standard stream, a board's handle number) is open
// and which file it is; and whether it is a terminal (a console on Windows).
bool HandleIdentity(intptr_t handle, FileInfo& info);
bool IsTerminal(intptr_t handle);
// One write of text to the standard error, whatever it is; failures are not reported.
void WriteStandardError(std::string_view text);

// A wait handle or descriptor as a handle number for the functions above.
inline intptr_t HandleNumber(int fd) { return fd; }
inline intptr_t HandleNumber(void* handle) { return handle ? reinterpret_cast<intptr_t>(handle) : File::kNone; }

}  // namespace lnr
