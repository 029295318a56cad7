/*
 * Implements the file calls on Win32 handles, a File holding the handle's value. Paths pass
 * through WidePath on the way in and Utf8Of on the way out, and Win32 error codes become errno
 * values through ErrnoOf, so callers see the same results as on POSIX. Transfers are cut into
 * pieces by Piece(), and At() carries the offset of the positioned ones. Owner, group and
 * permission calls do nothing here, and SyncDirectory relies on RenameFile having written the
 * rename through.
 */
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "door/platform/files.h"
#include "door/platform/win32_text.h"

namespace lnr {

namespace {

HANDLE H(const File& f) { return reinterpret_cast<HANDLE>(f.Native()); }

// Call it straight after the failed call, before another Win32 call replaces the last error.
int LastErrno() { return ErrnoOf(::GetLastError()); }

// 100 ns steps since 1601 to seconds since 1970.
std::time_t TimeOf(const FILETIME& ft) {
  const uint64_t t = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  constexpr uint64_t kEpoch = 116444736000000000ULL;
  // A time before 1970 becomes 0 rather than wrapping round. 116444736010000000 is ten million
  // steps past the epoch and gives 1.
  return t < kEpoch ? 0 : static_cast<std::time_t>((t - kEpoch) / 10000000ULL);
}

void FillFromAttributes(DWORD attributes, bool nameItself, FileInfo& info) {
  // Tested before the directory bit, since a link to a directory carries both attributes.
  if (nameItself && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    info.kind = FileKind::Link;
  else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
    info.kind = FileKind::Directory;
  else
    info.kind = FileKind::Regular;
  info.mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
}

bool FillFromHandle(HANDLE h, FileInfo& info) {
  BY_HANDLE_FILE_INFORMATION bh{};
  if (!::GetFileInformationByHandle(h, &bh)) return false;
  FillFromAttributes(bh.dwFileAttributes, false, info);
  info.size = static_cast<int64_t>((static_cast<uint64_t>(bh.nFileSizeHigh) << 32) | bh.nFileSizeLow);
  info.modified = TimeOf(bh.ftLastWriteTime);
  info.device = bh.dwVolumeSerialNumber;
  info.index = (static_cast<uint64_t>(bh.nFileIndexHigh) << 32) | bh.nFileIndexLow;
  return true;
}

// The attributes decide success. The handle opened afterwards only adds device and index, which
// keep the caller's values when it cannot be opened.
int Stat(const std::string& path, FileInfo& info, bool nameItself) {
  const std::wstring w = WidePath(path);
  WIN32_FILE_ATTRIBUTE_DATA a{};
  if (w.empty() || !::GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &a))
    return w.empty() ? ENOENT : LastErrno();
  FillFromAttributes(a.dwFileAttributes, nameItself, info);
  info.size = static_cast<int64_t>((static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow);
  info.modified = TimeOf(a.ftLastWriteTime);
  // Which file it is needs a handle; one that asks for no access opens even a file others
  // hold open.
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (nameItself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory;
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself instead of its target.
  HANDLE h = ::CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           flags, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION bh{};
    if (::GetFileInformationByHandle(h, &bh)) {
      info.device = bh.dwVolumeSerialNumber;
      info.index = (static_cast<uint64_t>(bh.nFileIndexHigh) << 32) | bh.nFileIndexLow;
    }
    ::CloseHandle(h);
  }
  return 0;
}

// A standard stream's number is its handle; anything else is a handle's value.
HANDLE HandleOf(intptr_t handle) {
  if (handle == kStandardInput) return ::GetStdHandle(STD_INPUT_HANDLE);
  if (handle == kStandardOutput) return ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == kStandardError) return ::GetStdHandle(STD_ERROR_HANDLE);
  return reinterpret_cast<HANDLE>(handle);
}

// ReadFile and WriteFile count in a DWORD, and a plain cast would turn 4 GiB into 0. The looping
// callers send 3 GiB as three pieces of 1 GiB.
constexpr DWORD kMostPerCall = 1u << 30;

DWORD Piece(size_t n) { return n > kMostPerCall ? kMostPerCall : static_cast<DWORD>(n); }

// The files are opened without FILE_FLAG_OVERLAPPED, so calls given this still wait for their
// result and it only names the offset. Unlike pread() and pwrite(), they also move the file's
// position.
OVERLAPPED At(int64_t at) {
  OVERLAPPED ov{};
  ov.Offset = static_cast<DWORD>(static_cast<uint64_t>(at) & 0xFFFFFFFFu);
  ov.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(at) >> 32);
  return ov;
}

}  // namespace

