// The caller's line end to end: the door started by a "BBS" with a telnet socket handed over
// or a pty as its serial device; the caller types, hangs up, or the BBS sends SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace lnr::e2e {
namespace {

const std::string kProbe = std::string(LNR_BINARY_DIR) + "/door_start_probe";
constexpr int kSocketFd = 3;

std::string DoorSys(const std::string& name) {
  std::string lines[20];
  lines[0] = "COM1:";
  lines[1] = "38400";
  lines[4] = "38400";
  lines[9] = name;
  lines[18] = "45";
  lines[19] = "GR";
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// A door process as a BBS starts it: in a scratch directory, in a session of its own (no
// controlling terminal, so it runs headless), with the caller's line on `callerFd`.
class BbsNode {
 public:
  BbsNode() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lnr_line_XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir_ = tmpl;
    signal(SIGPIPE, SIG_IGN);
  }
  ~BbsNode() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (caller_ >= 0) close(caller_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(std::filesystem::path(dir_) / name, std::ios::binary) << bytes;
  }
  // `childFd` (or -1) becomes descriptor 3 in the door; `callerFd` is the caller's end.
  bool Start(const std::vector<std::string>& args, int childFd, int callerFd) {
    caller_ = callerFd;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      setsid();
      if (chdir(dir_.c_str()) != 0) _exit(126);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      if (childFd >= 0 && childFd != kSocketFd) dup2(childFd, kSocketFd);
      // Nothing else of the test's stays open in the door (the caller's end above all).
      for (int fd = childFd >= 0 ? kSocketFd + 1 : kSocketFd; fd < 1024; ++fd) close(fd);
      std::vector<char*> argv{const_cast<char*>(kProbe.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(kProbe.c_str(), argv.data());
      _exit(127);
    }
    if (childFd >= 0) close(childFd);
    fcntl(caller_, F_SETFL, fcntl(caller_, F_GETFL) | O_NONBLOCK);
    return true;
  }
  // What the caller has received, read until `want` appears (or 10 s pass).
  bool WaitFor(const std::string& want) {
    return WaitUntil([&] { return received_.find(want) != std::string::npos; });
  }
  void Type(const std::string& bytes) { ASSERT_EQ(write(caller_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  void HangUp() {
    close(caller_);
    caller_ = -1;
  }
  void Signal(int sig) { kill(pid_, sig); }
  // The door's exit code once it has ended by itself; -1 when it is still running after 5 s.
  int WaitForExit() {
    if (!WaitUntil([&] { return exited_; }, 5000)) return -1;
    Read(20);
    return code_;
  }
  const std::string& Received() const { return received_; }

 private:
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Read(20);
      Reap();
    }
    return true;
  }
  void Read(int timeoutMs) {
    if (caller_ < 0) {
      usleep(static_cast<useconds_t>(timeoutMs) * 1000);
      return;
    }
    pollfd p{caller_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return;
    char buf[4096];
    ssize_t n;
    while ((n = read(caller_, buf, sizeof buf)) > 0) received_.append(buf, static_cast<size_t>(n));
  }
  void Reap() {
    int status = 0;
    if (pid_ > 0 && !exited_ && waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }

  std::string dir_;
  pid_t pid_ = -1;
  int caller_ = -1;
  bool exited_ = false;
  int code_ = -1;
  std::string received_;
};

// The door on a telnet socket: ready once it asks for a key.
void StartOnSocket(BbsNode& node, const std::string& name = "Ed Wood") {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  node.WriteFile("LNROLL.CTL", "BBSTYPE DOORSYS\r\n");
  node.WriteFile("DOOR.SYS", DoorSys(name));
  ASSERT_TRUE(node.Start({"/S3"}, sv[1], sv[0]));
  ASSERT_TRUE(node.WaitFor("\033[!"));  // the RIP query
  ASSERT_TRUE(node.WaitFor("Press a key: ")) << node.Received();
}

TEST(LineE2E, TelnetSocketCallerWithIacBothWays) {
  BbsNode node;
  StartOnSocket(node, "Ed W\xFFod");
  EXPECT_NE(node.Received().find("Caller: ED W\xFF\xFFOD"), std::string::npos) << "IAC doubled";
  const char keys[] = "\xFF\xFB\x01\xFF\xFA\x18\x00\xFF\xF0z";  // negotiation and a subnegotiation first
  node.Type(std::string(keys, sizeof keys - 1));
  ASSERT_TRUE(node.WaitFor("Key: z")) << node.Received();
  ASSERT_TRUE(node.WaitFor("Another key ends: "));
  node.Type("x");
  EXPECT_EQ(node.WaitForExit(), 0);
}

TEST(LineE2E, HangUpEndsTheDoorWithoutAKey) {
  BbsNode node;
  StartOnSocket(node);
  node.HangUp();
  EXPECT_EQ(node.WaitForExit(), 0);
}

TEST(LineE2E, SigtermEndsTheDoorThroughTheExitSequence) {
  BbsNode node;
  StartOnSocket(node);
  size_t before = node.Received().size();
  node.Signal(SIGTERM);
  EXPECT_EQ(node.WaitForExit(), 0);
  // The caller's screen is put back to grey on black and cleared on the way out.
  EXPECT_NE(node.Received().find("\033[0;37;40m\033[1;1H\033[2J", before), std::string::npos);
}

TEST(LineE2E, SighupCountsAsALostCarrier) {
  BbsNode node;
  StartOnSocket(node);
  size_t before = node.Received().size();
  node.Signal(SIGHUP);
  EXPECT_EQ(node.WaitForExit(), 0);
  EXPECT_EQ(node.Received().size(), before) << "nothing more is sent to a gone caller";
}

TEST(LineE2E, PtyAsTheSerialDevice) {
  int master = -1, slave = -1;
  char name[128];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  close(slave);  // the door opens it by name
  for (bool hangUp : {false, true}) {
    BbsNode node;
    if (hangUp) {
      ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
      close(slave);
    }
    node.WriteFile("LNROLL.CTL", "BBSTYPE DOORSYS\r\n");  // the internal serial routines
    node.WriteFile("DOOR.SYS", DoorSys("Ed Wood"));
    ASSERT_TRUE(node.Start({std::string("/D") + name}, -1, master));
    ASSERT_TRUE(node.WaitFor("Press a key: ")) << node.Received();
    if (hangUp) {
      node.HangUp();
    } else {
      node.Type("q");
      ASSERT_TRUE(node.WaitFor("Key: q"));
      ASSERT_TRUE(node.WaitFor("Another key ends: "));
      node.Type("x");
    }
    EXPECT_EQ(node.WaitForExit(), 0) << hangUp;
  }
}

}  // namespace
}  // namespace lnr::e2e
