// input.cpp -- the key processing: held keys, the platform's own keys, the trap, the buffer.
#include "platform/input.h"

#include "platform/platform.h"
#include "platform/present.h"
#include "platform/steps.h"

namespace dovrin {

namespace {

constexpr uint64_t bit(Key key) { return uint64_t{1} << static_cast<int>(key); }
static_assert(static_cast<int>(Key::Other) < 64, "held keys fit one word");

// Enter as the lookup reads it: Ctrl turns a typed line feed into Enter.
bool is_enter(const KeyEvent& key, bool ctrl) {
  return key.key == Key::Character && (key.character == '\r' || (ctrl && key.character == '\n'));
}

}  // namespace

Input::Input(Platform& platform) : platform_(platform) {}

bool Input::key_held(Key key) const { return (held_.load(std::memory_order_relaxed) & bit(key)) != 0; }

Modifiers Input::modifiers() const {
  const uint64_t held = held_.load(std::memory_order_relaxed);
  return {(held & (bit(Key::LeftShift) | bit(Key::RightShift))) != 0,
          (held & (bit(Key::LeftCtrl) | bit(Key::RightCtrl))) != 0,
          (held & (bit(Key::LeftAlt) | bit(Key::RightAlt))) != 0};
}

void Input::enter_held_key(Key key) {
  std::lock_guard lock(key_mutex_);
  held_.fetch_or(bit(key), std::memory_order_relaxed);
}

void Input::key_down(const KeyEvent& key) {
  std::lock_guard lock(key_mutex_);
  process_key_down(key);
}

void Input::key_up(const KeyEvent& key) {
  std::lock_guard lock(key_mutex_);
  held_.fetch_and(~bit(key.key), std::memory_order_relaxed);
}

// The rules in their order; the first that applies ends the processing.
void Input::process_key_down(const KeyEvent& key) {
  Steps& steps = platform_.steps();
  held_.fetch_or(bit(key.key), std::memory_order_relaxed);  // held from now on, whatever follows
  const Modifiers held = modifiers();

  if (key.key == Key::Break || (key.key == Key::F4 && held.alt)) {  // Ctrl+Break or Alt+F4: end
    steps.request_end();
    return;
  }
  // Pause, or Num Lock with Ctrl held: pause; pressed again, the pause stays.
  if (key.key == Key::Pause || (key.key == Key::NumLock && held.ctrl)) {
    steps.set_pause_request(true);
    return;
  }
  if (steps.pause_requested()) {  // any other key ends a pause, and is not seen
    steps.set_pause_request(false);
    return;
  }
  if (held.alt && is_enter(key, held.ctrl)) {  // Alt+Enter: the next presentation
    platform_.presenter().cycle_presentation();
    return;
  }
  if (key.key == Key::F1 && steps.traps().press(KeyTraps::kF1)) return;  // F1 to its trap, unless that is off
  // Any other key that gives a code goes into the buffer (dropped when it is full).
  if (const std::optional<KeyCode> code = look_up_key(key, held)) keys_.push(*code);
}

std::string Input::take_key_string() {
  const std::optional<KeyCode> code = keys_.pop();
  if (!code) return {};
  if (code->character != 0 || code->scan == 0) return std::string(1, static_cast<char>(code->character));
  return std::string{'\0', static_cast<char>(code->scan)};
}

}  // namespace dovrin
