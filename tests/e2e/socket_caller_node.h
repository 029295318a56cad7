// The whole game as a BBS node runs it for a telnet caller: the sysop's terminal is a pty
// (PtyDoor), the caller's line a socket handed over with /S<fd>.  The test drives the caller
// through the game by the prompts on the sysop's mirrored screen, then hangs the caller up,
// signals the door or floods its line, and reads the player file it left.  The caller's end
// alone (ScriptedCaller) also calls a board over TCP (tests/windows).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "door/local/ansi_screen.h"
#include "door/local/console.h"
#include "line_bbs_node.h"
#include "players/player_file.h"
#include "players/player_record.h"
#include "pty_harness.h"

namespace lnr::e2e {

// Every pause at `message` ms, the ball at `ball` ms a step and the curve bar at `curve` ms a
// column, whatever the caller's speed.
inline void SetPauses(PtyDoor& door, int message, int ball, int curve) {
  door.WriteFile("MSGDELAY.CTL", std::to_string(message) + "\r\n");
  std::string speeds;
  for (int i = 0; i < 16; ++i) speeds += std::to_string(ball) + "," + std::to_string(curve) + "\r\n";
  door.WriteFile("BALLSPD.CTL", speeds);
}

// The caller's end of a line: the keys it types, the bytes it gets back and the screen they
// draw (the caller's own: CP437 ANSI).  Every wait has a deadline.
class ScriptedCaller {
 public:
  static constexpr int kWaitMs = 10000;

  ScriptedCaller() { signal(SIGPIPE, SIG_IGN); }
  virtual ~ScriptedCaller() {
    if (caller_ >= 0) close(caller_);
  }
  ScriptedCaller(const ScriptedCaller&) = delete;
  ScriptedCaller& operator=(const ScriptedCaller&) = delete;

  // Calls a board on the loopback port (a telnet caller).
  bool Connect(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      if (fd >= 0) close(fd);
      return false;
    }
    Attach(fd);
    return true;
  }
  // Answers the door's RIP query at once (with a reply that is not RIP) and, as terminals do,
  // its cursor position request (with the column a CP437 terminal reports), so the logon does
  // not wait out the queries.
  bool AnswerQueries(bool answerRip = true) {
    if (!WaitForCallerBytes("\033[!")) return false;
    if (!answerRip) return true;
    Type("..............");
    if (WaitForCallerBytes("\033[6n", 0, 300)) Type("\033[2;4R");
    return true;
  }

  // Keys from the caller; what the door sends back is read meanwhile, so neither side stalls.
  void Type(std::string_view keys) {
    while (!keys.empty() && caller_ >= 0) {
      ssize_t n = write(caller_, keys.data(), keys.size());
      if (n < 0 && errno == EAGAIN) {
        pollfd p{caller_, POLLOUT, 0};
        poll(&p, 1, 5);  // room again on the line, or a while
        Pump(1);
        continue;
      }
      if (n <= 0) return;
      keys.remove_prefix(static_cast<size_t>(n));
    }
  }
  // Waits for the text on the caller's screen.
  bool WaitForCallerText(std::string_view text, int timeoutMs = kWaitMs) {
    return WaitUntil([&] { return CallerScreenText().find(text) != std::string::npos; }, timeoutMs);
  }
  bool WaitForCallerBytes(std::string_view bytes, size_t from = 0, int timeoutMs = kWaitMs) {
    return WaitUntil([&] { return received_.find(bytes, from) != std::string::npos; }, timeoutMs);
  }
  template <typename Done>
  bool WaitUntil(Done done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pump(10);
    }
  }

  // The caller drops the line.
  void Drop() {
    if (caller_ >= 0) close(caller_);
    caller_ = -1;
  }

  const std::string& Received() const { return received_; }
  int CallerFd() const { return caller_; }
  const Screen& CallerScreen() const { return screen_.screen; }
  std::string CallerScreenText() const { return screen_.screen.Text(); }

  // Reads what has come to the caller (at most waitMs for the first bytes).
  virtual void Pump(int waitMs) {
    pollfd p{caller_, POLLIN, 0};
    if (waitMs > 0) poll(&p, caller_ >= 0 ? 1 : 0, waitMs);  // with no line: a pause
    ReadCaller();
  }

 protected:
  void Attach(int fd) {
    caller_ = fd;
    fcntl(caller_, F_SETFL, fcntl(caller_, F_GETFL) | O_NONBLOCK);
  }
  void ReadCaller() {
    if (caller_ < 0) return;
    char buf[65536];
    ssize_t n;
    while ((n = read(caller_, buf, sizeof buf)) > 0) {
      received_.append(buf, static_cast<size_t>(n));
      AnsiWrite(ansi_, screen_, std::string_view(buf, static_cast<size_t>(n)));
    }
  }

 private:
  int caller_ = -1;
  std::string received_;
  AnsiState ansi_;
  Console screen_;
};

