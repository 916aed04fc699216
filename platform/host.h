// host.h -- the narrow interface between the platform core and the operating system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dovrin {

// Where the page's picture stands in the window, for mapping pointer positions.
struct PictureGeometry {
  double left = 0, top = 0;  // window pixels of the picture's top-left corner
  double sx = 1, sy = 1;     // window pixels per page pixel
};

// Presentation states; the order is that of the Alt+Enter cycle.
enum class DisplayState : uint8_t {
  Windowed,
  FullScreenStretched,
  FullScreenStretchedSmooth,
  FullScreenSquare,
  FullScreenSquareSmooth,
};

enum class MessageButtons : uint8_t { YesNo, Ok };
enum class MessageAnswer : uint8_t { Yes, No, Ok, CannotShow };

class Host {
 public:
  virtual ~Host() = default;

  // Frames. The core fills the slot (width x height RGBA words, 0xAARRGGBB) and publishes it.
  // Called by one thread at a time: the game's thread (and, for automatic frames, at its boundaries).
  virtual uint32_t* frame_slot(int width, int height) = 0;
  virtual void publish_frame() = 0;

  // The window. Called from the game's thread; a host applies them on its window thread.
  virtual void set_title(std::string_view title) = 0;
  virtual void display_request_posted() {}  // a display-state request waits in the core
  virtual PictureGeometry picture_geometry() = 0;

  // A modal box that holds the calling thread until it is answered.
  virtual MessageAnswer message_box(std::string_view title, std::string_view text, MessageButtons buttons) = 0;

  // Time. clock_ms counts real milliseconds since the process started (wraps as a signed 32-bit count).
  virtual int32_t clock_ms() = 0;
  virtual int64_t calendar_seconds() = 0;                         // whole seconds of the calendar clock
  virtual int local_seconds_of_day(int64_t calendar_seconds) = 0;  // 0..86399
  virtual void sleep_ms(int ms) = 0;
  virtual void yield() = 0;

  // Sound: interleaved stereo 16-bit frames at 44,100 a second. Called from the housekeeping tick.
  virtual void audio_submit(const int16_t* stereo_frames, size_t frame_count) = 0;
  virtual size_t audio_frames_waiting() = 0;  // submitted frames not yet played
  virtual void audio_close() = 0;

  // The end of the process. The headless host records the status and returns.
  virtual void exit_process(int status) = 0;
};

}  // namespace dovrin
