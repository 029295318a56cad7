// The door reading the game's state: an include that runs upward.
#pragma once

#include <string>

#include "door/local/screen.h"
#include "game/game_state.h"
