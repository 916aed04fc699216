// board_moves.h -- lines on a board and the swaps a scripted player can make, for tests and tools.
#pragma once

#include <optional>
#include <utility>

#include "game/game.h"

namespace dovrin::testing {

// A horizontal or vertical run of three balls of one colour; empty cells never make one.
inline bool has_line(const Board& b) {
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r) {
      const float k = b[c][r];
      if (k > 0 && c <= 6 && b[c + 1][r] == k && b[c + 2][r] == k) return true;
      if (k > 0 && r <= 6 && b[c][r + 1] == k && b[c][r + 2] == k) return true;
    }
  return false;
}

struct Swap {
  Cell first, second;
};

// The first pair of side neighbours, row by row from the top, whose exchange forms a line
// (or, with forms_line false, forms none).
inline std::optional<Swap> find_swap(const Board& board, bool forms_line) {
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 8; ++c)
      for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}}) {
        if (c + dc > 8 || r + dr > 8) continue;
        Board b = board;
        std::swap(b[c][r], b[c + dc][r + dr]);
        if (has_line(b) != forms_line) continue;
        return Swap{{static_cast<float>(c), static_cast<float>(r)},
                    {static_cast<float>(c + dc), static_cast<float>(r + dr)}};
      }
  return std::nullopt;
}

}  // namespace dovrin::testing
