// The game draining the caller's line itself: door/line/ is the door's own.
#include "door/door_io.h"
#include "door/line/line.h"
#include "game/game_state.h"
#include "players/player_file.h"
