// A high-score file that gives or takes nothing (a FIFO), or never ends, never holds up the end of the
// program: the game's thread in its read or write stops once the window is closed. Real threads, for TSan too.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "game/game.h"
#include "platform/host_headless/real_clock_host.h"
#include "platform/platform.h"
#include "platform/process_start.h"
#include "support/temp_current_dir.h"

namespace dovrin {
namespace {

class WaitHost : public RealClockHost {
 public:
  MessageAnswer message_box(std::string_view, std::string_view, MessageButtons) override {
    reports.fetch_add(1);
    return MessageAnswer::Yes;
  }
  void exit_process(int status) override { exit_status.store(status); }

  std::atomic<int> reports{0}, exit_status{-1};
};

// Runs `routine` as the game's thread, with a housekeeping thread on the real clock. Once the game
// has passed `boundaries` step boundaries (its next step is the one that reads or writes), the window
// is closed. True when the process then ended within `deadline`; otherwise `give_up` lets the stuck
// thread go, so that the test can end.
bool ends_once_closed(const std::function<void(Game&)>& routine, int boundaries, std::chrono::milliseconds deadline,
                      const std::function<void()>& give_up) {
  WaitHost host;
  Platform p(host);
  std::atomic<bool> gave_up{false}, reading{false};
  std::thread housekeeping([&] {
    while (host.exit_status.load() < 0 && !gave_up.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
      p.housekeeping_tick();
    }
  });
  std::thread game([&] {
    try {
      Game g(p);
      std::function<void()> presenter_hook = p.steps().boundary_hook;
      int passed = 0;
      p.steps().boundary_hook = [&] {
        if (presenter_hook) presenter_hook();
        if (++passed == boundaries) reading.store(true);
        p.steps().mark_pending_work();  // look at every boundary
      };
      p.steps().mark_pending_work();
      routine(g);
      p.steps().park_program_thread();
    } catch (const ProgramEnd&) {
    }
  });
  while (!reading.load() && host.exit_status.load() < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  p.window_closed();
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (host.exit_status.load() < 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const bool ended = host.exit_status.load() == 0;
  if (!ended) {
    give_up();
    gave_up.store(true);
  }
  game.join();
  housekeeping.join();
  EXPECT_EQ(host.reports.load(), 0) << "the end comes before any report";
  EXPECT_TRUE(p.steps().game_stopped());
  return ended;
}

// "Morvale.top" is a FIFO whose other end the test holds open for reading and writing, so that it
// never lacks a writer (a read waits) nor a reader (a write waits once the pipe is full).
struct FifoTable : ::testing::Test {
  testing::TempCurrentDir dir;
  int other_end = -1;

  void SetUp() override {
    ignore_write_signals();  // as the program: a write stuck when the test gives up fails, nothing more
    ASSERT_EQ(::mkfifo("Morvale.top", 0600), 0);
    other_end = ::open("Morvale.top", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(other_end, 0);
  }
  void TearDown() override {
    if (other_end >= 0) ::close(other_end);
  }

  // The end within a generous deadline; a thread stuck in the FIFO is let go by closing its other end.
  bool ends_while_waiting(const std::function<void(Game&)>& routine, int boundaries) {
    return ends_once_closed(routine, boundaries, std::chrono::seconds(20), [this] {
      ::close(other_end);
      other_end = -1;
    });
  }
};

TEST_F(FifoTable, ReadThatWaitsGivesWayToTheEnd) {
  ASSERT_EQ(::write(other_end, "Name", 4), 4);  // a field that never ends
  // Boundaries after steps 5 (exists) and 6 (open, which reads what there is); step 8 then waits.
  EXPECT_TRUE(ends_while_waiting([](Game& g) { g.load_high_scores(); }, 2));
}

TEST_F(FifoTable, WriteThatWaitsGivesWayToTheEnd) {
  ::fcntl(other_end, F_SETPIPE_SZ, 4096);
  const std::string block(512, 'x');
  while (::write(other_end, block.data(), block.size()) > 0) {
  }
  while (::write(other_end, "x", 1) > 0) {  // to the last byte, so that not even a short line fits
  }
  // The boundary after step 211 (the open); the write of step 213 then waits for room.
  EXPECT_TRUE(ends_while_waiting([](Game& g) { g.save_high_scores(); }, 1));
}


// A table that never ends, a link to a device that always has bytes: its first field grows for as
// long as it is read, and closing the window must end that read within a second. In a child process,
// which ends itself when the read goes on: nothing else could stop that thread.
TEST(EndlessTable, ClosingTheWindowEndsTheFieldBeingRead) {
  testing::TempCurrentDir dir;
  ASSERT_EQ(::symlink("/dev/zero", "Morvale.top"), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Boundaries after steps 5 (exists) and 6 (open); step 8 then reads the first field.
    const bool ended = ends_once_closed([](Game& g) { g.load_high_scores(); }, 2, std::chrono::seconds(1),
                                        [] { ::_exit(3); });
    ::_exit(ended && !::testing::Test::HasFailure() ? 0 : 4);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the read went on for a second after the window closed; 4: it ended, not cleanly";
}

}  // namespace
}  // namespace dovrin
