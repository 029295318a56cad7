// DrawTemplate through the door.  Kept apart from template_test.cpp, whose tests need no door:
// the Windows build runs those without the door's library, which it does not build yet.
#include <gtest/gtest.h>

#include <string>

#include "door/door_io.h"
#include "door/door_state.h"
#include "door/line/memory_line.h"
#include "door/local/ansi_screen.h"
#include "door/local/console.h"
#include "screens/templates.h"

namespace lnr {
namespace {

// Drawn through the door: the blocks go out in order, and the caller's terminal is left in
// the colour the door remembers.
TEST(TemplateDrawing, DrawTemplateSendsTheBlocksThenTheRememberedColour) {
  MemoryLine line;
  ResetDoorState();
  Session().LocalSession = false;
  Session().LocalAnsiActive = true;
  Session().CurrentFore = 14;
  Session().CurrentBack = 1;
  SetDoorLine(&line);

  DrawTemplate(TemplateId::MessageBox);
  DoorFlush();
  std::string expected;
  for (const auto& b : TemplateBlocks(TemplateId::MessageBox)) expected += b;
  expected += "\x1B[0;1;33;44m";
  EXPECT_EQ(line.TakeOutput(), expected);
  EXPECT_EQ(LocalConsole().screen.At(6, 18).glyph, 0xDA);
  EXPECT_EQ(LocalConsole().attr, MakeAttr(14, 1));
  EXPECT_FALSE(LocalConsole().screen.cursorVisible);

  SetDoorLine(nullptr);
  ResetDoorState();
}

}  // namespace
}  // namespace lnr
