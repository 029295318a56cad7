// A door session talking to a memory line, with a test keyboard and a clock that never sleeps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "door/clock.h"
#include "door/door_io.h"
#include "door/door_state.h"
#include "door/line/memory_line.h"
#include "door/local/ansi_screen.h"
#include "door/local/console.h"
#include "door/local/keyboard.h"
#include "door/supervision.h"
#include "support/fake_clock.h"

namespace lnr::test {

class DoorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetDoorState();
    Session().LocalSession = false;
    Session().LocalAnsiActive = true;  // as after start-up
    SetDoorLine(&line);
    SetLocalKeyboard(&keyboard);
    SetDoorClock(&clock);
  }
  void TearDown() override {
    SetDoorLine(nullptr);
    SetLocalKeyboard(nullptr);
    SetDoorClock(nullptr);
    ResetDoorState();
  }
  void SetColours(int fore, int back) {
    Session().CurrentFore = static_cast<uint8_t>(fore);
    Session().CurrentBack = static_cast<uint8_t>(back);
  }
  std::string Sent() { return line.TakeOutput(); }

  MemoryLine line;
  QueueKeyboard keyboard;
  FakeClock clock;
};

}  // namespace lnr::test
