// text.h -- the text state of the page: glyph drawing, the text cursor and its print rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/types.h"

namespace dovrin {

class Platform;

class Text {
 public:
  static constexpr int kRows = 30;
  static constexpr int kColumns = 80;
  static constexpr int kViewLastRow = 29;  // rows 1..29 scroll; row 30 lies below them
  static constexpr int kCellWidth = 8;
  static constexpr int kCellHeight = 16;

  explicit Text(Platform& platform) : platform_(platform) {}

  // set_screen_mode: the text state as a new page has it.
  void reset();
  // clear_screen: the cursor to row 1, column 1.
  void home();

  // The facade's operations; errors are the facade's to raise. False: out of range, nothing changed.
  bool set_colors(std::optional<int> foreground, std::optional<int> background);
  void set_draw_mode(TextDrawMode mode) { mode_ = mode; }
  bool set_cursor(int row, int column);
  void wrap_before_print(std::string_view text);
  void print(std::string_view text, bool line_break);
  void draw_at_pixel(float x, float y, std::string_view text);

  // The cursor to column 1 of the next row, scrolling rows 2..29 up from the bottom of the view.
  void newline_and_scroll();

  int row() const { return row_; }
  int column() const { return column_; }
  bool pending_wrap() const { return pending_wrap_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  TextDrawMode mode() const { return mode_; }

 private:
  // Draws one glyph whose cell lies wholly inside the page.
  void draw_glyph(uint8_t byte, int left, int top);
  // Draws the byte at the cursor and steps right; true when this made a line break.
  bool put_at_cursor(uint8_t byte, bool break_if_full);
  // A byte of 7, 9..13 or 28..31; false when the byte is not a control byte.
  bool control(uint8_t byte, bool break_if_full, bool& broke);
  void bell_pause();

  Platform& platform_;
  int foreground_ = 15;
  int background_ = 0;
  TextDrawMode mode_ = TextDrawMode::FillBackground;
  int row_ = 1;
  int column_ = 1;
  bool pending_wrap_ = false;
};

}  // namespace dovrin
