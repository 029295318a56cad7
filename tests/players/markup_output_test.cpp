/*
 * Writes coded text through the door and checks the bytes sent to the caller and the colours on
 * the local screen.
 */
#include <gtest/gtest.h>

#include "door/door_fixture.h"
#include "players/markup.h"

namespace lnr {
namespace {

using MarkupOutputTest = test::DoorFixture;

TEST_F(MarkupOutputTest, CodesChangeOnlyTheForegroundAndRepeatsSendNothing) {
  SetColours(7, 1);
  DoorWriteCoded("`%W`9o`9u``x`");
  // Going from 15 to 9 sends only 34, since bold is already on.
  EXPECT_EQ(Sent(), "\033[1;37mW\033[34moux");
  EXPECT_EQ(Session().CurrentBack, 1);
  EXPECT_EQ(LocalScreen().At(1, 1).attr & 0x0F, 15);
  EXPECT_EQ(LocalScreen().At(1, 2).attr & 0x0F, 9);
}

TEST_F(MarkupOutputTest, LineFormEndsTheLineEvenWhenNothingIsLeft) {
  DoorWriteCodedLine("`3");
  EXPECT_EQ(Sent(), "\033[36m\r\n");
  DoorWriteCodedLine("plain");
  EXPECT_EQ(Sent(), "plain\r\n");
}

}  // namespace
}  // namespace lnr
