#include "door/door_io.h"
#include "templates/templates.h"

namespace lnr {

namespace {

constexpr int kAnsiOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The colour the door remembers, as one SGR sequence: the templates leave their own colour
// on the caller's terminal, and the door's colour memory must stay true to it.
std::string RememberedColour() {
  int fore = Session().CurrentFore & 31;
  int back = Session().CurrentBack & 7;
  std::string sgr = "\x1B[0;";
  if (fore & 8) sgr += "1;";
  if (fore & 16) sgr += "5;";
  return sgr + std::to_string(30 + kAnsiOfDos[fore & 7]) + ";" + std::to_string(40 + kAnsiOfDos[back]) + "m";
}

}  // namespace

void DrawTemplate(TemplateId id) {
  for (const std::string& block : TemplateBlocks(id)) DoorWrite(block);  // DoorWrite hides the local cursor
  DoorWrite(RememberedColour());
}

}  // namespace lnr
