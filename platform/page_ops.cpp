// page_ops.cpp -- placeholder: the page and presentation operations of the facade.
#include "platform/platform.h"

namespace dovrin {

void Platform::set_screen_mode() {}
void Platform::clear_screen(int) {}
void Platform::draw_line_or_box(float, float, float, float, int, BoxKind) {}
void Platform::plot_pixel(float, float, int) {}
int Platform::read_pixel(float, float) { return -1; }
void Platform::draw_circle(float, float, float, int) {}
void Platform::flood_fill(float, float, int, std::optional<int>) {}
void Platform::present_frame() {}
void Platform::set_window_title(std::string_view) {}
void Platform::set_fullscreen_mode(DisplayMode) {}
std::optional<DisplayState> Platform::take_display_request() { return std::nullopt; }

}  // namespace dovrin
