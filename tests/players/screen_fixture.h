// A players screen under test: a supervised door session on a memory line (keys typed by the
// test), the local screen showing what the caller sees, a scratch game directory, and the
// door's end caught as an exception.  A wait for keys that never come ends the test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "door/supervision_fixture.h"
#include "players/player_file.h"
#include "players/players_state.h"
#include "players/playing_day.h"
#include "players/speed_files.h"
#include "players/standings.h"
#include "support/scratch_dir.h"

namespace lnr::test {

struct OutOfKeys {};

class PlayersScreen : public SupervisionFixture {
 protected:
  void SetUp() override {
    SupervisionFixture::SetUp();
    Hooks().SavePlayer = nullptr;
    ResetPlayersState();
    Speed().MessageDelay = 0;
    Caller().FirstName = "John";
    Caller().LastName = "Doe";
    clock.now.year = 2026;
    clock.now.month = 3;
    clock.now.day = 14;
    clock.onSleep = [this](int64_t) {
      std::string now = LocalConsole().screen.Text();
      if (pauseScreens.empty() || pauseScreens.back() != now) pauseScreens.push_back(now);
      if (!line.input.empty()) {
        idleMs = clock.ms;
      } else if (clock.ms - idleMs > 60000) {
        throw OutOfKeys{};
      }
    };
  }
  void TearDown() override {
    clock.onSleep = nullptr;
    ResetPlayersState();
    SupervisionFixture::TearDown();
  }
  // Runs a screen; gives the exit code when it ended the program, -1 when it returned.
  int Run(const std::function<void()>& screen) {
    idleMs = clock.ms;
    try {
      screen();
    } catch (const DoorEnded& e) {
      return e.code;
    } catch (const OutOfKeys&) {
      ADD_FAILURE() << "the screen waited for more keys";
      return -2;
    }
    return -1;
  }
  // Runs a screen until it waits for a key that is not typed; true when it got there.
  bool RunUntilOutOfKeys(const std::function<void()>& screen) {
    idleMs = clock.ms;
    try {
      screen();
    } catch (const OutOfKeys&) {
      return true;
    } catch (const DoorEnded&) {
    }
    return false;
  }
  // The screens as they stood during pauses, each once (a pause may sleep in slices).
  std::string PauseRow(size_t pause, int row, int col, size_t len) {
    if (pause >= pauseScreens.size()) return "(no such pause)";
    return pauseScreens[pause].substr(static_cast<size_t>((row - 1) * 81 + col - 1), len);
  }
  std::string At(int row, int col, size_t len) { return Row(row).substr(static_cast<size_t>(col - 1), len); }
  void WritePlayers(std::initializer_list<PlayerRecord> players) {
    std::string bytes;
    for (const auto& p : players) bytes += EncodePlayerRecord(p);
    test::WriteBytes(kPlayerFile, bytes);
  }
  std::vector<PlayerRecord> ReadPlayers() {
    std::string bytes = test::ReadBytes(kPlayerFile);
    std::vector<PlayerRecord> out;
    for (size_t at = 0; at + kPlayerRecordSize <= bytes.size(); at += kPlayerRecordSize)
      out.push_back(DecodePlayerRecord(bytes.substr(at, kPlayerRecordSize)));
    return out;
  }

  test::ScratchDir dir;
  int64_t idleMs = 0;
  std::vector<std::string> pauseScreens;
};

}  // namespace lnr::test
