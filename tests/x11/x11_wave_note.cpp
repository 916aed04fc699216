// x11_wave_note.cpp -- test helper: finds the game-over note in the WAV file the sound output wrote
// and prints what it found, one "name value" per line, for the test to compare.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The top byte is widened to unsigned before the shift, because 0x80 or more shifted by 24 would
// not fit a signed int.
uint32_t u32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t u16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0) return 2;
  int channels = 0, bits = 0, rate = 0;
  bool is_float = false;
  std::vector<double> left, right;
  // Chunks begin at byte 12, after "RIFF", the file size and the form type; each has a 4-byte id
  // and a 4-byte size.
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = u32(&b[at + 4]);
    const unsigned char* body = &b[at + 8];
    if (std::memcmp(&b[at], "fmt ", 4) == 0) {
      uint16_t tag = u16(body);
      channels = u16(body + 2);
      rate = static_cast<int>(u32(body + 4));
      bits = u16(body + 14);
      if (tag == 0xFFFE && size >= 40) tag = u16(body + 24);  // the extensible format's sub-format
      is_float = tag == 3;
    } else if (std::memcmp(&b[at], "data", 4) == 0 && channels == 2) {
      const size_t frame_bytes = static_cast<size_t>(bits / 8) * 2;
      // A declared size larger than the file is cut to the bytes present, and the division drops a
      // partial last frame: 10 bytes of 16-bit stereo give 2 frames.
      const size_t n = std::min<size_t>(size, b.size() - at - 8) / frame_bytes;
      for (size_t i = 0; i < n; ++i) {
        const unsigned char* f = body + i * frame_bytes;
        for (int c = 0; c < 2; ++c) {
          // Any other sample format leaves 0 here, so it reads as silence.
          double v = 0;
          if (is_float && bits == 32) {
            float x;
            std::memcpy(&x, f + c * 4, 4);
            // Scaled to 16-bit units so both formats print alike: 0.5 becomes 16384.
            v = x * 32768.0;
          } else if (bits == 16) {
            // The cast restores the sign: 0xFFFF becomes -1.
            v = static_cast<int16_t>(u16(f + c * 2));
          }
          (c == 0 ? left : right).push_back(v);
        }
      }
    }
    // Chunk bodies are padded to an even length, so a size of 5 advances 14 bytes.
    at += 8 + size + (size & 1);
  }
  std::printf("rate %d\nchannels %d\nbits %d\nfloat %d\n", rate, channels, bits, is_float ? 1 : 0);
  size_t first = 0;
  while (first < left.size() && left[first] == 0) ++first;
  if (first == left.size()) {
    std::printf("note none\n");
    return 0;
  }
  // Scans to the end, since zero crossings inside the note must not end it.
  size_t last = first;
  for (size_t i = first; i < left.size(); ++i)
    if (left[i] != 0) last = i;
  bool same = true;
  for (size_t i = 0; i < left.size(); ++i) same = same && left[i] == right[i];
  // With first 10 and last 14 this prints 6.
  std::printf("sounding_frames %zu\nchannels_equal %d\n", last - first + 2, same ? 1 : 0);  // + the leading 0
  std::printf("first_samples %.0f %.0f %.0f\nlast_sample %.0f\n", left[first], left[first + 1], left[first + 2],
              left[last]);
  double high = 0, low = 0;
  for (size_t i = first; i <= last; ++i) {
    high = std::max(high, left[i]);
    low = std::min(low, left[i]);
  }
  std::printf("extremes %.0f %.0f\n", high, low);
  return 0;
}
