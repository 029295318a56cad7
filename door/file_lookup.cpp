/*
 * Turns a file name into the bytes or lines of that file, whatever letter case it has on disk.
 * ReadTextLines goes through ReadFileBytes, which passes the spelling chosen by FindFile to
 * ReadRegularFile; that opens it with OpenRegularFile and reads to the end or the size cap.
 * Failures travel up as errno-style numbers in a FileStatus, and ReadRegularFile also leaves them
 * in errno.
 */
#include "door/file_lookup.h"

#include <strings.h>

#include <cstring>
#include <memory>

#include "door/platform/directory.h"

namespace lnr {

namespace {

// Anything but a directory passes, FIFOs and devices included; OpenRegularFile turns those away
// later.
bool IsFile(const std::string& path) {
  FileInfo st;
  return StatPath(path, st) == 0 && st.kind != FileKind::Directory;
}

// Writes error only when the listing breaks off, so the caller must preset it; a directory that
// cannot be opened counts as a missing file.
std::optional<std::string> FindFileSpelling(const std::string& name, int& error) {
  if (name.empty()) return std::nullopt;
  if (IsFile(name)) return name;
  size_t slash = name.rfind('/');
  // The slash stays on dir, so "/DOOR.SYS" searches "/" and dir + entry needs no separator.
  std::string dir = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty()) return std::nullopt;
  DirectoryListing d(dir);
  if (!d.Opened()) return std::nullopt;
  std::optional<std::string> found;
  int listError = 0;
  std::string entry;
  while (d.Next(entry, listError)) {
    if (strcasecmp(entry.c_str(), base.c_str()) != 0) continue;
    std::string path = slash == std::string::npos ? entry : dir + entry;
    if (!IsFile(path)) continue;
    // Several spellings: take the first in name order, so every node picks the same one.
    if (!found || path < *found) found = path;
  }
  if (listError) {  // a spelling may be among the entries not read
    error = listError;
    return std::nullopt;
  }
  return found;
}

}  // namespace

std::optional<std::string> FindFile(const std::string& name, int* error) {
  int missing = ENOENT;
  std::optional<std::string> found = FindFileSpelling(name, missing);
  if (error) *error = found ? 0 : missing;
  return found;
}

File OpenRegularFile(const std::string& path, int& error) {
  FileInfo st;
  error = StatPath(path, st);
  if (error != 0) return {};
  if (st.kind != FileKind::Regular) {
    error = st.kind == FileKind::Directory ? EISDIR : kNotRegularFile;
    return {};
  }
  // Non-blocking, so that a FIFO put in the file's place after the look cannot hold the open.
  File f = OpenFile(path, kOpenRead | kOpenNonBlocking, 0, error);
  if (!f.Valid()) return f;
  // Cleared so that a failed StatOpenFile cannot leave the first look's kind behind. The second
  // look is at the open file itself, since the path may have been replaced in between.
  st = FileInfo{};
  if (StatOpenFile(f, st) != 0 || st.kind != FileKind::Regular) {
    error = st.kind == FileKind::Directory ? EISDIR : kNotRegularFile;
    return {};
  }
  return f;
}

FileStatus ReadRegularFile(const std::string& path, std::string& bytes, bool* opened) {
  bytes.clear();
  if (opened) *opened = false;
  int error = 0;
  File f = OpenRegularFile(path, error);
  if (!f.Valid()) {
    // Without a number here, a failed open would be returned as success.
    if (error == 0) error = EIO;
    FileInfo st;
    // There but not readable as a file: a read error, as a directory always was.
    if (opened && (error == EISDIR || error == kNotRegularFile) && StatPath(path, st) == 0) *opened = true;
    errno = error;
    return {error};
  }
  if (opened) *opened = true;
  FileInfo st;
  // Refuses an oversized file before reading any of it; exactly kLargestFileRead bytes still pass.
  if (StatOpenFile(f, st) == 0 && st.size > static_cast<int64_t>(kLargestFileRead)) error = EFBIG;
  char buf[8192];
  while (error == 0) {
    int64_t r = ReadSome(f, buf, sizeof buf, error);
    if (r <= 0) break;
    // The size can change under the read: the cap holds whatever the file does meanwhile.
    if (bytes.size() + static_cast<size_t>(r) > kLargestFileRead)
      error = EFBIG;
    else
      bytes.append(buf, static_cast<size_t>(r));
  }
  f.Close();
  // A partial read is never handed back: bytes is empty on every failure.
  if (error != 0) {
    bytes.clear();
    errno = error;
  }
  return {error};
}

std::string ReadErrorText(int error) {
  if (error == kNotRegularFile) return "not a regular file";
  return std::strerror(error);
}

FileStatus ReadFileBytes(const std::string& name, std::string& bytes) {
  int error = 0;
  auto path = FindFile(name, &error);
  if (!path) return {error};
  return ReadRegularFile(*path, bytes);
}

FileStatus ReadTextLines(const std::string& name, std::vector<std::string>& lines) {
  std::string bytes;
  const FileStatus read = ReadFileBytes(name, bytes);
  // On failure the caller's lines keep their old contents.
  if (read.Ok()) lines = SplitLines(bytes);
  return read;
}

// "a\r\n\nb" gives "a", "" and "b"; a closing LF adds no empty line, and empty text gives no
// lines. One CR is also dropped from a last line without LF.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    pos = next;
  }
  return lines;
}

}  // namespace lnr
