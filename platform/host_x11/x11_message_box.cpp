// x11_message_box.cpp -- the error report box: title, lines of text, Yes/No or OK, mouse and keys.
#include "platform/host_x11/x11_message_box.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace dovrin {

namespace {

// Shows a modal question or notice in a plain Xlib window and holds the calling thread until it is
// answered. show_message_box opens a display connection for this one box, so the event loop in
// Box::run reads only events of that connection. The Box constructor measures the text, places the
// buttons and maps the window; run then turns mouse, key and close events into one of the buttons'
// answers. Drawing and hit testing share the positions computed by layout, and the box must be
// destroyed before its connection is closed.
constexpr int kMargin = 16, kLineGap = 4, kButtonWidth = 80, kButtonHeight = 26, kButtonGap = 12;
constexpr int kMinWidth = 260;

struct Button {
  const char* label;
  MessageAnswer answer;
  int x = 0, y = 0;
};

// Cuts at each line feed and keeps empty pieces, so "a\n" gives "a" and "", and an empty text
// still gives one empty line. The layout therefore has at least one line to measure.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    lines.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// Takes 8-bit channels and widens them to X's 16 bits: times 257 repeats the byte, so 0xD4 becomes
// 0xD4D4 and 255 becomes 65535. If the colour map has no room, black is returned.
unsigned long colour(Display* d, unsigned short r, unsigned short g, unsigned short b) {
  XColor c{};
  c.red = static_cast<unsigned short>(r * 257);
  c.green = static_cast<unsigned short>(g * 257);
  c.blue = static_cast<unsigned short>(b * 257);
  if (!XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &c)) return BlackPixel(d, DefaultScreen(d));
  return c.pixel;
}

class Box {
 public:
  Box(Display* d, BoxOwner& owner, std::string_view title, std::string_view text, MessageButtons kind)
      : d_(d), owner_link_(owner), lines_(split_lines(text)) {
    font_ = XLoadQueryFont(d_, "fixed");
    if (kind == MessageButtons::YesNo) {
      buttons_ = {{"Yes", MessageAnswer::Yes}, {"No", MessageAnswer::No}};
    } else {
      buttons_ = {{"OK", MessageAnswer::Ok}};
    }
    layout();
    XkbSetDetectableAutoRepeat(d_, True, nullptr);
    create(owner.window(), title);
    // Before the box maps, so that a window manager takes it as a transient from the start.
    adopt_owner(owner_link_.box_shown(window_));
    XMapRaised(d_, window_);
  }

  ~Box() {
    owner_link_.box_shown(0);
    if (gc_) XFreeGC(d_, gc_);
    if (font_) XFreeFont(d_, font_);
    if (window_) XDestroyWindow(d_, window_);
  }

  MessageAnswer run() {
    for (;;) {
      XEvent e;
      XNextEvent(d_, &e);
      switch (e.type) {
        case MapNotify:
          // The box's own, or its owner's: a window manager gives a newly mapped window the focus.
          if (e.xmap.window == window_) mapped_ = true;
          take_focus();
          break;
        case PropertyNotify:
          if (e.xproperty.window == window_ && e.xproperty.atom == XA_WM_TRANSIENT_FOR) {
            Window owner = 0;
            if (XGetTransientForHint(d_, window_, &owner)) adopt_owner(owner);
          }
          break;
        case VisibilityNotify:
          // System modal: nothing may cover the box, also where no window manager keeps it above.
          if (e.xvisibility.state != VisibilityUnobscured) XRaiseWindow(d_, window_);
          break;
        case Expose:
          if (e.xexpose.count == 0) draw();
          break;
        case ButtonPress:
          pressed_ = button_at(e.xbutton.x, e.xbutton.y);
          break;
        case ButtonRelease: {
          const int at = button_at(e.xbutton.x, e.xbutton.y);
          if (e.xbutton.button == Button1 && at >= 0 && at == pressed_) return buttons_[static_cast<size_t>(at)].answer;
          pressed_ = -1;
          break;
        }
        case KeyPress:
          if (key_was_down(e.xkey.keycode)) break;  // held from before, or a repeat
          if (const std::optional<MessageAnswer> a = key(e.xkey)) return *a;
          break;
        case KeyRelease:
          set_down(e.xkey.keycode, false);
          break;
        case KeymapNotify:
          // Sent right after each FocusIn, with the keyboard as it was then: a key down as the box
          // gets the focus (Enter held a moment too long), and its repeats, answer nothing.
          std::copy(e.xkeymap.key_vector + 1, e.xkeymap.key_vector + 32, down_ + 1);
          break;
        case FocusOut:
          if (e.xfocus.mode == NotifyNormal) keep_focus_from_owner();
          break;
        case ClientMessage:
          if (static_cast<Atom>(e.xclient.data.l[0]) == delete_atom_) return negative();
          break;
        default:
          break;
      }
    }
  }

