// text_ops.cpp -- placeholder: the text operations of the facade.
#include "platform/platform.h"

namespace dovrin {

void Platform::set_text_colors(std::optional<int>, std::optional<int>) {}
void Platform::set_text_draw_mode(TextDrawMode) {}
void Platform::set_cursor_position(int, int) {}
void Platform::wrap_before_print(std::string_view) {}
void Platform::print_string(std::string_view, bool) {}
void Platform::draw_text_at_pixel(float, float, std::string_view) {}
std::string Platform::single_to_string(float) { return {}; }
std::string Platform::integer_to_string(int16_t) { return {}; }
std::string Platform::format_single_with_template(std::string_view, float) { return {}; }

}  // namespace dovrin
