// The caller's socket, as the board hands it over (DOOR32.SYS, /S): a descriptor on POSIX, a
// Winsock SOCKET on Windows, either carried as a number.
#pragma once

#include <memory>

#include "door/platform/line_io.h"

namespace lnr {

// The largest handle number taken from the command line: descriptors are small; a Windows
// SOCKET is a kernel handle's value, which may pass 65535.
#ifdef _WIN32
inline constexpr long kLargestSocketHandle = 0x7FFFFFFF;
#else
inline constexpr long kLargestSocketHandle = 65535;
#endif

// True when handle is an open socket.
bool IsSocket(int handle);

// TCP_NODELAY on a TCP caller: each animation step leaves at once instead of waiting, under
// Nagle's rule, for the caller's (delayed) ACK of the step before.  Ignored by other sockets.
void SendSmallWritesAtOnce(int handle);

// The socket as the line's transport, owned from here on: when it goes, the door's handle is
// closed (the board keeps its own).
std::unique_ptr<LineIo> SocketIo(int handle);

}  // namespace lnr
