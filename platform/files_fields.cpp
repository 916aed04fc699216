// files_fields.cpp -- the byte stream and the text and number field readers over it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "platform/files.h"

namespace dovrin {

namespace {

constexpr int kEof = 26;  // the old end-of-file mark: nothing after it is ever read
constexpr size_t kBlock = 4096;
constexpr int kMaxSignificantDigits = 256;
constexpr int kKeptDigits = 17;
constexpr int kMaxExponentDigits = 18;
constexpr double kSingleLimit = 3.402823466E+38;

bool is_line_end(int c) { return c == '\r' || c == '\n'; }

// Consumes one line end: CR LF and LF CR count as one.
void consume_line_end(ByteStream& in) {
  const int first = in.peek();
  in.next();
  const int second = in.peek();
  if ((first == '\r' && second == '\n') || (first == '\n' && second == '\r')) in.next();
}

int read_error(const ByteStream& in) { return file_error_for_errno(in.failure(), FileCall::ReadWrite); }

int digit_value(int c, int radix) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < radix ? v : -1;
}

// What the number syntax read, before it becomes a value.
struct NumberText {
  bool overflow = false;
  bool radix_form = false;
  uint64_t bits = 0;         // the &H, &O, &B forms
  bool negative = false;
  std::string kept;          // the first 17 significant digits
  int64_t significant = 0;   // all significant digits
  int64_t point_shift = 0;   // decimal exponent of the digit after the last kept one, before the exponent
  int64_t exponent = 0;
};

// "&H", "&O", "&B" and their digits; the '&' is already consumed.
void read_radix(ByteStream& in, NumberText& t) {
  int radix = 0;
  switch (in.peek()) {
    case 'H': case 'h': radix = 16; break;
    case 'O': case 'o': radix = 8; break;
    case 'B': case 'b': radix = 2; break;
    default: return;  // "&" and anything else: 0
  }
  in.next();
  t.radix_form = true;
  const int bits_per_digit = radix == 16 ? 4 : radix == 8 ? 3 : 1;
  const int max_digits = radix == 16 ? 16 : radix == 8 ? 22 : 64;
  int count = 0, first = 0;
  for (int d; (d = digit_value(in.peek(), radix)) >= 0; in.next()) {
    if (count == 0) first = d;
    ++count;
    if (count > max_digits || (radix == 8 && count == max_digits && first > 1)) t.overflow = true;
    if (!t.overflow) t.bits = (t.bits << bits_per_digit) | static_cast<uint64_t>(d);
  }
}

// Sign, digits, point, digits, exponent letter, sign, digits.
void read_decimal(ByteStream& in, NumberText& t) {
  int c = in.peek();
  if (c == '+' || c == '-') {
    t.negative = c == '-';
    in.next();
  }
  int64_t whole_digits = 0, fraction_zeros = 0;
  bool after_point = false;
  for (c = in.peek();; in.next(), c = in.peek()) {
    if (c == '.' && !after_point) {
      after_point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    if (t.significant == 0 && c == '0') {
      if (after_point) ++fraction_zeros;
      continue;  // leading zeros do not count
    }
    if (t.significant < kKeptDigits) t.kept += static_cast<char>(c);
    ++t.significant;
    if (!after_point) ++whole_digits;
  }
  if (t.significant > kMaxSignificantDigits) t.overflow = true;
  t.point_shift = whole_digits - fraction_zeros - static_cast<int64_t>(t.kept.size());
  if (c != 'E' && c != 'e' && c != 'D' && c != 'd') return;
  in.next();
  bool exponent_negative = false;
  c = in.peek();
  if (c == '+' || c == '-') {
    exponent_negative = c == '-';
    in.next();
  }
  int exponent_digits = 0;
  for (c = in.peek(); c >= '0' && c <= '9'; in.next(), c = in.peek()) {
    if (exponent_digits == 0 && c == '0') continue;
    if (++exponent_digits > kMaxExponentDigits) t.overflow = true;
    if (!t.overflow) t.exponent = t.exponent * 10 + (c - '0');
  }
  if (exponent_negative) t.exponent = -t.exponent;
}

// The rest of a number field, from the byte that ended the number.
void skip_number_rest(ByteStream& in) {
  for (int c = in.peek(); c != ByteStream::kEnd; c = in.peek()) {
    if (c == ',') {
      in.next();
      return;
    }
    if (is_line_end(c)) {
      consume_line_end(in);
      return;
    }
    if (c == ' ') {
      while (in.peek() == ' ') in.next();
      c = in.peek();
      if (c == ',') in.next();
      else if (is_line_end(c)) consume_line_end(in);
      return;  // any other byte begins the next field
    }
    in.next();
  }
}

float number_value(const NumberText& t, int& error) {
  if (t.overflow) {
    error = 6;
    return 0;
  }
  double value = 0;
  if (t.radix_form) {
    value = static_cast<double>(static_cast<int64_t>(t.bits));
  } else {
    if (t.significant == 0) return 0;
    // The magnitude only matters up to where the double overflows or underflows anyway.
    int64_t e10 = t.point_shift + t.exponent;
    if (e10 > 100000) e10 = 100000;
    if (e10 < -100000) e10 = -100000;
    const std::string text = t.kept + "e" + std::to_string(e10);
    value = std::strtod(text.c_str(), nullptr);
    if (t.negative) value = -value;
  }
  if (value > kSingleLimit) {
    error = 6;
    return 0;
  }
  if (value < -kSingleLimit) return -std::numeric_limits<float>::infinity();
  const float single = static_cast<float>(value);
  return single == 0 ? 0.0f : single;  // never minus zero
}

}  // namespace

// ---- ByteStream ----

ByteStream::ByteStream(Refill refill) : refill_(std::move(refill)), buffer_(kBlock) {}

ByteStream ByteStream::of(std::string bytes) {
  return ByteStream([bytes = std::move(bytes), at = size_t{0}](unsigned char* buffer, size_t size) mutable -> long {
    const size_t n = std::min(size, bytes.size() - at);
    std::memcpy(buffer, bytes.data() + at, n);
    at += n;
    return static_cast<long>(n);
  });
}

int ByteStream::peek() {
  if (ended_) return kEnd;
  if (pos_ >= size_) {
    const long n = refill_(buffer_.data(), buffer_.size());
    if (n < 0) {
      failure_ = static_cast<int>(-n);
      return kEnd;
    }
    pos_ = 0;
    size_ = static_cast<size_t>(n);
    if (n == 0) {
      ended_ = true;
      return kEnd;
    }
  }
  const int c = buffer_[pos_];
  if (c == kEof) {
    ended_ = true;
    return kEnd;
  }
  return c;
}

// ---- The field readers ----

int read_string_field(ByteStream& in, std::string& variable) {
  in.clear_failure();
  int c = in.peek();
  while (c == ' ' || c == '\t') {
    in.next();
    c = in.peek();
  }
  if (in.failure()) return read_error(in);
  if (c == ByteStream::kEnd) {
    variable.clear();
    return 62;
  }
  std::string field;
  if (c == '"') {
    in.next();
    for (c = in.peek(); c != ByteStream::kEnd && c != '"'; in.next(), c = in.peek()) field += static_cast<char>(c);
    if (c == '"') {
      in.next();
      for (c = in.peek(); c != ByteStream::kEnd && c != ',' && !is_line_end(c); in.next(), c = in.peek()) {
      }
    }
  } else {
    for (; c != ByteStream::kEnd && c != ',' && !is_line_end(c); in.next(), c = in.peek()) field += static_cast<char>(c);
    const size_t last = field.find_last_not_of(" \t");
    field.resize(last == std::string::npos ? 0 : last + 1);
  }
  if (in.failure()) return read_error(in);
  if (c == ',') in.next();
  else if (is_line_end(c)) consume_line_end(in);
  if (in.failure()) return read_error(in);
  variable = std::move(field);
  return 0;
}

float read_number_field(ByteStream& in, int& error) {
  in.clear_failure();
  error = 0;
  while (in.peek() == ' ') in.next();
  if (in.failure()) {
    error = read_error(in);
    return 0;
  }
  if (in.at_end()) {
    error = 62;
    return 0;
  }
  NumberText text;
  if (in.peek() == '&') {
    in.next();
    read_radix(in, text);
  } else {
    read_decimal(in, text);
  }
  skip_number_rest(in);
  if (in.failure()) {
    error = read_error(in);
    return 0;
  }
  return number_value(text, error);
}

}  // namespace dovrin
