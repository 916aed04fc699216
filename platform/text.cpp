// text.cpp -- glyphs on the page, the text cursor, the print rules and the scroll of the text view.
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/host.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "platform/text_glyphs.h"

namespace dovrin {

namespace {

constexpr int kBellPauseMs = 250;
constexpr int kBellSliceMs = 10;  // how late the pause sees a request to end
constexpr int kTabStop = 8;

constexpr uint64_t kEveryByte = 0x0101010101010101u;

// For each glyph row pattern, 0xFF in the bytes of its set pixels, in page order (leftmost first).
struct RowMasks {
  uint64_t bytes[256];
  constexpr RowMasks() : bytes() {
    for (int bits = 0; bits < 256; ++bits) {
      std::array<uint8_t, 8> cells{};
      for (int c = 0; c < 8; ++c) cells[c] = (bits & (0x80 >> c)) ? 0xff : 0;
      bytes[bits] = std::bit_cast<uint64_t>(cells);
    }
  }
};
constexpr RowMasks kRowMasks;

bool is_colour(int c) { return c >= 0 && c <= 15; }

// A page coordinate from a position with a fraction cut toward zero; -1 when it is off the page.
int page_coordinate(double position, int size) {
  const double whole = std::trunc(position);
  return whole >= 0 && whole < size ? static_cast<int>(whole) : -1;
}

}  // namespace

void Text::reset() {
  foreground_ = 15;
  background_ = 0;
  mode_ = TextDrawMode::FillBackground;
  home();
}

void Text::home() {
  row_ = 1;
  column_ = 1;
  pending_wrap_ = false;
}

bool Text::set_colors(std::optional<int> foreground, std::optional<int> background) {
  if ((foreground && !is_colour(*foreground)) || (background && !is_colour(*background))) return false;
  if (foreground) foreground_ = *foreground;
  if (background) background_ = *background;
  return true;
}

bool Text::set_cursor(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return false;
  row_ = row;
  column_ = column;
  pending_wrap_ = false;
  return true;
}

void Text::wrap_before_print(std::string_view text) {
  if (pending_wrap_ || column_ == 1) return;
  const int64_t right = int64_t{column_ - 1} * kCellWidth + int64_t{kCellWidth} * static_cast<int64_t>(text.size());
  if (right > kPageWidth) newline_and_scroll();
}

void Text::print(std::string_view text, bool line_break) {
  if (pending_wrap_) {
    if (text.empty() && !line_break) return;
    pending_wrap_ = false;
    if (!text.empty()) newline_and_scroll();
  }
  bool broke_by_passing = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    const bool break_if_full = line_break || i + 1 < text.size();
    broke_by_passing = false;
    if (!control(byte, break_if_full, broke_by_passing)) broke_by_passing = put_at_cursor(byte, break_if_full);
  }
  if (line_break && !broke_by_passing) newline_and_scroll();
}

bool Text::put_at_cursor(uint8_t byte, bool break_if_full) {
  draw_glyph(byte, (column_ - 1) * kCellWidth, (row_ - 1) * kCellHeight);
  if (++column_ <= kColumns) return false;
  if (break_if_full) {
    newline_and_scroll();
    return true;
  }
  // The row is full but nothing more comes: the break waits for the next text.
  column_ = kColumns;
  pending_wrap_ = true;
  return false;
}

// A request to end cuts the pause short, so that a text full of bells (a damaged table's name)
// cannot hold the end of the program; the rest of the text is printed, and the step ends as usual.
void Text::bell_pause() {
  Host& host = platform_.host();
  const auto start = static_cast<uint32_t>(host.clock_ms());
  for (;;) {
    if (platform_.steps().end_requested()) return;
    const auto waited = static_cast<int64_t>(static_cast<uint32_t>(host.clock_ms()) - start);  // across a wrap too
    if (waited >= kBellPauseMs) return;
    host.sleep_ms(static_cast<int>(std::min<int64_t>(kBellSliceMs, kBellPauseMs - waited)));
  }
}

