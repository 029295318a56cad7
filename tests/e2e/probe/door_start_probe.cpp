// A door that only starts up, shows what it learnt about the caller, echoes one key and ends:
// the end-to-end tests run the start-up through it, apart from the game.
#include <string>

#include "door/door_config.h"
#include "door/door_io.h"
#include "door/startup.h"
#include "door/supervision.h"

int main(int argc, char** argv) {
  using namespace lnr;
  SetDoorArguments(argc, argv);
  DoorStart("LNROLL.CTL");
  Session().LocalAnsiActive = true;
  DoorClearScreen();
  const CallerInfo& c = Caller();
  DoorWriteLine("Caller: " + c.FirstName + " " + c.LastName);
  DoorWriteLine("Minutes: " + std::to_string(c.MinutesLeft) + " Graphics: " + std::to_string(c.GraphicsMode) +
                " Local: " + (Session().LocalSession ? "yes" : "no") + " Node: " + std::to_string(Config().NodeNumber));
  DoorWrite("Press a key: ");
  uint8_t key = DoorReadKey();
  DoorWriteLine(std::string("Key: ") + static_cast<char>(key));
  DoorWrite("Another key ends: ");
  DoorReadKey();  // so the screen stays until the test has read it
  DoorExit(0);
}
