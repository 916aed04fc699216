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
  Box(Display* d, unsigned long owner, std::string_view title, std::string_view text, MessageButtons kind)
      : d_(d), lines_(split_lines(text)) {
    // The order matters: the font and the buttons must be set before layout can measure them, and
    // create needs the size that layout computes.
    font_ = XLoadQueryFont(d_, "fixed");
    if (kind == MessageButtons::YesNo) {
      // The affirmative button comes first because focus starts at index 0, and the negative one
      // last because negative() takes the back of the list.
      buttons_ = {{"Yes", MessageAnswer::Yes}, {"No", MessageAnswer::No}};
    } else {
      buttons_ = {{"OK", MessageAnswer::Ok}};
    }
    layout();
    // A key already down as the box appears (Enter held a moment too long), and its repeats,
    // answer nothing: only a key pressed while the box is shown does.
    XkbSetDetectableAutoRepeat(d_, True, nullptr);
    XQueryKeymap(d_, down_);
    create(owner, title);
  }

  ~Box() {
    if (gc_) XFreeGC(d_, gc_);
    if (font_) XFreeFont(d_, font_);
    if (window_) XDestroyWindow(d_, window_);
  }

  MessageAnswer run() {
    for (;;) {
      XEvent e;
      XNextEvent(d_, &e);
      // XNextEvent sends buffered requests before it blocks, so the map request from create goes
      // out here at the latest.
      switch (e.type) {
        case MapNotify:
          // Without a window manager the keyboard reaches only the window that has the focus.
          XSetInputFocus(d_, window_, RevertToParent, CurrentTime);
          break;
        case VisibilityNotify:
          // System modal: nothing may cover the box, also where no window manager keeps it above.
          if (e.xvisibility.state != VisibilityUnobscured) XRaiseWindow(d_, window_);
          break;
        case Expose:
          // A count above 0 means more exposed rectangles follow; since draw repaints the whole
          // window, once at the last of them is enough.
          if (e.xexpose.count == 0) draw();
          break;
        case ButtonPress:
          // Gives -1 for a press outside the buttons, which the release below can then never
          // accept.
          pressed_ = button_at(e.xbutton.x, e.xbutton.y);
          break;
        case ButtonRelease: {
          const int at = button_at(e.xbutton.x, e.xbutton.y);
          // A click counts only when press and release fall on the same button, so sliding off
          // before letting go cancels it. The test for at >= 0 is needed because -1 would
          // otherwise equal a pressed_ of -1.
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
        case FocusIn:
        case KeymapNotify:
          forget_released_keys();  // released while another window had the focus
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
      // The position in a window's attributes is relative to its parent, which may be a window
      // manager's frame, so the owner's origin is translated to root coordinates before centring
      // over it.
      XTranslateCoordinates(d_, owner, DefaultRootWindow(d_), 0, 0, &ox, &oy, &child);
      x = ox + (owner_attributes.width - width_) / 2;
      y = oy + (owner_attributes.height - height_) / 2;
    }
    background_ = colour(d_, 0xD4, 0xD0, 0xC8);
    window_ = XCreateSimpleWindow(d_, DefaultRootWindow(d_), std::max(0, x), std::max(0, y),
                                  static_cast<unsigned>(width_), static_cast<unsigned>(height_), 1,
                                  BlackPixel(d_, screen), background_);
    // XStoreName needs a terminated string, which a string_view does not promise.
    const std::string name(title);
    XStoreName(d_, window_, name.c_str());
    XClassHint class_hint{const_cast<char*>("dovrin"), const_cast<char*>("Dovrin")};
    XSetClassHint(d_, window_, &class_hint);
    if (owner) XSetTransientForHint(d_, window_, owner);
    XSizeHints* size = XAllocSizeHints();
    if (size) {
      size->flags = PPosition | PMinSize | PMaxSize;
      size->x = x;
      size->y = y;
      // Equal minimum and maximum sizes ask the window manager to keep the box from being resized;
      // the layout is computed only once.
      size->min_width = size->max_width = width_;
      size->min_height = size->max_height = height_;
      XSetWMNormalHints(d_, window_, size);
      XFree(size);
    }
    const Atom type = XInternAtom(d_, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(d_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Format 32 properties are passed to Xlib as arrays of long, which is the size of Atom, so the
    // atoms can be handed over directly.
    XChangeProperty(d_, window_, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dialog), 1);
    // Modal over every window, as a system-modal box is.
    const Atom state = XInternAtom(d_, "_NET_WM_STATE", False);
    const Atom states[2] = {XInternAtom(d_, "_NET_WM_STATE_MODAL", False), XInternAtom(d_, "_NET_WM_STATE_ABOVE", False)};
    XChangeProperty(d_, window_, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(states), 2);
    delete_atom_ = XInternAtom(d_, "WM_DELETE_WINDOW", False);
    // Asks the window manager to send a ClientMessage when the user closes the box, which run
    // answers with negative(), instead of cutting the connection.
    XSetWMProtocols(d_, window_, &delete_atom_, 1);
    // Selected before mapping, so that the first MapNotify and Expose are not missed: one takes
    // the focus, the other draws the box.
    XSelectInput(d_, window_,
                 ExposureMask | VisibilityChangeMask | KeyPressMask | KeyReleaseMask | FocusChangeMask |
                     KeymapStateMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    gc_ = XCreateGC(d_, window_, 0, nullptr);
    if (font_) XSetFont(d_, gc_, font_->fid);
    XMapRaised(d_, window_);
  }

  // True when the key was down already; marks it down.
  bool key_was_down(unsigned code) {
    const bool was = down_[code / 8] & (1 << (code % 8));
    set_down(code, true);
    return was;
  }
  void set_down(unsigned code, bool down) {
    // Eight keycodes share a byte, lowest bit first: keycode 36 is bit 4 of byte 4.
    const char bit = static_cast<char>(1 << (code % 8));
    down_[code / 8] = static_cast<char>(down ? down_[code / 8] | bit : down_[code / 8] & ~bit);
  }
  void forget_released_keys() {
    char now[32] = {};
    XQueryKeymap(d_, now);
    // The AND only clears bits: a key stays marked when it was marked before and is still down
    // now.
    for (int i = 0; i < 32; ++i) down_[i] = static_cast<char>(down_[i] & now[i]);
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
  char down_[32] = {};  // keys down, by keycode bit, as XQueryKeymap gives them
};

}  // namespace

MessageAnswer show_message_box(unsigned long owner, std::string_view title, std::string_view text,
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
