// present.h -- frames from the page through the palette, automatic presentation and display states.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host.h"
#include "platform/types.h"

namespace dovrin {

class Platform;

// Frames are made only on the game's thread: automatic ones at its step boundaries (the housekeeping
// tick only asks for them), explicit ones in present_frame. The window thread sees finished frames
// through the host alone.
class Presenter {
 public:
  explicit Presenter(Platform& platform);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Housekeeping thread, every 16 ms: automatic presentation.
  void housekeeping_tick();
  // Any thread (Alt+Enter): the platform's own cycle of presentation states.
  void cycle_presentation();

  // Game's thread, set_screen_mode: frames show the page from now on.
  void select_page();
  // Game's thread: the first call hands over from automatic presentation, every call makes a frame.
  void present_frame();
  // Game's thread: requests the unsmoothed state of the mode.
  void set_display_mode(DisplayMode mode);
  // Window thread: the pending request, now the state in force.
  std::optional<DisplayState> take_display_request();

  DisplayState state_in_force() const { return in_force_.load(); }
  bool automatic() const { return handover_.load() != kStopped; }

 private:
  enum Handover : uint8_t { kAutomatic, kStopRequested, kStopped };
  static constexpr int8_t kNoRequest = -1;

  void at_boundary();  // the step boundary's hook
  void hand_over();
  void make_frame();   // a new frame unless it would equal the last one
  void post(DisplayState state);

  Platform& platform_;
  bool page_selected_ = false;  // game's thread only
  bool explicit_ = false;       // game's thread only: the handover is done
  int last_width_ = 0, last_height_ = 0;
  std::vector<uint8_t> last_page_;  // the page as the last frame showed it

  std::atomic<uint8_t> handover_{kAutomatic};
  std::atomic<bool> frame_wanted_{false};
  unsigned ticks_ = 0;  // housekeeping thread only

  std::atomic<int8_t> pending_request_{kNoRequest};
  std::atomic<DisplayState> in_force_{DisplayState::Windowed};
};

}  // namespace dovrin
