#include "door/line/telnet_socket_line.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lnr {

namespace {
// Never blocks (a stalled caller is waited for in poll(), which a signal interrupts) and never
// raises SIGPIPE.
ssize_t SocketWrite(int fd, const void* buf, size_t len) { return ::send(fd, buf, len, MSG_DONTWAIT | MSG_NOSIGNAL); }
}  // namespace

bool IsSocket(int fd) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

TelnetSocketLine::TelnetSocketLine(int fd, bool telnetLayer) : FdLine(fd, fd), telnet_(telnetLayer) {
  sys_.Write = SocketWrite;
  foldLineEnds_ = !telnet_;  // the telnet layer folds line ends itself
}

TelnetSocketLine::~TelnetSocketLine() { Close(); }

std::string TelnetSocketLine::Description() {
  return std::string(telnet_ ? "Telnet socket " : "Socket ") + std::to_string(inFd_);
}

void SendSmallWritesAtOnce(int fd) {
  const int on = 1;
  (void)setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // other sockets refuse it: fine
}

bool TelnetSocketLine::Open(int) {
  if (!IsSocket(inFd_)) return false;
  SendSmallWritesAtOnce(inFd_);
  return true;
}

void TelnetSocketLine::Close() {
  if (inFd_ < 0) return;
  ::close(inFd_);  // our copy only; the BBS keeps its own
  inFd_ = outFd_ = -1;
}

void TelnetSocketLine::TakeInput(const char* data, size_t len) {
  if (!telnet_) {
    FdLine::TakeInput(data, len);
    return;
  }
  scratch_.clear();
  filter_.Input(std::string_view(data, len), scratch_);
  input_.insert(input_.end(), scratch_.begin(), scratch_.end());
}

void TelnetSocketLine::QueueOutput(const char* data, size_t len) {
  if (telnet_)
    TelnetFilter::Output(std::string_view(data, len), pending_);
  else
    pending_.append(data, len);
}

}  // namespace lnr
