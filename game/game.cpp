// game.cpp -- placeholder until the game routine is built.
#include "game/game.h"

#include <cmath>

namespace dovrin {

int whole(float x) { return static_cast<int>(std::nearbyint(x)); }

void Game::run() {}

}  // namespace dovrin
