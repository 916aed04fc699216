// input_ops.cpp -- placeholder: the input operations of the facade and the window side.
#include "platform/platform.h"

namespace dovrin {

bool Platform::next_mouse_event() { return false; }
float Platform::mouse_x() { return 0; }
float Platform::mouse_y() { return 0; }
int Platform::mouse_button_down(int) { return 0; }
std::string Platform::read_key_string() { host_.yield(); return {}; }
void Platform::mouse_button(int, bool, int, int) {}
void Platform::mouse_move(int, int) {}
void Platform::mouse_wheel(bool, int, int) {}
void Platform::key_down(const KeyEvent&) {}
void Platform::key_up(const KeyEvent&) {}

}  // namespace dovrin
