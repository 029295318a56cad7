// The monitor on a named pipe per node: \\.\pipe\lnroll-<hash>-<node>, where the hash is of the
// game directory's full path (upper case, long names), so that lnrmon run on the same
// directory finds the same names.  A file of the endpoint's name in the game directory
// (LNROLL<node>.MON, holding the pipe's name, deleted when its handle closes: with the door,
// even a killed one) is how lnrmon lists the nodes and finds their pipes: the pipe folder
// cannot be listed everywhere (Wine), and a directory has more than one path.  The
// pipe's DACL lets in only the door's own user, the administrators and the monitor group; the
// client's process token is checked again at the accept.  Every handle is overlapped: the
// waits block on the operations' events.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h:
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "door/platform/monitor_endpoint.h"
#include "door/platform/win32_text.h"

namespace lnr {

namespace {

constexpr DWORD kOutBuffer = 65536;     // the door's frames waiting for a watcher, in the pipe
constexpr DWORD kInBuffer = 4096;       // a watcher's keys waiting for the door
constexpr size_t kDoorRead = 512;       // what one read takes from the pipe into the door
constexpr size_t kMonitorRead = 16384;  // and into lnrmon, a screen at a time
constexpr size_t kWriteChunk = 65536;

// The system's words for an error, without the line break it ends with.
std::string SystemText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring said = n > 0 && text ? std::wstring(text, n) : std::wstring();
  if (text) LocalFree(text);
  while (!said.empty() && (said.back() == L'\n' || said.back() == L'\r' || said.back() == L' ')) said.pop_back();
  if (said.empty()) return "error " + std::to_string(error);
  return Utf8Of(said.c_str());
}

constexpr std::string_view kPipeHead = "\\\\.\\pipe\\lnroll-";
constexpr DWORD kMarkerMost = 512;  // a node's file is its pipe's name, no more

// The pipe of an endpoint file: the hash of the file's folder as both sides name it (the full,
// long path in upper case, without a closing backslash) and the node.
std::string PipeName(const std::string& endpoint) {
  const std::wstring file = WidePath(endpoint);
  std::wstring path(MAX_PATH, L'\0');
  wchar_t* base = nullptr;
  DWORD n = GetFullPathNameW(file.c_str(), static_cast<DWORD>(path.size()), path.data(), &base);
  if (n >= path.size()) {
    path.resize(n + 1);
    n = GetFullPathNameW(file.c_str(), static_cast<DWORD>(path.size()), path.data(), &base);
  }
  std::wstring name;
  if (n > 0 && n < path.size() && base) {
    name = base;
    path.resize(static_cast<size_t>(base - path.data()));
  } else {
    name = file;
    path.clear();
  }
  std::wstring longPath(path.size() + MAX_PATH, L'\0');
  const DWORD l = GetLongPathNameW(path.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
  if (l > 0 && l < longPath.size()) path.assign(longPath.data(), l);
  if (!path.empty()) CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  uint64_t hash = 14695981039346656037ull;  // FNV-1a over the UTF-16 units
  for (wchar_t c : path) hash = (hash ^ static_cast<uint16_t>(c)) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  const std::string fileName = Utf8Of(name.c_str());
  const int node = MonitorEndpointNode(fileName);
  return std::string(kPipeHead) + hex + "-" + (node >= 0 ? std::to_string(node) : fileName);
}

struct OwnedHandle {
  HANDLE h = nullptr;
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : h(handle) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { Reset(); }
  void Reset(HANDLE handle = nullptr) {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = handle;
  }
  bool Valid() const { return h && h != INVALID_HANDLE_VALUE; }
};

HANDLE NewEvent() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }

// A token's user (TokenUser) or the owner it gives what it makes (TokenOwner), copied out.
std::vector<BYTE> TokenSid(HANDLE token, TOKEN_INFORMATION_CLASS which) {
  DWORD size = 0;
  GetTokenInformation(token, which, nullptr, 0, &size);
  std::vector<BYTE> buf(size);
  if (size == 0 || !GetTokenInformation(token, which, buf.data(), size, &size)) return {};
  const PSID sid = which == TokenOwner ? reinterpret_cast<TOKEN_OWNER*>(buf.data())->Owner
                                       : reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid;
  std::vector<BYTE> out(GetLengthSid(sid));
  if (!CopySid(static_cast<DWORD>(out.size()), out.data(), sid)) return {};
  return out;
}

std::string SidText(PSID sid) {
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(sid, &text)) return "?";
  std::string out = Utf8Of(text);
  LocalFree(text);
  return out;
}

}  // namespace

