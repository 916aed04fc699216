// platform_calls.cpp -- the game's calls of the facade, in platform.h's order. While an error is
// pending (until the report at the step's boundary) each call does nothing and gives its empty
// result: 0, false or an empty text.
#include "platform/platform.h"

#include "platform/files.h"
#include "platform/input.h"
#include "platform/music.h"
#include "platform/page.h"
#include "platform/present.h"
#include "platform/text.h"
#include "platform/text_numbers.h"
#include "platform/timing.h"

namespace dovrin {

namespace {
// Stands between the game and the facilities: a call first looks at the error state in steps_,
// then passes its arguments on. Refusals reported by a facility as false or an empty optional
// become runtime error 5 here, as do the few arguments checked on the spot. Raising only leaves
// the error pending, so the calls after it in the same step fall through. The two plain number
// texts and the end of the program skip the check.
constexpr int kIllegalFunctionCall = 5;
}

// ---- Steps ----

// The end comes whatever is pending.
void Platform::end_program() {
  // The request must come first, because parking never returns. The housekeeping tick finds the
  // request and finishes the ending once this thread has stopped.
  steps_->request_end();
  steps_->park_program_thread();
}

// ---- Screen page and presentation ----

void Platform::set_screen_mode() {
  if (steps_->error_pending()) return;
  // Filling leaves the text state alone, hence the separate reset. Selecting the page makes no
  // frame itself; it marks the page dirty, and the next frame has 480 rows instead of the empty
  // screen's 400.
  page_->fill(0);
  text_->reset();
  presenter_->select_page();
}

void Platform::clear_screen(int colour) {
  if (steps_->error_pending()) return;
  // Only the upper side is refused: 16 raises the error, while -1 passes and is reduced to 15 by
  // the mask below.
  if (colour > 15) {
    steps_->raise_runtime_error(kIllegalFunctionCall);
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
  if (steps_->error_pending()) return 0;
  // Off the page this gives -1, unlike the 0 of a pending error, which looks the same as a pixel
  // of colour 0.
  return page_->read(x, y);
}

void Platform::draw_circle(float x, float y, float radius, int colour) {
  if (steps_->error_pending()) return;
  page_->draw_circle(x, y, radius, colour);
}

void Platform::flood_fill(float x, float y, int fill_colour, std::optional<int> border_colour) {
  if (steps_->error_pending()) return;
  // Without a border colour the fill colour is the border, so a start on a pixel that already has
  // that colour fills nothing.
  page_->flood_fill(x, y, fill_colour, border_colour.value_or(fill_colour));
}

void Platform::present_frame() {
  if (steps_->error_pending()) return;
  // The first call also ends the automatic presentation, which can hold the game's thread for
  // about 40 ms, or for good if the program is ending.
  presenter_->present_frame();
}

void Platform::set_window_title(std::string_view title) {
  if (steps_->error_pending()) return;
  host_.set_title(title);
}

void Platform::set_fullscreen_mode(DisplayMode mode) {
  if (steps_->error_pending()) return;
  // Only posts a request; the change takes effect when the window thread collects it through
  // take_display_request.
  presenter_->set_display_mode(mode);
}

// ---- Text and number texts ----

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

// The two plain number texts are pure and stay available while an error is pending.
std::string Platform::single_to_string(float x) { return dovrin::single_to_string(x); }

// The namespace prefix is needed: the bare name would find this member first and call itself
// without end.
std::string Platform::integer_to_string(int16_t n) { return dovrin::integer_to_string(n); }

std::string Platform::format_single_with_template(std::string_view templ, float x) {
  if (steps_->error_pending()) return {};
  auto field = dovrin::format_single_with_template(templ, x);
  if (!field) {
    steps_->raise_runtime_error(kIllegalFunctionCall);
    return {};
  }
  // The text sits inside the optional, so without the move it would be copied on return.
  return std::move(*field);
}

// ---- Mouse and keyboard ----

bool Platform::next_mouse_event() {
  if (steps_->error_pending()) return false;
  return input_->next_mouse_event();
}

float Platform::mouse_x() {
  if (steps_->error_pending()) return 0;
  return input_->mouse_x();
}

float Platform::mouse_y() {
  if (steps_->error_pending()) return 0;
  return input_->mouse_y();
}

int Platform::mouse_button_down(int button) {
  if (steps_->error_pending()) return 0;
  if (button <= 0) {
    // Zero and negative buttons stop here; how high the number may go is left to the input
    // facility.
    steps_->raise_runtime_error(kIllegalFunctionCall);
    return 0;
  }
  return input_->mouse_button_down(button);
}

std::string Platform::read_key_string() {
  host_.yield();  // the polling loops' only yield, so the host's threads are never starved
  // Checked after the yield, so a loop that keeps polling with an error pending still gives up its
  // time slice.
  if (steps_->error_pending()) return {};
  return input_->take_key_string();
}

void Platform::set_key_event_state(int trap, TrapState state) {
  if (steps_->error_pending()) return;
  if (!steps_->traps().set_state(trap, state)) steps_->raise_runtime_error(kIllegalFunctionCall);
}

void Platform::set_key_event_handler(int trap, std::function<void()> routine) {
  if (steps_->error_pending()) return;
  // The routine is moved into the trap table, so it must not be used here afterwards, even when
  // the trap number is refused.
  if (!steps_->traps().set_routine(trap, std::move(routine))) steps_->raise_runtime_error(kIllegalFunctionCall);
}

// ---- Time, random numbers, delay, the note ----

double Platform::seconds_since_midnight() {
  if (steps_->error_pending()) return 0;
  return timing_->seconds_since_midnight();
}

void Platform::seed_random(double x) {
  if (steps_->error_pending()) return;
  timing_->seed_random(x);
}

float Platform::next_random() {
  if (steps_->error_pending()) return 0;
  return timing_->next_random();
}

void Platform::delay_seconds(double seconds) {
  // Skipping the wait lets the game reach the step's boundary, and with it the report, without
  // delay.
  if (steps_->error_pending()) return;
  timing_->delay_seconds(seconds);
}

void Platform::play_music_string(std::string_view notes) {
  if (steps_->error_pending()) return;
  music_->play_music_string(notes);
}

// ---- Sequential files ----

bool Platform::file_exists(std::string_view name) {
  if (steps_->error_pending()) return false;
  return files_->exists(name);
}

void Platform::open_file(std::string_view name, FileMode mode, int number) {
  if (steps_->error_pending()) return;
  files_->open(name, mode, number);
}

void Platform::input_string_field(int number, std::string& variable) {
  // The caller's variable keeps its old value in this case; it is not emptied.
  if (steps_->error_pending()) return;
  files_->input_string(number, variable);
}

float Platform::input_number_field(int number) {
  if (steps_->error_pending()) return 0;
  return files_->input_number(number);
}

void Platform::print_to_file(int number, std::string_view text, bool blank_after, bool line_end) {
  if (steps_->error_pending()) return;
  files_->print(number, text, blank_after, line_end);
}

void Platform::close_file(int number) {
  // A close skipped here leaves the file open; close_all in the final housekeeping tick still
  // catches it.
  if (steps_->error_pending()) return;
  files_->close(number);
}

}  // namespace dovrin
