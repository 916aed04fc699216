// x11_message_box.h -- a small modal box drawn with Xlib on a display connection of its own.
#pragma once

#include <atomic>
#include <string_view>

#include "platform/host.h"

namespace dovrin {

// The game's window as the boxes see it. A box can be shown before the window exists (a report at
// start-up): it becomes the window's transient once the window thread has made the window.
class BoxOwner {
 public:
  // Window thread: the window exists (`display` is the window thread's Display*); 0 once it is gone.
  void set_window(void* display, unsigned long window);
  // The box's thread: the owner to make a new box with (0 for none).
  unsigned long window() const { return window_.load(); }
  // The box's thread: box `box` is shown (0: no longer). The owner as it stands now.
  unsigned long box_shown(unsigned long box);

 private:
  // Both sequentially consistent: a window made just as a box appears is seen by one side or both.
  std::atomic<unsigned long> window_{0};
  std::atomic<unsigned long> box_{0};
};

// Any thread. Holds the caller until a button is chosen. CannotShow when no display can be opened.
MessageAnswer show_message_box(BoxOwner& owner, std::string_view title, std::string_view text,
                               MessageButtons buttons);

}  // namespace dovrin
