// Runs a door binary in a pseudo-terminal in a scratch directory: the test writes the files
// the door needs, types keys, and reads back what the door showed, through a model of the
// screen at the other end.  Every wait has a deadline, so a door that hangs fails its test
// instead of hanging the suite; the child is killed when the harness goes.
//
//   PtyDoor door;
//   door.WriteFile("LNROLL.CTL", "BBSTYPE LOCAL\r\n");
//   ASSERT_TRUE(door.Start({"/L"}));
//   ASSERT_TRUE(door.WaitForText("Local Logon"));
//   door.Type("john public\r");
//   EXPECT_EQ(door.WaitForExit(), 0);
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "door/local/ansi_screen.h"
#include "door/local/console.h"
#include "door/local/terminal_model.h"
#include "support/scratch_dir.h"

namespace lnr::e2e {

// What the pty carries, and so how the harness reads it back.
enum class PtyStream {
  SysopTerminal,  // a local session: the renderer's paint of the local console, in UTF-8
  Caller,         // a caller on stdin/stdout: the door's ANSI stream in CP437
};

inline std::string BinaryPath(const std::string& name) { return std::string(LNR_BINARY_DIR) + "/" + name; }

class PtyDoor {
 public:
  static constexpr int kDefaultTimeoutMs = 10000;

  explicit PtyDoor(PtyStream stream = PtyStream::SysopTerminal) : stream_(stream) {}
  PtyDoor(const PtyDoor&) = delete;
  PtyDoor& operator=(const PtyDoor&) = delete;
  ~PtyDoor() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
  }

  const std::string& Dir() const { return dir_; }
  // Runs in another door's scratch directory (another node of the same game directory); that
  // door must outlive this one.
  void ShareDirectoryOf(const PtyDoor& other) { dir_ = other.Dir(); }
  pid_t Pid() const { return pid_; }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = std::filesystem::path(dir_) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::optional<std::string> ReadFile(const std::string& name) const {
    std::ifstream in(std::filesystem::path(dir_) / name, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Extra environment for the child ("NAME=value").
  void SetEnv(const std::string& assignment) { env_.push_back(assignment); }

  // Starts the binary (build/lnroll unless named) with the arguments, in the scratch
  // directory, on an 80x25 pty.
  bool Start(const std::vector<std::string>& args, const std::string& binary = BinaryPath("lnroll")) {
    if (dir_.empty()) return false;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_t pid = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid < 0) return false;
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      unsetenv("LNR_CP437");
      for (const std::string& e : env_) putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(binary.c_str()));
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    pid_ = pid;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
  }

  // Keys as the terminal sends them (for the sysop: "\x1bOP" is F1).
  void Type(std::string_view keys) {
    while (!keys.empty() && master_ >= 0) {
      ssize_t n = write(master_, keys.data(), keys.size());
      if (n <= 0) {
        if (n < 0 && errno == EAGAIN) {
          Pump(10);
          continue;
        }
        return;
      }
      keys.remove_prefix(static_cast<size_t>(n));
    }
  }

  // Reads until the screen holds the text (true) or the time is up (false).  The screen is
  // looked at between reads, so a screen the door replaces at once (just before it ends, say)
  // may never be seen: wait for such output with WaitForBytes.
  bool WaitForText(std::string_view text, int timeoutMs = kDefaultTimeoutMs) {
    return WaitUntil([&] { return ScreenText().find(text) != std::string::npos; }, timeoutMs);
  }
  // Reads until the raw stream holds the bytes.
  bool WaitForBytes(std::string_view bytes, int timeoutMs = kDefaultTimeoutMs) {
    return WaitUntil([&] { return raw_.find(bytes) != std::string::npos; }, timeoutMs);
  }
  // Reads until the door has ended; its exit code, -1 on a timeout, 128 + n for a signal n.
  int WaitForExit(int timeoutMs = kDefaultTimeoutMs) {
    if (!WaitUntil([&] { return exited_; }, timeoutMs)) return -1;
    Drain();
    return exitCode_;
  }
  // The far end of the pty goes (a caller on stdin/stdout hangs up).
  void HangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  void Signal(int sig) {
    if (pid_ > 0 && !exited_) kill(pid_, sig);
  }
  bool Running() {
    Reap();
    return !exited_;
  }
  // Lets the door run for a while, reading what it sends (for "nothing more happens").
  void Settle(int ms) {
    WaitUntil([] { return false; }, ms);
  }
  // Reads what has arrived, without waiting (a test watching several programs at once).
  void ReadWaiting() {
    Pump(0);
    Reap();
    if (exited_) Drain();
  }

  const Screen& screen() const { return stream_ == PtyStream::Caller ? callerConsole_.screen : model_.screen(); }
  std::string ScreenText() const { return screen().Text(); }
  std::string Row(int row) const { return screen().RowText(row); }
  const std::string& Raw() const { return raw_; }

 private:
  template <typename Done>
  bool WaitUntil(Done done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (done()) return true;
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return done();
      Pump(static_cast<int>(std::min<long long>(left, 50)));
      Reap();
      if (exited_) Drain();
    }
  }

  // Reads what is there (waiting at most timeoutMs for the first byte).
  void Pump(int timeoutMs) {
    if (master_ < 0) return;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return;
    char buf[8192];
    for (;;) {
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return;  // EAGAIN, or EIO once the child's side is closed
      Feed(std::string_view(buf, static_cast<size_t>(n)));
    }
  }
  void Drain() {
    for (int i = 0; i < 20; ++i) {
      size_t before = raw_.size();
      Pump(i == 0 ? 20 : 5);
      if (raw_.size() == before) break;
    }
  }
  void Reap() {
    if (pid_ <= 0 || exited_) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
  void Feed(std::string_view bytes) {
    raw_.append(bytes);
    if (stream_ == PtyStream::Caller) {
      AnsiWrite(callerAnsi_, callerConsole_, bytes);
    } else {
      model_.Feed(bytes);
    }
  }

  PtyStream stream_;
  test::ScratchDir scratch_{test::ScratchDir::kStayOutside, "lnr_e2e"};  // removed once the door is gone
  std::string dir_ = scratch_.Path();
  std::vector<std::string> env_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
  std::string raw_;
  TerminalModel model_{true};
  AnsiState callerAnsi_;
  Console callerConsole_;
};

}  // namespace lnr::e2e
