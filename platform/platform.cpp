// platform.cpp -- builds the facilities and takes the hosts' calls: the housekeeping tick and the window's input.
#include "platform/platform.h"

#include "platform/files.h"
#include "platform/input.h"
#include "platform/music.h"
#include "platform/page.h"
#include "platform/present.h"
#include "platform/text.h"
#include "platform/timing.h"

namespace dovrin {

// Owns the facilities and carries out the program's end. Steps is built before the presenter,
// whose constructor installs a hook in it. A closed window only files an end request; a
// housekeeping tick turns that into the ending, and once the game's thread has stopped, files and
// sound are closed and the process exits. Input events go straight on to the input facility.
Platform::Platform(Host& host)
    : host_(host),
      steps_(std::make_unique<Steps>(host)),
      page_(std::make_unique<Page>(*this)),
      presenter_(std::make_unique<Presenter>(*this)),
      text_(std::make_unique<Text>(*this)),
      input_(std::make_unique<Input>(*this)),
      timing_(std::make_unique<Timing>(*this)),
      music_(std::make_unique<Music>(*this)),
      files_(std::make_unique<Files>(*this)) {}

Platform::~Platform() = default;

void Platform::housekeeping_tick() {
  if (exited_.load()) return;
  presenter_->housekeeping_tick();
  music_->housekeeping_tick();
  if (steps_->end_requested() && !steps_->ending()) steps_->begin_ending();
  // While the game's thread still runs, the tick ends here and the next one looks again, so no
  // file is closed under a running step.
  if (steps_->ending() && steps_->game_stopped()) {
    // The game's thread runs nothing more: close what it left open and end.
    files_->close_all();
    music_->close();
    host_.audio_close();
    // Set before the exit call, so a further tick returns at the top instead of closing everything
    // again.
    exited_.store(true);
    host_.exit_process(0);
  }
}

void Platform::window_closed() { steps_->request_end(); }
void Platform::mouse_button(int button_flag, bool down, int x, int y) { input_->mouse_button(button_flag, down, x, y); }
void Platform::mouse_move(int x, int y) { input_->mouse_move(x, y); }
void Platform::mouse_wheel(bool forward, int x, int y) { input_->mouse_wheel(forward, x, y); }
void Platform::key_down(const KeyEvent& key) { input_->key_down(key); }
void Platform::key_up(const KeyEvent& key) { input_->key_up(key); }

std::optional<DisplayState> Platform::take_display_request() { return presenter_->take_display_request(); }

}  // namespace dovrin
