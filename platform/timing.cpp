// timing.cpp -- the time of day, the random generator and the sliced delay.
#include "platform/timing.h"

#include <cmath>
#include <cstring>

#include "platform/platform.h"

namespace dovrin {

namespace {

constexpr uint32_t kDayMs = 86'400'000;
constexpr double kTicksPerSecond = 18.2;  // the old timer's rate: the value moves in its steps
constexpr uint32_t kRandomMask = 0xFF'FFFF;
constexpr uint32_t kRandomMultiplier = 16'598'013;
constexpr uint32_t kRandomIncrement = 12'820'163;
constexpr double kRandomScale = 16'777'216.0;
constexpr double kLongestDelaySeconds = 2'147'483.647;
constexpr int kSliceMs = 9;
// A calendar clock that never moves must not hold the start-up for good.
constexpr int kReferencePatienceMs = 2'000;

}  // namespace

void Timing::set_reference() {
  Host& host = platform_.host();
  const int32_t began = host.clock_ms();
  const int64_t first = host.calendar_seconds();
  int64_t second = first;
  while (second == first) {
    if (static_cast<int64_t>(host.clock_ms()) - began > kReferencePatienceMs) break;
    host.yield();
    second = host.calendar_seconds();
  }
  reference_ms_ = host.clock_ms();
  day_offset_ms_ = static_cast<uint32_t>(host.local_seconds_of_day(second)) * 1000u;
}

double Timing::quantised_time_of_day(uint32_t ms_since_midnight) {
  const double s = static_cast<double>(ms_since_midnight % kDayMs) / 1000.0;
  const double q = std::rint(s * kTicksPerSecond) / kTicksPerSecond;
  return static_cast<double>(static_cast<float>(q));
}

double Timing::seconds_since_midnight() {
  // Unsigned arithmetic: a clock that wrapped past its signed range still counts forward.
  const uint32_t now = static_cast<uint32_t>(platform_.host().clock_ms());
  const uint32_t t = now - static_cast<uint32_t>(reference_ms_) + day_offset_ms_;
  return quantised_time_of_day(t);
}

void Timing::seed_random(double x) {
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  const uint32_t h = static_cast<uint32_t>(bits >> 32);
  const uint32_t m = h ^ (h >> 16);
  random_state_ = (random_state_ & 0xFF) | ((m & 0xFFFF) << 8);
}

float Timing::next_random() {
  random_state_ = (random_state_ * kRandomMultiplier + kRandomIncrement) & kRandomMask;
  return static_cast<float>(random_state_ / kRandomScale);
}

void Timing::delay_seconds(double seconds) {
  if (!(seconds >= 0 && seconds <= kLongestDelaySeconds)) {  // NaN fails too
    platform_.steps().raise_runtime_error(5);
    return;
  }
  delay_ms(1000 * seconds);
}

void Timing::delay_ms(double target_ms) {
  Host& host = platform_.host();
  int64_t start = host.clock_ms();
  int64_t previous = 0;  // what had been waited at the previous pass
  for (;;) {
    const int64_t now = host.clock_ms();
    int64_t elapsed = now - start;
    if (elapsed < 0) {
      // The clock wrapped: keep what was waited up to the previous pass and go on from now.
      start = now - previous;
      elapsed = previous;
    }
    previous = elapsed;
    if (static_cast<double>(elapsed) >= target_ms) return;
    double remaining = std::trunc(target_ms - static_cast<double>(elapsed));
    if (remaining < 1) remaining = 1;
    if (remaining <= kSliceMs) {
      host.sleep_ms(static_cast<int>(remaining));
      return;
    }
    host.sleep_ms(kSliceMs);
    platform_.steps().statement_event_check(0);
  }
}

}  // namespace dovrin