// Connections: one read and one write at most in flight, each with its event.  A read takes
// into a small buffer of the connection's own, which Receive hands out; a send is copied and
// counted as taken, and the next one takes nothing until it has left.

struct MonitorConnection::State {
  OwnedHandle pipe;
  OwnedHandle readEvent{NewEvent()}, writeEvent{NewEvent()};
  OVERLAPPED readOv{}, writeOv{};
  std::vector<char> readBuf = std::vector<char>(kDoorRead);
  size_t readLen = 0, readAt = 0;
  bool reading = false, stopped = false, broken = false;
  std::string writeBuf;
  bool writing = false;
  int sendTimeoutMs = 0;

  ~State() { Shut(); }

  void StartRead() {
    if (!pipe.Valid() || reading || stopped || broken || readAt < readLen) return;
    readLen = readAt = 0;
    readOv = OVERLAPPED{};
    readOv.hEvent = readEvent.h;
    if (ReadFile(pipe.h, readBuf.data(), static_cast<DWORD>(readBuf.size()), nullptr, &readOv) ||
        GetLastError() == ERROR_IO_PENDING) {
      reading = true;
      return;
    }
    broken = true;  // the peer is gone: the event says so to the wait
    SetEvent(readEvent.h);
  }

  void CollectRead() {
    if (!reading) return;
    DWORD n = 0;
    if (GetOverlappedResult(pipe.h, &readOv, &n, FALSE)) {
      reading = false;
      readLen = n;
      readAt = 0;
      return;
    }
    if (GetLastError() == ERROR_IO_INCOMPLETE) return;
    reading = false;
    broken = true;
    SetEvent(readEvent.h);
  }

  // False while the last write is still under way; broken once it failed.
  bool CollectWrite() {
    if (!writing) return true;
    DWORD n = 0;
    if (GetOverlappedResult(pipe.h, &writeOv, &n, FALSE)) {
      writing = false;
      return true;
    }
    if (GetLastError() == ERROR_IO_INCOMPLETE) return false;
    writing = false;
    broken = true;
    return true;
  }

  void Cancel(OVERLAPPED& ov, bool& inFlight) {
    if (!inFlight) return;
    DWORD n = 0;
    CancelIoEx(pipe.h, &ov);
    GetOverlappedResult(pipe.h, &ov, &n, TRUE);  // the buffer is the system's until then
    inFlight = false;
  }

  void Shut() {
    if (!pipe.Valid()) return;
    Cancel(readOv, reading);
    Cancel(writeOv, writing);
    pipe.Reset();
  }
};

MonitorConnection::MonitorConnection() = default;
MonitorConnection::MonitorConnection(std::unique_ptr<State> state) : state_(std::move(state)) {
  if (state_) state_->StartRead();
}
MonitorConnection::MonitorConnection(MonitorConnection&&) noexcept = default;
MonitorConnection& MonitorConnection::operator=(MonitorConnection&&) noexcept = default;
MonitorConnection::~MonitorConnection() = default;

MonitorConnection MonitorConnection::FromNative(intptr_t native) {
  auto state = std::make_unique<State>();
  state->pipe.Reset(reinterpret_cast<HANDLE>(native));
  return MonitorConnection(std::move(state));
}

bool MonitorConnection::Valid() const { return state_ && state_->pipe.Valid(); }

ptrdiff_t MonitorConnection::Send(std::string_view bytes) {
  if (!Valid()) return -1;
  State& s = *state_;
  if (!s.CollectWrite()) return 0;
  if (s.broken) return -1;
  if (bytes.empty()) return 0;
  const size_t take = std::min(bytes.size(), kWriteChunk);
  s.writeBuf.assign(bytes.data(), take);
  s.writeOv = OVERLAPPED{};
  s.writeOv.hEvent = s.writeEvent.h;
  if (WriteFile(s.pipe.h, s.writeBuf.data(), static_cast<DWORD>(take), nullptr, &s.writeOv) ||
      GetLastError() == ERROR_IO_PENDING) {
    s.writing = true;
    return static_cast<ptrdiff_t>(take);
  }
  s.broken = true;
  return -1;
}

