#include "door/platform/socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// winsock2.h first: windows.h alone brings the old winsock.h in
#include <windows.h>

#include <cstdint>
#include <vector>

#include "door/platform/stop_requests.h"

namespace lnr {

namespace {

bool WinsockStarted() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

SOCKET AsSocket(int handle) { return static_cast<SOCKET>(static_cast<uintptr_t>(static_cast<unsigned>(handle))); }

bool IsOpenSocket(SOCKET s) {
  int type = 0;
  int len = sizeof type;
  return getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &len) == 0;
}

bool UnderWine() {
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

// Wine's winsock works only on sockets it made in this process: an inherited socket's handle
// works, but every socket call on it fails with WSAENOTSOCK.  Under Wine the door duplicates
// it once into a socket of its own (the board's stays open as it was); Windows takes the
// inherited socket as it is.
struct Adopted {
  int handle;
  SOCKET socket;
};
std::vector<Adopted>& AdoptedSockets() {
  static std::vector<Adopted> adopted;
  return adopted;
}

SOCKET Usable(int handle) {
  const SOCKET inherited = AsSocket(handle);
  if (handle < 0 || !WinsockStarted() || !UnderWine()) return inherited;
  for (const Adopted& a : AdoptedSockets())
    if (a.handle == handle) return a.socket;
  if (IsOpenSocket(inherited)) return inherited;  // made here: nothing to adopt
  WSAPROTOCOL_INFOW info{};
  if (WSADuplicateSocketW(inherited, GetCurrentProcessId(), &info) != 0) return inherited;
  const SOCKET own = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0, 0);
  if (own == INVALID_SOCKET) return inherited;
  AdoptedSockets().push_back({handle, own});
  return own;
}

// Reads and writes without blocking (WSAEventSelect makes the socket non-blocking); the
// event is what the key wait waits on: set when input or the caller's hang-up arrives.
class WinsockIo final : public LineIo {
 public:
  explicit WinsockIo(int handle) : handle_(handle), inherited_(AsSocket(handle)) {
    if (handle < 0 || !WinsockStarted()) return;
    socket_ = Usable(handle);
    event_ = WSACreateEvent();
    if (event_ != WSA_INVALID_EVENT && WSAEventSelect(socket_, event_, kInputEvents) != 0) {
      WSACloseEvent(event_);
      event_ = WSA_INVALID_EVENT;
    }
  }
  ~WinsockIo() override {
    if (socket_ == INVALID_SOCKET) return;
    if (event_ != WSA_INVALID_EVENT) {
      // Back in blocking mode, as a board that reads the socket again after the door expects.
      WSAEventSelect(socket_, nullptr, 0);
      u_long blocking = 0;
      ioctlsocket(socket_, FIONBIO, &blocking);
      WSACloseEvent(event_);
    }
    if (socket_ != inherited_) {
      closesocket(socket_);
      CloseHandle(reinterpret_cast<HANDLE>(inherited_));  // Wine's winsock does not know it
      auto& adopted = AdoptedSockets();
      for (size_t i = 0; i < adopted.size(); ++i)
        if (adopted[i].handle == handle_) adopted.erase(adopted.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      closesocket(socket_);  // the door's handle; the board keeps its own
    }
  }

  IoResult Read(char* buf, size_t len) override {
    if (socket_ == INVALID_SOCKET) return {IoStatus::Gone};
    TakeEvents(true);
    const int n = recv(socket_, buf, static_cast<int>(len), 0);
    if (n > 0) return {IoStatus::Done, static_cast<size_t>(n)};
    if (n == 0) return {IoStatus::Gone};  // the caller closed the connection
    const int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK) return {closed_ ? IoStatus::Gone : IoStatus::Again};
    if (error == WSAEINTR) return {IoStatus::Interrupted};
    return {IoStatus::Gone};
  }
  IoResult Write(const char* data, size_t len) override {
    if (socket_ == INVALID_SOCKET) return {IoStatus::Gone};
    const int n = send(socket_, data, static_cast<int>(len), 0);
    if (n > 0) return {IoStatus::Done, static_cast<size_t>(n)};
    const int error = n < 0 ? WSAGetLastError() : 0;
    if (error == WSAEWOULDBLOCK) return {IoStatus::Again};
    if (error == WSAEINTR) return {IoStatus::Interrupted};
    return {IoStatus::Gone};
  }
  // Room to write is asked for only here: while the door waits for keys, the event is set
  // for input and the hang-up alone.
  IoStatus WaitWritable(int timeoutMs) override {
    if (event_ == WSA_INVALID_EVENT) return IoStatus::Gone;
    TakeEvents(true);
    if (closed_) return IoStatus::Gone;
    if (WSAEventSelect(socket_, event_, kInputEvents | FD_WRITE) != 0) return IoStatus::Gone;
    const IoStatus r = AwaitRoom(timeoutMs);
    TakeEvents(true);
    WSAEventSelect(socket_, event_, kInputEvents);  // input already waiting sets the event again
    return r;
  }
  bool PeerGone() override {
    TakeEvents(false);  // the event stays set: the input waiting still wakes the key wait
    return closed_;
  }
  WaitHandle InputHandle() const override { return event_ != WSA_INVALID_EVENT ? event_ : kNoWaitHandle; }

 private:
  static constexpr long kInputEvents = FD_READ | FD_CLOSE;

  IoStatus AwaitRoom(int timeoutMs) {
    writable_ = false;
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    for (;;) {
      TakeEvents(true);
      if (closed_) return IoStatus::Gone;
      if (writable_) return IoStatus::Done;
      const ULONGLONG now = GetTickCount64();
      if (now >= end) return IoStatus::Gone;  // a caller who takes no output
      HANDLE handles[2] = {event_, StopRequestHandle()};
      const DWORD count = handles[1] ? 2 : 1;
      const DWORD r = WaitForMultipleObjects(count, handles, FALSE, static_cast<DWORD>(end - now));
      if (r == WAIT_OBJECT_0 + 1) return IoStatus::Interrupted;  // the door is asked to end
      if (r != WAIT_OBJECT_0 && r != WAIT_TIMEOUT) return IoStatus::Gone;
    }
  }

  void TakeEvents(bool resetEvent) {
    if (event_ == WSA_INVALID_EVENT) return;
    WSANETWORKEVENTS events{};
    if (WSAEnumNetworkEvents(socket_, resetEvent ? event_ : nullptr, &events) != 0) return;
    if (events.lNetworkEvents & FD_CLOSE) closed_ = true;
    if (events.lNetworkEvents & FD_WRITE) writable_ = true;
  }

  int handle_;
  SOCKET inherited_;
  SOCKET socket_ = INVALID_SOCKET;
  WSAEVENT event_ = WSA_INVALID_EVENT;
  bool closed_ = false;    // FD_CLOSE seen: once the input is read, the caller is gone
  bool writable_ = false;  // FD_WRITE seen while waiting for room
};

}  // namespace

bool IsSocket(int handle) { return handle >= 0 && WinsockStarted() && IsOpenSocket(Usable(handle)); }

void SendSmallWritesAtOnce(int handle) {
  if (handle < 0 || !WinsockStarted()) return;
  const BOOL on = TRUE;
  (void)setsockopt(Usable(handle), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

std::unique_ptr<LineIo> SocketIo(int handle) { return std::make_unique<WinsockIo>(handle); }

}  // namespace lnr
