// present.cpp -- frames through the palette, the automatic presentation and its handover, display states.
#include "platform/present.h"

#include <algorithm>
#include <cstring>

#include "platform/page.h"
#include "platform/platform.h"

namespace dovrin {

namespace {

constexpr int kUnselectedHeight = 400;  // the empty screen before the page is selected
constexpr int kHandoverLimitMs = 40;    // a little over one automatic period
constexpr size_t kPageBytes = size_t{kPageWidth} * kPageHeight;

// Two page pixels at once: the screen colours of every pair of indices, as one 64-bit word in memory order.
struct PairTable {
  uint64_t words[256];
  PairTable() {
    for (int i = 0; i < 256; ++i) {
      const uint32_t pair[2] = {kPalette[i & 15], kPalette[i >> 4]};
      std::memcpy(&words[i], pair, sizeof pair);
    }
  }
};

static_assert(kPageBytes % 4 == 0);

// Four pixels per step, written as one 16-byte block: the frame is written at memory speed.
void convert(const uint8_t* __restrict src, uint32_t* __restrict dst) {
  static const PairTable table;
  const auto pair = [](const uint8_t* p) { return (p[0] & 15) | (p[1] & 15) << 4; };
  for (size_t i = 0; i < kPageBytes; i += 4) {
    const uint64_t words[2] = {table.words[pair(src + i)], table.words[pair(src + i + 2)]};
    std::memcpy(dst + i, words, sizeof words);
  }
}

}  // namespace

Presenter::Presenter(Platform& platform) : platform_(platform), last_page_(kPageBytes, 0) {
  platform_.steps().boundary_hook = [this] { at_boundary(); };
}

Presenter::~Presenter() { platform_.steps().boundary_hook = nullptr; }

void Presenter::housekeeping_tick() {
  const uint8_t state = handover_.load();
  if (state == kStopped) return;
  if (++ticks_ % 2 != 0) return;  // every second tick, about every 32 ms
  if (state == kStopRequested) {
    // The acknowledgement: the game's thread makes the last frame itself and goes on.
    handover_.store(kStopped);
    return;
  }
  // Only ask: the frame is made on the game's thread at its next boundary, so it never races a drawing.
  frame_wanted_.store(true);
  platform_.steps().mark_pending_work();
}

void Presenter::at_boundary() {
  // A boundary with an error pending holds the game's thread in the report next, where it reaches
  // no boundary: the frame comes now. The page cannot change while the box waits, so this one
  // frame is every frame the automatic presentation would make meanwhile.
  const bool report_next = platform_.steps().error_pending();
  if ((frame_wanted_.exchange(false) || report_next) && !explicit_) make_frame();
}

void Presenter::select_page() {
  page_selected_ = true;
  platform_.page().mark_dirty();
}

void Presenter::present_frame() {
  if (!explicit_) hand_over();
  make_frame();
}

void Presenter::hand_over() {
  Steps& steps = platform_.steps();
  uint8_t expected = kAutomatic;
  handover_.compare_exchange_strong(expected, kStopRequested);
  for (int waited = 0; handover_.load() != kStopped && waited < kHandoverLimitMs; ++waited) {
    if (steps.ending()) steps.park_program_thread();  // the wait gives way to the end
    platform_.host().sleep_ms(1);
  }
  if (steps.ending()) steps.park_program_thread();
  handover_.store(kStopped);  // also when no housekeeping answered in time
  explicit_ = true;
  frame_wanted_.store(false);
}

void Presenter::make_frame() {
  Page& page = platform_.page();
  const int width = kPageWidth;
  const int height = page_selected_ ? kPageHeight : kUnselectedHeight;
  if (width == last_width_ && height == last_height_) {
    if (!page_selected_ || !page.dirty()) return;
    page.clear_dirty();
    // A page written again with the same values is unchanged.
    if (std::memcmp(page.pixels(), last_page_.data(), kPageBytes) == 0) return;
  }
  uint32_t* slot = platform_.host().frame_slot(width, height);
  if (!slot) return;
  if (page_selected_) {
    page.clear_dirty();
    const uint8_t* src = page.pixels();
    std::memcpy(last_page_.data(), src, kPageBytes);
    convert(src, slot);
  } else {
    std::fill(slot, slot + size_t{kPageWidth} * kUnselectedHeight, kPalette[0]);
  }
  last_width_ = width;
  last_height_ = height;
  platform_.host().publish_frame();
}

// ---- Display states ----

void Presenter::post(DisplayState state) {
  pending_request_.store(static_cast<int8_t>(state));
  platform_.host().display_request_posted();
}

void Presenter::set_display_mode(DisplayMode mode) {
  DisplayState target;
  switch (mode) {
    case DisplayMode::Windowed: target = DisplayState::Windowed; break;
    case DisplayMode::FullScreenSquare: target = DisplayState::FullScreenSquare; break;
    case DisplayMode::FullScreenStretched: target = DisplayState::FullScreenStretched; break;
    default: return;
  }
  // The state in force, unsmoothed, with nothing pending: there is nothing to ask for.
  if (pending_request_.load() == kNoRequest && in_force_.load() == target) return;
  post(target);
}

void Presenter::cycle_presentation() {
  constexpr int kStates = static_cast<int>(DisplayState::FullScreenSquareSmooth) + 1;
  int8_t pending = pending_request_.load();
  int8_t next;
  do {
    const int base = pending != kNoRequest ? pending : static_cast<int>(in_force_.load());
    next = static_cast<int8_t>((base + 1) % kStates);
  } while (!pending_request_.compare_exchange_weak(pending, next));
  platform_.host().display_request_posted();
}

std::optional<DisplayState> Presenter::take_display_request() {
  const int8_t request = pending_request_.exchange(kNoRequest);
  if (request == kNoRequest) return std::nullopt;
  const auto state = static_cast<DisplayState>(request);
  in_force_.store(state);
  return state;
}

}  // namespace dovrin
