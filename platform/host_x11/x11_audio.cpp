// x11_audio.cpp -- OpenAL streaming: a few buffers on one source, refilled from a host-side queue.
#include "platform/host_x11/x11_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <vector>

namespace dovrin {

namespace {

// Streams sound through a queue of pending samples, a fixed set of OpenAL buffers and one source
// that plays them. Submitting, asking how much waits and the periodic upkeep share one refill step
// under the mutex: it reclaims played buffers, fills free ones from the queue and restarts a
// stopped source. Until a successful open, and again after closing, submitted frames are dropped.
ALCdevice* as_device(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* as_context(void* p) { return static_cast<ALCcontext*>(p); }

}  // namespace

AudioOutput::~AudioOutput() { close(); }

int AudioOutput::open() {
  std::lock_guard lock(mutex_);
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return 111;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return 222;
  }
  device_ = device;
  context_ = context;
  alGenSources(1, &source_);
  alGenBuffers(kBuffers, buffers_.data());
  free_.assign(buffers_.begin(), buffers_.end());
  open_ = true;
  return 0;
}

void AudioOutput::submit(const int16_t* stereo_frames, size_t frame_count) {
  std::lock_guard lock(mutex_);
  if (!open_) return;
  pending_.insert(pending_.end(), stereo_frames, stereo_frames + 2 * frame_count);
  upkeep_locked();  // the note starts now, not a tick later
}

size_t AudioOutput::frames_waiting() {
  std::lock_guard lock(mutex_);
  if (!open_) return 0;
  upkeep_locked();
  size_t waiting = pending_.size() / 2;
  for (size_t i = 0; i < queued_.size(); ++i) {
    // OpenAL's buffer names need not be 0 to 3, so the position in buffers_ serves as the index
    // for the frame count.
    const auto at = std::find(buffers_.begin(), buffers_.end(), queued_[i]) - buffers_.begin();
    waiting += buffer_frames_[static_cast<size_t>(at)];
  }
  ALint offset = 0;  // frames of the first queued buffer already played
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  // With 1000 frames pending, two full buffers queued and 500 played, 4596 remain. The min keeps
  // the unsigned subtraction from wrapping.
  return waiting - std::min(waiting, static_cast<size_t>(std::max(offset, 0)));
}

void AudioOutput::upkeep() {
  std::lock_guard lock(mutex_);
  if (open_) upkeep_locked();
}

void AudioOutput::upkeep_locked() {
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  // Played buffers leave before the restart below; a stopped source started with them still queued
  // would play them again.
  for (ALint i = 0; i < processed && !queued_.empty(); ++i) {
    ALuint done = 0;
    alSourceUnqueueBuffers(source_, 1, &done);
    queued_.erase(std::find(queued_.begin(), queued_.end(), done));
    free_.push_back(done);
  }
  std::vector<int16_t> chunk;
  while (!free_.empty() && !pending_.empty()) {
    // The last buffer may be short: 5000 pending frames go out as 2048, 2048 and 904.
    const size_t frames = std::min(kBufferFrames, pending_.size() / 2);
    if (frames == 0) break;
    chunk.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(2 * frames));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(2 * frames));
    const ALuint buffer = free_.front();
    free_.pop_front();
    alBufferData(buffer, AL_FORMAT_STEREO16, chunk.data(), static_cast<ALsizei>(chunk.size() * sizeof(int16_t)),
                 kFrameRate);
    const auto at = std::find(buffers_.begin(), buffers_.end(), buffer) - buffers_.begin();
    buffer_frames_[static_cast<size_t>(at)] = frames;
    alSourceQueueBuffers(source_, 1, &buffer);
    queued_.push_back(buffer);
  }
  ALint state = AL_STOPPED;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING && !queued_.empty()) alSourcePlay(source_);  // ran dry, or never started
}

void AudioOutput::close() {
  std::lock_guard lock(mutex_);
  // The destructor's call after an explicit close returns here, as does closing an output that
  // never opened.
  if (!open_) return;
  open_ = false;
  alSourceStop(source_);
  // Detaching comes before deletion because OpenAL refuses to delete a buffer still attached to a
  // source.
  alSourcei(source_, AL_BUFFER, 0);
  alDeleteSources(1, &source_);
  alDeleteBuffers(kBuffers, buffers_.data());
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(as_context(context_));
  alcCloseDevice(as_device(device_));
  context_ = device_ = nullptr;
  pending_.clear();
  queued_.clear();
  free_.clear();
}

}  // namespace dovrin
