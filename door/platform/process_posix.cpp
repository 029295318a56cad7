/*
 * Probes a process with signal 0, then reads its /proc stat text to spot a zombie; when that text
 * cannot be read, the process counts as running.
 */
#include "door/platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "door/platform/unique_fd.h"

namespace lnr {

long ProcessId() { return static_cast<long>(::getpid()); }

bool ProcessAlive(long pid) {
  // To kill(), 0 and negative numbers mean process groups.
  if (pid <= 0) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0) return errno != ESRCH;
  // A zombie: its state letter follows the command's closing parenthesis in /proc/<pid>/stat.
  UniqueFd fd(::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.Valid()) return true;
  std::string stat;
  char buf[1024];
  for (;;) {
    ssize_t r = ::read(fd.Get(), buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return true;
    if (r == 0) break;
    stat.append(buf, static_cast<size_t>(r));
    if (stat.size() > 64 * 1024) return true;
  }
  // The command may hold ')' itself: in "7 (a) b) Z" the last one is at 7 and the state at 9.
  size_t paren = stat.rfind(')');
  return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'Z';
}

}  // namespace lnr
