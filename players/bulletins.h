// The high-score bulletins the BBS shows its callers: this month's top ten by total pins,
// once with ANSI colour and cursor sequences and once as plain code page 437 text.
#pragma once

#include <string>

#include "players/player_file.h"

namespace lnr {

// The files' whole contents for a table (sorted here by total pins).
std::string AnsiBulletinText(StandingsTable& table, bool aliasAllowed);
std::string AsciiBulletinText(StandingsTable& table, bool aliasAllowed);

// The lock (BULLETIN.LCK) under which a node rewrites the bulletins.
extern const char kBulletinsLock[];

// Rewrites the ANSI and ASCII bulletins when BULLITENS is on, and the web page and feed when
// HTMLBULL or JSONBULL names them (WriteWebBulletins); a bulletin whose path is empty is not
// written.  A bulletin that cannot be written ends the run; a web file is only logged.
void WriteBulletins();

}  // namespace lnr
