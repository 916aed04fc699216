// x11_keys.h -- keys from an Xlib connection of their own, and the lock states, into the key processing.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/types.h"

namespace dovrin {

class Platform;

// The abstract key of an X key event: the keysym XLookupString gave, the bytes it typed, and
// whether Ctrl was held. Nothing for Caps Lock and Num Lock: their
// switches come from the lock watcher.
std::optional<KeyEvent> key_event_for(unsigned long keysym, std::string_view typed, bool ctrl_held);

class KeyReader {
 public:
  // Window thread, once the window exists: enters the keys already held and starts reading
  // `display` (a Display* of the reader's own, which it keeps to the end).
  static std::unique_ptr<KeyReader> start(Platform& platform, void* display, unsigned long window);
  ~KeyReader();

 private:
  KeyReader(Platform& platform, void* display, unsigned long window);
  void run();
  void enter_start_state();
  void refresh_held_modifiers(const char keys[32]);  // keys down, by keycode bit
  void report_locks(unsigned locked_mods);

  Platform& platform_;
  void* display_;  // Display*, used by the reader's thread only after start
  unsigned long window_;
  int xkb_event_base_ = 0;
  unsigned num_lock_mask_ = 0;
  bool caps_on_ = false, num_on_ = false;
  std::thread thread_;
};

}  // namespace dovrin
