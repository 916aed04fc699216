// music.cpp -- the note string, the triangle tone, the foreground wait and the sound stream.
#include "platform/music.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/platform.h"
#include "platform/timing.h"

namespace dovrin {

namespace {

// Turns a note string into 16-bit samples and feeds them to the host in fixed stretches. Octave,
// length and tempo live in members, so they carry over from one string to the next. Notes and
// rests both end in queue_tone, which appends stereo frames to stream_ under the mutex and may
// then hold the caller. housekeeping_tick takes the same mutex to hand over complete stretches and
// to flush a remainder that has gone quiet.
constexpr int kSemitoneAboveC[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
constexpr double kLeadIgnoredSeconds = 0.375;  // less sound than this ahead adds nothing to the wait

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A number after a command; -1 when there is none. Large numbers saturate and fail the range tests.
int read_number(std::string_view s, size_t& i) {
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
  int n = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    // The cap keeps n * 10 from overflowing, while the loop still consumes every digit, so none is
    // left to be read as a command.
    n = std::min(n * 10 + (s[i] - '0'), 100'000);
    ++i;
  }
  return n;
}

void skip_blanks(std::string_view s, size_t& i) {
  while (i < s.size() && is_blank(s[i])) ++i;
}

}  // namespace

void Music::play_music_string(std::string_view notes) {
  Steps& steps = platform_.steps();
  size_t i = 0;
  while (i < notes.size()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(notes[i++])));
    if (is_blank(c)) continue;
    if (c >= 'A' && c <= 'G') {
      int semitone = kSemitoneAboveC[c - 'A'];
      skip_blanks(notes, i);
      if (i < notes.size() && (notes[i] == '#' || notes[i] == '+' || notes[i] == '-')) {
        // The octave stays as it is: C- gives -1, the B just below.
        semitone += notes[i] == '-' ? -1 : 1;
        ++i;
      }
      skip_blanks(notes, i);
      const int length = read_number(notes, i);
      // -1 means no number was given and selects length_ below; only an explicit 0 or more than 64
      // is an error.
      if (length == 0 || length > 64) return steps.raise_runtime_error(5);
      // Semitones from 440 Hz: A in octave 2 gives 9 + 0 - 9 = 0, and in octave 4 it gives 24, so
      // 1760 Hz.
      const int n = semitone + 12 * (octave_ - 2) - 9;
      const double frequency = 440.0 * std::pow(2.0, n / 12.0);
      // Quarter notes times seconds per quarter: length 4 at tempo 120 lasts 1 x 0.5 s.
      play_note(frequency, (4.0 / (length < 0 ? length_ : length)) * (60.0 / tempo_));
      continue;
    }
    if (c == '<' || c == '>') {
      octave_ = std::clamp(octave_ + (c == '>' ? 1 : -1), 0, 6);
      continue;
    }
    skip_blanks(notes, i);
    // A missing number arrives as -1 and fails every range test below.
    const int n = read_number(notes, i);
    switch (c) {
      case 'O':
        if (n < 0 || n > 6) return steps.raise_runtime_error(5);
        octave_ = n;
        break;
      case 'L':
        if (n < 1 || n > 64) return steps.raise_runtime_error(5);
        length_ = n;
        break;
      case 'T':
        if (n < 32 || n > 255) return steps.raise_runtime_error(5);
        tempo_ = n;
        break;
      case 'P': {
        if (n < 1 || n > 64) return steps.raise_runtime_error(5);
        const double rest = (4.0 / n) * (60.0 / tempo_);
        queue_tone(std::vector<int16_t>(static_cast<size_t>(kFrameRate * rest), 0));
        break;
      }
      default:
        return steps.raise_runtime_error(5);
    }
  }
}

void Music::play_note(double frequency, double note_seconds) {
  std::vector<int16_t> samples = make_triangle_tone(frequency, sounding_ * note_seconds, volume_ / 100.0);
  // The silent part of the note: with 7/8 sounding, a 0.5 s note gets 2756 frames of silence after
  // its tone.
  const auto rest = static_cast<size_t>(kFrameRate * (1.0 - sounding_) * note_seconds);
  samples.resize(samples.size() + rest, 0);
  queue_tone(samples);
}

