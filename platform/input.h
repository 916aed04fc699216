// input.h -- the mouse queue, the key processing and the key buffer.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/types.h"

namespace dovrin {

class Platform;

// One entry of the mouse queue: window pixels and the buttons held after the event.
struct MouseEvent {
  int16_t x = 0, y = 0;
  uint8_t buttons = 0;  // kMouseLeft etc.
};

// The unread mouse events, oldest first. One producer (window thread), one consumer (game's thread).
class MouseQueue {
 public:
  // With the current event, which the game's thread keeps apart, 65,536 events in all.
  static constexpr uint32_t kMaxUnread = 65535;

  MouseQueue();
  // Window thread: constant time, no allocation; a full queue drops its oldest event.
  void append(MouseEvent event);
  // Game's thread: the oldest unread event, taken out of the queue.
  std::optional<MouseEvent> take();
  uint32_t unread() const;

 private:
  mutable std::mutex mutex_;  // a drop and a take must not interleave
  std::unique_ptr<MouseEvent[]> ring_;  // kMaxUnread slots, allocated once
  uint32_t head_ = 0;  // oldest unread
  uint32_t count_ = 0;
};

// The two bytes of a key as the buffer keeps them.
struct KeyCode {
  uint8_t character = 0;
  uint8_t scan = 0;
  bool operator==(const KeyCode&) const = default;
};

// The modifier keys held, as the lookup sees them (left or right counts alike).
struct Modifiers {
  bool shift = false, ctrl = false, alt = false;
};

// The two bytes of a key under the modifiers held; nothing for keys that give no code.
std::optional<KeyCode> look_up_key(const KeyEvent& key, Modifiers held);

// Ring of 16 slots, one always free. Producer: the key processing; consumer: the game's thread.
class KeyBuffer {
 public:
  static constexpr int kSlots = 16;
  bool push(KeyCode code);  // false when 15 keys already wait
  std::optional<KeyCode> pop();
  int size() const;

 private:
  std::array<KeyCode, kSlots> slots_{};
  std::atomic<uint8_t> head_{0};  // oldest; written by the consumer only
  std::atomic<uint8_t> tail_{0};  // next free; written by the producer only
};

class Input {
 public:
  explicit Input(Platform& platform);

  // ---- Window thread ----
  void mouse_button(int button_flag, bool down, int x, int y);
  void mouse_move(int x, int y);
  void mouse_wheel(bool forward, int x, int y);

  // ---- The host's key reader (on a thread of its own); serialized here ----
  void key_down(const KeyEvent& key);
  void key_up(const KeyEvent& key);
  // A modifier already down or a lock already on, with no processing at all: when the reader starts,
  // and when it reads the modifiers afresh as the window gets the focus back.
  void enter_held_key(Key key);

  // ---- Game's thread ----
  bool next_mouse_event();
  const MouseEvent& current_mouse_event() const { return current_; }
  float mouse_x();  // page column 0..639 under the picture's geometry now
  float mouse_y();  // page row 0..479
  int mouse_button_down(int n) const;  // n >= 1: -1 when held in the current event, else 0
  std::string take_key_string();       // the oldest key as one or two bytes; empty when none

  bool key_held(Key key) const;
  int keys_waiting() const { return keys_.size(); }
  uint32_t mouse_events_waiting() const { return mouse_.unread(); }

 private:
  void append_mouse(int x, int y, uint8_t buttons);
  void process_key_down(const KeyEvent& key);
  Modifiers modifiers() const;

  Platform& platform_;
  MouseQueue mouse_;
  MouseEvent current_;            // game's thread only
  uint8_t newest_buttons_ = 0;    // window thread only: the buttons of the newest appended event
  KeyBuffer keys_;
  std::mutex key_mutex_;          // one key event at a time
  std::atomic<uint64_t> held_{0};  // bit per Key value
};

}  // namespace dovrin
