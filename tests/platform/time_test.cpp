#include "door/platform/time.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace lnr {
namespace {

// The local calendar of a moment gives that moment back through mktime, in winter and summer
// and past 2038 (every build has a 64-bit time_t: a player's dates run past it).
TEST(LocalTime, GivesTheCalendarOfTheMoment) {
  static_assert(sizeof(std::time_t) >= 8, "a date after January 2038 needs a 64-bit time_t");
  const std::vector<std::time_t> moments = {86400, 1767225600, 1782864000, static_cast<std::time_t>(4102444800LL)};
  for (std::time_t t : moments) {
    std::tm tm{};
    ASSERT_TRUE(LocalTime(t, tm)) << t;
    EXPECT_GE(tm.tm_mon, 0);
    EXPECT_LE(tm.tm_mon, 11);
    EXPECT_GE(tm.tm_mday, 1);
    std::tm back = tm;
    EXPECT_EQ(std::mktime(&back), t) << t;
  }
}

}  // namespace
}  // namespace lnr