std::vector<int16_t> Music::triangle_wave(double frequency, double seconds, double volume) {
  const size_t n = std::max<size_t>(1, static_cast<size_t>(kFrameRate * seconds));
  const double amplitude = 32'767 * volume;
  // One cycle travels 4 units (0 to 1 to -1 to 0), so 440 Hz moves about 0.04 a frame.
  const double step = (4 * frequency * seconds) / (kFrameRate * seconds);
  std::vector<int16_t> samples(n);
  double v = 0;
  bool rising = true;
  for (size_t i = 0; i < n; ++i) {
    samples[i] = static_cast<int16_t>(amplitude * v);
    if (rising) {
      v += step;
      if (v >= 1) {
        // Folding the overshoot back, 1.02 to 0.98, keeps the period from drifting at each peak.
        v = 2 - v;
        rising = false;
      }
    } else {
      v -= step;
      if (v <= -1) {
        v = -2 - v;
        rising = true;
      }
    }
  }
  return samples;
}

std::vector<int16_t> Music::make_triangle_tone(double frequency, double seconds, double volume) {
  std::vector<int16_t> samples = triangle_wave(frequency, seconds, volume);
  // End at the start of a cycle, near zero, so the tone stops without a click.
  bool was_positive = true;  // the frame before the first counts as positive
  size_t last_rise = 0;      // 0: none (frame 0 can never be one)
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] > 0 && !was_positive) last_rise = i;
    was_positive = samples[i] > 0;
  }
  if (last_rise > 0) samples.resize(last_rise);
  return samples;
}

void Music::queue_tone(const std::vector<int16_t>& samples) {
  Host& host = platform_.host();
  int64_t lead_ms = 0;
  {
    // Host sound calls are made under the lock, so they never meet the housekeeping's hand-over.
    std::lock_guard lock(mutex_);
    // Measured before the append, so it counts earlier sound only; stream_ holds two samples a
    // frame.
    double ahead = static_cast<double>(host.audio_frames_waiting() + stream_.size() / 2) / kFrameRate;
    if (ahead < kLeadIgnoredSeconds) ahead = 0;
    // With 1 s ahead this gives 950 - 250 = 700 ms; with 0.3 s ahead, 0.
    lead_ms = std::max<int64_t>(0, static_cast<int64_t>(0.95 * std::trunc(1000 * ahead)) - 250);
    stream_.reserve(stream_.size() + 2 * samples.size());
    for (const int16_t s : samples) {
      const auto stored = static_cast<int16_t>(32'767 * s / 32'768);
      stream_.push_back(stored);
      stream_.push_back(stored);
    }
    last_append_ms_ = host.clock_ms();
  }
  const int64_t length_ms = static_cast<int64_t>(samples.size()) * 1000 / kFrameRate;
  const int64_t hold_ms = static_cast<int64_t>(0.95 * static_cast<double>(length_ms)) - 250;
  // Waits after the lock is released, so housekeeping can drain the stream meanwhile. A 500 ms
  // rest holds for 475 - 250 = 225 ms plus the lead; sounds of 264 ms or less return at once,
  // whatever the lead.
  if (hold_ms > 0) platform_.timing().delay_ms(static_cast<double>(lead_ms + hold_ms));
}

// The caller holds mutex_ and passes a multiple of kStretchFrames no larger than what is held;
// otherwise the loop would read past the end of stream_.
void Music::submit_locked(size_t frames) {
  Host& host = platform_.host();
  for (size_t at = 0; at < frames; at += kStretchFrames)
    host.audio_submit(stream_.data() + 2 * at, kStretchFrames);
  stream_.erase(stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(2 * frames));
}

void Music::housekeeping_tick() {
  std::lock_guard lock(mutex_);
  const size_t held = stream_.size() / 2;
  if (held == 0) return;
  // With 2500 frames held, 2048 go out and 452 stay.
  const size_t whole = held / kStretchFrames * kStretchFrames;
  if (whole > 0) submit_locked(whole);
  if (held == whole) return;
  const uint32_t now = static_cast<uint32_t>(platform_.host().clock_ms());
  // Unsigned subtraction keeps the difference right when the 32-bit clock value wraps.
  const auto idle = static_cast<int32_t>(now - static_cast<uint32_t>(last_append_ms_));
  if (idle > kIdleFlushMs) {
    // Less than one stretch is left here, so the resize only ever adds frames.
    stream_.resize(2 * kStretchFrames, 0);  // complete the last stretch with silence
    submit_locked(kStretchFrames);
  }
}

void Music::close() {
  // Keeps the clearing from falling between a tick's submit and its erase.
  std::lock_guard lock(mutex_);
  stream_.clear();
  stream_.shrink_to_fit();
}

size_t Music::frames_held() {
  std::lock_guard lock(mutex_);
  return stream_.size() / 2;
}

}  // namespace dovrin
