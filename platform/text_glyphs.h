// text_glyphs.h -- the 256 glyphs of code page 437, 8x16, generated from the VGA console font.
#pragma once

#include <cstdint>

namespace dovrin {

// One glyph per byte value: 16 rows top first, the most significant bit the leftmost pixel.
extern const uint8_t kGlyphs[256][16];

}  // namespace dovrin
