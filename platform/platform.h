// platform.h -- the one facade the game calls, and the entry points its hosts feed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/steps.h"
#include "platform/types.h"

namespace dovrin {

class Page;
class Presenter;
class Text;
class Input;
class Timing;
class Music;
class Files;

class Platform {
 public:
  explicit Platform(Host& host);
  ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // ---- Steps (game's thread) ----
  // Called by the game after every step, with the step's number.
  void step(int n) { steps_->step(n); }
  // Step 178: make the end request and stop the game's thread at once.
  [[noreturn]] void end_program();

  // ---- Screen page and presentation ----
  void set_screen_mode();
  void clear_screen(int colour);
  void draw_line_or_box(float x1, float y1, float x2, float y2, int colour, BoxKind kind);
  void plot_pixel(float x, float y, int colour);
  int read_pixel(float x, float y);
  void draw_circle(float x, float y, float radius, int colour);
  void flood_fill(float x, float y, int fill_colour, std::optional<int> border_colour = std::nullopt);
  void present_frame();
  void set_window_title(std::string_view title);
  void set_fullscreen_mode(DisplayMode mode);

  // ---- Text and number texts ----
  void set_text_colors(std::optional<int> foreground, std::optional<int> background);
  void set_text_draw_mode(TextDrawMode mode);
  void set_cursor_position(int row, int column);
  void wrap_before_print(std::string_view text);
  void print_string(std::string_view text, bool line_break);
  void draw_text_at_pixel(float x, float y, std::string_view text);
  std::string single_to_string(float x);
  std::string integer_to_string(int16_t n);
  std::string format_single_with_template(std::string_view templ, float x);

  // ---- Mouse and keyboard ----
  bool next_mouse_event();
  float mouse_x();
  float mouse_y();
  int mouse_button_down(int button);
  std::string read_key_string();
  void set_key_event_state(int trap, TrapState state);
  void set_key_event_handler(int trap, std::function<void()> routine);

  // ---- Time, random numbers, delay, the note ----
  double seconds_since_midnight();
  void seed_random(double x);
  float next_random();
  void delay_seconds(double seconds);
  void play_music_string(std::string_view notes);

  // ---- Sequential files (file number 1; at most one open) ----
  bool file_exists(std::string_view name);
  void open_file(std::string_view name, FileMode mode, int number);
  void input_string_field(int number, std::string& variable);
  float input_number_field(int number);
  void print_to_file(int number, std::string_view text, bool blank_after, bool line_end);
  void close_file(int number);

  // ---- Entry points of the hosts ----
  // Housekeeping thread, about every 16 ms: automatic presentation, sound upkeep, ending.
  void housekeeping_tick();
  // Window thread.
  void window_closed();  // also Alt+F4 from the window manager
  void mouse_button(int button_flag, bool down, int x, int y);
  void mouse_move(int x, int y);
  void mouse_wheel(bool forward, int x, int y);
  // The host's key reader.
  void key_down(const KeyEvent& key);
  void key_up(const KeyEvent& key);
  // The window thread applies the newest display-state request, if any.
  std::optional<DisplayState> take_display_request();

  // ---- The facilities, for the hosts and the tests ----
  Host& host() { return host_; }
  Steps& steps() { return *steps_; }
  Page& page() { return *page_; }
  Presenter& presenter() { return *presenter_; }
  Text& text() { return *text_; }
  Input& input() { return *input_; }
  Timing& timing() { return *timing_; }
  Music& music() { return *music_; }
  Files& files() { return *files_; }

 private:
  Host& host_;
  std::unique_ptr<Steps> steps_;
  std::unique_ptr<Page> page_;
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<Text> text_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Timing> timing_;
  std::unique_ptr<Music> music_;
  std::unique_ptr<Files> files_;
  std::atomic<bool> exited_{false};  // set once the process has been told to exit
};

}  // namespace dovrin
