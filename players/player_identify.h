// Finding the caller in the player file, or adding a new record with the alias dialogue.
#pragma once

#include <string>

namespace lnr {

// Finds the caller's record (the last with the caller's name in any letter case) or creates
// one, and sets PlayerIndex; a returning caller is welcomed back.
void IdentifyPlayer();
// The new player's alias dialogue; gives the alias (the full name when aliases are off).
std::string AskForAlias();

}  // namespace lnr
