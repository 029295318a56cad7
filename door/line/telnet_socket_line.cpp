/*
 * Puts an optional telnet layer between a socket and StreamLine's buffers. Input is filtered
 * before it reaches the key queue, and output is escaped as it is queued, so a flush that needs
 * several writes never escapes a byte twice.
 */
#include "door/line/telnet_socket_line.h"

#include "door/platform/socket.h"

namespace lnr {

TelnetSocketLine::TelnetSocketLine(int handle, bool telnetLayer) : handle_(handle), telnet_(telnetLayer) {
  io_ = SocketIo(handle);
  foldLineEnds_ = !telnet_;  // the telnet layer folds line ends itself
}

std::string TelnetSocketLine::Description() {
  // Shows -1 once Close has let the socket go.
  return std::string(telnet_ ? "Telnet socket " : "Socket ") + std::to_string(io_ ? handle_ : -1);
}

bool TelnetSocketLine::Open(int) {
  if (!io_ || !IsSocket(handle_)) return false;
  SendSmallWritesAtOnce(handle_);
  return true;
}

void TelnetSocketLine::Close() { io_.reset(); }

void TelnetSocketLine::TakeInput(const char* data, size_t len) {
  if (!telnet_) {
    StreamLine::TakeInput(data, len);
    return;
  }
  // The filter appends, so bytes left from the last read would be taken as keys again.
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
