// steps.cpp -- the step boundary, the trap dispatch, error reports and stopping the game's thread.
#include "platform/steps.h"

#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/host.h"

namespace dovrin {

namespace {

// Brings outside events to the game's thread at its step boundaries. Presses, pauses and the
// ending are stored in atomics, then one pending-work flag is raised, and the next step that sees
// it enters statement_event_check. There the boundary hook runs first, then a pause or the ending
// is honoured, then either a pending error is reported or the key routines are dispatched. The
// game's thread stops by recording game_stopped_ and throwing ProgramEnd.
struct ErrorText {
  int number;
  const char* message;
};

constexpr ErrorText kErrorTexts[] = {
    {5, "Illegal function call"},   {6, "Overflow"},
    {52, "Bad file name or number"}, {53, "File not found"},
    {62, "Input past end of file"},  {68, "Device unavailable"},
    {70, "Permission denied"},       {75, "Path/File access error"},
    {76, "Path not found"},
};

}  // namespace

// ---- KeyTraps ----

bool KeyTraps::press(int n) {
  Trap& trap = traps_[n - 1];
  const TrapState state = trap.state.load();
  if (state == TrapState::Off || !trap.has_routine.load()) return false;
  if (state == TrapState::Stopped) {
    // A stopped trap remembers at most one press: three presses still leave 1 here, to run once
    // the trap is on.
    trap.pending.store(1);
  } else {
    // An 8-bit count: presses beyond 255 that have not run yet are not counted.
    uint8_t count = trap.pending.load();
    while (count < 255 && !trap.pending.compare_exchange_weak(count, static_cast<uint8_t>(count + 1))) {
    }
  }
  if (pending_work) pending_work->store(true, std::memory_order_release);
  return true;
}

bool KeyTraps::set_state(int n, TrapState state) {
  if (n < 0 || n > kCount) return false;
  const int first = n == 0 ? 1 : n;
  const int last = n == 0 ? kCount : n;
  for (int i = first; i <= last; ++i) {
    Trap& trap = traps_[i - 1];
    trap.state.store(state);
    switch (state) {
      case TrapState::On:
        // An earlier boundary may have cleared the flag while the trap was stopped, so turning it
        // on raises the flag again for the kept press.
        if (trap.pending.load() != 0 && pending_work) pending_work->store(true, std::memory_order_release);
        break;
      case TrapState::Off:
        trap.pending.store(0);
        break;
      case TrapState::Stopped: {
        uint8_t count = trap.pending.load();
        while (count > 1 && !trap.pending.compare_exchange_weak(count, 1)) {
        }
        break;
      }
    }
  }
  return true;
}

bool KeyTraps::set_routine(int n, std::function<void()> routine) {
  if (n < 1 || n > kCount) return false;
  Trap& trap = traps_[n - 1];
  trap.routine = std::move(routine);
  trap.pending.store(0);
  trap.has_routine.store(static_cast<bool>(trap.routine));
  return true;
}

void KeyTraps::dispatch() {
  if (running_) return;  // a routine never starts inside itself
  for (int i = 0; i < kCount;) {
    Trap& trap = traps_[i];
    uint8_t count = trap.pending.load();
    if (trap.state.load() != TrapState::On || !trap.has_routine.load() || count == 0) {
      ++i;
      continue;
    }
    // A failed exchange means a press changed the count meanwhile; the loop then reads the same
    // trap afresh.
    if (!trap.pending.compare_exchange_strong(count, static_cast<uint8_t>(count - 1))) continue;
    running_ = true;
    // Resets the flag even when ProgramEnd leaves the routine; until then, steps inside the
    // routine dispatch nothing.
    struct ClearRunning {
      bool& flag;
      ~ClearRunning() { flag = false; }
    } clear{running_};
    trap.routine();
    i = 0;  // a press made meanwhile, on any trap, runs next
  }
}

// ---- Steps ----

Steps::Steps(Host& host) : host_(host) { traps_.pending_work = &pending_work_; }

void Steps::statement_event_check(int n) {
  // Cleared before the work is looked at, so a request arriving during this boundary raises it
  // again and a later step returns here.
  pending_work_.store(false);
  if (boundary_hook) boundary_hook();
  while (pause_request_.load() || ending_.load()) {
    if (ending_.load()) park_program_thread();
    host_.sleep_ms(10);
    if (boundary_hook) boundary_hook();
  }
  if (pending_error_ != 0) {
    report_runtime_error(n);
    return;
  }
  traps_.dispatch();
}

void Steps::raise_runtime_error(int error) {
  if (pending_error_ != 0) return;  // the first error of a step is the one reported
  // 0 stands for no error, so a number of 0 or below is recorded as 5: raising -3 reports 5.
  pending_error_ = error <= 0 ? 5 : error;
  mark_pending_work();
}

std::string Steps::error_message(int error) {
  for (const ErrorText& e : kErrorTexts)
    if (e.number == error) return e.message;
  return "Unprintable error";
}

std::string Steps::report_title(int error) { return "Unhandled Error #" + std::to_string(error); }

std::string Steps::report_text(int error, int step) {
  return "Line: " + std::to_string(step) + " (in main module)\n" + error_message(error) + "\nContinue?";
}

void Steps::report_runtime_error(int step) {
  const int error = pending_error_;
  const MessageAnswer answer = host_.message_box(report_title(error), report_text(error, step), MessageButtons::YesNo);
  if (answer == MessageAnswer::No) {
    // The request must come first, since parking throws; the housekeeping tick needs both to
    // finish the program.
    request_end();
    park_program_thread();
  }
  pending_error_ = 0;  // Yes, or a box that could not be shown
}

void Steps::critical_error(int which) {
  host_.message_box("Critical Error #" + std::to_string(which), "Out of memory", MessageButtons::Ok);
  game_stopped_.store(true);
  remove_unfinished_rewrite();  // the process ends here, without the platform's own end
  host_.exit_process(0);
  throw ProgramEnd{};
}

void Steps::request_end() { end_request_.store(true); }

void Steps::set_pause_request(bool on) {
  pause_request_.store(on);
  if (on) mark_pending_work();
}

void Steps::begin_ending() {
  // Stored before the flag, so the step that sees the flag finds the ending set and parks.
  ending_.store(true);
  mark_pending_work();
}

void Steps::park_program_thread() {
  // Recorded before the throw, since nothing after it runs and the housekeeping tick waits for
  // this.
  game_stopped_.store(true);
  throw ProgramEnd{};
}

}  // namespace dovrin
