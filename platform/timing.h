// timing.h -- the time of day, the random generator and the delay that serves step boundaries.
#pragma once

#include <cstdint>

namespace dovrin {

class Platform;

class Timing {
 public:
  explicit Timing(Platform& platform) : platform_(platform) {}

  // Once at start-up, before the game's thread starts: the time-of-day reference, taken at the
  // start of a calendar second. Until it is taken the clock's zero counts as midnight (R = 0, D = 0),
  // so the time of day then reads the time since the process started.
  void set_reference();

  // Seconds since local midnight, in steps of 1/18.2 s, as a single-precision value (0 to 86,400).
  double seconds_since_midnight();
  // The quantisation on its own: milliseconds since midnight to the value the game sees.
  static double quantised_time_of_day(uint32_t ms_since_midnight);

  // The generator: a 24-bit linear congruential state; the seed sets bits 8 to 23 only.
  void seed_random(double x);
  float next_random();
  uint32_t random_state() const { return random_state_; }

  // Holds the game's thread about `seconds`, serving a step boundary after every 9 ms slice.
  // Out of 0..2,147,483.647 s it raises error 5 and returns at once.
  void delay_seconds(double seconds);
  // The same wait for a target already in milliseconds (the note's foreground wait).
  void delay_ms(double target_ms);

 private:
  Platform& platform_;
  int32_t reference_ms_ = 0;        // R: the millisecond clock at the reference
  uint32_t day_offset_ms_ = 0;      // D: the local time of day at the reference, whole seconds
  uint32_t random_state_ = 0x50000;
};

}  // namespace dovrin
