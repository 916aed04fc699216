// headless_game.h -- shared helpers of the game tests: a headless game in a fresh folder, page
// hashes, a PNG dump of the page, a probe that runs at every step boundary, and an end at any of them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "game/game.h"
#include "platform/host_headless/headless_host.h"
#include "platform/input.h"
#include "platform/page.h"
#include "support/file_bytes.h"
#include "support/temp_current_dir.h"

namespace dovrin::testing {

inline constexpr size_t kPageBytes = size_t{kPageWidth} * kPageHeight;

// 64-bit FNV-1a.
inline uint64_t fnv1a64(const uint8_t* data, size_t size) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < size; ++i) {
    h ^= data[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

inline uint64_t page_hash(Platform& p) { return fnv1a64(p.page().pixels(), kPageBytes); }

// ---- PNG of palette indices: stored deflate blocks, checksums by hand ----

inline uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

inline uint32_t adler32(const uint8_t* data, size_t size) {
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < size; ++i) {
    a = (a + data[i]) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

namespace detail {
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
inline void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  put32(out, static_cast<uint32_t>(body.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  put32(out, crc32(typed.data(), typed.size()));
}
}  // namespace detail

// The PNG bytes of a width x height picture of indices into the 16-colour palette.
inline std::vector<uint8_t> png_of_indices(const uint8_t* indices, int width, int height) {
  using detail::chunk;
  using detail::put32;
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit palette indices
  chunk(out, "IHDR", header);
  std::vector<uint8_t> palette;
  for (uint32_t argb : kPalette) palette.insert(palette.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)});
  chunk(out, "PLTE", palette);

  std::vector<uint8_t> raw;  // each row: filter byte 0, then the indices
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) raw.push_back(indices[size_t(y) * width + x] & 15);
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size() || at == 0;) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
    at += n;
    if (last) break;
  }
  put32(z, adler32(raw.data(), raw.size()));
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

// Where dumps go: beside the test executable.
inline std::filesystem::path test_binary_dir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
}

// Writes the page as <suite>.<test>[.tag].png beside the test executable; returns the path.
inline std::string dump_page_png(Platform& p, const std::string& tag = "") {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "page";
  for (char& c : name)
    if (c == '/') c = '_';
  if (!tag.empty()) name += "." + tag;
  const auto path = test_binary_dir() / (name + ".png");
  const auto bytes = png_of_indices(p.page().pixels(), kPageWidth, kPageHeight);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

// Compares the page with a golden hash; on a difference dumps it and names the file.
inline ::testing::AssertionResult page_matches(Platform& p, uint64_t golden, const std::string& tag = "") {
  const uint64_t actual = page_hash(p);
  if (actual == golden) return ::testing::AssertionSuccess();
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(actual));
  return ::testing::AssertionFailure() << "page hash " << text << " differs from the golden value; page written to "
                                       << dump_page_png(p, tag);
}

// ---- Runs `on_boundary` at every step boundary (and every delay slice) from now on ----
// It keeps the pending-work mark set, so each step() reaches the boundary.
class BoundaryProbe {
 public:
  BoundaryProbe(Platform& p, std::function<void()> on_boundary) : p_(p), on_boundary_(std::move(on_boundary)) {
    previous_ = p_.steps().boundary_hook;
    p_.steps().boundary_hook = [this] {
      if (previous_) previous_();
      on_boundary_();
      p_.steps().mark_pending_work();
    };
    p_.steps().mark_pending_work();
  }
  ~BoundaryProbe() { p_.steps().boundary_hook = previous_; }
  BoundaryProbe(const BoundaryProbe&) = delete;
  BoundaryProbe& operator=(const BoundaryProbe&) = delete;

 private:
  Platform& p_;
  std::function<void()> on_boundary_;
  std::function<void()> previous_;
};

// Counts the drains of the mouse queue: before every boundary one event is queued, and a boundary
// that finds the queue empty follows a step that drained it.
class DrainCounter {
 public:
  explicit DrainCounter(Platform& p)
      : probe_(p, [this, &p] {
          if (queued_ && p.input().mouse_events_waiting() == 0) ++drains;
          p.mouse_move(1, 1);
          queued_ = true;
        }) {}
  int drains = 0;

 private:
  bool queued_ = false;
  BoundaryProbe probe_;
};

// The error and the step of a report ("Unhandled Error #62", "Line: 242 ...").
inline int report_error(const HeadlessHost::Report& r) { return std::atoi(r.title.c_str() + r.title.find('#') + 1); }
inline int report_step(const HeadlessHost::Report& r) { return std::atoi(r.text.c_str() + r.text.find(' ') + 1); }

// A game on the headless host, attached so that its virtual clock runs the housekeeping: in a fresh
// current folder of its own, or (kHere) in the current one, as a later start that finds what an
// earlier one left.
struct HeadlessGame {
  enum Folder { kFresh, kHere };

  explicit HeadlessGame(Folder folder = kFresh)
      : dir(folder == kFresh ? std::make_unique<TempCurrentDir>() : nullptr) {
    host.attach(p);
  }

  std::unique_ptr<TempCurrentDir> dir;  // entered before the game is made
  HeadlessHost host;
  Platform p{host};
  Game g{p};

  // Runs `body` as the game's thread; returns the exit status (-1 when the program did not end).
  int run(const std::function<void()>& body) { return run_headless(host, p, body); }
  uint8_t pixel(int x, int y) { return p.page().pixels()[size_t(y) * kPageWidth + x]; }
  // (error, step) of every report so far.
  std::vector<std::pair<int, int>> reported() const {
    std::vector<std::pair<int, int>> out;
    for (const HeadlessHost::Report& r : host.reports) out.emplace_back(report_error(r), report_step(r));
    return out;
  }
  // The table a first start makes: every name "-", every score 0.
  void default_table() {
    for (int r = 1; r <= 15; ++r) {
      g.high_scores.names[r] = "-";
      g.high_scores.scores[r] = 0;
    }
  }
};

// A test with one headless game, its parts under short names.
class HeadlessGameTest : public ::testing::Test {
 protected:
  HeadlessGame game;
  HeadlessHost& host = game.host;
  Platform& p = game.p;
  Game& g = game.g;
};

// Runs `routine` as the game's thread and closes the window at the boundary after the `stop_at`-th
// step (from 0), as a player could at any moment. The exit status.
inline int end_request_at(HeadlessGame& t, int stop_at, const std::function<void()>& routine) {
  int boundary = 0;
  BoundaryProbe probe(t.p, [&] {
    if (boundary++ != stop_at) return;
    t.p.window_closed();
    t.host.advance_us(17'000);  // the housekeeping tick sees the request and begins ending
  });
  return t.run(routine);
}

// Whether the text cells from (row, col) on show `text` in `fg` on `bg`, as a page of its own draws it.
inline bool cells_show(HeadlessGame& t, int row, int col, const std::string& text, int fg, int bg) {
  HeadlessHost host;
  Platform ref{host};
  ref.set_screen_mode();
  ref.set_text_colors(fg, bg);
  ref.draw_text_at_pixel(0, 0, text);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8 * static_cast<int>(text.size()); ++x)
      if (t.pixel(8 * (col - 1) + x, 16 * (row - 1) + y) != ref.page().pixels()[y * kPageWidth + x]) return false;
  return true;
}

}  // namespace dovrin::testing
