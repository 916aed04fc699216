// input_mouse.cpp -- the mouse queue and the mapping of pointer positions to page pixels.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/input.h"
#include "platform/platform.h"

namespace dovrin {

namespace {

uint32_t ring_next(uint32_t i) { return i + 1 == MouseQueue::kMaxUnread ? 0 : i + 1; }

int16_t to_int16(int v) {
  return static_cast<int16_t>(std::clamp<int>(v, std::numeric_limits<int16_t>::min(),
                                              std::numeric_limits<int16_t>::max()));
}

// Nearest page pixel (ties to even) of a window pixel, held inside the page.
float window_to_page(int v, double origin, double scale, int last) {
  const double page = std::nearbyint((v - origin + 0.5) / scale - 0.5);
  if (!(page > 0)) return 0;  // also keeps a rounded -0 from reaching the game
  return static_cast<float>(std::min(page, static_cast<double>(last)));
}

// Button numbers of the game: 1 left, 2 right, 3 middle.
constexpr uint8_t kButtonOfNumber[] = {0, kMouseLeft, kMouseRight, kMouseMiddle};

}  // namespace

// ---- MouseQueue ----

MouseQueue::MouseQueue() : ring_(new MouseEvent[kMaxUnread]) {}

void MouseQueue::append(MouseEvent event) {
  std::lock_guard lock(mutex_);
  if (count_ == kMaxUnread) {  // drop the oldest unread to make room
    head_ = ring_next(head_);
    --count_;
  }
  const uint32_t tail = head_ + count_;
  ring_[tail < kMaxUnread ? tail : tail - kMaxUnread] = event;
  ++count_;
}

std::optional<MouseEvent> MouseQueue::take() {
  std::lock_guard lock(mutex_);
  if (count_ == 0) return std::nullopt;
  const MouseEvent event = ring_[head_];
  head_ = ring_next(head_);
  --count_;
  return event;
}

uint32_t MouseQueue::unread() const {
  std::lock_guard lock(mutex_);
  return count_;
}

// ---- Input: the mouse ----

void Input::append_mouse(int x, int y, uint8_t buttons) {
  mouse_.append({to_int16(x), to_int16(y), buttons});
  newest_buttons_ = buttons;
}

// The newest appended event is either still queued or, with nothing queued, the current one, so
// its buttons are the ones each new event starts from.
void Input::mouse_button(int button_flag, bool down, int x, int y) {
  const auto flag = static_cast<uint8_t>(button_flag);
  append_mouse(x, y, down ? newest_buttons_ | flag : newest_buttons_ & ~flag);
}

void Input::mouse_move(int x, int y) { append_mouse(x, y, newest_buttons_); }

void Input::mouse_wheel(bool forward, int x, int y) {
  const int flag = forward ? kMouseWheelForward : kMouseWheelBackward;
  mouse_button(flag, true, x, y);
  mouse_button(flag, false, x, y);
}

bool Input::next_mouse_event() {
  const std::optional<MouseEvent> event = mouse_.take();
  if (!event) return false;
  current_ = *event;
  return true;
}

float Input::mouse_x() {
  const PictureGeometry g = platform_.host().picture_geometry();
  return window_to_page(current_.x, g.left, g.sx, kPageWidth - 1);
}

float Input::mouse_y() {
  const PictureGeometry g = platform_.host().picture_geometry();
  return window_to_page(current_.y, g.top, g.sy, kPageHeight - 1);
}

int Input::mouse_button_down(int n) const {
  if (n < 1 || n >= static_cast<int>(std::size(kButtonOfNumber))) return 0;
  return (current_.buttons & kButtonOfNumber[n]) ? -1 : 0;
}

}  // namespace dovrin