class SocketCallerNode : public ScriptedCaller {
 public:
  PtyDoor& door() { return door_; }
  void WriteFile(const std::string& name, const std::string& bytes) { door_.WriteFile(name, bytes); }

  // Starts lnroll for the caller and answers its queries (AnswerQueries).
  bool Start(bool answerRip = true, bool waitForRip = true, std::vector<std::string> args = {}) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
    fcntl(sv[1], F_SETFD, 0);  // the door's end survives the exec; the caller's does not
    Attach(sv[0]);
    args.push_back("/S" + std::to_string(sv[1]));
    bool started = door_.Start(args);
    close(sv[1]);
    if (!started) return false;
    if (!waitForRip) return true;
    return AnswerQueries(answerRip);
  }

  // Keys at the sysop's keyboard ("\x1bOQ" is F2).
  void SysopType(std::string_view keys) { door_.Type(keys); }

  // Waits for the text on the sysop's copy of the screen.
  bool WaitForText(std::string_view text, int timeoutMs = kWaitMs) {
    return WaitUntil([&] { return door_.ScreenText().find(text) != std::string::npos; }, timeoutMs);
  }

  // The caller drops the line.  Gives the milliseconds the door took to end (-1: still there
  // after limitMs).
  int HangUp(int limitMs = 5000) {
    Drop();
    return TimeToExit(limitMs);
  }
  int SignalDoor(int sig, int limitMs = 5000) {
    door_.Signal(sig);
    return TimeToExit(limitMs);
  }
  int TimeToExit(int limitMs = 5000) {
    auto start = std::chrono::steady_clock::now();
    exitCode_ = door_.WaitForExit(limitMs);
    if (exitCode_ < 0) return -1;
    Pump(0);
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  }
  int ExitCode() const { return exitCode_; }

  // The player file as whole records; nullopt when there is none.
  std::optional<std::vector<PlayerRecord>> PlayerFile() {
    auto bytes = door_.ReadFile(kPlayerFile);
    if (!bytes) return std::nullopt;
    EXPECT_EQ(bytes->size() % kPlayerRecordSize, 0u) << "a partial record in the player file";
    std::vector<PlayerRecord> records;
    for (size_t at = 0; at + kPlayerRecordSize <= bytes->size(); at += kPlayerRecordSize)
      records.push_back(DecodePlayerRecord(std::string_view(*bytes).substr(at, kPlayerRecordSize)));
    return records;
  }
  std::optional<PlayerRecord> Player(const std::string& name) {
    auto records = PlayerFile();
    if (!records) return std::nullopt;
    std::optional<PlayerRecord> found;
    for (const PlayerRecord& r : *records)
      if (r.Name == name) found = r;
    return found;
  }

  // Reads what the door has sent the caller (at most waitMs for the first bytes) and keeps the
  // sysop's terminal read too.
  void Pump(int waitMs) override {
    ReadCaller();
    door_.Settle(waitMs);
  }

 private:
  PtyDoor door_;
  int exitCode_ = -1;
};

}  // namespace lnr::e2e
