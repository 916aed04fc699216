// input_ops.cpp -- the facade's mouse and keyboard operations, game side and window side.
#include "platform/input.h"
#include "platform/platform.h"

namespace dovrin {

// ---- Game's thread: nothing while an error waits for its report ----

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
    steps_->raise_runtime_error(5);
    return 0;
  }
  return input_->mouse_button_down(button);
}

std::string Platform::read_key_string() {
  host_.yield();  // the polling loops' only yield, so the window thread is never starved
  if (steps_->error_pending()) return {};
  return input_->take_key_string();
}

// ---- Window thread ----

void Platform::mouse_button(int button_flag, bool down, int x, int y) { input_->mouse_button(button_flag, down, x, y); }
void Platform::mouse_move(int x, int y) { input_->mouse_move(x, y); }
void Platform::mouse_wheel(bool forward, int x, int y) { input_->mouse_wheel(forward, x, y); }
void Platform::key_down(const KeyEvent& key) { input_->key_down(key); }
void Platform::key_up(const KeyEvent& key) { input_->key_up(key); }

}  // namespace dovrin
