// platform.cpp -- builds the facilities and runs the housekeeping tick.
#include "platform/platform.h"

#include "platform/files.h"
#include "platform/input.h"
#include "platform/music.h"
#include "platform/page.h"
#include "platform/present.h"
#include "platform/text.h"
#include "platform/timing.h"

namespace dovrin {

// Builds the facilities over one host and carries an end request through to process exit. Steps is
// built first because the Presenter's constructor installs its boundary hook there, and reverse
// destruction lets the Presenter remove the hook while Steps still exists. Ending involves two
// threads: the housekeeping tick raises the ending flag, the game's thread parks itself, and only
// then does the tick close files and sound and exit.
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

void Platform::end_program() {
  steps_->request_end();
  steps_->park_program_thread();
}

void Platform::housekeeping_tick() {
  if (exited_.load()) return;
  presenter_->housekeeping_tick();
  music_->housekeeping_tick();
  if (steps_->end_requested() && !steps_->ending()) steps_->begin_ending();
  if (steps_->ending() && steps_->game_stopped()) {
    // The game's thread runs nothing more: close what it left open and end.
    files_->close_all();
    music_->close();
    host_.audio_close();
    exited_.store(true);
    host_.exit_process(0);
  }
}

void Platform::window_closed() { steps_->request_end(); }

void Platform::set_key_event_state(int trap, TrapState state) {
  // With an error already pending the call changes nothing, so the trap keeps its state.
  if (steps_->error_pending()) return;
  if (!steps_->traps().set_state(trap, state)) steps_->raise_runtime_error(5);
}

void Platform::set_key_event_handler(int trap, std::function<void()> routine) {
  if (steps_->error_pending()) return;
  if (!steps_->traps().set_routine(trap, std::move(routine))) steps_->raise_runtime_error(5);
}

}  // namespace dovrin
