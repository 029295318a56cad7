// Handles for the tests of the line's transports and the key wait: a connected TCP pair on
// 127.0.0.1 and a pipe.  The tests' own platform code, so this is the one test file with both
// halves.
#pragma once

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <string>

namespace lnr {

// The door's end (as accepted) and the caller's, as handle numbers.
struct LoopbackPair {
  int door = -1;
  int caller = -1;
};

inline bool MakeLoopbackPair(LoopbackPair& pair) {
#ifdef _WIN32
  using Socket = SOCKET;
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) return false;
  auto closeIt = [](Socket s) { closesocket(s); };
  const Socket none = INVALID_SOCKET;
  using Length = int;
#else
  using Socket = int;
  auto closeIt = [](Socket s) { close(s); };
  const Socket none = -1;
  using Length = socklen_t;
#endif
  Socket listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener == none) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Length len = sizeof addr;
  Socket caller = none, door = none;
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && listen(listener, 1) == 0 &&
      getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    caller = socket(AF_INET, SOCK_STREAM, 0);
    if (caller != none && connect(caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
      door = accept(listener, nullptr, nullptr);
  }
  closeIt(listener);
  if (door == none) {
    if (caller != none) closeIt(caller);
    return false;
  }
  pair.door = static_cast<int>(static_cast<intptr_t>(door));
  pair.caller = static_cast<int>(static_cast<intptr_t>(caller));
  return true;
}

// A pipe as C runtime descriptors (binary on Windows): fds[0] reads, fds[1] writes.
inline bool MakePipe(int fds[2]) {
#ifdef _WIN32
  return _pipe(fds, 65536, _O_BINARY) == 0;
#else
  return pipe(fds) == 0;
#endif
}

inline void WriteDescriptor(int fd, const std::string& bytes) {
#ifdef _WIN32
  (void)_write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
#else
  (void)!write(fd, bytes.data(), bytes.size());
#endif
}

// What one read gives (it blocks until something or the end comes).
inline std::string ReadDescriptor(int fd) {
  char buf[4096];
#ifdef _WIN32
  const int n = _read(fd, buf, sizeof buf);
#else
  const ssize_t n = read(fd, buf, sizeof buf);
#endif
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

inline void CloseDescriptor(int fd) {
#ifdef _WIN32
  _close(fd);
#else
  close(fd);
#endif
}

}  // namespace lnr
