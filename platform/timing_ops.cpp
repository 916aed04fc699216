// timing_ops.cpp -- placeholder: time of day, random numbers, delay and the note.
#include "platform/platform.h"

namespace dovrin {

double Platform::seconds_since_midnight() { return 0; }
void Platform::seed_random(double) {}
float Platform::next_random() { return 0; }
void Platform::delay_seconds(double) {}
void Platform::play_music_string(std::string_view) {}

}  // namespace dovrin
