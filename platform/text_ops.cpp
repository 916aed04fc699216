// text_ops.cpp -- the text and number-text operations of the facade: error checks, then the facility.
#include "platform/platform.h"
#include "platform/text.h"
#include "platform/text_numbers.h"

namespace dovrin {

namespace {
// Raised when the text facility refuses its arguments, and for a template number that is not
// finite.
constexpr int kIllegalFunctionCall = 5;
}

// With an error already pending the call leaves the colours as they are and raises nothing
// further. Otherwise a false result from the facility is what becomes the error.
void Platform::set_text_colors(std::optional<int> foreground, std::optional<int> background) {
  if (steps_->error_pending()) return;
  if (!text_->set_colors(foreground, background)) steps_->raise_runtime_error(kIllegalFunctionCall);
}

void Platform::set_text_draw_mode(TextDrawMode mode) {
  if (steps_->error_pending()) return;
  text_->set_draw_mode(mode);
}

void Platform::set_cursor_position(int row, int column) {
  if (steps_->error_pending()) return;
  if (!text_->set_cursor(row, column)) steps_->raise_runtime_error(kIllegalFunctionCall);
}

void Platform::wrap_before_print(std::string_view text) {
  if (steps_->error_pending()) return;
  text_->wrap_before_print(text);
}

void Platform::print_string(std::string_view text, bool line_break) {
  if (steps_->error_pending()) return;
  text_->print(text, line_break);
}

void Platform::draw_text_at_pixel(float x, float y, std::string_view text) {
  if (steps_->error_pending()) return;
  text_->draw_at_pixel(x, y, text);
}

// The number texts are pure and stay available while an error is pending.
std::string Platform::single_to_string(float x) { return dovrin::single_to_string(x); }

// The dovrin:: qualifier matters: the bare name would find this member first and call itself
// without end.
std::string Platform::integer_to_string(int16_t n) { return dovrin::integer_to_string(n); }

// Empty text means an error was pending or x was not finite, since a finite x yields at least one
// digit.
std::string Platform::format_single_with_template(std::string_view templ, float x) {
  if (steps_->error_pending()) return {};
  auto field = dovrin::format_single_with_template(templ, x);
  if (!field) {
    steps_->raise_runtime_error(kIllegalFunctionCall);
    return {};
  }
  // The optional's string is not a plain local, so without the move it would be copied.
  return std::move(*field);
}

}  // namespace dovrin
