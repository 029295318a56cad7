#include "config/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "door/file_lookup.h"

namespace lnr {

int ReadTextFileLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::string bytes;
  // A regular file only: a FIFO or a device named like a control file would hang the utility.
  if (int err = ReadRegularFile(path, bytes); err != 0) return err;
  for (std::string& line : SplitLines(bytes)) {
    if (line.size() > 255) line.resize(255);
    lines.push_back(std::move(line));
  }
  return 0;
}

namespace {

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int WriteFileAtomically(const std::string& path, const std::string& bytes) {
  std::string tmp = DirectoryOf(path) + "/.lnrcfg.XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return errno;
  mode_t mode;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  int err = 0;
  errno = 0;
  if (::fchmod(fd, mode) != 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0) err = errno ? errno : EIO;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) ::unlink(tmp.c_str());
  return err;
}

}  // namespace lnr