int StatPath(const std::string& path, FileInfo& info) { return Stat(path, info, false); }

int StatName(const std::string& path, FileInfo& info) { return Stat(path, info, true); }

int File::Close() {
  if (native_ == kNone) return 0;
  const int saved = errno;
  const int error = ::CloseHandle(reinterpret_cast<HANDLE>(native_)) ? 0 : LastErrno();
  native_ = kNone;
  errno = saved;
  return error;
}

File OpenFile(const std::string& path, unsigned flags, unsigned, int& error) {
  DWORD access = 0;
  if (flags & kOpenRead) access |= GENERIC_READ;
  // Append access without the right to write data is what makes the system put each write at the
  // end. GENERIC_WRITE would bring that right along, so kOpenWrite adds nothing when kOpenAppend
  // is set.
  if (flags & kOpenAppend)
    access |= FILE_APPEND_DATA | SYNCHRONIZE;  // every write at the end, as O_APPEND
  else if (flags & kOpenWrite)
    access |= GENERIC_WRITE;
  DWORD disposition = OPEN_EXISTING;
  // OPEN_ALWAYS keeps the contents of a file already there. kOpenExclusive counts only together
  // with kOpenCreate.
  if (flags & kOpenCreate) disposition = (flags & kOpenExclusive) ? CREATE_NEW : OPEN_ALWAYS;
  // Others may read, write, rename and delete the file while it is open, as on POSIX (a
  // replace renames over a file a reader holds).  Not inherited by children.
  const std::wstring w = WidePath(path);
  HANDLE h = w.empty() ? INVALID_HANDLE_VALUE
                       : ::CreateFileW(w.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error = w.empty() ? ENOENT : LastErrno();
    return File();
  }
  error = 0;
  return File(reinterpret_cast<intptr_t>(h));
}

int StatOpenFile(const File& f, FileInfo& info) {
  const DWORD type = ::GetFileType(H(f));
  // FILE_TYPE_UNKNOWN can be a true answer as well as a failure; only the last error tells which.
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return LastErrno();
  if (type != FILE_TYPE_DISK) {
    info.kind = FileKind::Other;
    return 0;
  }
  return FillFromHandle(H(f), info) ? 0 : LastErrno();
}

int64_t ReadSome(const File& f, char* buf, size_t n, int& error) {
  DWORD got = 0;
  if (!::ReadFile(H(f), buf, Piece(n), &got, nullptr)) {
    const DWORD why = ::GetLastError();
    // A pipe whose writer has closed fails with ERROR_BROKEN_PIPE, where read() on POSIX returns
    // 0.
    if (why == ERROR_BROKEN_PIPE || why == ERROR_HANDLE_EOF) return 0;
    error = ErrnoOf(why);
    return -1;
  }
  return got;
}

