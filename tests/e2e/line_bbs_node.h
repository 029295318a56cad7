// A door process as a BBS starts it, with the caller's line on a socket or a pty, and the
// caller's end of that line for the test.
#pragma once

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
#include <optional>
#include <string>
#include <vector>

#include "door/local/ansi_screen.h"
#include "door/local/console.h"
#include "support/drop_files.h"
#include "support/scratch_dir.h"

namespace lnr::e2e {

inline const std::string kProbe = std::string(LNR_BINARY_DIR) + "/door_start_probe";
inline const std::string kGame = std::string(LNR_BINARY_DIR) + "/lnroll";
inline constexpr int kSocketFd = 3;

// The DOOR.SYS of a caller with 45 minutes left.
inline std::string DoorSys(const std::string& name) { return test::DoorSys({.name = name}); }

// A door process as a BBS starts it: in a scratch directory, in a session of its own (no
// controlling terminal, so it runs headless), with the caller's line on `callerFd`.
class BbsNode {
 public:
  BbsNode() { signal(SIGPIPE, SIG_IGN); }
  ~BbsNode() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (caller_ >= 0) close(caller_);
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(std::filesystem::path(dir_) / name, std::ios::binary) << bytes;
  }
  // `childFd` (or -1) becomes descriptor 3 in the door; `callerFd` is the caller's end.
  bool Start(const std::vector<std::string>& args, int childFd, int callerFd, const std::string& binary = kProbe) {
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
      std::vector<char*> argv{const_cast<char*>(binary.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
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
  // Reads until the caller's screen shows a glyph other than a blank at (row, col).
  bool WaitForMark(int row, int col) {
    return WaitUntil([&] { return screen_.screen.At(row, col).glyph != ' '; });
  }
  std::optional<std::string> ReadFile(const std::string& name) {
    std::ifstream in(std::filesystem::path(dir_) / name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(caller_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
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
    while ((n = read(caller_, buf, sizeof buf)) > 0) {
      received_.append(buf, static_cast<size_t>(n));
      AnsiWrite(ansi_, screen_, std::string_view(buf, static_cast<size_t>(n)));
    }
  }
  void Reap() {
    int status = 0;
    if (pid_ > 0 && !exited_ && waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }

  test::ScratchDir scratch_{test::ScratchDir::kStayOutside, "lnr_line"};  // removed once the door is gone
  const std::string& dir_ = scratch_.Path();
  pid_t pid_ = -1;
  int caller_ = -1;
  bool exited_ = false;
  int code_ = -1;
  std::string received_;
  AnsiState ansi_;
  Console screen_;  // the caller's screen, as the door's stream draws it
};

}  // namespace lnr::e2e
