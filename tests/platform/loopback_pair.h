// A connected TCP pair on 127.0.0.1 for the tests of the socket transport and the key wait:
// the door's end (as accepted) and the caller's, as handle numbers.  The test's own platform
// code, so it is the one test file with both halves.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdint>

namespace lnr {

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

}  // namespace lnr