size_t ReadAt(const File& f, char* buf, size_t n, int64_t at, int& error) {
  size_t done = 0;
  while (done < n) {
    OVERLAPPED ov = At(at + static_cast<int64_t>(done));
    DWORD got = 0;
    if (!::ReadFile(H(f), buf + done, Piece(n - done), &got, &ov)) {
      const DWORD why = ::GetLastError();
      // A positioned read starting at or past the end fails with ERROR_HANDLE_EOF instead of
      // giving 0 bytes, so it is kept out of error.
      if (why != ERROR_HANDLE_EOF) error = ErrnoOf(why);
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

int WriteAt(const File& f, std::string_view bytes, int64_t at) {
  size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED ov = At(at + static_cast<int64_t>(done));
    DWORD put = 0;
    if (!::WriteFile(H(f), bytes.data() + done, Piece(bytes.size() - done), &put, &ov)) return LastErrno();
    // As on POSIX, without this a write that takes nothing would repeat for ever.
    if (put == 0) return EIO;
    done += put;
  }
  return 0;
}

int WriteAll(const File& f, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD put = 0;
    if (!::WriteFile(H(f), bytes.data() + done, Piece(bytes.size() - done), &put, nullptr)) return LastErrno();
    if (put == 0) return EIO;
    done += put;
  }
  return 0;
}

int64_t WriteSome(const File& f, std::string_view bytes, int& error) {
  DWORD put = 0;
  if (!::WriteFile(H(f), bytes.data(), Piece(bytes.size()), &put, nullptr)) {
    error = LastErrno();
    return -1;
  }
  return put;
}

int Truncate(const File& f, int64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = size;
  // Sets the end directly, leaving the file's position alone, where SetEndOfFile would need it
  // moved first.
  return ::SetFileInformationByHandle(H(f), FileEndOfFileInfo, &end, sizeof end) ? 0 : LastErrno();
}

int TruncatePath(const std::string& path, int64_t size) {
  int error = 0;
  // Without kOpenCreate a missing file is an error, not a new empty one.
  File f = OpenFile(path, kOpenWrite, 0, error);
  if (!f.Valid()) return error;
  return Truncate(f, size);
}

// FlushFileBuffers needs a handle opened for writing.
int SyncFile(const File& f) { return ::FlushFileBuffers(H(f)) ? 0 : LastErrno(); }

void SyncDirectory(const std::string&) {}  // the rename was written through (RenameFile)

File CreateTemporary(const std::string& pattern, std::string& name, int& error) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  static uint64_t state = 0;
  // The counter and process ID make runs and processes start from different names, and state
  // carries on from one call to the next.
  state ^= static_cast<uint64_t>(now.QuadPart) ^ (static_cast<uint64_t>(::GetCurrentProcessId()) << 32);
  // The last six characters are replaced whatever they are: report-XXXXXX has 13, so x is 7.
  const size_t x = pattern.size() >= 6 ? pattern.size() - 6 : pattern.size();
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = pattern;
    for (size_t i = x; i < name.size(); ++i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      // The low bits of such a generator repeat in short cycles, so the upper 31 are used. sizeof
      // counts the closing NUL; less one it is the 62 characters.
      name[i] = kChars[(state >> 33) % (sizeof kChars - 1)];
    }
    File f = OpenFile(name, kOpenReadWrite | kOpenCreate | kOpenExclusive, 0600, error);
    // The exclusive create, not the random name, guarantees a new file: a taken name leads to
    // another try, and a different error ends the search at once.
    if (f.Valid() || error != EEXIST) return f;
  }
  return File();
}

void KeepOwnerAndMode(const File&, const std::string&) {}

int SetFileMode(const File&, unsigned) { return 0; }

unsigned DefaultFileMode() { return 0666; }

void ShareWithDirectoryGroup(const std::string&, const std::string&) {}

