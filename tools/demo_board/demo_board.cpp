// lnr_demo_board: a tiny local BBS for trying the door.  It listens on a loopback telnet port,
// greets each caller, writes a drop file into the caller's node directory as a board does and
// runs lnroll for that caller, one node per connection:
//   socket mode (default): DOOR32.SYS, comm type 2, the caller's telnet socket handed over;
//   --stdio: DOOR.SYS, the door on pipes as its stdin/stdout, the board speaking telnet.
// The game directory and the nodes live under --dir; the door is lnroll beside this program.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr unsigned char kIac = 255, kWill = 251, kWont = 252, kDo = 253, kDont = 254, kSb = 250, kSe = 240;
constexpr unsigned char kEcho = 1, kSuppressGoAhead = 3, kLinemode = 34;
// Nodes run from 1 to this limit and kCallers is indexed with node - 1. Raising the limit without
// adding names would leave null entries, which the string building below cannot take.
constexpr int kMaxNodes = 9;
constexpr const char* kCallers[kMaxNodes] = {"Ed Wood",   "Ann Lee",    "Bo Pinsetter", "Cy Gutter", "Di Strike",
                                             "Flo Spare", "Gus Turkey", "Hal Frame",    "Ivy Lane"};

struct Options {
  // Port 0 lets the system choose; main reads the real number back after bind.
  int port = 2323;
  bool stdio = false;
  fs::path dir = "demo-board";
  std::string door;
  int minutes = 60;
};

// Repeats write until every byte is gone, since a socket or pipe may take only part of a request.
// An interrupted call is retried, any other failure gives false, and an empty string succeeds
// without a write. SIGPIPE must be ignored, as main arranges, or a closed peer would kill the
// process before false could be returned.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Replaces any earlier content. Binary mode keeps the CR LF pairs exactly as the callers built
// them.
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The game directory: one control file for each kind of caller, both sharing the players.
void PrepareGame(const Options& o) {
  fs::create_directories(o.dir / "game");
  const std::string common =
      "SYSOPFIRST Demo\r\nSYSOPLAST Sysop\r\nBBSNAME The Demo Board\r\nGAMES 5\r\n"
      "IDLEOUT 5\r\nSTRAIGHT Y\r\nCOL1 11\r\nCOL2 15\r\nCOL3 0\r\nCOL4 4\r\n";
  // Control files already there are left alone, so settings edited by hand survive a restart.
  if (!fs::exists(o.dir / "game" / "LNROLL.CTL"))
    WriteFile(o.dir / "game" / "LNROLL.CTL", common + "BBSTYPE DOORSYS\r\nFOSSIL\r\n");
  if (!fs::exists(o.dir / "game" / "LNROLL32.CTL"))
    WriteFile(o.dir / "game" / "LNROLL32.CTL", common + "BBSTYPE DOOR32\r\n");
}

std::string Door32Sys(int node, int socketFd, int minutes) {
  // comm type, handle, baud, BBS, user number, real name, alias, security, minutes, emulation, node
  return "2\r\n" + std::to_string(socketFd) + "\r\n38400\r\nlnr_demo_board\r\n" + std::to_string(node) + "\r\n" +
         kCallers[node - 1] + "\r\n" + kCallers[node - 1] + "\r\n10\r\n" + std::to_string(minutes) + "\r\n1\r\n" +
         std::to_string(node) + "\r\n";
}

// Builds 52 lines, each ended with CR LF. The file is read by position, so unset entries stay as
// blank lines to keep the later ones in place; index 9 here is the tenth line of the file.
std::string DoorSys(int node, int minutes) {
  std::vector<std::string> lines(52);
  lines[0] = "COM1:";  // with FOSSIL the door takes stdin/stdout, whatever the port
  lines[1] = lines[4] = "38400";
  lines[2] = "8";
  lines[3] = std::to_string(node);
  lines[5] = lines[6] = lines[7] = lines[8] = "Y";
  lines[9] = kCallers[node - 1];
  lines[10] = "Loopback, LO";
  lines[14] = "10";
  lines[15] = "1";
  // The time left appears twice, first in seconds and then in minutes: 60 minutes gives 3600 here
  // and 60 on the next line.
  lines[17] = std::to_string(minutes * 60);
  lines[18] = std::to_string(minutes);
  lines[19] = "GR";
  lines[20] = "25";
  lines[21] = "Y";
  lines[25] = std::to_string(node);
  lines[35] = kCallers[node - 1];
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// A telnet caller's bytes with the negotiation taken out; CR NUL and CR LF become CR.
class TelnetReader {
 public:
  // Works one byte at a time and keeps its state between calls, so a command or a CR LF pair split
  // over two reads is still recognised. For example 255 251 1 yields nothing, 255 255 yields a
  // single 255, and CR LF yields CR. The result may be empty when the input was all negotiation.
  std::string Filter(const char* data, size_t size) {
    std::string out;
    for (size_t i = 0; i < size; ++i) {
      const auto c = static_cast<unsigned char>(data[i]);
      switch (state_) {
        case State::Data:
          if (c == kIac)
            state_ = State::Iac;
          else if (afterCr_ && (c == 0 || c == '\n'))
            afterCr_ = false;
          else {
            out += static_cast<char>(c);
            afterCr_ = c == '\r';
          }
          break;
        case State::Iac:
          if (c == kIac)
            out += static_cast<char>(kIac), state_ = State::Data;
          else if (c >= kWill && c <= kDont)
            state_ = State::Option;
          else if (c == kSb)
            state_ = State::Sub;
          else
            state_ = State::Data;
          break;
        case State::Option: state_ = State::Data; break;
        // Everything inside a subnegotiation is dropped until IAC SE. An IAC followed by another
        // byte returns to Sub, so a doubled 255 in the payload does not end it early.
        case State::Sub: state_ = c == kIac ? State::SubIac : State::Sub; break;
        case State::SubIac: state_ = c == kSe ? State::Data : State::Sub; break;
      }
    }
    return out;
  }

 private:
  enum class State { Data, Iac, Option, Sub, SubIac } state_ = State::Data;
  // Set after a CR has been passed on, so that one following NUL or LF is swallowed; an LF without
  // a CR before it goes through.
  bool afterCr_ = false;
};

// The reverse of the IAC IAC case in TelnetReader: a 255 in the door's output would otherwise be
// read by the caller's client as the start of a command. Bytes 65 255 66 leave as 65 255 255 66.
std::string DoubleIac(const char* data, size_t size) {
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += data[i];
    if (static_cast<unsigned char>(data[i]) == kIac) out += static_cast<char>(kIac);
  }
  return out;
}