bool Text::control(uint8_t byte, bool break_if_full, bool& broke) {
  switch (byte) {
    case 7:
      bell_pause();
      return true;
    case 9: {
      // Blanks up to the next tab stop; column 81 is one, so the blanks never run onto the next row.
      int column = column_;
      do {
        ++column;
        broke = put_at_cursor(' ', break_if_full);
      } while ((column - 1) % kTabStop != 0);
      return true;
    }
    case 10:
    case 13:
      newline_and_scroll();
      return true;
    case 11:
      home();
      return true;
    case 12:
      platform_.page().fill(static_cast<uint8_t>(background_));
      home();
      return true;
    case 28:
      if (column_ < kColumns) {
        ++column_;
      } else if (row_ < kViewLastRow) {
        ++row_;
        column_ = 1;
      }
      return true;
    case 29:
      if (column_ > 1) {
        --column_;
      } else if (row_ > 1 && row_ <= kViewLastRow) {
        --row_;
        column_ = kColumns;
      }
      return true;
    case 30:
      if (row_ >= 2 && row_ <= kViewLastRow) --row_;
      return true;
    case 31:
      if (row_ < kViewLastRow) ++row_;
      return true;
    default:
      return false;
  }
}

void Text::newline_and_scroll() {
  column_ = 1;
  if (++row_ <= kViewLastRow) return;
  row_ = kViewLastRow;
  // Rows 2..29 move up one text row; row 30 stays as it is.
  uint8_t* pixels = platform_.page().pixels();
  const size_t row_bytes = size_t{kPageWidth} * kCellHeight;
  std::memmove(pixels, pixels + row_bytes, row_bytes * (kViewLastRow - 1));
  std::memset(pixels + row_bytes * (kViewLastRow - 1), background_, row_bytes);
  platform_.page().mark_dirty();
}

void Text::draw_glyph(uint8_t byte, int left, int top) {
  uint8_t* pixels = platform_.page().pixels();
  const uint64_t fg = kEveryByte * static_cast<uint8_t>(foreground_);
  const uint64_t bg = kEveryByte * static_cast<uint8_t>(background_);
  const bool fill = mode_ == TextDrawMode::FillBackground;
  for (int r = 0; r < kCellHeight; ++r) {
    // A whole glyph row at once: the set pixels from fg, the others from bg or the page.
    uint8_t* out = pixels + size_t(top + r) * kPageWidth + left;
    const uint64_t mask = kRowMasks.bytes[kGlyphs[byte][r]];
    uint64_t row = bg;
    if (!fill) std::memcpy(&row, out, sizeof row);
    row = (fg & mask) | (row & ~mask);
    std::memcpy(out, &row, sizeof row);
  }
  platform_.page().mark_dirty();
}

void Text::draw_at_pixel(float x, float y, std::string_view text) {
  uint8_t* pixels = platform_.page().pixels();
  const auto fg = static_cast<uint8_t>(foreground_);
  const auto bg = static_cast<uint8_t>(background_);
  const bool fill = mode_ == TextDrawMode::FillBackground;
  int rows[kCellHeight];
  for (int r = 0; r < kCellHeight; ++r) rows[r] = page_coordinate(double{y} + r, kPageHeight);
  for (size_t k = 0; k < text.size(); ++k) {
    const double left = double{x} + kCellWidth * static_cast<double>(k);
    if (left >= kPageWidth) break;  // this cell and every later one lie right of the page
    int columns[kCellWidth];
    bool any = false;
    for (int c = 0; c < kCellWidth; ++c) {
      columns[c] = page_coordinate(left + c, kPageWidth);
      any = any || columns[c] >= 0;
    }
    if (!any) continue;
    const auto byte = static_cast<uint8_t>(text[k]);
    for (int r = 0; r < kCellHeight; ++r) {
      if (rows[r] < 0) continue;
      const uint8_t bits = kGlyphs[byte][r];
      uint8_t* out = pixels + size_t(rows[r]) * kPageWidth;
      for (int c = 0; c < kCellWidth; ++c) {
        if (columns[c] < 0) continue;
        if (bits & (0x80 >> c)) {
          out[columns[c]] = fg;
        } else if (fill) {
          out[columns[c]] = bg;
        }
      }
    }
  }
  platform_.page().mark_dirty();
}

}  // namespace dovrin
