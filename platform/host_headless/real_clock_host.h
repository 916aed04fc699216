// real_clock_host.h -- a host without a window on the real clock, for threaded tests and benchmarks.
#pragma once

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/host_null.h"

namespace dovrin {

// Replaces the do-nothing time calls of its base with the system's clocks and real thread waits,
// while frames, sound and message boxes keep the base's behaviour. Elapsed milliseconds count from
// the construction of each object, so readings from two hosts have different zero points.
class RealClockHost : public NullHost {
 public:
  int32_t clock_ms() override {
    const auto since = std::chrono::steady_clock::now() - start_;
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
  int64_t calendar_seconds() override { return std::time(nullptr); }
  int local_seconds_of_day(int64_t seconds) override {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // The reentrant call fills a local struct, so threads asking at once share no static result.
    localtime_r(&t, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  }
  void sleep_ms(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void yield() override { std::this_thread::yield(); }

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace dovrin
