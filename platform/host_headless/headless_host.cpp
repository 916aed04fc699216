// headless_host.cpp -- the test host's virtual clock, script, frames, sound and reports.
#include "platform/host_headless/headless_host.h"

#include <algorithm>

#include "platform/platform.h"
#include "platform/steps.h"

namespace dovrin {

namespace {
constexpr int64_t kTickUs = 16'000;
// 0.0441 frames a microsecond, so one 16 ms tick plays about 705.6 frames.
constexpr double kAudioFramesPerUs = 44'100.0 / 1'000'000.0;
}  // namespace

HeadlessHost::HeadlessHost() = default;

// Runs what falls due on the way, each at its own time. With a tick due at 16,000 and an action at
// 20,000, advancing from 0 by 40,000 gives tick, action, the tick at 32,000, then rests at 40,000.
void HeadlessHost::advance_us(int64_t us) {
  const int64_t target = now_us_ + std::max<int64_t>(us, 0);
  if (in_advance_) {  // a scripted action or a tick that waits: just let time pass
    now_us_ = target;
    return;
  }
  in_advance_ = true;
  // A destructor clears the flag because an action, a tick or the timeout below may leave by an
  // exception; a flag left set would stop later ticks and script.
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{in_advance_};
  for (;;) {
    const int64_t next_script = script_.empty() ? INT64_MAX : script_.begin()->first;
    const int64_t next = std::min(next_tick_us_, next_script);
    if (next > target) break;
    // A nested advance may have carried the clock past this event already; time must not step
    // back.
    now_us_ = std::max(now_us_, next);
    // On a tie the script goes first, and the tick follows in the next round at the same time.
    if (next == next_script) {
      auto action = std::move(script_.begin()->second);
      // Taken out before it runs, so the action can schedule others and is not repeated if it
      // throws.
      script_.erase(script_.begin());
      if (platform_) action(*platform_);
    } else {
      // Counted from the due time, not the clock, so late ticks are caught up without drift.
      next_tick_us_ += kTickUs;
      tick();
    }
  }
  now_us_ = target;
  if (now_ms() > time_limit_ms) throw HeadlessTimeout{};
}

void HeadlessHost::tick() {
  if (!platform_) return;
  apply_display_request();
  platform_->housekeeping_tick();
}

void HeadlessHost::apply_display_request() {
  if (auto request = platform_->take_display_request()) {
    display_state = *request;
    applied_states.push_back(*request);
  }
}

void HeadlessHost::at(int64_t ms, std::function<void(Platform&)> action) {
  // The time is absolute on the virtual clock; one already past runs at the next outer advance.
  script_.emplace(ms * 1000, std::move(action));
}

void HeadlessHost::click(int64_t ms, int x, int y, int hold_ms) {
  at(ms, [x, y](Platform& p) { p.mouse_button(kMouseLeft, true, x, y); });
  at(ms + hold_ms, [x, y](Platform& p) { p.mouse_button(kMouseLeft, false, x, y); });
}

void HeadlessHost::type(int64_t ms, uint32_t character) {
  press(ms, KeyEvent{Key::Character, character});
}

void HeadlessHost::press(int64_t ms, const KeyEvent& key) {
  at(ms, [key](Platform& p) { p.key_down(key); });
  at(ms + 10, [key](Platform& p) { p.key_up(key); });
}

uint32_t* HeadlessHost::frame_slot(int width, int height) {
  slot_.resize(static_cast<size_t>(width) * height);
  frame_width = width;
  frame_height = height;
  return slot_.data();
}

void HeadlessHost::publish_frame() {
  last_frame = slot_;
  ++frame_count;
  if (on_frame) on_frame(last_frame);
}

PictureGeometry HeadlessHost::picture_geometry() {
  const double w = screen_width, h = screen_height;
  switch (display_state) {
    case DisplayState::Windowed:
      return {};
    case DisplayState::FullScreenStretched:
    case DisplayState::FullScreenStretchedSmooth:
      return {0, 0, w / kPageWidth, h / kPageHeight};
    case DisplayState::FullScreenSquare:
    case DisplayState::FullScreenSquareSmooth: {
      // The smaller scale fits both ways and the rest is split into equal margins: a screen 3
      // pages wide and 2 high gives s = 2 and half a page width left and right.
      const double s = std::min(w / kPageWidth, h / kPageHeight);
      return {(w - kPageWidth * s) / 2, (h - kPageHeight * s) / 2, s, s};
    }
  }
  return {};
}

MessageAnswer HeadlessHost::message_box(std::string_view box_title, std::string_view text,
                                        MessageButtons buttons) {
  reports.push_back({std::string(box_title), std::string(text), buttons, now_ms()});
  if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
  // Only yes/no boxes use up scripted answers; with none left the answer is Yes.
  if (answers.empty()) return MessageAnswer::Yes;
  const MessageAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

int HeadlessHost::local_seconds_of_day(int64_t seconds) {
  const int64_t day = 86'400;
  // The second modulo keeps times before the start in range: -10 becomes 86,390.
  return static_cast<int>(((start_seconds_of_day + (seconds - calendar_start_seconds)) % day + day) % day);
}

void HeadlessHost::sleep_ms(int ms) {
  ++sleep_count;
  slept_ms += std::max(ms, 0);
  advance_us(static_cast<int64_t>(std::max(ms, 0)) * 1000);
}

size_t HeadlessHost::audio_frames_waiting() {
  const size_t submitted = audio.size() / 2;
  const auto played = audio_played_base_ + static_cast<size_t>((now_us_ - audio_start_us_) * kAudioFramesPerUs);
  return played >= submitted ? 0 : submitted - played;
}

void HeadlessHost::audio_submit(const int16_t* stereo_frames, size_t count) {
  // The output plays on from where it stands; when it ran dry, it starts again now.
  if (audio_frames_waiting() == 0) {
    // Rebased before the new samples are added; otherwise the silent gap would count as playing
    // time and swallow them.
    audio_played_base_ = audio.size() / 2;
    audio_start_us_ = now_us_;
  }
  audio.insert(audio.end(), stereo_frames, stereo_frames + 2 * count);
}

void HeadlessHost::exit_process(int status) {
  // The first status stands; later calls do not replace it.
  if (!exit_status) exit_status = status;
}

int run_headless(HeadlessHost& host, Platform& platform, const std::function<void()>& routine) {
  host.attach(platform);
  try {
    routine();
  } catch (const ProgramEnd&) {
  }
  // The thread has stopped; the housekeeping ends the process within a few ticks.
  for (int i = 0; i < 50 && !host.exit_status; ++i) host.advance_us(kTickUs);
  // -1 means that no status came within 50 further ticks, 800 virtual ms.
  return host.exit_status.value_or(-1);
}

}  // namespace dovrin