bool MonitorConnection::SendAll(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const ptrdiff_t n = Send(bytes.substr(at));
    if (n < 0) return false;
    if (n == 0 && !WaitWritable(state_->sendTimeoutMs)) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

ptrdiff_t MonitorConnection::Receive(char* buf, size_t n) {
  if (!Valid()) return 0;
  State& s = *state_;
  if (s.stopped) return kNothingYet;
  for (int round = 0; round < 2; ++round) {
    s.CollectRead();
    if (s.readAt < s.readLen) {
      const size_t k = std::min(n, s.readLen - s.readAt);
      std::copy_n(s.readBuf.data() + s.readAt, k, buf);
      s.readAt += k;
      s.StartRead();  // once the buffer is empty
      return static_cast<ptrdiff_t>(k);
    }
    if (s.broken) return 0;
    s.StartRead();  // a read that took nothing, or none under way
  }
  return kNothingYet;
}

void MonitorConnection::StopReading() {
  if (!Valid()) return;
  state_->stopped = true;
  state_->Cancel(state_->readOv, state_->reading);
  state_->readLen = state_->readAt = 0;
}

size_t MonitorConnection::Waits(WaitEntry* entries, size_t room, bool read, bool write) const {
  if (!Valid()) return 0;
  size_t n = 0;
  if (read && !state_->stopped && n < room) entries[n++] = {state_->readEvent.h, kWaitInput, 0};
  if (write && state_->writing && n < room) entries[n++] = {state_->writeEvent.h, kWaitOutput, 0};
  return n;
}

bool MonitorConnection::Owns(WaitHandle handle) const {
  return Valid() && handle != nullptr && (handle == state_->readEvent.h || handle == state_->writeEvent.h);
}

bool MonitorConnection::WaitWritable(int timeoutMs) {
  if (!Valid()) return false;
  if (!state_->writing) return !state_->broken;
  const DWORD ms = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
  return WaitForSingleObject(state_->writeEvent.h, ms) == WAIT_OBJECT_0 && state_->CollectWrite() && !state_->broken;
}

void MonitorConnection::Close() {
  if (state_) state_->Shut();
}

namespace {

// An object's owner, copied out; empty when it cannot be read.
std::vector<BYTE> OwnerOf(HANDLE object) {
  DWORD size = 0;
  GetKernelObjectSecurity(object, OWNER_SECURITY_INFORMATION, nullptr, 0, &size);
  std::vector<BYTE> sd(size);
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  if (size == 0 || !GetKernelObjectSecurity(object, OWNER_SECURITY_INFORMATION, sd.data(), size, &size) ||
      !GetSecurityDescriptorOwner(sd.data(), &owner, &defaulted) || !owner)
    return {};
  std::vector<BYTE> out(GetLengthSid(owner));
  if (!CopySid(static_cast<DWORD>(out.size()), out.data(), owner)) return {};
  return out;
}

// A node's file as the door made it: the pipe's name, and who made it.  The pipe's name comes
// from the file, so that a directory reached by another path (a drive letter, a link) still
// leads to it; and the pipe must be that user's, since any user may make a pipe of any name.
struct NodeFile {
  bool there = false;
  std::wstring pipe;  // empty: no pipe's name in it (one left behind, or no door's)
  std::vector<BYTE> owner;
};

// Whether the pipe at the other end is the one the node file's maker made: its owner, or
// where that differs (Wine gives files their user, pipes the token's owner group) the user of
// the process serving it.
bool MadeBy(HANDLE pipe, std::vector<BYTE>& maker) {
  std::vector<BYTE> owner = OwnerOf(pipe);
  if (!owner.empty() && EqualSid(owner.data(), maker.data())) return true;
  ULONG pid = 0;
  if (!GetNamedPipeServerProcessId(pipe, &pid)) return false;
  OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  HANDLE token = nullptr;
  if (!process.Valid() || !OpenProcessToken(process.h, TOKEN_QUERY, &token)) return false;
  OwnedHandle owned(token);
  std::vector<BYTE> server = TokenSid(owned.h, TokenUser);
  return !server.empty() && EqualSid(server.data(), maker.data());
}

NodeFile ReadNodeFile(const std::string& endpoint) {
  NodeFile node;
  OwnedHandle file(CreateFileW(WidePath(endpoint).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    node.there = GetFileAttributesW(WidePath(endpoint).c_str()) != INVALID_FILE_ATTRIBUTES;
    return node;
  }
  node.there = true;
  char buf[kMarkerMost];
  DWORD n = 0;
  if (ReadFile(file.h, buf, sizeof buf, &n, nullptr) && n < sizeof buf) {
    const std::string_view said(buf, n);
    if (said.starts_with(kPipeHead) && said.find('\0') == std::string_view::npos)
      node.pipe = WidePath(std::string(said));
  }
  node.owner = OwnerOf(file.h);
  return node;
}

}  // namespace

MonitorConnection ConnectMonitor(const std::string& endpoint, int timeoutMs, MonitorConnectFailure* why) {
  auto fail = [why](MonitorConnectFailure::Kind kind, DWORD error) {
    if (why) {
      why->kind = kind;
      why->text = SystemText(error);
    }
    return MonitorConnection();
  };
  NodeFile node = ReadNodeFile(endpoint);
  if (!node.there) return fail(MonitorConnectFailure::kNotRunning, ERROR_FILE_NOT_FOUND);
  if (node.pipe.empty() || node.owner.empty()) return fail(MonitorConnectFailure::kLeftBehind, ERROR_FILE_NOT_FOUND);
  const std::wstring& name = node.pipe;
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs > 0 ? timeoutMs : 0);
  for (;;) {
    // Identification only: the door may learn who connects, never act as them.
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | FILE_WRITE_DATA, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      auto state = std::make_unique<MonitorConnection::State>();
      state->pipe.Reset(h);
      if (!MadeBy(h, node.owner)) {
        if (why) {
          why->kind = MonitorConnectFailure::kOther;
          why->text = "the pipe is another user's, not the door's";
        }
        return MonitorConnection();
      }
      state->sendTimeoutMs = timeoutMs;
      state->readBuf.resize(kMonitorRead);
      return MonitorConnection(std::move(state));
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return fail(MonitorConnectFailure::kLeftBehind, error);
    if (error != ERROR_PIPE_BUSY) return fail(MonitorConnectFailure::kOther, error);
    // Every instance taken: the door has not come back for the next connection yet.
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline || !WaitNamedPipeW(name.c_str(), static_cast<DWORD>(deadline - now))) {
      if (GetLastError() == ERROR_FILE_NOT_FOUND) return fail(MonitorConnectFailure::kLeftBehind, ERROR_FILE_NOT_FOUND);
      return fail(MonitorConnectFailure::kBusy, ERROR_SEM_TIMEOUT);
    }
  }
}

