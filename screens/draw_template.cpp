#include "door/door_io.h"
#include "door/local/dos_colour.h"
#include "screens/templates.h"

namespace lnr {

namespace {

// The colour the door remembers, as one SGR sequence: the templates leave their own colour
// on the caller's terminal, and the door's colour memory must stay true to it.
std::string RememberedColour() {
  int fore = Session().CurrentFore & 31;
  int back = Session().CurrentBack & 7;
  return WholeColourSgr(fore & 8, fore & 16, fore, back);
}

}  // namespace

void DrawTemplate(TemplateId id) {
  for (const std::string& block : TemplateBlocks(id)) DoorWrite(block);  // DoorWrite hides the local cursor
  DoorWrite(RememberedColour());
}

}  // namespace lnr