int RenameFile(const std::string& from, const std::string& to) {
  const std::wstring f = WidePath(from), t = WidePath(to);
  // A file another process holds open without leave to delete it cannot be replaced: such a
  // reader is gone within moments, so the replace is tried again for about a second.
  constexpr int kTries = 50;
  constexpr DWORD kPauseMs = 20;
  for (int i = 0;; ++i) {
    // MOVEFILE_WRITE_THROUGH returns only once the move is on disk. A move to another volume
    // fails, as copying is not allowed for.
    if (::MoveFileExW(f.c_str(), t.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    const DWORD why = ::GetLastError();
    // 50 tries have 49 pauses of 20 ms between them, 980 ms in all. A lasting refusal, such as a
    // read-only target, also takes that long before it is reported.
    if ((why != ERROR_SHARING_VIOLATION && why != ERROR_ACCESS_DENIED) || i + 1 >= kTries) return ErrnoOf(why);
    ::Sleep(kPauseMs);
  }
}

int RemoveFile(const std::string& path) {
  const std::wstring w = WidePath(path);
  return ::DeleteFileW(w.c_str()) ? 0 : LastErrno();
}

int MakeHardLink(const std::string& existing, const std::string& link) {
  const std::wstring e = WidePath(existing), l = WidePath(link);
  if (::CreateHardLinkW(l.c_str(), e.c_str(), nullptr)) return 0;
  const DWORD why = ::GetLastError();
  // With these errors a copy would fail too, so they are returned as they are. A copy made for
  // other errors is a separate file: later writes to one name do not show under the other.
  if (why == ERROR_ALREADY_EXISTS || why == ERROR_FILE_EXISTS || why == ERROR_FILE_NOT_FOUND ||
      why == ERROR_PATH_NOT_FOUND)
    return ErrnoOf(why);
  // A file system without links (FAT): a copy does.
  return ::CopyFileW(e.c_str(), l.c_str(), TRUE) ? 0 : LastErrno();
}

int MakeDirectory(const std::string& path, unsigned) {
  const std::wstring w = WidePath(path);
  return ::CreateDirectoryW(w.c_str(), nullptr) ? 0 : LastErrno();
}

bool PathExists(const std::string& path) {
  const std::wstring w = WidePath(path);
  return !w.empty() && ::GetFileAttributesW(w.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CanWrite(const std::string& path) {
  const std::wstring w = WidePath(path);
  const DWORD a = w.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(w.c_str());
  // Only the read-only attribute is looked at; access rights are not asked about.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_READONLY);
}

int RealPath(const std::string& path, std::string& real) {
  const std::wstring w = WidePath(path);
  HANDLE h = ::CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastErrno();
  std::vector<wchar_t> buf(MAX_PATH + 1);
  DWORD n = ::GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  // On success n is the length without the NUL, but for a buffer too small it is the size needed,
  // so n at or above the size means another call.
  if (n >= buf.size()) {
    buf.resize(n + 1);
    n = ::GetFinalPathNameByHandleW(h, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
  }
  const int error = n == 0 || n >= buf.size() ? LastErrno() : 0;
  ::CloseHandle(h);
  if (error) return error;
  std::wstring full(buf.data(), n);
  // \\?\UNC\server\share becomes \\server\share and \\?\C:\dir becomes C:\dir. The UNC form is
  // tested first because it begins with the shorter prefix too.
  if (full.rfind(L"\\\\?\\UNC\\", 0) == 0)
    full = L"\\\\" + full.substr(8);
  else if (full.rfind(L"\\\\?\\", 0) == 0)
    full = full.substr(4);
  real = Utf8Of(full.c_str());
  return 0;
}

std::string CurrentDirectory() {
  const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return ".";
  std::vector<wchar_t> buf(n + 1);
  const DWORD got = ::GetCurrentDirectoryW(static_cast<DWORD>(buf.size()), buf.data());
  // The directory may have changed to a longer one between the two calls; got is then a needed
  // size and buf holds no path.
  if (got == 0 || got >= buf.size()) return ".";
  return Utf8Of(buf.data());
}

bool HandleIdentity(intptr_t handle, FileInfo& info) {
  HANDLE h = HandleOf(handle);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  const DWORD type = ::GetFileType(h);
  if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return false;
  if (type == FILE_TYPE_DISK && FillFromHandle(h, info)) return true;
  // A console, a pipe or a socket has no file index: the handle itself names it.
  info.kind = FileKind::Other;
  // A disk file's device is a 32-bit serial number, so all ones in 64 bits cannot match one.
  info.device = ~uint64_t{0};
  info.index = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h));
  return true;
}

bool IsTerminal(intptr_t handle) {
  HANDLE h = HandleOf(handle);
  DWORD mode = 0;
  // The null device and serial ports are character devices too; GetConsoleMode succeeds only on a
  // console.
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetFileType(h) == FILE_TYPE_CHAR && ::GetConsoleMode(h, &mode);
}

void WriteStandardError(std::string_view text) {
  HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
  // A process started without a console may have no standard error at all.
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  DWORD put = 0;
  ::WriteFile(h, text.data(), Piece(text.size()), &put, nullptr);
}

}  // namespace lnr
