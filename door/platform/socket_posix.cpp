#include "door/platform/socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include "door/platform/fd_io_posix.h"

namespace lnr {

bool IsSocket(int handle) {
  struct stat st {};
  return handle >= 0 && fstat(handle, &st) == 0 && S_ISSOCK(st.st_mode);
}

void SendSmallWritesAtOnce(int handle) {
  const int on = 1;
  (void)setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // other sockets refuse it: fine
}

std::unique_ptr<LineIo> SocketIo(int handle) {
  // Never blocks (a stalled caller is waited for in poll(), which a signal interrupts) and
  // never raises SIGPIPE.
  auto io = std::make_unique<FdIo>(handle, handle, UniqueFd(handle));
  io->SetWrite(SocketWrite);
  return io;
}

}  // namespace lnr
