// game.cpp -- placeholder until the game routine is built.
#include "game/game.h"

namespace dovrin {

void Game::run() {}

}  // namespace dovrin
