// e2e_replay.cpp -- test helper: plays a script against the real game routine on the headless host,
// from the seed a start at 12:00:00 gives, and writes what the window must show at each checkpoint.
//
//   e2e_replay [--top FILE] [--screen WxH] [--late MS] OUTDIR COMMAND...
//
// --top starts from a copy of that high-score file; --late lets MS pass between the time reference
// and the game's first step (a slow start reads the next 1/18.2 s of the time of day, another seed).
//
// Every command first waits until the game is quiet (page unchanged for a virtual second, no event
// or key waiting), so the script sees the same phases as a player who waits for each picture:
//   shot NAME       write OUTDIR/NAME.png of the last presented frame; prints "wait NAME"
//   click X Y       a left click at page pixel (X, Y); prints "click WX WY" in window pixels
//   select line     click the first ball of the first side-neighbour swap that forms a line
//   select noline   the same for the first swap that forms none; prints "plan KIND C R C2 R2"
//   second          click the other ball of the planned swap
//   type TEXT       type the characters; prints "type TEXT"
//   key NAME        return, escape or f1; prints "key NAME" and, for f1, "size WxH MODE" to expect
// (a "size" line also comes before the first command: the display mode the start-up chose).
//   board           print the board as "# row R: colours"
// At the end: "exit STATUS", and OUTDIR/Morvale.top as the game left it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/timing.h"
#include "support/board_moves.h"
#include "support/headless_game.h"

namespace dovrin {
namespace {

using testing::HeadlessGame;

constexpr int64_t kPollMs = 20;
constexpr int64_t kQuietMs = 1000;
constexpr int64_t kKeyGapMs = 30;

// Thrown from the script when it cannot go on; ends the run with a message.
struct ScriptError {
  std::string what;
};

class Replay {
 public:
  Replay(HeadlessGame& game, std::filesystem::path out, std::vector<std::string> commands)
      : game_(game), out_(std::move(out)), commands_(std::move(commands)) {}

  void start() { schedule(kPollMs); }
  bool finished() const { return next_ >= commands_.size(); }

 private:
  void schedule(int64_t after_ms) {
    game_.host.at(game_.host.now_ms() + after_ms, [this](Platform&) { poll(); });
  }

  void poll() {
    Platform& p = game_.p;
    const uint64_t hash = testing::page_hash(p);
    const int64_t now = game_.host.now_ms();
    if (hash != last_hash_ || p.input().mouse_events_waiting() != 0 || p.input().keys_waiting() != 0 ||
        game_.host.frame_count == 0) {
      last_hash_ = hash;
      last_change_ms_ = now;
    }
    if (now - last_change_ms_ >= kQuietMs && size_pending_) print_size();
    if (now - last_change_ms_ >= kQuietMs && !started_) {
      started_ = true;
      print_size();
    }
    if (now - last_change_ms_ >= kQuietMs && !finished()) {
      run_command();
      last_change_ms_ = game_.host.now_ms();
    }
    if (!finished() || now - last_change_ms_ < kQuietMs) schedule(kPollMs);
  }

  const std::string& arg() {
    if (next_ >= commands_.size()) throw ScriptError{"a command lacks its argument"};
    return commands_[next_++];
  }

  void run_command() {
    const std::string command = arg();
    if (command == "shot") {
      shot(arg());
    } else if (command == "click") {
      const int x = std::stoi(arg());
      const int y = std::stoi(arg());
      click(x, y);
    } else if (command == "select") {
      plan(arg());
      click_cell(first_);
    } else if (command == "second") {
      click_cell(second_);
    } else if (command == "type") {
      const std::string text = arg();
      for (size_t i = 0; i < text.size(); ++i)
        game_.host.type(game_.host.now_ms() + kKeyGapMs * static_cast<int64_t>(i), static_cast<uint8_t>(text[i]));
      std::printf("type %s\n", text.c_str());
    } else if (command == "key") {
      key(arg());
    } else if (command == "board") {
      print_board();
    } else {
      throw ScriptError{"unknown command " + command};
    }
  }

