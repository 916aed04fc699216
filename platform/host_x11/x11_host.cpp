// x11_host.cpp -- the window thread: freeglut window, frames on an OpenGL texture, display states.
#include "platform/host_x11/x11_host.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/host_x11/x11_audio.h"
#include "platform/host_x11/x11_fatal.h"
#include "platform/host_x11/x11_keys.h"
#include "platform/host_x11/x11_stderr.h"
#include "platform/platform.h"
#include "platform/types.h"

namespace dovrin {

namespace {

constexpr int kRedrawPeriodMs = 16;       // about 60 redraws a second
constexpr int kInitialWidth = 640, kInitialHeight = 400;
constexpr int kResizeRetryRedraws = 30;   // ask again if a window manager ignored a resize

X11Host* g_host = nullptr;  // freeglut's callbacks carry no context pointer

const auto kProcessStart = std::chrono::steady_clock::now();

// The flags of the _MOTIF_WM_HINTS property, as window managers read it.
constexpr long kMotifFunctions = 1, kMotifDecorations = 2;
constexpr long kMotifFuncMove = 4, kMotifFuncMinimize = 8, kMotifFuncClose = 32;
constexpr long kMotifDecorBorder = 2, kMotifDecorTitle = 8, kMotifDecorMenu = 16, kMotifDecorMinimize = 32;

// The key reader's connection comes first and stays open to the end, so that freeglut's own never
// meets a server reset set off by a connection of ours closing. A server that resets as its last
// client leaves refuses for a moment: the open is tried again for about a second.
Display* open_first_connection() {
  constexpr int kTries = 20, kPauseMs = 50;
  for (int i = 0; i < kTries; ++i) {
    if (Display* d = XOpenDisplay(nullptr)) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
  }
  end_for_display_failure("cannot open the X display");
}

void display_cb() { g_host->on_display(); }
void reshape_cb(int w, int h) { g_host->on_reshape(w, h); }
void close_cb() { g_host->on_close(); }
void timer_cb(int) { g_host->on_timer(); }

}  // namespace

// ---- The triple buffer ----

FrameTripleBuffer::FrameTripleBuffer() {
  for (Frame& f : frames_) f.pixels.reserve(size_t{kPageWidth} * kPageHeight);
}

FrameTripleBuffer::Frame& FrameTripleBuffer::back(int width, int height) {
  Frame& f = frames_[back_];
  f.width = width;
  f.height = height;
  f.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  return f;
}

void FrameTripleBuffer::publish() {
  back_ = middle_.exchange(static_cast<uint8_t>(back_ | kFresh), std::memory_order_acq_rel) & 3;
}

const FrameTripleBuffer::Frame* FrameTripleBuffer::take_newest() {
  if (!(middle_.load(std::memory_order_acquire) & kFresh)) return nullptr;
  front_ = middle_.exchange(front_, std::memory_order_acq_rel) & 3;
  taken_any_ = true;
  return &frames_[front_];
}

// ---- The host ----

X11Host::X11Host() : audio_(std::make_unique<AudioOutput>()) {}

X11Host::~X11Host() = default;

int X11Host::open_audio() { return audio_->open(); }

uint32_t* X11Host::frame_slot(int width, int height) {
  if (width <= 0 || height <= 0 || width > kPageWidth || height > kPageHeight) return nullptr;
  return frames_.back(width, height).pixels.data();
}

void X11Host::publish_frame() { frames_.publish(); }

void X11Host::set_title(std::string_view title) {
  {
    std::lock_guard lock(title_mutex_);
    title_.assign(title);
  }
  title_changed_.store(true);  // the window thread applies it at its next timer
}

PictureGeometry X11Host::picture_geometry() {
  std::lock_guard lock(geometry_mutex_);
  return geometry_;
}

void X11Host::store_geometry(const PictureGeometry& g) {
  std::lock_guard lock(geometry_mutex_);
  geometry_ = g;
}

MessageAnswer X11Host::message_box(std::string_view title, std::string_view text, MessageButtons buttons) {
  const MessageAnswer answer = show_message_box(box_owner_, title, text, buttons);
  // A report nobody could see still leaves its trace: a failed save is never silent.
  if (answer == MessageAnswer::CannotShow) write_stderr_line(box_as_line(title, text));
  return answer;
}

int32_t X11Host::clock_ms() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kProcessStart);
  return static_cast<int32_t>(static_cast<uint32_t>(ms.count()));  // wraps as a signed 32-bit count
}

int64_t X11Host::calendar_seconds() { return static_cast<int64_t>(std::time(nullptr)); }

