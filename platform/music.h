// music.h -- note strings, the triangle tone and the sound stream the housekeeping hands over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

namespace dovrin {

class Platform;

class Music {
 public:
  static constexpr int kFrameRate = 44'100;
  // Frames per hand-over to the host (about 23 ms): short enough that a note starts within a tick
  // or two, long enough that the output is not fed in crumbs.
  static constexpr size_t kStretchFrames = 1'024;
  // A partly filled last stretch goes out, padded with silence, once nothing was added for this long.
  static constexpr int kIdleFlushMs = 20;

  explicit Music(Platform& platform) : platform_(platform) {}

  // Game's thread: plays a note string (octave, length, tempo, notes, rests), holding the caller
  // for the foreground part of each note. Errors raise 5 and stop the string.
  void play_music_string(std::string_view notes);

  // A triangle wave from 0 rising, trunc(44,100 x seconds) frames (at least one), at volume x full scale.
  static std::vector<int16_t> triangle_wave(double frequency, double seconds, double volume);
  // One tone's samples (both channels equal): the wave cut just before its last rising zero crossing.
  static std::vector<int16_t> make_triangle_tone(double frequency, double seconds, double volume);
  // Game's thread: appends a note's samples to the stream and waits as the foreground mode does.
  void queue_tone(const std::vector<int16_t>& samples);

  // Housekeeping thread, every ~16 ms: hands complete stretches to the host.
  void housekeeping_tick();
  // At the end of the program: drops what the stream still holds.
  void close();

  // Frames appended but not yet handed to the host.
  size_t frames_held();

 private:
  void play_note(double frequency, double note_seconds);
  void submit_locked(size_t frames);

  Platform& platform_;
  // The note player's settings; the game's thread only.
  int octave_ = 4;
  int tempo_ = 120;        // quarter notes a minute
  int length_ = 4;         // a quarter note
  int volume_ = 50;        // of 100
  double sounding_ = 7.0 / 8.0;

  std::mutex mutex_;  // guards what follows: the game's thread appends, the housekeeping submits
  std::vector<int16_t> stream_;  // interleaved left/right frames not yet handed over
  int32_t last_append_ms_ = 0;
};

}  // namespace dovrin
