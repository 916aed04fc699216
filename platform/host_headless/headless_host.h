// headless_host.h -- the test host: a virtual clock, scripted input, recorded frames, sound and reports.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/types.h"

namespace dovrin {

class Platform;

// Thrown when a headless run passes its virtual time limit, so that a faulty test cannot hang.
struct HeadlessTimeout {};

class HeadlessHost : public Host {
 public:
  struct Report {
    std::string title;
    std::string text;
    MessageButtons buttons;
    int64_t at_ms;
  };

  HeadlessHost();

  // The platform whose housekeeping and window side this host drives.
  void attach(Platform& platform) { platform_ = &platform; }

  // ---- The virtual clock ----
  int64_t now_us() const { return now_us_; }
  int64_t now_ms() const { return now_us_ / 1000; }
  // Moves the clock on, running the housekeeping ticks and scripted actions that fall due, in order.
  void advance_us(int64_t us);
  int yield_us = 1000;                        // what one yield costs in virtual time
  int64_t time_limit_ms = 10 * 60 * 1000;     // a run past this throws HeadlessTimeout
  int64_t sleep_count = 0;                    // sleeps asked for by the core
  int64_t slept_ms = 0;

  // ---- Scripted input: actions run on the "window thread" when the virtual clock reaches them ----
  void at(int64_t ms, std::function<void(Platform&)> action);
  void click(int64_t ms, int x, int y, int hold_ms = 30);  // left press, then release
  void type(int64_t ms, uint32_t character);               // a key that types a character, down and up
  void press(int64_t ms, const KeyEvent& key);      // key down then up

  // ---- The calendar: local time of day when the virtual clock was 0 ----
  int64_t calendar_start_seconds = 1'800'000'000;
  int start_seconds_of_day = 43'200;

  // ---- Message boxes: answered from the script, Yes when it runs dry ----
  std::deque<MessageAnswer> answers;
  std::vector<Report> reports;

  // ---- Frames ----
  std::vector<uint32_t> last_frame;
  int frame_width = 0, frame_height = 0;
  int64_t frame_count = 0;
  std::function<void(const std::vector<uint32_t>&)> on_frame;

  // ---- The window ----
  std::string title = "Untitled";
  DisplayState display_state = DisplayState::Windowed;
  std::vector<DisplayState> applied_states;  // every request the "window thread" applied
  int screen_width = 1920, screen_height = 1080;

  // ---- Sound ----
  std::vector<int16_t> audio;  // every frame submitted, interleaved left/right
  bool audio_closed = false;

  // ---- The end ----
  std::optional<int> exit_status;

  // Host
  uint32_t* frame_slot(int width, int height) override;
  void publish_frame() override;
  void set_title(std::string_view text) override { title = std::string(text); }
  PictureGeometry picture_geometry() override;
  MessageAnswer message_box(std::string_view title, std::string_view text, MessageButtons buttons) override;
  int32_t clock_ms() override { return static_cast<int32_t>(now_ms()); }
  int64_t calendar_seconds() override { return calendar_start_seconds + now_ms() / 1000; }
  int local_seconds_of_day(int64_t calendar_seconds) override;
  void sleep_ms(int ms) override;
  void yield() override { advance_us(yield_us); }
  void audio_submit(const int16_t* stereo_frames, size_t frame_count) override;
  size_t audio_frames_waiting() override;
  void audio_close() override { audio_closed = true; }
  void exit_process(int status) override;

 private:
  void tick();
  void apply_display_request();

  Platform* platform_ = nullptr;
  int64_t now_us_ = 0;
  int64_t next_tick_us_ = 16'000;
  std::multimap<int64_t, std::function<void(Platform&)>> script_;  // by virtual microsecond
  std::vector<uint32_t> slot_;
  bool in_advance_ = false;
  int64_t audio_start_us_ = 0;     // when the sound output began playing the first waiting frame
  size_t audio_played_base_ = 0;   // frames played before audio_start_us_
};

// Runs `routine` as the game's thread would: until the thread stops, then lets the housekeeping end
// the process. Returns the exit status.
int run_headless(HeadlessHost& host, Platform& platform, const std::function<void()>& routine);

}  // namespace dovrin
