// game.h -- placeholder until the game routine is built.
#pragma once

namespace dovrin {

class Platform;

class Game {
 public:
  explicit Game(Platform& platform) : p(platform) {}
  void run();

 private:
  Platform& p;
};

}  // namespace dovrin
