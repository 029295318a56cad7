// The sample board over real TCP: a telnet caller connects, the board writes the drop file and
// runs the door (DOOR32.SYS on the socket, or DOOR.SYS on stdin/stdout), the caller plays a ball
// and hangs up, and the door ends.  A second caller meanwhile gets the next node.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "pty_harness.h"
#include "support/scratch_dir.h"

namespace lnr::e2e {
namespace {

namespace fs = std::filesystem;

// Reads from `fd` into `into` until `done` holds or 10 s pass.
bool ReadUntil(int fd, std::string& into, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return done();
    into.append(buf, static_cast<size_t>(n));
  }
  return true;
}

class DemoBoard {
 public:
  explicit DemoBoard(bool stdio) {
    fs::create_directories(fs::path(dir_) / "game");
    std::ofstream(fs::path(dir_) / "game" / "MSGDELAY.CTL") << "0\r\n";
    signal(SIGPIPE, SIG_IGN);
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      const std::string binary = BinaryPath("lnr_demo_board");
      std::vector<const char*> argv{binary.c_str(), "--port", "0", "--dir", dir_.c_str()};
      if (stdio) argv.push_back("--stdio");
      argv.push_back(nullptr);
      execv(binary.c_str(), const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(out[1]);
    out_ = out[0];
  }
  ~DemoBoard() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  // The port the board listens on, from its first line.
  int Port() {
    std::smatch m;
    const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
    ReadUntil(out_, said_, [&] { return std::regex_search(said_, m, listening); });
    return m.empty() ? -1 : std::stoi(m[1]);
  }
  bool Says(const std::string& text) {
    return ReadUntil(out_, said_, [&] { return said_.find(text) != std::string::npos; });
  }
  std::string Log(int node) {
    std::ifstream in(fs::path(dir_) / "game" / ("LNROLL" + std::to_string(node) + ".LOG"));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string& Said() const { return said_; }

 private:
  test::ScratchDir scratch_{test::ScratchDir::kStayOutside, "lnr_board"};  // removed once the board is gone
  const std::string& dir_ = scratch_.Path();
  pid_t pid_ = -1;
  int out_ = -1;
  std::string said_;
};

class TelnetCaller {
 public:
  explicit TelnetCaller(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~TelnetCaller() { HangUp(); }
  bool Connected() const { return connected_; }
  bool WaitFor(const std::string& text) {
    return ReadUntil(fd_, received_, [&] { return received_.find(text) != std::string::npos; });
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void HangUp() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  const std::string& Received() const { return received_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::string received_;
};

struct BoardCase {
  const char* name;
  bool stdio;
  const char* dropFile;
  const char* line;
};
// A failing case is named in the message, not shown as its bytes.
void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.name; }

class DemoBoardE2E : public ::testing::TestWithParam<BoardCase> {};

TEST_P(DemoBoardE2E, TelnetCallerPlaysAndHangsUp) {
  const BoardCase& c = GetParam();
  DemoBoard board(c.stdio);
  const int port = board.Port();
  ASSERT_GT(port, 0) << board.Said();

  TelnetCaller caller(port);
  ASSERT_TRUE(caller.Connected());
  // The board opens as telnet servers do: it will echo and suppress go-ahead.
  ASSERT_TRUE(caller.WaitFor("\xFF\xFB\x01\xFF\xFB\x03")) << caller.Received();
  // A telnet client's answers and its window size come before the keys; none reach the game.
  using namespace std::string_literals;
  caller.Type("\xFF\xFD\x01\xFF\xFD\x03\xFF\xFB\x1F\xFF\xFA\x1F\x00\x50\x00\x19\xFF\xF0\xFF\xFB\x18"s);
  ASSERT_TRUE(caller.WaitFor("Make Selection")) << caller.Received();

  // Meanwhile a second caller is put on node 2.
  TelnetCaller second(port);
  ASSERT_TRUE(second.Connected());
  ASSERT_TRUE(board.Says("node 2: Ann Lee connected")) << board.Said();

  caller.Type("s");
  ASSERT_TRUE(caller.WaitFor("Your High game")) << caller.Received();
  caller.Type("5");
  ASSERT_TRUE(caller.WaitFor("\x1B[3;25H")) << "the first ball's mark on the scorecard";
  caller.HangUp();
  ASSERT_TRUE(board.Says("node 1: the door ended, exit code 0")) << board.Said();
  const std::string log = board.Log(1);
  EXPECT_NE(log.find(std::string("drop file ") + "/"), std::string::npos) << log;
  EXPECT_NE(log.find(std::string("node1/") + c.dropFile + ", line " + c.line), std::string::npos) << log;
  EXPECT_NE(log.find("end: hang-up, exit code 0"), std::string::npos) << log;

  second.HangUp();
  EXPECT_TRUE(board.Says("node 2: the door ended, exit code 0")) << board.Said();
}

INSTANTIATE_TEST_SUITE_P(Modes, DemoBoardE2E,
                         ::testing::Values(BoardCase{"Door32Socket", false, "DOOR32.SYS", "socket 3"},
                                           BoardCase{"DoorSysStdio", true, "DOOR.SYS", "stdin/stdout"}),
                         [](const ::testing::TestParamInfo<BoardCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace lnr::e2e
