// lnr_win_board: a tiny Windows board for the Windows build's end-to-end tests (and for trying
// the door by hand under Wine or on Windows).  It listens on a loopback TCP port, one node per
// caller, and starts the door as Windows boards start a native door: the caller's socket made
// inheritable, DOOR32.SYS (comm type 2, the socket's handle on line 2) in the node's
// directory, the door started with CreateProcess and handle inheritance in the game directory.
// It waits for each door and reports its exit code.  A test tool, so Windows code lives here
// directly; the door itself reaches Windows only through door/platform.
//   lnr_win_board --dir DIR [--port N] [--door PATH] [--callers N] [--minutes N] [--handle-switch]
//                 [-- DOOR-ARGUMENT...]
// DIR\game is the game directory (made with a DOOR32 control file when missing), DIR\node<n>
// the nodes' directories; what the board does goes to DIR\board.log and standard output.
#include <winsock2.h>
#include <ws2tcpip.h>
// after winsock2.h
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kMaxNodes = 9;
constexpr const char* kCallers[kMaxNodes] = {"Ed Wood",   "Ann Lee",    "Bo Pinsetter", "Cy Gutter", "Di Strike",
                                             "Flo Spare", "Gus Turkey", "Hal Frame",    "Ivy Lane"};
constexpr unsigned char kIac = 255, kWill = 251, kDo = 253, kDont = 254;
constexpr unsigned char kEcho = 1, kSuppressGoAhead = 3, kLinemode = 34;

struct Options {
  int port = 2323;
  fs::path dir = "win-board";
  std::string door;
  int callers = 0;  // 0: serve until stopped
  int minutes = 60;
  bool handleSwitch = false;  // /S<handle> on the command line too, as some boards pass it
  std::vector<std::string> doorArgs;
};

struct Node {
  SOCKET socket = INVALID_SOCKET;
  HANDLE process = nullptr;
};

std::FILE* logFile = nullptr;

void Say(const std::string& line) {
  std::printf("lnr_win_board: %s\n", line.c_str());
  std::fflush(stdout);
  if (logFile) {
    std::fprintf(logFile, "%s\n", line.c_str());
    std::fflush(logFile);
  }
}

std::string LastError(const char* what) {
  return std::string(what) + " failed, error " + std::to_string(GetLastError());
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void SendAll(SOCKET s, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    int n = send(s, bytes.data() + done, static_cast<int>(bytes.size() - done), 0);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string Door32Sys(int node, unsigned long long handle, int minutes) {
  // comm type, handle, baud, BBS, user number, real name, alias, security, minutes, emulation, node
  return "2\r\n" + std::to_string(handle) + "\r\n38400\r\nlnr_win_board\r\n" + std::to_string(node) + "\r\n" +
         kCallers[node - 1] + "\r\n" + kCallers[node - 1] + "\r\n10\r\n" + std::to_string(minutes) + "\r\n1\r\n" +
         std::to_string(node) + "\r\n";
}

// One argument as CommandLineToArgvW and the C runtime read it back.
std::string Quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t slashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, '\\');
  return out + "\"";
}

