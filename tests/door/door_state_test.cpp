#include "door/door_state.h"

#include <gtest/gtest.h>

#include "door/clock.h"
#include "support/fake_clock.h"

namespace lnr {
namespace {

class NoChance final : public Random {
 public:
  void Seed(uint32_t) override {}
  int Next(int) override { return 0; }
};

// A test that leaves its fake clock or draws installed does not pass them on: the next one's
// reset gives the system clock and the default generator back, as SetDoorClock(nullptr) and
// SetDoorRandom(nullptr) do.
TEST(DoorState, ResetPutsBackTheSystemClockAndTheDefaultGenerator) {
  ResetDoorState();
  Clock* system = &DoorClock();
  Random* standard = &DoorRandom();
  test::FakeClock clock;
  NoChance random;
  SetDoorClock(&clock);
  SetDoorRandom(&random);
  Config().BbsName = "Lanes";
  EXPECT_EQ(&DoorClock(), &clock);
  EXPECT_EQ(&DoorRandom(), &random);

  ResetDoorState();
  EXPECT_EQ(&DoorClock(), system);
  EXPECT_EQ(&DoorRandom(), standard);
  EXPECT_EQ(Config().BbsName, "");

  SetDoorClock(&clock);
  SetDoorRandom(&random);
  SetDoorClock(nullptr);
  SetDoorRandom(nullptr);
  EXPECT_EQ(&DoorClock(), system);
  EXPECT_EQ(&DoorRandom(), standard);
}

}  // namespace
}  // namespace lnr
