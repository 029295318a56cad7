// The game layer's library needs at least one translation unit of its own until the flow lands.
#include "game/game_state.h"
