// The Windows programs as a Windows board runs them, under Wine, driven from this Linux test:
// lnr_win_board.exe (tools/win_board) in a pty of its own (Wine's console needs a terminal;
// the doors it starts share that console as a node window), callers over loopback TCP
// (ScriptedCaller, reading the caller's own screen), lnrmon.exe in another pty.  Each test
// runs for every Windows build there is: build-win64 and build-win32 beside the sources
// (`make windows`) or in LNR_WINDOWS_BUILDS, or those LNR_WINDOWS_ARCHS names; without the
// build or Wine it skips.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "players/player_file.h"
#include "players/player_record.h"
#include "pty_harness.h"
#include "socket_caller_node.h"

namespace lnr::e2e {

namespace fs = std::filesystem;

// build-win64 and build-win32 beside the sources, or in LNR_WINDOWS_BUILDS.
inline std::string WindowsBuildDir(const std::string& arch) {
  const char* root = std::getenv("LNR_WINDOWS_BUILDS");
  return std::string(root && *root ? root : LNR_SOURCE_DIR) + "/build-" + arch;
}
inline std::string WineRun() { return std::string(LNR_SOURCE_DIR) + "/tools/cross/wine-run.sh"; }
inline std::string WinePrefix(const std::string& arch) { return WindowsBuildDir(arch) + "/wine"; }

// Why these programs of this architecture cannot be run here; empty when they can.
inline std::string WhyNoWindowsBuild(const std::string& arch, const std::vector<std::string>& programs) {
  if (const char* only = std::getenv("LNR_WINDOWS_ARCHS"); only && *only) {
    std::istringstream names(only);
    std::set<std::string> asked{std::istream_iterator<std::string>(names), {}};
    if (!asked.count(arch)) return "SKIP: " + arch + " not in LNR_WINDOWS_ARCHS";
  }
  if (std::system("command -v wine >/dev/null 2>&1") != 0) return "SKIP: no wine (tools/cross/setup-windows.sh)";
  for (const std::string& program : programs)
    if (!fs::exists(WindowsBuildDir(arch) + "/" + program))
      return "SKIP: no Windows build: build-" + arch + "/" + program + " is missing (make windows)";
  return {};
}

// The path as a Windows program under Wine names it (Wine's Z: drive is the root).
inline std::string WinePath(const std::string& unixPath) {
  std::string p = "Z:" + fs::absolute(unixPath).lexically_normal().string();
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

// The prefix's wineserver started once per test program, detached (wine-run.sh --start).
inline void StartWine(const std::string& arch) {
  static std::mutex m;
  static std::set<std::string> started;
  std::lock_guard<std::mutex> lock(m);
  if (started.insert(arch).second) {
    const std::string command = "'" + WineRun() + "' '" + WinePrefix(arch) + "' --start";
    (void)!std::system(command.c_str());
  }
}

// A Windows program of the build under Wine in a pty: PtyDoor::Start through wine-run.sh.
inline bool StartUnderWine(PtyDoor& pty, const std::string& arch, const std::string& program,
                           std::vector<std::string> args) {
  StartWine(arch);
  args.insert(args.begin(), {WinePrefix(arch), WindowsBuildDir(arch) + "/" + program});
  return pty.Start(args, WineRun());
}

// The letters a Windows program wrote into its pty, its escape sequences and every blank and
// line end taken out.  Wine's console on a terminal draws a full screen faithfully only in part
// (rows wrapped early, a blank drawn as a cursor move), so a text is looked for here, with its
// own blanks taken out too (TextShown), where the screen model may show it broken.
inline std::string LettersWritten(std::string_view raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if (c == 0x1b && i + 1 < raw.size() && raw[i + 1] == '[') {
      for (i += 2; i < raw.size() && !(raw[i] >= 0x40 && raw[i] <= 0x7e); ++i) {
      }
      continue;
    }
    if (c == 0x1b && i + 1 < raw.size() && raw[i + 1] == ']') {
      for (i += 2; i < raw.size() && raw[i] != '\a' && raw[i] != 0x1b; ++i) {
      }
      continue;
    }
    if (c > ' ' && c != 0x7f) out += static_cast<char>(c);
  }
  return out;
}
inline bool TextShown(const PtyDoor& pty, std::string_view text) {
  return LettersWritten(pty.Raw()).find(LettersWritten(text)) != std::string::npos;
}

// Straight balls with no pause worth the name.
inline std::string ZeroBallSpeeds() {
  std::string speeds;
  for (int i = 0; i < 16; ++i) speeds += "0,0\r\n";
  return speeds;
}

// The board: its directory holds game\ (the game directory), node<n>\ and board.log.
class WineBoard {
 public:
  static constexpr int kWaitMs = 20000;  // Wine starts a program in a second or two

