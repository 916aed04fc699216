// main.cpp -- the program's entry: sound, the program's folder, the game's thread, housekeeping, window.
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <thread>

#include "game/game.h"
#include "platform/host_x11/x11_fatal.h"
#include "platform/host_x11/x11_host.h"
#include "platform/host_x11/x11_stderr.h"
#include "platform/platform.h"
#include "platform/process_start.h"
#include "platform/timing.h"

namespace {

using dovrin::Platform;
using dovrin::ProgramEnd;

// The game's files are named relative to the folder that holds the program (or the current one,
// when that folder cannot be entered).
void enter_program_folder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return;
  path[n] = '\0';
  char* const slash = std::strrchr(path, '/');
  if (!slash) return;
  slash[slash == path ? 1 : 0] = '\0';  // the root folder keeps its slash
  std::error_code not_entered;
  std::filesystem::current_path(path, not_entered);
}

[[noreturn]] void wait_for_the_end() {
  for (;;) pause();
}

void run_game(Platform& p) {
  try {
    try {
      dovrin::Game(p).run();
      p.steps().park_program_thread();  // a routine that returns has stopped as well
    } catch (const std::bad_alloc&) {
      p.steps().critical_error(1);
    }
  } catch (const ProgramEnd&) {
  } catch (const std::bad_alloc&) {
    p.steps().critical_error(1);  // the box itself could not be had; the process ends there
  }
  wait_for_the_end();
}

[[noreturn]] void run_housekeeping(dovrin::X11Host& host, Platform& p) {
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    p.housekeeping_tick();  // ends the process once the game's thread has stopped
    host.audio_upkeep();
  }
}

// Why the start ends before the game runs, for a player who sees only the terminal.
const char* audio_failure(int status) {
  return status == 111 ? "no sound output could be opened (the game needs one)"
                       : "the sound output could not make a sound context";
}

}  // namespace

int main(int argc, char** argv) {
  dovrin::hold_standard_fds();
  dovrin::ignore_write_signals();
  // Before any thread: a report box at start-up can meet a lost display before the window is made.
  dovrin::install_display_failure_handlers();
  // Never destroyed: the process ends by _exit while threads still use them, and no library's
  // exit() may run their destructors under those threads.
  auto* host = new dovrin::X11Host;
  if (const int status = host->open_audio(); status != 0) {
    dovrin::write_stderr_line(audio_failure(status));
    _exit(status);
  }
  enter_program_folder();
  auto* p = new Platform(*host);
  host->attach(*p);
  p->timing().set_reference();
  std::thread(run_game, std::ref(*p)).detach();
  std::thread(run_housekeeping, std::ref(*host), std::ref(*p)).detach();
  host->run_window(argc, argv);
  wait_for_the_end();  // the window is gone; the housekeeping ends the process
}