 private:
  int text_width(const std::string& s) const {
    // Without a loaded font, widths are estimated at 6 pixels a byte.
    return font_ ? XTextWidth(font_, s.data(), static_cast<int>(s.size())) : static_cast<int>(s.size()) * 6;
  }
  int line_height() const { return font_ ? font_->ascent + font_->descent + kLineGap : 16; }
  MessageAnswer negative() const { return buttons_.back().answer; }  // No, or OK alone

  void layout() {
    int text_w = 0;
    for (const std::string& l : lines_) text_w = std::max(text_w, text_width(l));
    const int n = static_cast<int>(buttons_.size());
    const int buttons_w = n * kButtonWidth + (n - 1) * kButtonGap;
    // The widest of three needs wins. Yes and No take 2 * 80 + 12 = 172 pixels, 204 with margins,
    // so a short text leaves the width at 260 and the buttons start at x = 44 and 136.
    width_ = std::max({kMinWidth, text_w + 2 * kMargin, buttons_w + 2 * kMargin});
    const int text_h = static_cast<int>(lines_.size()) * line_height();
    height_ = kMargin + text_h + kMargin + kButtonHeight + kMargin;
    int x = (width_ - buttons_w) / 2;
    for (Button& b : buttons_) {
      b.x = x;
      b.y = kMargin + text_h + kMargin;
      x += kButtonWidth + kButtonGap;
    }
  }

