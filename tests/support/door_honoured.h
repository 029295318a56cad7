// What the door acts on of the settings a control file gave it: the bulletins' paths only
// with BULLITENS on, the league's lines only with a LEAGUE, and never the PORTn addresses
// (the Linux lines open the serial device by COMPORT alone).  A control file the utility
// loaded and saved must leave these as they were.
#pragma once

#include "door/door_config.h"

namespace lnr::test {

inline DoorConfig DoorHonoured(DoorConfig c) {
  const DoorConfig none;
  c.PortBase = none.PortBase;
  c.PortIrq = none.PortIrq;
  if (!c.BulletinsOn) c.AnsiBulletin = c.AsciiBulletin = "";
  if (c.league.empty()) c.leagueBoard = c.leagueAddr = c.leagueHub = c.leagueKey = c.leagueOut = c.leagueIn = "";
  return c;
}

}  // namespace lnr::test
