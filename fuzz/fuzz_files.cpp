// fuzz_files.cpp -- arbitrary bytes into both field readers and into a whole high-score load and rewrite.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/game.h"
#include "platform/files.h"
#include "platform/host_headless/headless_host.h"
#include "platform/platform.h"

namespace {

std::filesystem::path work_dir;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Reads fields until the end, choosing the reader by the bits of the first byte; every field must
// consume something, and every value must be one a single-precision variable may get.
void read_fields(const std::string& bytes) {
  dovrin::ByteStream in = dovrin::ByteStream::of(bytes);
  const unsigned pattern = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
  for (size_t i = 0; i <= bytes.size(); ++i) {
    int error = 0;
    if ((pattern >> (i % 8)) & 1) {
      std::string field = "old";
      error = dovrin::read_string_field(in, field);
      check(error == 0 || (error == 62 && field.empty()));
      check(field.find('\x1a') == std::string::npos);
    } else {
      const float value = dovrin::read_number_field(in, error);
      check(error == 0 || error == 6 || error == 62);
      check(!std::isnan(value) && value != std::numeric_limits<float>::infinity());
      check(value != 0 || !std::signbit(value));
      check(error == 0 || value == 0);
    }
    if (error == 62) return;
  }
  check(in.at_end());
}

// Loads the bytes as the high-score file, rewrites it and loads it again: the names must survive.
void load_and_rewrite(const std::string& bytes) {
  std::ofstream("Morvale.top", std::ios::binary | std::ios::trunc) << bytes;
  dovrin::HeadlessHost host;
  dovrin::Platform p{host};
  host.attach(p);
  dovrin::Game first{p};
  first.load_high_scores();
  first.save_high_scores();
  dovrin::HeadlessHost host2;
  dovrin::Platform p2{host2};
  host2.attach(p2);
  dovrin::Game second{p2};
  second.load_high_scores();
  check(host2.reports.empty());
  for (int r = 1; r <= 15; ++r) check(second.high_scores.names[r] == first.high_scores.names[r]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A folder of its own, in memory where there is one: every rewrite syncs the disk.
  std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string name = base + "/dovrin-fuzz-XXXXXX";
  if (!::mkdtemp(name.data())) std::abort();
  work_dir = name;
  std::filesystem::current_path(work_dir);
  std::atexit([] { std::filesystem::remove_all(work_dir); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  read_fields(bytes);
  load_and_rewrite(bytes);
  return 0;
}