// The listener: one instance of the pipe waits for a client at a time; once one is taken the
// next is made at once.

struct MonitorListener::State {
  std::wstring name;
  std::vector<BYTE> ownSid, ownerSid, adminsSid, groupSid, acl;
  SECURITY_DESCRIPTOR sd{};
  SECURITY_ATTRIBUTES sa{};
  OwnedHandle marker;   // the endpoint's file, deleted when it closes
  OwnedHandle pending;  // the instance waiting for a client
  OwnedHandle event{NewEvent()};
  OVERLAPPED ov{};
  bool waiting = false;    // a connect under way
  bool connected = false;  // a client came
  bool listening = false;

  // A new instance, waiting for its client; the first one fails when the name is taken.
  DWORD NewInstance(bool first) {
    pending.Reset();
    waiting = connected = false;
    HANDLE h = CreateNamedPipeW(name.c_str(),
                                PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
                                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                PIPE_UNLIMITED_INSTANCES, kOutBuffer, kInBuffer, 0, &sa);
    if (h == INVALID_HANDLE_VALUE) return GetLastError();
    pending.Reset(h);
    ResetEvent(event.h);
    ov = OVERLAPPED{};
    ov.hEvent = event.h;
    if (ConnectNamedPipe(h, &ov)) {
      connected = true;
      SetEvent(event.h);
      return 0;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_IO_PENDING) {
      waiting = true;
    } else if (error == ERROR_PIPE_CONNECTED) {
      connected = true;
      SetEvent(event.h);
    } else {
      // ERROR_NO_DATA: a client came and went already; the instance is taken and dropped.
      connected = true;
      SetEvent(event.h);
    }
    return 0;
  }

