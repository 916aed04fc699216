// types.h -- small value types shared by the game and the platform's facilities.
#pragma once

#include <cstdint>

namespace dovrin {

inline constexpr int kPageWidth = 640;
inline constexpr int kPageHeight = 480;

enum class BoxKind : uint8_t { Outline, Filled };
enum class TextDrawMode : uint8_t { FillBackground, KeepBackground };
enum class TrapState : uint8_t { Off, On, Stopped };
enum class FileMode : uint8_t { Input, Output };

// The game's display modes, as the high-score file stores them.
enum class DisplayMode : uint8_t { Windowed = 0, FullScreenSquare = 1, FullScreenStretched = 2 };

// Mouse button flags of one event.
enum MouseButtons : uint8_t {
  kMouseLeft = 1,
  kMouseMiddle = 2,
  kMouseRight = 4,
  kMouseWheelForward = 8,
  kMouseWheelBackward = 16,
};

// Keys as the window system reports them, before the platform's key processing.
enum class Key : uint8_t {
  Character,  // a key that types `character`
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  CapsLock, NumLock,  // down: switched on; up: switched off
  Pause, Break,       // Break is what Ctrl+Pause reports
  Other,              // any key that gives no code (Print Screen, ...)
};

struct KeyEvent {
  Key key = Key::Other;
  uint32_t character = 0;  // for Key::Character: the character as typed (Shift and Caps Lock applied)
};

}  // namespace dovrin