  explicit WineBoard(std::string arch) : arch_(std::move(arch)) {}

  const std::string& Arch() const { return arch_; }
  std::string Dir() const { return pty_.Dir(); }
  std::string GameDir() const { return pty_.Dir() + "/game"; }
  PtyDoor& pty() { return pty_; }

  void WriteGameFile(const std::string& name, const std::string& bytes) { pty_.WriteFile("game/" + name, bytes); }
  std::optional<std::string> ReadGameFile(const std::string& name) const { return pty_.ReadFile("game/" + name); }

  // Starts the board; it ends after `callers` doors.  doorArgs go to every door.
  bool Start(int callers, const std::vector<std::string>& doorArgs = {}, bool handleSwitch = false) {
    std::vector<std::string> args{"--dir", WinePath(Dir()), "--port", "0", "--callers", std::to_string(callers)};
    if (handleSwitch) args.push_back("--handle-switch");
    if (!door_.empty()) args.insert(args.end(), {"--door", door_});
    if (!doorArgs.empty()) {
      args.push_back("--");
      args.insert(args.end(), doorArgs.begin(), doorArgs.end());
    }
    return StartUnderWine(pty_, arch_, "lnr_win_board.exe", args);
  }
  // Another door than the build's lnroll.exe (a program of the build).
  void UseDoor(const std::string& program) { door_ = WinePath(WindowsBuildDir(arch_) + "/" + program); }

  // The port from the board's first line; -1 when it never listened.
  int Port() {
    std::smatch m;
    const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
    std::string log;
    if (!WaitUntil([&] { return std::regex_search(log = Log(), m, listening); }, kWaitMs)) return -1;
    return std::stoi(m[1]);
  }
  // Waits for a line of the board's log (what it did), reading its console meanwhile.
  bool Says(const std::string& text, int timeoutMs = kWaitMs) {
    return WaitUntil([&] { return Log().find(text) != std::string::npos; }, timeoutMs);
  }
  std::string Log() const { return pty_.ReadFile("board.log").value_or(""); }
  // The board and every door it started have ended.
  int WaitForExit(int timeoutMs = kWaitMs) { return pty_.WaitForExit(timeoutMs); }

  // The player file as whole records (empty when there is none).
  std::vector<PlayerRecord> PlayerFile() const {
    std::vector<PlayerRecord> records;
    const std::string bytes = ReadGameFile(kPlayerFile).value_or("");
    EXPECT_EQ(bytes.size() % kPlayerRecordSize, 0u) << "a partial record in the player file";
    for (size_t at = 0; at + kPlayerRecordSize <= bytes.size(); at += kPlayerRecordSize)
      records.push_back(DecodePlayerRecord(std::string_view(bytes).substr(at, kPlayerRecordSize)));
    return records;
  }

  template <typename Done>
  bool WaitUntil(Done done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pty_.Settle(20);
    }
    return true;
  }

 private:
  std::string arch_;
  std::string door_;
  PtyDoor pty_;
};

// A caller of the board: the caller's screen is what the tests read, since every door of the
// board draws its sysop's screen into the one console.
class BoardCaller : public ScriptedCaller {
 public:
  static constexpr int kWaitMs = 20000;
  explicit BoardCaller(WineBoard& board) : board_(board) {}

  // Connects and answers the door's start-up queries.
  bool Call(int port) { return Connect(port) && AnswerQueries(); }
  bool WaitForText(std::string_view text, int timeoutMs = kWaitMs) { return WaitForCallerText(text, timeoutMs); }
  // The board's console is read meanwhile, or Wine's console output could fill the pty.
  void Pump(int waitMs) override {
    ScriptedCaller::Pump(waitMs);
    board_.pty().ReadWaiting();
  }

 private:
  WineBoard& board_;
};

// The architectures every test runs for, by name.
inline const std::vector<std::string> kWindowsArchs{"win64", "win32"};

// A test for each architecture, skipped (with the reason) without the programs it runs.
class WindowsTest : public ::testing::TestWithParam<std::string> {
 protected:
  virtual std::vector<std::string> Programs() const = 0;
  void SetUp() override {
    if (std::string why = WhyNoWindowsBuild(GetParam(), Programs()); !why.empty()) GTEST_SKIP() << why;
  }
};
// The door and the board (a test that runs more says so itself).
class WindowsE2E : public WindowsTest {
  std::vector<std::string> Programs() const override { return {"lnroll.exe", "lnr_win_board.exe"}; }
};

}  // namespace lnr::e2e