  // The endpoint's file, made new, holding the pipe's name; one left by a door that never
  // closed it (the machine went down) is replaced: a file of at most a pipe's name, no folder,
  // no link.  Anything else is left alone.  The error's text, or nothing.
  std::string Mark(const std::string& endpoint, const std::string& pipeName) {
    const std::wstring file = WidePath(endpoint);
    for (int attempt = 0;; ++attempt) {
      HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                             nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        marker.Reset(h);
        DWORD written = 0;
        if (!WriteFile(h, pipeName.data(), static_cast<DWORD>(pipeName.size()), &written, nullptr) ||
            written != pipeName.size()) {
          const DWORD why = GetLastError();
          marker.Reset();
          return "cannot write " + endpoint + ": " + SystemText(why);
        }
        return {};
      }
      const DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS || attempt > 0) return "cannot make " + endpoint + ": " + SystemText(error);
      OwnedHandle old(CreateFileW(file.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
      BY_HANDLE_FILE_INFORMATION info{};
      char buf[kMarkerMost];
      DWORD n = 0;
      if (!old.Valid() || !GetFileInformationByHandle(old.h, &info) ||
          (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
          info.nFileSizeHigh != 0 || info.nFileSizeLow >= kMarkerMost ||
          !ReadFile(old.h, buf, sizeof buf, &n, nullptr) || (n > 0 && !std::string_view(buf, n).starts_with(kPipeHead)))
        return endpoint + " is there and marks no monitor; left alone";
      FILE_DISPOSITION_INFO gone{TRUE};  // deleted as `old` closes, before the next try
      if (!SetFileInformationByHandle(old.h, FileDispositionInfo, &gone, sizeof gone))
        return "cannot replace the stale " + endpoint + ": " + SystemText(GetLastError());
    }
  }

  // Who the client is: its process's token, the user and the groups it holds.
  MonitorPeer PeerOf(HANDLE pipe) {
    MonitorPeer peer;
    peer.user = "?";
    ULONG pid = 0;
    if (!GetNamedPipeClientProcessId(pipe, &pid)) return peer;
    peer.pid = pid;
    OwnedHandle check(ClientToken(pipe, pid));
    if (!check.Valid()) return peer;  // no one's: refused
    std::vector<BYTE> user = TokenSid(check.h, TokenUser);
    if (user.empty()) return peer;
    peer.user = SidText(user.data());
    BOOL member = FALSE;
    peer.allowed = EqualSid(user.data(), ownSid.data()) ||
                   (CheckTokenMembership(check.h, adminsSid.data(), &member) && member) ||
                   (!groupSid.empty() && CheckTokenMembership(check.h, groupSid.data(), &member) && member);
    return peer;
  }

  // The client's token at the identification level, to be asked and never acted as: its
  // process's, or where the door may not open a process of another user, the one the pipe
  // gives (the client connects allowing identification only).
  static HANDLE ClientToken(HANDLE pipe, ULONG pid) {
    OwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    HANDLE primary = nullptr, check = nullptr;
    if (process.Valid() && OpenProcessToken(process.h, TOKEN_QUERY | TOKEN_DUPLICATE, &primary)) {
      OwnedHandle owned(primary);
      if (DuplicateToken(owned.h, SecurityIdentification, &check)) return check;
    }
    if (!ImpersonateNamedPipeClient(pipe)) return nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &check)) check = nullptr;
    if (!RevertToSelf()) std::abort();  // never go on as another user
    return check;
  }
};

MonitorListener::MonitorListener() : state_(std::make_unique<State>()) {}

MonitorListener::~MonitorListener() { Close(); }

