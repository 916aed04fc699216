// steps.h -- step boundaries, key traps, error reports and the end of the program.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/types.h"

namespace dovrin {

class Host;

// Thrown out of a step boundary when the game's thread stops for good; the thread's entry catches it.
struct ProgramEnd {};

// The 31 key traps. The key processing counts presses; the game's thread runs their routines at boundaries.
class KeyTraps {
 public:
  static constexpr int kCount = 31;
  static constexpr int kF1 = 1;

  // Key processing: a press of the key that trap n watches. True when the trap took the press.
  bool press(int n);
  // Game's thread: the operations of the game (errors through `raise`).
  bool set_state(int n, TrapState state);  // n 0..31; false when out of range
  bool set_routine(int n, std::function<void()> routine);  // n 1..31
  // Runs one routine per pending press, trap 1 first, never nested.
  void dispatch();
  int pending(int n) const { return traps_[n - 1].pending.load(); }
  TrapState state(int n) const { return traps_[n - 1].state.load(); }

  std::atomic<bool>* pending_work = nullptr;  // set by the owner

 private:
  struct Trap {
    std::atomic<TrapState> state{TrapState::Off};
    std::atomic<bool> has_routine{false};
    std::atomic<uint8_t> pending{0};
    std::function<void()> routine;  // game's thread only
  };
  std::array<Trap, kCount> traps_;
  bool running_ = false;  // game's thread only
};

class Steps {
 public:
  explicit Steps(Host& host);

  // The game's thread, after every step: one test when nothing is pending.
  void step(int n) {
    if (pending_work_.load(std::memory_order_acquire)) [[unlikely]] statement_event_check(n);
  }
  // The step boundary: pause, ending, error report, trap routines. `delay_seconds` calls it with 0.
  void statement_event_check(int n);

  // Records the first error of a step for the report at its boundary.
  void raise_runtime_error(int error);
  bool error_pending() const { return pending_error_ != 0; }
  int pending_error() const { return pending_error_; }
  // Memory exhausted: an OK box, then the process ends with status 0.
  void critical_error(int which);

  // Any thread.
  void request_end();
  bool end_requested() const { return end_request_.load(); }
  void set_pause_request(bool on);
  bool pause_requested() const { return pause_request_.load(); }
  void mark_pending_work() { pending_work_.store(true, std::memory_order_release); }

  // Housekeeping thread.
  void begin_ending();
  bool ending() const { return ending_.load(); }
  bool game_stopped() const { return game_stopped_.load(); }

  // The game's thread stops for good: recorded, then unwound by ProgramEnd.
  [[noreturn]] void park_program_thread();

  // Work that must run at boundaries on the game's thread (automatic frames); called first in each.
  std::function<void()> boundary_hook;

  KeyTraps& traps() { return traps_; }

  // The report's texts, for the box and the tests.
  static std::string error_message(int error);
  static std::string report_title(int error);
  static std::string report_text(int error, int step);

 private:
  void report_runtime_error(int step);

  Host& host_;
  KeyTraps traps_;
  std::atomic<bool> pending_work_{false};
  std::atomic<bool> end_request_{false};
  std::atomic<bool> pause_request_{false};
  std::atomic<bool> ending_{false};
  std::atomic<bool> game_stopped_{false};
  int pending_error_ = 0;  // game's thread only
};

}  // namespace dovrin
