// x11_host.h -- the real host: freeglut window with OpenGL presentation, Xlib keys, OpenAL sound.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/host_x11/x11_message_box.h"

namespace dovrin {

class Platform;
class AudioOutput;
class KeyReader;

// Frames from the game's thread to the window thread without a lock: the writer fills its own
// buffer and swaps it with the middle one; the reader swaps the middle one out when it is fresh.
class FrameTripleBuffer {
 public:
  struct Frame {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
  };

  FrameTripleBuffer();
  // Writer: the buffer to fill, sized for width x height.
  Frame& back(int width, int height);
  // Writer: the filled buffer becomes the newest finished frame.
  void publish();
  // Reader: the newest finished frame when one came since the last call, else nullptr.
  const Frame* take_newest();
  // Reader: a finished frame waits that take_newest has not taken.
  bool fresh() const { return middle_.load(std::memory_order_acquire) & kFresh; }
  // Reader: the frame taken last (nullptr before the first).
  const Frame* front() const { return taken_any_ ? &frames_[front_] : nullptr; }

 private:
  static constexpr uint8_t kFresh = 4;
  std::array<Frame, 3> frames_;
  uint8_t back_ = 0;               // writer only
  uint8_t front_ = 1;              // reader only
  bool taken_any_ = false;         // reader only
  std::atomic<uint8_t> middle_{2};  // index, with kFresh while not yet taken
};

class X11Host : public Host {
 public:
  X11Host();
  ~X11Host() override;

  void attach(Platform& platform) { platform_ = &platform; }

  // Initial thread, before anything else: 0, or the exit status when no sound can be had.
  int open_audio();
  // Initial thread, last: creates the window and runs its event loop. Returns only once the window
  // is gone and the loop has stopped; a window that cannot be made ends the process with status 1.
  void run_window(int argc, char** argv);
  // The housekeeping thread's own upkeep after each platform tick.
  void audio_upkeep();

  // ---- Host ----
  uint32_t* frame_slot(int width, int height) override;
  void publish_frame() override;
  void set_title(std::string_view title) override;
  PictureGeometry picture_geometry() override;
  MessageAnswer message_box(std::string_view title, std::string_view text, MessageButtons buttons) override;
  int32_t clock_ms() override;
  int64_t calendar_seconds() override;
  int local_seconds_of_day(int64_t calendar_seconds) override;
  void sleep_ms(int ms) override;
  void yield() override;
  void audio_submit(const int16_t* stereo_frames, size_t frame_count) override;
  size_t audio_frames_waiting() override;
  void audio_close() override;
  [[noreturn]] void exit_process(int status) override;

  // ---- Window thread (freeglut callbacks) ----
  void on_display();
  void on_timer();
  void on_reshape(int width, int height);
  void on_close();

 private:
  void apply_title();
  void apply_display_state(DisplayState state);
  void fit_window_to_frame(int width, int height);
  void set_fixed_size_hints(bool fixed, int width, int height);
  void draw_picture(int frame_width, int frame_height);
  void store_geometry(const PictureGeometry& g);

  Platform* platform_ = nullptr;
  std::unique_ptr<AudioOutput> audio_;
  std::unique_ptr<KeyReader> keys_;
  FrameTripleBuffer frames_;

  std::mutex title_mutex_;
  std::string title_ = "Untitled";
  std::atomic<bool> title_changed_{false};

  std::mutex geometry_mutex_;
  PictureGeometry geometry_;

  BoxOwner box_owner_;  // the window, as the report boxes on the game's thread see it

  // Window thread only.
  unsigned long window_id_ = 0;  // the X window once it exists
  unsigned texture_ = 0;
  DisplayState state_ = DisplayState::Windowed;
  int window_width_ = 640, window_height_ = 400;
  bool fullscreen_ = false;
  bool window_gone_ = false;
  bool redraw_wanted_ = true;  // the picture on screen is not yet the one the state asks for
};

}  // namespace dovrin