bool MonitorListener::Listen(const std::string& name, const std::string& group, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  State& s = *state_;
  s.name = WidePath(PipeName(name));
  // Who may open the pipe: the door's own user (who may also make its instances), the
  // administrators and the group, who may only read and write.
  HANDLE rawToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken))
    return fail("cannot read the door's own user: " + SystemText(GetLastError()));
  OwnedHandle token(rawToken);
  s.ownSid = TokenSid(token.h, TokenUser);
  s.ownerSid = TokenSid(token.h, TokenOwner);
  if (s.ownSid.empty() || s.ownerSid.empty())
    return fail("cannot read the door's own user: " + SystemText(GetLastError()));
  DWORD size = SECURITY_MAX_SID_SIZE;
  s.adminsSid.resize(size);
  if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, s.adminsSid.data(), &size))
    return fail("cannot name the administrators: " + SystemText(GetLastError()));
  s.groupSid.clear();
  if (!group.empty()) {
    const std::wstring groupName = WidePath(group);
    DWORD sidSize = 0, domainSize = 0;
    SID_NAME_USE use{};
    LookupAccountNameW(nullptr, groupName.c_str(), nullptr, &sidSize, nullptr, &domainSize, &use);
    std::vector<BYTE> sid(sidSize ? sidSize : 1);
    std::wstring domain(domainSize ? domainSize : 1, L'\0');
    if (sidSize == 0 ||
        !LookupAccountNameW(nullptr, groupName.c_str(), sid.data(), &sidSize, domain.data(), &domainSize, &use))
      return fail("no group named " + group);
    if (use != SidTypeGroup && use != SidTypeAlias && use != SidTypeWellKnownGroup)
      return fail(group + " names no group");
    s.groupSid = std::move(sid);
  }
  const DWORD others = FILE_GENERIC_READ | FILE_WRITE_DATA;
  std::vector<std::pair<PSID, DWORD>> aces = {{s.ownSid.data(), FILE_ALL_ACCESS}, {s.adminsSid.data(), others}};
  if (!s.groupSid.empty()) aces.push_back({s.groupSid.data(), others});
  DWORD aclSize = sizeof(ACL);
  for (const auto& ace : aces) aclSize += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(ace.first);
  s.acl.assign(aclSize, 0);
  PACL acl = reinterpret_cast<PACL>(s.acl.data());
  bool built = InitializeAcl(acl, aclSize, ACL_REVISION);
  for (const auto& ace : aces) built = built && AddAccessAllowedAce(acl, ACL_REVISION, ace.second, ace.first);
  built = built && InitializeSecurityDescriptor(&s.sd, SECURITY_DESCRIPTOR_REVISION) &&
          SetSecurityDescriptorDacl(&s.sd, TRUE, acl, FALSE) &&
          // The owner the node's file gets too, said outright: lnrmon compares the two.
          SetSecurityDescriptorOwner(&s.sd, s.ownerSid.data(), FALSE);
  if (!built) return fail("cannot make the pipe's access list: " + SystemText(GetLastError()));
  s.sa = SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), &s.sd, FALSE};
  // A pipe of the name has a door behind it (an instance free, or all taken): the first-
  // instance flag says so too, but Wine does not honour it.
  if (WaitNamedPipeW(s.name.c_str(), 1) || GetLastError() == ERROR_SEM_TIMEOUT)
    return fail("another door serves " + name);
  const std::string unmarked = s.Mark(name, PipeName(name));
  if (!unmarked.empty()) return fail(unmarked);
  const DWORD made = s.NewInstance(true);
  if (made != 0) {
    s.marker.Reset();
    if (made == ERROR_ACCESS_DENIED || made == ERROR_PIPE_BUSY) return fail("another door serves " + name);
    return fail("cannot listen on " + name + ": " + SystemText(made));
  }
  s.listening = true;
  return true;
}

bool MonitorListener::Listening() const { return state_->listening; }

size_t MonitorListener::Waits(WaitEntry* entries, size_t room) const {
  if (!Listening() || !state_->pending.Valid() || room == 0) return 0;
  entries[0] = {state_->event.h, kWaitInput, 0};
  return 1;
}

bool MonitorListener::Owns(WaitHandle handle) const { return Listening() && handle == state_->event.h; }

MonitorListener::Taken MonitorListener::Accept(MonitorConnection& connection, MonitorPeer& peer) {
  State& s = *state_;
  if (!s.listening || !s.pending.Valid()) return Taken::kNone;
  if (!s.connected) {
    DWORD n = 0;
    if (!GetOverlappedResult(s.pending.h, &s.ov, &n, FALSE)) {
      if (GetLastError() == ERROR_IO_INCOMPLETE) return Taken::kNone;
      s.NewInstance(false);  // a client that came and went
      return Taken::kDropped;
    }
    s.connected = true;
  }
  // The instance becomes the connection; a new one waits for the next client.
  HANDLE taken = s.pending.h;
  s.pending.h = nullptr;
  s.NewInstance(false);
  peer = s.PeerOf(taken);
  if (peer.pid == 0) {
    CloseHandle(taken);  // a client that cannot be named is no one's
    return Taken::kDropped;
  }
  auto state = std::make_unique<MonitorConnection::State>();
  state->pipe.Reset(taken);
  connection = MonitorConnection(std::move(state));
  return Taken::kConnection;
}

void MonitorListener::Close() {
  State& s = *state_;
  if (s.pending.Valid() && s.waiting) {
    DWORD n = 0;
    CancelIoEx(s.pending.h, &s.ov);
    GetOverlappedResult(s.pending.h, &s.ov, &n, TRUE);
  }
  s.pending.Reset();
  s.marker.Reset();
  s.waiting = s.connected = false;
  s.listening = false;  // the pipe's name goes with its last instance
}

}  // namespace lnr
