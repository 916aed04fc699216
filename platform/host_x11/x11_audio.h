// x11_audio.h -- sound output: an OpenAL streaming source fed with 16-bit stereo frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

namespace dovrin {

class AudioOutput {
 public:
  static constexpr int kFrameRate = 44'100;
  static constexpr int kBuffers = 4;              // queued on the source at most
  static constexpr size_t kBufferFrames = 2'048;  // about 46 ms each

  AudioOutput() = default;
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens the device and its context: 0, or 111 (no device) or 222 (no context).
  int open();
  // Any thread. Frames wait here until a buffer of the source is free.
  void submit(const int16_t* stereo_frames, size_t frame_count);
  size_t frames_waiting();
  // Housekeeping thread: refills the source and restarts it when it ran dry while data waits.
  void upkeep();
  // Idempotent; the device finishes its output here.
  void close();

 private:
  void upkeep_locked();

  std::mutex mutex_;
  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  unsigned source_ = 0;
  std::array<unsigned, kBuffers> buffers_{};
  std::array<size_t, kBuffers> buffer_frames_{};  // frames in each buffer while queued
  std::deque<unsigned> free_;                     // buffers not on the source
  std::deque<unsigned> queued_;                   // in queue order
  std::deque<int16_t> pending_;                   // interleaved frames not yet in a buffer
  bool open_ = false;
};

}  // namespace dovrin