int X11Host::local_seconds_of_day(int64_t calendar_seconds) {
  const std::time_t t = static_cast<std::time_t>(calendar_seconds);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  return std::clamp(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 0, 86'399);
}

void X11Host::sleep_ms(int ms) {
  if (ms <= 0) {
    sched_yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void X11Host::yield() { sched_yield(); }

void X11Host::audio_submit(const int16_t* stereo_frames, size_t frame_count) {
  audio_->submit(stereo_frames, frame_count);
}

size_t X11Host::audio_frames_waiting() { return audio_->frames_waiting(); }

void X11Host::audio_close() { audio_->close(); }

void X11Host::audio_upkeep() { audio_->upkeep(); }

void X11Host::exit_process(int status) {
  // The wave writer and the sound device finish their files only when closed.
  audio_->close();
  _exit(status);
}

// ---- The window ----

void X11Host::run_window(int argc, char** argv) {
  g_host = this;
  // No connection that only probes the display and closes again: its close could make a server with
  // no other client reset just as freeglut connects. The key reader's, opened first, stays open;
  // freeglut's own failures end the program through the display-failure handlers main installed.
  Display* keys_display = open_first_connection();
  guard_window_making();
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_MULTISAMPLE);
  if (!glutGet(GLUT_DISPLAY_MODE_POSSIBLE))
    end_for_display_failure("the display has no double-buffered OpenGL format with depth and multisampling");
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
  glutInitWindowSize(kInitialWidth, kInitialHeight);
  glutInitWindowPosition(0, 0);  // without a window manager the window would stand a pixel off the screen

  std::string title;
  title_changed_.store(false);
  {
    std::lock_guard lock(title_mutex_);
    title = title_;
  }
  glutCreateWindow(title.c_str());
  ignore_x_errors();  // in case freeglut put its own in place
  window_id_ = static_cast<unsigned long>(glXGetCurrentDrawable());
  set_fixed_size_hints(true, kInitialWidth, kInitialHeight);

  Display* display = glXGetCurrentDisplay();
  const Window window = static_cast<Window>(window_id_);
  box_owner_.set_window(display, window_id_);  // a box shown already becomes the window's transient
  // A title bar with its menu, minimise and close; no sizing border and no maximise box.
  const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  const long motif_hints[5] = {kMotifFunctions | kMotifDecorations,
                               kMotifFuncMove | kMotifFuncMinimize | kMotifFuncClose,
                               kMotifDecorBorder | kMotifDecorTitle | kMotifDecorMenu | kMotifDecorMinimize, 0, 0};
  XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif_hints), 5);
  XFlush(display);

  glewInit();
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  const std::vector<uint32_t> black(size_t{kPageWidth} * kPageHeight, 0xFF000000u);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPageWidth, kPageHeight, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
               black.data());

  glutDisplayFunc(display_cb);
  glutReshapeFunc(reshape_cb);
  glutCloseFunc(close_cb);
  glutMouseFunc([](int button, int state, int x, int y) {
    Platform& p = *g_host->platform_;
    const bool down = state == GLUT_DOWN;
    switch (button) {
      case GLUT_LEFT_BUTTON: p.mouse_button(kMouseLeft, down, x, y); break;
      case GLUT_MIDDLE_BUTTON: p.mouse_button(kMouseMiddle, down, x, y); break;
      case GLUT_RIGHT_BUTTON: p.mouse_button(kMouseRight, down, x, y); break;
      case 3: case 4:  // the wheel: one press and release per step
        if (down) p.mouse_wheel(button == 3, x, y);
        break;
      default: break;
    }
  });
  glutMotionFunc([](int x, int y) { g_host->platform_->mouse_move(x, y); });
  glutPassiveMotionFunc([](int x, int y) { g_host->platform_->mouse_move(x, y); });
  glutTimerFunc(kRedrawPeriodMs, timer_cb, 0);

  keys_ = KeyReader::start(*platform_, keys_display, window);
  store_geometry({0, 0, 1, 1});
  end_window_making_guard();
  glutMainLoop();  // returns only once the window is gone; the housekeeping ends the process
}

void X11Host::on_timer() {
  if (window_gone_) return;
  apply_title();
  if (const std::optional<DisplayState> request = platform_->take_display_request()) apply_display_state(*request);
  // An unchanged picture is not drawn again: with software rendering a redraw costs a core.
  if (redraw_wanted_ || frames_.fresh()) glutPostRedisplay();
  glutTimerFunc(kRedrawPeriodMs, timer_cb, 0);
}

void X11Host::apply_title() {
  if (!title_changed_.exchange(false)) return;
  std::string title;
  {
    std::lock_guard lock(title_mutex_);
    title = title_;
  }
  glutSetWindowTitle(title.c_str());
}

