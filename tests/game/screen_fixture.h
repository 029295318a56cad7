// A local session drawing into the local console through the door's ANSI interpreter, with
// fake time and chance, and every game record reset: what the lane, scorecard and
// commentary tests draw on.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "door/door_config.h"
#include "door/door_io.h"
#include "door/local/ansi_screen.h"
#include "door/local/console.h"
#include "game/game_state.h"
#include "players/player_record.h"
#include "players/speed_files.h"
#include "screens/templates.h"
#include "throw_fakes.h"

namespace lnr::testing {

class ScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    fakes.Install();
    ResetPlayersState();
    Session().LocalSession = true;
    Session().LocalAnsiActive = true;
    ResetGameState();
  }
  void TearDown() override {
    ResetDoorState();
    ResetPlayersState();
  }

  const Cell& CellAt(int row, int col) const { return LocalConsole().screen.At(row, col); }
  std::string TextAt(int row, int col, size_t len) const {
    return LocalConsole().screen.RowText(row).substr(static_cast<size_t>(col - 1), len);
  }
  int ForeAt(int row, int col) const { return CellAt(row, col).attr & 15; }
  int BackAt(int row, int col) const { return (CellAt(row, col).attr >> 4) & 7; }

  ScopedFakes fakes;
};

}  // namespace lnr::testing