  void shot(const std::string& name) {
    const HeadlessHost& host = game_.host;
    std::vector<uint8_t> indices(host.last_frame.size());
    for (size_t i = 0; i < indices.size(); ++i) {
      const uint32_t rgb = host.last_frame[i] & 0xFFFFFF;
      int k = 0;
      while (k < 16 && (kPalette[k] & 0xFFFFFF) != rgb) ++k;
      if (k == 16) throw ScriptError{"the frame holds a colour outside the palette"};
      indices[i] = static_cast<uint8_t>(k);
    }
    const auto png = testing::png_of_indices(indices.data(), host.frame_width, host.frame_height);
    std::ofstream(out_ / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::printf("wait %s %016llx\n", name.c_str(),
                static_cast<unsigned long long>(testing::fnv1a64(indices.data(), indices.size())));
    std::printf("# score %d, page %016llx\n", whole(game_.g.score),
                static_cast<unsigned long long>(testing::page_hash(game_.p)));
  }

  // Page pixel to window pixel, at the centre of the window pixels that show it.
  std::pair<int, int> to_window(int x, int y) {
    const PictureGeometry g = game_.host.picture_geometry();
    return {static_cast<int>(g.left + (x + 0.5) * g.sx), static_cast<int>(g.top + (y + 0.5) * g.sy)};
  }

  void click(int x, int y) {
    const auto [wx, wy] = to_window(x, y);
    const int64_t now = game_.host.now_ms();
    game_.host.at(now, [wx, wy](Platform& p) { p.mouse_move(wx, wy); });
    game_.host.click(now + 10, wx, wy);
    std::printf("click %d %d\n", wx, wy);
  }

  void click_cell(const Cell& cell) { click(40 * whole(cell.col) + 140, 40 * whole(cell.row) + 60); }

  void plan(const std::string& kind) {
    if (kind != "line" && kind != "noline") throw ScriptError{"select line or noline, not " + kind};
    if (const auto swap = testing::find_swap(game_.g.board, kind == "line")) {
      first_ = swap->first;
      second_ = swap->second;
      std::printf("plan %s %d %d %d %d\n", kind.c_str(), whole(first_.col), whole(first_.row),
                  whole(second_.col), whole(second_.row));
      return;
    }
    throw ScriptError{"no swap of that kind on this board"};
  }

  void key(const std::string& name) {
    const int64_t now = game_.host.now_ms();
    if (name == "return") {
      game_.host.type(now, 13);
    } else if (name == "escape") {
      game_.host.type(now, 27);
    } else if (name == "f1") {
      game_.host.press(now, KeyEvent{Key::F1, 0});
    } else {
      throw ScriptError{"unknown key " + name};
    }
    std::printf("key %s\n", name.c_str());
    // The display request is applied at a housekeeping tick after the trap has run: by the next
    // command, which waits a quiet second.
    if (name == "f1") size_pending_ = true;
  }

  void print_size() {
    const HeadlessHost& host = game_.host;
    const bool windowed = host.display_state == DisplayState::Windowed;
    const char* mode = windowed ? "windowed" : host.display_state == DisplayState::FullScreenSquare ? "square" : "stretched";
    std::printf("size %dx%d %s\n", windowed ? kPageWidth : host.screen_width,
                windowed ? kPageHeight : host.screen_height, mode);
    size_pending_ = false;
  }

  void print_board() {
    for (int r = 1; r <= 8; ++r) {
      std::printf("# row %d:", r);
      for (int c = 1; c <= 8; ++c) std::printf(" %2d", whole(game_.g.board[c][r]));
      std::printf("\n");
    }
  }

  HeadlessGame& game_;
  std::filesystem::path out_;
  std::vector<std::string> commands_;
  size_t next_ = 0;
  uint64_t last_hash_ = 0;
  int64_t last_change_ms_ = 0;
  Cell first_, second_;
  bool size_pending_ = false;
  bool started_ = false;
};

int run(int argc, char** argv) {
  std::string top;
  int screen_w = 1280, screen_h = 720, late_ms = 0;
  int at = 1;
  for (; at + 1 < argc && argv[at][0] == '-'; at += 2) {
    const std::string option = argv[at];
    if (option == "--top") {
      top = std::filesystem::absolute(argv[at + 1]).string();
    } else if (option == "--screen" && std::sscanf(argv[at + 1], "%dx%d", &screen_w, &screen_h) == 2) {
    } else if (option == "--late" && std::sscanf(argv[at + 1], "%d", &late_ms) == 1) {
    } else {
      std::fprintf(stderr, "unknown option %s\n", argv[at]);
      return 2;
    }
  }
  if (at >= argc) {
    std::fprintf(stderr, "usage: e2e_replay [--top FILE] [--screen WxH] [--late MS] OUTDIR COMMAND...\n");
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[at]);
  std::filesystem::create_directories(out);

  HeadlessGame game;  // a fresh current folder of its own
  if (!top.empty()) std::filesystem::copy_file(top, "Morvale.top");
  game.host.screen_width = screen_w;
  game.host.screen_height = screen_h;
  // The real program started at 11:59:59 takes its reference at the start of the next second.
  game.host.start_seconds_of_day = 43'199;
  game.p.timing().set_reference();
  game.host.advance_us(int64_t{late_ms} * 1000);

  Replay replay(game, out, std::vector<std::string>(argv + at + 1, argv + argc));
  replay.start();
  int status = -1;
  try {
    status = game.run([&] { game.g.run(); });
  } catch (const ScriptError& e) {
    std::fprintf(stderr, "e2e_replay: %s\n", e.what.c_str());
    return 1;
  } catch (const HeadlessTimeout&) {
    std::fprintf(stderr, "e2e_replay: the game did not end (the script must end with key escape)\n");
    return 1;
  }
  std::printf("exit %d\n", status);
  if (!replay.finished()) {
    std::fprintf(stderr, "e2e_replay: the game ended before the script did\n");
    return 1;
  }
  std::error_code ec;
  std::filesystem::copy_file("Morvale.top", out / "Morvale.top", std::filesystem::copy_options::overwrite_existing, ec);
  for (const auto& report : game.host.reports) std::printf("report %s\n", report.title.c_str());
  return 0;
}

}  // namespace
}  // namespace dovrin

int main(int argc, char** argv) { return dovrin::run(argc, argv); }