  void create(unsigned long owner, std::string_view title) {
    const int screen = DefaultScreen(d_);
    int x = (DisplayWidth(d_, screen) - width_) / 2, y = (DisplayHeight(d_, screen) - height_) / 2;
    XWindowAttributes owner_attributes{};
    Window child = 0;
    if (owner && XGetWindowAttributes(d_, owner, &owner_attributes)) {
      int ox = 0, oy = 0;
      XTranslateCoordinates(d_, owner, DefaultRootWindow(d_), 0, 0, &ox, &oy, &child);
      x = ox + (owner_attributes.width - width_) / 2;
      y = oy + (owner_attributes.height - height_) / 2;
    }
    background_ = colour(d_, 0xD4, 0xD0, 0xC8);
    window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), std::max(0, x), std::max(0, y),
                                  static_cast<unsigned>(width_), static_cast<unsigned>(height_), 1,
                                  BlackPixel(d_, screen), background_);
    const std::string name(title);
    XStoreName(d_, window_, name.c_str());
    XClassHint class_hint{const_cast<char*>("dovrin"), const_cast<char*>("Dovrin")};
    XSetClassHint(d_, window_, &class_hint);
    XSizeHints* size = XAllocSizeHints();
    if (size) {
      size->flags = PPosition | PMinSize | PMaxSize;
      size->x = x;
      size->y = y;
      size->min_width = size->max_width = width_;
      size->min_height = size->max_height = height_;
      XSetWMNormalHints(d_, window_, size);
      XFree(size);
    }
    const Atom type = XInternAtom(d_, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(d_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(d_, window_, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
    // Modal over every window, as a system-modal box is.
    const Atom state = XInternAtom(d_, "_NET_WM_STATE", False);
    const Atom states[2] = {XInternAtom(d_, "_NET_WM_STATE_MODAL", False), XInternAtom(d_, "_NET_WM_STATE_ABOVE", False)};
    XChangeProperty(d_, window_, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(states), 2);
    delete_atom_ = XInternAtom(d_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d_, window_, &delete_atom_, 1);
    XSelectInput(d_, window_,
                 ExposureMask | VisibilityChangeMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                     KeymapStateMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask |
                     PropertyChangeMask);
    gc_ = XCreateGC(d_, window_, 0, nullptr);
    if (font_) XSetFont(d_, gc_, font_->fid);
  }

  // True when the key was down already; marks it down.
  bool key_was_down(unsigned code) {
    const bool was = down_[code / 8] & (1 << (code % 8));
    set_down(code, true);
    return was;
  }
  void set_down(unsigned code, bool down) {
    const char bit = static_cast<char>(1 << (code % 8));
    down_[code / 8] = static_cast<char>(down ? down_[code / 8] | bit : down_[code / 8] & ~bit);
  }

  // The game's window, made after the box: the box becomes its transient (stacked above it, modal
  // over it) and watches it map, which under a window manager takes the focus from the box.
  void adopt_owner(Window owner) {
    if (!owner || owner == owner_) return;
    owner_ = owner;
    XSetTransientForHint(d_, window_, owner_);
    XSelectInput(d_, owner_, StructureNotifyMask);
    XWindowAttributes a{};
    if (XGetWindowAttributes(d_, owner_, &a) && a.map_state == IsViewable) take_focus();
    XFlush(d_);
  }

  // Without a window manager the keyboard reaches only the window that has the focus.
  void take_focus() {
    if (!mapped_) return;
    XRaiseWindow(d_, window_);
    XSetInputFocus(d_, window_, RevertToParent, CurrentTime);
  }

  // Modal over its owner: a focus that goes to the owner (a window manager focusing the window it
  // has just mapped) comes back to the box.
  void keep_focus_from_owner() {
    if (!owner_) return;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d_, &focus, &revert);
    if (focus == owner_) take_focus();
  }

  int button_at(int x, int y) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
      const Button& b = buttons_[i];
      // The right and bottom edges are exclusive: with a button at x = 44, columns 44 to 123 hit
      // it.
      if (x >= b.x && x < b.x + kButtonWidth && y >= b.y && y < b.y + kButtonHeight) return static_cast<int>(i);
    }
    return -1;
  }

  std::optional<MessageAnswer> key(XKeyEvent& e) {
    char typed[8] = {};
    KeySym sym = NoSymbol;
    // Only the keysym is used. It already reflects Shift and Caps Lock, hence both letter cases
    // below, and Shift+Tab can arrive as XK_ISO_Left_Tab.
    XLookupString(&e, typed, sizeof typed, &sym, nullptr);
    const bool yes_no = buttons_.size() == 2;
    switch (sym) {
      case XK_Return: case XK_KP_Enter: case XK_space:
        return buttons_[static_cast<size_t>(focus_)].answer;
      case XK_Escape:
        return negative();
      case XK_Tab: case XK_ISO_Left_Tab: case XK_Left: case XK_Right:
        // With two buttons a step in either direction reaches the other one, so all four keys
        // share this; with OK alone the focus stays at 0.
        focus_ = (focus_ + 1) % static_cast<int>(buttons_.size());
        draw();
        return std::nullopt;
      case XK_y: case XK_Y:
        if (yes_no) return MessageAnswer::Yes;
        return std::nullopt;
      case XK_n: case XK_N:
        if (yes_no) return MessageAnswer::No;
        return std::nullopt;
      case XK_o: case XK_O:
        if (!yes_no) return MessageAnswer::Ok;
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }

  void draw() {
    const int screen = DefaultScreen(d_);
    const unsigned long black = BlackPixel(d_, screen), white = WhitePixel(d_, screen);
    XSetForeground(d_, gc_, background_);
    XFillRectangle(d_, window_, gc_, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    XSetForeground(d_, gc_, black);
    const int ascent = font_ ? font_->ascent : 12;
    for (size_t i = 0; i < lines_.size(); ++i) {
      const std::string& l = lines_[i];
      // XDrawString takes the baseline, not the top of the line, so the ascent is added.
      XDrawString(d_, window_, gc_, kMargin, kMargin + static_cast<int>(i) * line_height() + ascent, l.data(),
                  static_cast<int>(l.size()));
    }
    for (size_t i = 0; i < buttons_.size(); ++i) {
      const Button& b = buttons_[i];
      XSetForeground(d_, gc_, white);
      XFillRectangle(d_, window_, gc_, b.x, b.y, kButtonWidth, kButtonHeight);
      XSetForeground(d_, gc_, black);
      // XDrawRectangle's outline reaches one pixel beyond the given width and height, hence the -
      // 1. The focus frame below is inset by 3 on every side: 3 + 73 = 76, leaving columns 77 to
      // 79.
      XDrawRectangle(d_, window_, gc_, b.x, b.y, kButtonWidth - 1, kButtonHeight - 1);
      if (static_cast<int>(i) == focus_) XDrawRectangle(d_, window_, gc_, b.x + 3, b.y + 3, kButtonWidth - 7, kButtonHeight - 7);
      const std::string label = b.label;
      const int tx = b.x + (kButtonWidth - text_width(label)) / 2;
      const int ty = b.y + (kButtonHeight + ascent - (font_ ? font_->descent : 3)) / 2;
      XDrawString(d_, window_, gc_, tx, ty, label.data(), static_cast<int>(label.size()));
    }
    XFlush(d_);
  }

  Display* d_;
  BoxOwner& owner_link_;
  Window owner_ = 0;  // the game's window, once the box knows it
  bool mapped_ = false;
  std::vector<std::string> lines_;
  std::vector<Button> buttons_;
  XFontStruct* font_ = nullptr;
  Window window_ = 0;
  GC gc_ = nullptr;
  Atom delete_atom_ = 0;
  unsigned long background_ = 0;
  int width_ = 0, height_ = 0;
  int focus_ = 0;    // the button Enter chooses: Yes, or OK
  int pressed_ = -1;
  // Keys down, by keycode bit, as a keymap event gives them; until the first, every key counts as
  // held. Keycodes 0 to 7 do not exist.
  char down_[32] = {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace

void BoxOwner::set_window(void* display, unsigned long window) {
  window_.store(window);
  const unsigned long box = box_.load();
  if (!window || !box) return;
  // The box learns of it from the property's change. A box gone meanwhile makes an error, ignored.
  Display* d = static_cast<Display*>(display);
  XSetTransientForHint(d, box, window);
  XFlush(d);
}

unsigned long BoxOwner::box_shown(unsigned long box) {
  box_.store(box);
  return window_.load();
}

MessageAnswer show_message_box(BoxOwner& owner, std::string_view title, std::string_view text,
                               MessageButtons buttons) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return MessageAnswer::CannotShow;
  MessageAnswer answer;
  {
    Box box(d, owner, title, text, buttons);
    answer = box.run();
  }
  XCloseDisplay(d);
  return answer;
}

}  // namespace dovrin
