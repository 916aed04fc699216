// timing_ops.cpp -- the game's operations on time of day, random numbers, the delay and the note.
#include "platform/music.h"
#include "platform/platform.h"
#include "platform/timing.h"

namespace dovrin {

double Platform::seconds_since_midnight() {
  if (steps_->error_pending()) return 0;
  return timing_->seconds_since_midnight();
}

void Platform::seed_random(double x) {
  if (steps_->error_pending()) return;
  timing_->seed_random(x);
}

float Platform::next_random() {
  if (steps_->error_pending()) return 0;
  return timing_->next_random();
}

void Platform::delay_seconds(double seconds) {
  if (steps_->error_pending()) return;
  timing_->delay_seconds(seconds);
}

void Platform::play_music_string(std::string_view notes) {
  if (steps_->error_pending()) return;
  music_->play_music_string(notes);
}

}  // namespace dovrin
