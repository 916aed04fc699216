// page_ops.cpp -- the page and presentation operations of the facade. While an error is pending
// each does nothing and gives its empty result.
#include "platform/page.h"
#include "platform/platform.h"
#include "platform/present.h"
#include "platform/text.h"

namespace dovrin {

// Forwards drawing to page_, screen resets to text_ as well, and display matters to presenter_ and
// host_. The drawing methods hand coordinates on unrounded and leave clipping to the page;
// clear_screen is the one method here that raises an error of its own.
void Platform::set_screen_mode() {
  if (steps_->error_pending()) return;
  page_->fill(0);
  text_->reset();
  presenter_->select_page();
}

void Platform::clear_screen(int colour) {
  if (steps_->error_pending()) return;
  // Negative colours pass this test and are reduced below, so -1 clears to 15.
  if (colour > 15) {
    steps_->raise_runtime_error(5);
    return;
  }
  page_->fill(static_cast<uint8_t>(colour & 15));
  text_->home();
}

void Platform::draw_line_or_box(float x1, float y1, float x2, float y2, int colour, BoxKind kind) {
  if (steps_->error_pending()) return;
  page_->draw_box(x1, y1, x2, y2, colour, kind);
}

void Platform::plot_pixel(float x, float y, int colour) {
  if (steps_->error_pending()) return;
  page_->plot(x, y, colour);
}

int Platform::read_pixel(float x, float y) {
  // 0 is also a valid colour index; a position off the page gives -1 instead.
  if (steps_->error_pending()) return 0;
  return page_->read(x, y);
}

void Platform::draw_circle(float x, float y, float radius, int colour) {
  if (steps_->error_pending()) return;
  page_->draw_circle(x, y, radius, colour);
}

void Platform::flood_fill(float x, float y, int fill_colour, std::optional<int> border_colour) {
  if (steps_->error_pending()) return;
  // Without a border colour the fill stops at pixels that already have the fill colour.
  page_->flood_fill(x, y, fill_colour, border_colour.value_or(fill_colour));
}

void Platform::present_frame() {
  if (steps_->error_pending()) return;
  presenter_->present_frame();
}

void Platform::set_window_title(std::string_view title) {
  if (steps_->error_pending()) return;
  host_.set_title(title);
}

void Platform::set_fullscreen_mode(DisplayMode mode) {
  if (steps_->error_pending()) return;
  presenter_->set_display_mode(mode);
}

// Makes no error check, so a request can still be taken while an error is pending.
std::optional<DisplayState> Platform::take_display_request() { return presenter_->take_display_request(); }

}  // namespace dovrin