void X11Host::set_fixed_size_hints(bool fixed, int width, int height) {
  Display* display = glXGetCurrentDisplay();
  const Window window = static_cast<Window>(window_id_);
  if (!display || !window) return;
  XSizeHints* hints = XAllocSizeHints();
  if (!hints) return;
  if (fixed) {
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
  }
  XSetWMNormalHints(display, window, hints);
  XFree(hints);
  XFlush(display);
}

void X11Host::fit_window_to_frame(int width, int height) {
  set_fixed_size_hints(true, width, height);
  glutReshapeWindow(width, height);
}

void X11Host::apply_display_state(DisplayState state) {
  state_ = state;
  redraw_wanted_ = true;
  const bool full = state != DisplayState::Windowed;
  if (full && !fullscreen_) {
    // A window manager keeps a window at its fixed size unless the hints go first.
    set_fixed_size_hints(false, 0, 0);
    glutPositionWindow(0, 0);
    // A resize still pending from windowed would land after the full-screen one: supersede it.
    glutReshapeWindow(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT));
    glutFullScreen();
    fullscreen_ = true;
  } else if (!full && fullscreen_) {
    glutLeaveFullScreen();
    fullscreen_ = false;
    const FrameTripleBuffer::Frame* f = frames_.front();
    if (f) fit_window_to_frame(f->width, f->height);
    else fit_window_to_frame(kInitialWidth, kInitialHeight);
  }
  const GLint filter = (state == DisplayState::FullScreenStretchedSmooth || state == DisplayState::FullScreenSquareSmooth)
                           ? GL_LINEAR : GL_NEAREST;
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

void X11Host::on_reshape(int width, int height) {
  window_width_ = width;
  window_height_ = height;
  glViewport(0, 0, width, height);
  redraw_wanted_ = true;
}

void X11Host::on_close() {
  window_gone_ = true;
  window_id_ = 0;
  box_owner_.set_window(nullptr, 0);
  if (platform_) platform_->window_closed();
}

void X11Host::on_display() {
  if (window_gone_) return;
  static int redraws_since_resize = kResizeRetryRedraws;
  if (const FrameTripleBuffer::Frame* fresh = frames_.take_newest()) {
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, fresh->width, fresh->height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                    fresh->pixels.data());
  }
  const FrameTripleBuffer::Frame* f = frames_.front();
  const int fw = f ? f->width : kInitialWidth;
  const int fh = f ? f->height : kInitialHeight;
  redraw_wanted_ = false;
  if (f && state_ == DisplayState::Windowed && (window_width_ != fw || window_height_ != fh)) {
    redraw_wanted_ = true;  // until the window has the frame's size
    // The window keeps the frame's size: one screen pixel per page pixel.
    if (++redraws_since_resize >= kResizeRetryRedraws) {
      fit_window_to_frame(fw, fh);
      redraws_since_resize = 0;
    }
  } else {
    redraws_since_resize = kResizeRetryRedraws;
  }
  draw_picture(fw, fh);
  glutSwapBuffers();
}

void X11Host::draw_picture(int fw, int fh) {
  const double ww = window_width_, wh = window_height_;
  PictureGeometry g;
  switch (state_) {
    case DisplayState::Windowed:
      break;  // one to one from the top-left corner
    case DisplayState::FullScreenStretched:
    case DisplayState::FullScreenStretchedSmooth:
      g.sx = ww / fw;
      g.sy = wh / fh;
      break;
    case DisplayState::FullScreenSquare:
    case DisplayState::FullScreenSquareSmooth: {
      const double s = std::min(ww / fw, wh / fh);
      g.sx = g.sy = s;
      g.left = (ww - fw * s) / 2;
      g.top = (wh - fh * s) / 2;
      break;
    }
  }
  store_geometry(g);

  glDisable(GL_MULTISAMPLE);  // every screen pixel must be exactly one frame pixel's colour
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, ww, wh, 0, -1, 1);  // window pixels, y down
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  const double u = static_cast<double>(fw) / kPageWidth, v = static_cast<double>(fh) / kPageHeight;
  const double x0 = g.left, y0 = g.top, x1 = g.left + fw * g.sx, y1 = g.top + fh * g.sy;
  glBegin(GL_QUADS);
  glTexCoord2d(0, 0); glVertex2d(x0, y0);
  glTexCoord2d(u, 0); glVertex2d(x1, y0);
  glTexCoord2d(u, v); glVertex2d(x1, y1);
  glTexCoord2d(0, v); glVertex2d(x0, y1);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

}  // namespace dovrin
