#include "door/file_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "door/local/directory.h"
#include "door/platform/unique_fd.h"

namespace lnr {

namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::string> FindFileSpelling(const std::string& name, int& error) {
  if (name.empty()) return std::nullopt;
  if (IsFile(name)) return name;
  size_t slash = name.rfind('/');
  std::string dir = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base.empty()) return std::nullopt;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  int listError = 0;
  while (dirent* e = NextDirectoryEntry(d.get(), listError)) {
    if (strcasecmp(e->d_name, base.c_str()) != 0) continue;
    std::string path = slash == std::string::npos ? std::string(e->d_name) : dir + e->d_name;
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

int OpenRegularFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
    return -1;
  }
  // Non-blocking, so that a FIFO put in the file's place after the look cannot hold the open.
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  UniqueFd owned(fd);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : kNotRegularFile;
    return -1;
  }
  return owned.Release();
}

FileStatus ReadRegularFile(const std::string& path, std::string& bytes, bool* opened) {
  bytes.clear();
  if (opened) *opened = false;
  UniqueFd owned(OpenRegularFile(path));
  int fd = owned.Get();
  if (fd < 0) {
    int error = errno ? errno : EIO;
    struct stat st {};
    // There but not readable as a file: a read error, as a directory always was.
    if (opened && (error == EISDIR || error == kNotRegularFile) && ::stat(path.c_str(), &st) == 0) *opened = true;
    errno = error;
    return {error};
  }
  if (opened) *opened = true;
  int error = 0;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > static_cast<off_t>(kLargestFileRead)) error = EFBIG;
  char buf[8192];
  while (error == 0) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) error = errno ? errno : EIO;
    if (r <= 0) break;
    // The size can change under the read: the cap holds whatever the file does meanwhile.
    if (bytes.size() + static_cast<size_t>(r) > kLargestFileRead)
      error = EFBIG;
    else
      bytes.append(buf, static_cast<size_t>(r));
  }
  owned.Reset();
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
  if (read.Ok()) lines = SplitLines(bytes);
  return read;
}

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
