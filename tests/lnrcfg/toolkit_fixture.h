// A console, a scripted keyboard and a fake clock for the utility's screen tests; the scratch
// directory and the file helpers are tests/support's.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "door/clock.h"
#include "lnrcfg/toolkit.h"
#include "lnrcfg/utility_settings.h"
#include "support/fake_clock.h"
#include "support/scratch_dir.h"

namespace lnr {

class ToolkitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUtilityState();
    SetDoorClock(&clock);
    AttachToolkit(con, keys);
  }
  void TearDown() override { SetDoorClock(nullptr); }

  // Queues keys: plain characters, and extended keys as 128 + scan code.
  void Type(const std::string& text) {
    for (unsigned char c : text) keys.keys.push_back(c);
  }
  void Press(int key) {
    if (key >= 128) {
      keys.keys.push_back(0);
      keys.keys.push_back(key - 128);
    } else {
      keys.keys.push_back(key);
    }
  }
  std::string Row(int row) const { return con.screen.RowText(row); }
  // The text of columns x1..x2 of a row.
  std::string Span(int row, int x1, int x2) const {
    return Row(row).substr(static_cast<size_t>(x1 - 1), static_cast<size_t>(x2 - x1 + 1));
  }
  // The text on the screen from (col,row), as long as the expected text.
  std::string TextAt(int col, int row, const std::string& expected) const {
    return Row(row).substr(static_cast<size_t>(col - 1), expected.size());
  }
  uint8_t Attr(int col, int row) const { return con.screen.At(row, col).attr; }
  uint8_t Glyph(int col, int row) const { return con.screen.At(row, col).glyph; }

  Console con;
  QueueKeyboard keys;
  test::FakeClock clock;
};

}  // namespace lnr