// Starts the door for the caller on `node`; its process handle, or null.
HANDLE StartDoor(const Options& o, int node, SOCKET client, HANDLE job) {
  const fs::path nodeDir = o.dir / ("node" + std::to_string(node));
  fs::create_directories(nodeDir);
  const auto handle = static_cast<unsigned long long>(client);
  WriteFile(nodeDir / "DOOR32.SYS", Door32Sys(node, handle, o.minutes));

  std::string command = Quoted(o.door) + " " + Quoted("/P" + nodeDir.string() + "\\") + " /N" + std::to_string(node);
  if (o.handleSwitch) command += " /S" + std::to_string(handle);
  for (const std::string& a : o.doorArgs) command += " " + Quoted(a);

  // Only this caller's socket is inheritable, and only while its door starts: a door started
  // later must not hold an earlier caller's line open.
  if (!SetHandleInformation(reinterpret_cast<HANDLE>(client), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    Say("node " + std::to_string(node) + ": " + LastError("SetHandleInformation"));
    return nullptr;
  }
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  const std::string game = (o.dir / "game").string();
  BOOL started = CreateProcessA(o.door.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                                game.c_str(), &si, &pi);
  DWORD error = GetLastError();
  SetHandleInformation(reinterpret_cast<HANDLE>(client), HANDLE_FLAG_INHERIT, 0);
  if (!started) {
    Say("node " + std::to_string(node) + ": cannot start " + o.door + ", error " + std::to_string(error));
    return nullptr;
  }
  // In the board's job: when the board goes, its doors go with it.
  if (job) AssignProcessToJobObject(job, pi.hProcess);
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  Say("node " + std::to_string(node) + ": " + command);
  return pi.hProcess;
}

int Usage() {
  std::fprintf(stderr,
               "usage: lnr_win_board --dir DIR [--port N] [--door PATH] [--callers N] [--minutes N]\n"
               "                     [--handle-switch] [-- DOOR-ARGUMENT...]\n"
               "  listens on 127.0.0.1:N (2323; 0 picks a free port), one node per caller,\n"
               "  DOOR32.SYS with the caller's inherited socket; ends after N callers when given\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.door = (fs::absolute(argv[0]).parent_path() / "lnroll.exe").string();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--") {
      o.doorArgs.assign(argv + i + 1, argv + argc);
      break;
    }
    if (a == "--handle-switch")
      o.handleSwitch = true;
    else if (a == "--port" && hasValue)
      o.port = std::atoi(argv[++i]);
    else if (a == "--dir" && hasValue)
      o.dir = argv[++i];
    else if (a == "--door" && hasValue)
      o.door = argv[++i];
    else if (a == "--callers" && hasValue)
      o.callers = std::atoi(argv[++i]);
    else if (a == "--minutes" && hasValue)
      o.minutes = std::atoi(argv[++i]);
    else
      return Usage();
  }
  o.dir = fs::absolute(o.dir).make_preferred();
  o.door = fs::absolute(o.door).make_preferred().string();
  fs::create_directories(o.dir / "game");
  if (!fs::exists(o.dir / "game" / "LNROLL.CTL"))
    WriteFile(o.dir / "game" / "LNROLL.CTL",
              "SYSOPFIRST Demo\r\nSYSOPLAST Sysop\r\nBBSNAME The Windows Board\r\nBBSTYPE DOOR32\r\n");
  logFile = std::fopen((o.dir / "board.log").string().c_str(), "a");

  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }

  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
    Say("WSAStartup failed");
    return 1;
  }
  SOCKET listener = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<u_short>(o.port));
  if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener, 8) != 0) {
    Say("cannot listen on port " + std::to_string(o.port) + ", error " + std::to_string(WSAGetLastError()));
    return 1;
  }
  int len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  Say("listening on 127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + ", game in " + (o.dir / "game").string());

  Node nodes[kMaxNodes + 1];
  int served = 0, ended = 0;
  for (;;) {
    for (int n = 1; n <= kMaxNodes; ++n) {
      Node& node = nodes[n];
      if (!node.process || WaitForSingleObject(node.process, 0) != WAIT_OBJECT_0) continue;
      DWORD code = 0;
      GetExitCodeProcess(node.process, &code);
      CloseHandle(node.process);
      closesocket(node.socket);
      node = Node{};
      ++ended;
      Say("node " + std::to_string(n) + ": the door ended, exit code " + std::to_string(code));
    }
    if (o.callers > 0 && ended >= o.callers) break;
    if (served >= o.callers && o.callers > 0) {
      // Every caller is in: the board waits on its doors alone, and tells each end at once.
      HANDLE running[kMaxNodes];
      DWORD count = 0;
      for (int n = 1; n <= kMaxNodes; ++n)
        if (nodes[n].process) running[count++] = nodes[n].process;
      WaitForMultipleObjects(count, running, FALSE, 1000);
      continue;
    }
    // A new caller or a door's end, whichever comes, seen within 10 ms.
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(listener, &ready);
    timeval wait{0, 10 * 1000};
    if (select(0, &ready, nullptr, nullptr, &wait) <= 0) continue;
    SOCKET client = accept(listener, nullptr, nullptr);
    if (client == INVALID_SOCKET) continue;
    SetHandleInformation(reinterpret_cast<HANDLE>(client), HANDLE_FLAG_INHERIT, 0);
    int node = 1;
    while (node <= kMaxNodes && nodes[node].process) ++node;
    if (node > kMaxNodes) {
      SendAll(client, "lnr_win_board: every node is busy, call again later.\r\n");
      closesocket(client);
      continue;
    }
    ++served;
    Say("node " + std::to_string(node) + ": " + kCallers[node - 1] + " connected");
    const unsigned char negotiation[] = {kIac, kWill, kEcho,
                                         kIac, kWill, kSuppressGoAhead,
                                         kIac, kDo,   kSuppressGoAhead,
                                         kIac, kDont, kLinemode};
    SendAll(client, std::string(reinterpret_cast<const char*>(negotiation), sizeof negotiation));
    HANDLE process = StartDoor(o, node, client, job);
    if (!process) {
      closesocket(client);
      ++ended;
      continue;
    }
    nodes[node] = Node{client, process};
  }
  closesocket(listener);
  WSACleanup();
  return 0;
}