// Runs in the forked child and never comes back: it either becomes the door or exits, with 126 if
// the game directory cannot be entered and 127 if the door cannot be run. Because of the chdir,
// o.dir and o.door must already be absolute.
[[noreturn]] void ExecDoor(const Options& o, int node, bool door32) {
  const fs::path game = o.dir / "game";
  if (chdir(game.c_str()) != 0) _exit(126);
  std::vector<std::string> args{o.door, "/P" + fs::absolute(o.dir / ("node" + std::to_string(node))).string() + "/",
                                "/N" + std::to_string(node)};
  if (door32) args.push_back("/M32");
  // These pointers refer to the strings in args, which must therefore stay unchanged until execv.
  // The list has to end with a null pointer.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(o.door.c_str(), argv.data());
  std::perror("lnr_demo_board: cannot run the door");
  _exit(127);
}

// One caller, from greeting to hang-up.  Returns the door's exit code.
int ServeCaller(const Options& o, int node, int client) {
  // Offering echo and suppress-go-ahead while refusing line mode asks the client to send each key
  // at once and leave the echo to this side.
  const unsigned char negotiation[] = {kIac, kWill, kEcho,
                                       kIac, kWill, kSuppressGoAhead,
                                       kIac, kDo,   kSuppressGoAhead,
                                       kIac, kDont, kLinemode};
  WriteAll(client, std::string(reinterpret_cast<const char*>(negotiation), sizeof negotiation));
  WriteAll(client, "\r\nlnr_demo_board: welcome, " + std::string(kCallers[node - 1]) + ", you are on node " +
                       std::to_string(node) + ".\r\n");
  const fs::path nodeDir = o.dir / ("node" + std::to_string(node));
  fs::create_directories(nodeDir);
  // Both drop files go, whichever mode is in use, so the door cannot pick up one left by an
  // earlier caller or by a run in the other mode.
  fs::remove(nodeDir / "DOOR32.SYS");
  fs::remove(nodeDir / "DOOR.SYS");

  if (!o.stdio) {
    // The socket goes to the door as descriptor 3, named in DOOR32.SYS; the door speaks telnet.
    WriteFile(nodeDir / "DOOR32.SYS", Door32Sys(node, 3, o.minutes));
    pid_t pid = fork();
    if (pid == 0) {
      // A session of its own separates the door from the board's terminal, so Ctrl-C typed there
      // is not delivered to it directly.
      setsid();
      // If the socket is already descriptor 3, dup2 would change nothing and the close would then
      // shut the caller's line, so both are skipped.
      if (client != 3) {
        dup2(client, 3);
        close(client);
      }
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      ExecDoor(o, node, true);
    }
    // The door now holds the connection. Keeping this copy open would stop the caller's line from
    // closing when the door exits.
    close(client);
    int status = 0;
    waitpid(pid, &status, 0);
    // A door killed by a signal is reported as 128 plus its number, so SIGHUP (1) becomes 129.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // stdio: the door reads and writes pipes; this process is the board's telnet end.
  WriteFile(nodeDir / "DOOR.SYS", DoorSys(node, o.minutes));
  int toDoor[2], fromDoor[2];
  if (pipe(toDoor) != 0 || pipe(fromDoor) != 0) return 126;
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(toDoor[0], 0);
    dup2(fromDoor[1], 1);
    for (int fd : {toDoor[0], toDoor[1], fromDoor[0], fromDoor[1], client}) close(fd);
    ExecDoor(o, node, false);
  }
  // The parent drops the door's ends too; with fromDoor[1] still open here, the read below would
  // never report that the door had ended.
  close(toDoor[0]);
  close(fromDoor[1]);
  TelnetReader telnet;
  bool callerGone = false;
  int doorIn = toDoor[1];
  for (;;) {
    // poll skips a negative descriptor, so after a hang-up only the door is watched. Its output is
    // still read and discarded, which keeps it from blocking on a full pipe while it finishes.
    pollfd p[2] = {{callerGone ? -1 : client, POLLIN, 0}, {fromDoor[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    char buf[4096];
    if (p[1].revents) {
      ssize_t n = read(fromDoor[0], buf, sizeof buf);
      if (n <= 0) break;  // the door has ended
      if (!callerGone) WriteAll(client, DoubleIac(buf, static_cast<size_t>(n)));
    }
    if (!callerGone && p[0].revents) {
      ssize_t n = read(client, buf, sizeof buf);
      if (n <= 0) {
        // Hang-up: the door's line closes and it is told, as a board tells its doors.
        callerGone = true;
        close(doorIn);
        doorIn = -1;
        kill(pid, SIGHUP);
        continue;
      }
      const std::string keys = telnet.Filter(buf, static_cast<size_t>(n));
      if (doorIn >= 0 && !keys.empty()) WriteAll(doorIn, keys);
    }
  }
  // Closed before the wait, so a door that has shut its stdout but still reads stdin gets end of
  // file.
  if (doorIn >= 0) close(doorIn);
  close(fromDoor[0]);
  close(client);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Usage() {
  std::fprintf(stderr,
               "usage: lnr_demo_board [--port N] [--stdio] [--dir DIR] [--door PATH] [--minutes N]\n"
               "  listens on 127.0.0.1:N (2323; 0 picks a free port), one node per caller;\n"
               "  DOOR32.SYS on the caller's socket, or with --stdio DOOR.SYS on stdin/stdout\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.door = (fs::path(argv[0]).parent_path() / "lnroll").string();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--stdio")
      o.stdio = true;
    else if (a == "--port" && hasValue)
      o.port = std::atoi(argv[++i]);
    else if (a == "--dir" && hasValue)
      o.dir = argv[++i];
    else if (a == "--door" && hasValue)
      o.door = argv[++i];
    else if (a == "--minutes" && hasValue)
      o.minutes = std::atoi(argv[++i]);
    else
      return Usage();
  }
  // Made absolute now because ExecDoor changes directory before it uses either path.
  o.dir = fs::absolute(o.dir);
  o.door = fs::absolute(o.door).string();
  PrepareGame(o);
  // A caller or door that goes away then shows up as a failed write in WriteAll instead of ending
  // the process.
  signal(SIGPIPE, SIG_IGN);

  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(o.port));
  if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 8) != 0) {
    std::perror("lnr_demo_board: cannot listen");
    return 1;
  }
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::printf("lnr_demo_board: listening on 127.0.0.1:%d (%s), game in %s\n", ntohs(addr.sin_port),
              o.stdio ? "DOOR.SYS on stdio" : "DOOR32.SYS on the socket", (o.dir / "game").c_str());
  std::printf("lnr_demo_board: connect with  telnet 127.0.0.1 %d\n", ntohs(addr.sin_port));
  std::fflush(stdout);

  std::map<pid_t, int> nodes;  // node handler -> node number
  for (;;) {
    int status = 0;
    // Collects every handler that has finished, without blocking, and frees its node number for
    // the next caller.
    for (pid_t done; (done = waitpid(-1, &status, WNOHANG)) > 0;) {
      std::printf("lnr_demo_board: node %d: the door ended, exit code %d\n", nodes[done],
                  WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      std::fflush(stdout);
      nodes.erase(done);
    }
    pollfd p{listener, POLLIN, 0};
    // The 200 ms limit brings the loop back to the collection above even when nobody connects.
    if (poll(&p, 1, 200) <= 0) continue;
    int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    int node = 1;
    // Finds the lowest free node: with 1, 2 and 4 in use it stops at 3. With all nine in use it
    // leaves node at 10, which the check below turns into the busy message.
    for (bool taken = true; taken && node <= kMaxNodes;) {
      taken = false;
      for (const auto& [pid, n] : nodes) taken = taken || n == node;
      if (taken) ++node;
    }
    if (node > kMaxNodes) {
      WriteAll(client, "lnr_demo_board: every node is busy, call again later.\r\n");
      close(client);
      continue;
    }
    // The socket goes to the door: it must survive exec.
    fcntl(client, F_SETFD, 0);
    pid_t handler = fork();
    if (handler == 0) {
      close(listener);
      // _exit passes the door's code on as the handler's own status, which the loop above prints,
      // and skips flushing stdio buffers copied from the parent.
      _exit(ServeCaller(o, node, client));
    }
    close(client);
    nodes[handler] = node;
    std::printf("lnr_demo_board: node %d: %s connected\n", node, kCallers[node - 1]);
    std::fflush(stdout);
  }
}
