// host_null.h -- a host with nothing attached: every call does nothing, so tests and benchmarks
// override only what they watch.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host.h"

namespace dovrin {

class NullHost : public Host {
 public:
  uint32_t* frame_slot(int width, int height) override {
    slot_.resize(static_cast<size_t>(width) * height);
    return slot_.data();
  }
  void publish_frame() override {}
  void set_title(std::string_view) override {}
  PictureGeometry picture_geometry() override { return {}; }
  MessageAnswer message_box(std::string_view, std::string_view, MessageButtons) override {
    return MessageAnswer::Yes;
  }
  int32_t clock_ms() override { return 0; }
  int64_t calendar_seconds() override { return 0; }
  int local_seconds_of_day(int64_t) override { return 0; }
  void sleep_ms(int) override {}
  void yield() override {}
  void audio_submit(const int16_t*, size_t) override {}
  size_t audio_frames_waiting() override { return 0; }
  void audio_close() override {}
  void exit_process(int) override {}

 protected:
  const std::vector<uint32_t>& slot() const { return slot_; }

 private:
  std::vector<uint32_t> slot_;  // filled by one thread at a time
};

}  // namespace dovrin
