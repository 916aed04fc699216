// x11_keys.cpp -- reads every key event of the game's window from a second X connection.
//
// freeglut's own keyboard callbacks miss Caps Lock, Pause and Break, lose Shift+Tab, and count Caps
// Lock as Shift, so the window's keys are read here instead, in the order the server sends them.
#include "platform/host_x11/x11_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include "platform/input.h"
#include "platform/platform.h"

namespace dovrin {

namespace {

constexpr int kLockPollMs = 100;  // a lock switch the server did not announce is seen this late

struct KeysymKey {
  unsigned long keysym;
  Key key;
};

// Keys that type no character, by keysym; the keypad's keys count as their grey twins.
constexpr KeysymKey kSpecialKeys[] = {
    {XK_F1, Key::F1},           {XK_F2, Key::F2},           {XK_F3, Key::F3},
    {XK_F4, Key::F4},           {XK_F5, Key::F5},           {XK_F6, Key::F6},
    {XK_F7, Key::F7},           {XK_F8, Key::F8},           {XK_F9, Key::F9},
    {XK_F10, Key::F10},         {XK_F11, Key::F11},         {XK_F12, Key::F12},
    {XK_Home, Key::Home},       {XK_KP_Home, Key::Home},    {XK_Up, Key::Up},
    {XK_KP_Up, Key::Up},        {XK_Prior, Key::PageUp},    {XK_KP_Prior, Key::PageUp},
    {XK_Left, Key::Left},       {XK_KP_Left, Key::Left},    {XK_Right, Key::Right},
    {XK_KP_Right, Key::Right},  {XK_End, Key::End},         {XK_KP_End, Key::End},
    {XK_Down, Key::Down},       {XK_KP_Down, Key::Down},    {XK_Next, Key::PageDown},
    {XK_KP_Next, Key::PageDown}, {XK_Insert, Key::Insert},  {XK_KP_Insert, Key::Insert},
    {XK_Delete, Key::Delete},   {XK_KP_Delete, Key::Delete},
    {XK_Shift_L, Key::LeftShift},   {XK_Shift_R, Key::RightShift},
    {XK_Control_L, Key::LeftCtrl},  {XK_Control_R, Key::RightCtrl},
    {XK_Alt_L, Key::LeftAlt},       {XK_Alt_R, Key::RightAlt},
    {XK_Meta_L, Key::LeftAlt},      {XK_Meta_R, Key::RightAlt},
    {XK_Pause, Key::Pause},     {XK_Break, Key::Break},
};

// The modifier keys the key processing keeps as held.
constexpr KeysymKey kModifierKeys[] = {
    {XK_Shift_L, Key::LeftShift}, {XK_Shift_R, Key::RightShift}, {XK_Control_L, Key::LeftCtrl},
    {XK_Control_R, Key::RightCtrl}, {XK_Alt_L, Key::LeftAlt},    {XK_Alt_R, Key::RightAlt},
};

// Keys whose typed text X gives differently from what a PC keyboard types.
constexpr struct {
  unsigned long keysym;
  uint32_t character;
} kTypedKeys[] = {
    {XK_ISO_Left_Tab, 9},  // Shift+Tab
    {XK_KP_Enter, 13},
};

Display* as_display(void* d) { return static_cast<Display*>(d); }

}  // namespace

std::optional<KeyEvent> key_event_for(unsigned long keysym, std::string_view typed, bool ctrl_held) {
  if (keysym == XK_Caps_Lock || keysym == XK_Num_Lock) return std::nullopt;  // the lock watcher's
  for (const KeysymKey& k : kSpecialKeys) {
    if (k.keysym != keysym) continue;
    if (k.key == Key::Pause && ctrl_held) return KeyEvent{Key::Break, 0};
    return KeyEvent{k.key, 0};
  }
  for (const auto& k : kTypedKeys)
    if (k.keysym == keysym) return KeyEvent{Key::Character, k.character};
  if (!typed.empty()) return KeyEvent{Key::Character, static_cast<uint8_t>(typed[0])};  // Latin-1 byte
  return KeyEvent{Key::Other, 0};
}

std::unique_ptr<KeyReader> KeyReader::start(Platform& platform, void* display, unsigned long window) {
  std::unique_ptr<KeyReader> reader(new KeyReader(platform, display, window));
  reader->thread_ = std::thread([r = reader.get()] { r->run(); });
  return reader;
}

KeyReader::KeyReader(Platform& platform, void* display, unsigned long window)
    : platform_(platform), display_(display), window_(window) {
  Display* d = as_display(display_);
  int opcode = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  XkbQueryExtension(d, &opcode, &xkb_event_base_, &error_base, &major, &minor);
  // Without this every repeat of a held key arrives as a false release and a press.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(d, True, &supported);
  XkbSelectEventDetails(d, XkbUseCoreKbd, XkbStateNotify, XkbModifierLockMask, XkbModifierLockMask);
  num_lock_mask_ = XkbKeysymToModifiers(d, XK_Num_Lock);
  XSelectInput(d, static_cast<Window>(window_), KeyPressMask | KeyReleaseMask | FocusChangeMask | KeymapStateMask);
  enter_start_state();
  XFlush(d);
}

KeyReader::~KeyReader() {
  // The process ends with _exit; the reader's thread is never asked to stop.
  if (thread_.joinable()) thread_.detach();
}

void KeyReader::enter_start_state() {
  char keys[32] = {};
  XQueryKeymap(as_display(display_), keys);
  refresh_held_modifiers(keys);
  Display* d = as_display(display_);
  XkbStateRec state{};
  if (XkbGetState(d, XkbUseCoreKbd, &state) == Success) {
    caps_on_ = state.locked_mods & LockMask;
    num_on_ = num_lock_mask_ && (state.locked_mods & num_lock_mask_);
  }
  if (caps_on_) platform_.input().enter_held_key(Key::CapsLock);
  if (num_on_) platform_.input().enter_held_key(Key::NumLock);
}

// A modifier released while another window had the focus sends this window no release: when the
// focus comes back the keyboard is taken from the keymap event that follows it, which holds the
// keys as they were then, in the order of the key events around it; what is up is released as a
// real release would be. One pressed meanwhile is entered as held, as at start.
void KeyReader::refresh_held_modifiers(const char keys[32]) {
  Display* d = as_display(display_);
  for (const KeysymKey& m : kModifierKeys) {
    const unsigned code = XKeysymToKeycode(d, m.keysym);
    if (code == 0) continue;
    const bool down = keys[code / 8] & (1 << (code % 8));
    const bool held = platform_.input().key_held(m.key);
    if (held && !down) platform_.key_up({m.key, 0});
    else if (!held && down) platform_.input().enter_held_key(m.key);
  }
}

void KeyReader::report_locks(unsigned locked_mods) {
  const bool caps = locked_mods & LockMask;
  const bool num = num_lock_mask_ && (locked_mods & num_lock_mask_);
  if (caps != caps_on_) {
    caps_on_ = caps;
    caps ? platform_.key_down({Key::CapsLock, 0}) : platform_.key_up({Key::CapsLock, 0});
  }
  if (num != num_on_) {
    num_on_ = num;
    num ? platform_.key_down({Key::NumLock, 0}) : platform_.key_up({Key::NumLock, 0});
  }
}

void KeyReader::run() {
  Display* d = as_display(display_);
  pollfd fd{ConnectionNumber(d), POLLIN, 0};
  for (;;) {
    while (XPending(d) > 0) {
      XEvent event;
      XNextEvent(d, &event);
      if (event.type == KeyPress || event.type == KeyRelease) {
        // The character as typed, without Ctrl: the key processing applies Ctrl itself, and X's
        // own control codes (Ctrl+3 as Esc, Ctrl+2 as NUL) are not the game's.
        const bool ctrl = event.xkey.state & ControlMask;
        XKeyEvent as_typed = event.xkey;
        as_typed.state &= ~ControlMask;
        char typed[8] = {};
        KeySym keysym = NoSymbol;
        const int n = XLookupString(&as_typed, typed, sizeof typed, &keysym, nullptr);
        const std::optional<KeyEvent> key = key_event_for(keysym, std::string_view(typed, n > 0 ? n : 0), ctrl);
        if (!key) continue;
        if (event.type == KeyPress) platform_.key_down(*key);
        else platform_.key_up(*key);
      } else if (event.type == KeymapNotify) {  // right after each FocusIn
        refresh_held_modifiers(event.xkeymap.key_vector);
      } else if (event.type == xkb_event_base_) {
        const auto* xkb = reinterpret_cast<const XkbEvent*>(&event);
        if (xkb->any.xkb_type == XkbStateNotify) report_locks(xkb->state.locked_mods);
      }
    }
    if (poll(&fd, 1, kLockPollMs) == 0) {
      XkbStateRec state{};
      if (XkbGetState(d, XkbUseCoreKbd, &state) == Success) report_locks(state.locked_mods);
    }
  }
}

}  // namespace dovrin
