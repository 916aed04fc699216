// The text and number field rules over a byte stream, read failures, and the errno table.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/files.h"

namespace dovrin {
namespace {

// Reads a number field, then the next text field, so that the skipping after the number shows.
struct NumberCase {
  std::string bytes;
  float value;
  int error;
  std::string next;  // the following text field
  int next_error;    // 62 when nothing follows
};

TEST(NumberField, ValuesAndWhereTheFieldEnds) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<NumberCase> cases = {
      {" 1E+07 \r\nX", 1e7f, 0, "X", 0},
      {"&H1F\r\nX", 31, 0, "X", 0},
      {" 12abc\r\nX", 12, 0, "X", 0},
      {"abc\r\nX", 0, 0, "X", 0},
      {" 1.5 \r\nX", 1.5f, 0, "X", 0},
      {"\t42\r\nX", 0, 0, "X", 0},  // a tab is no blank here: the number ends at once
      {"1e39\r\nX", 0, 6, "X", 0},
      {" 5 \r\n", 5, 0, "", 62},
      {" 42 ", 42, 0, "", 62},
      {" 1 2", 1, 0, "2", 0},
      {" 12abc def", 12, 0, "def", 0},
      {"1,2", 1, 0, "2", 0},
      {"1 ,2", 1, 0, "2", 0},
      {"1   \r\nX", 1, 0, "X", 0},
      {"1\n\rX", 1, 0, "X", 0},   // LF CR is one line end
      {"1\r\rX", 1, 0, "", 0},    // two lone CRs are two: an empty line follows
      {"1\x1a" "2", 1, 0, "", 62},
      {"", 0, 62, "", 62},
      {"    ", 0, 62, "", 62},
      {"\r\nX", 0, 0, "X", 0},    // an empty line is 0, no error
      {"-\r\n", 0, 0, "", 62},
      {"E5\r\n", 0, 0, "", 62},
      {".5", 0.5f, 0, "", 62},
      {"+.25e1", 2.5f, 0, "", 62},
      {"-2.5D-1", -0.25f, 0, "", 62},
      {"1d2", 100, 0, "", 62},
      {"1.2.3,X", 1.2f, 0, "X", 0},
      {"1e2e3,X", 100, 0, "X", 0},
      {"1-2,X", 1, 0, "X", 0},
      {"000123.4500", 123.45f, 0, "", 62},
      {"0.000125", 0.000125f, 0, "", 62},
      {"1e0000000000000000000002", 100, 0, "", 62},  // leading zeros of the exponent do not count
      {"1e-123456789012345678", 0, 0, "", 62},      // 18 exponent digits: a tiny value
      {"1e-1234567890123456789", 0, 6, "", 62},     // 19 exponent digits
      {"3.402823466E+38", 3.402823466E+38f, 0, "", 62},
      {"3.4028234661E+38", 0, 6, "", 62},
      {"-1e39", -inf, 0, "", 62},
      {"-3.4028234661E+38", -inf, 0, "", 62},
      // Only 17 significant digits count: the 18th would lift the double above the tie 16777217.
      {"16777217.0000000019", 16777216, 0, "", 62},
      // To the nearest double first: 16777217.000000001 becomes the tie 16777217.
      {"16777217.000000001", 16777216, 0, "", 62},
      {"16777217.00000001", 16777218, 0, "", 62},
      {"&HFFFFFFFFFFFFFFFF", -1, 0, "", 62},
      {"&hff", 255, 0, "", 62},
      {"&H10000000000000000", 0, 6, "", 62},
      {"&H00000000000000001", 0, 6, "", 62},  // leading zeros count here
      {"&HG1,X", 0, 0, "X", 0},
      {"&o17", 15, 0, "", 62},
      {"&O1777777777777777777777", -1, 0, "", 62},
      {"&O2000000000000000000000", 0, 6, "", 62},
      {"&O00000000000000000000001", 0, 6, "", 62},
      {"&B101", 5, 0, "", 62},
      {"&b" + std::string(64, '1'), -1, 0, "", 62},
      {"&B" + std::string(65, '0'), 0, 6, "", 62},
      {"&X12,Y", 0, 0, "Y", 0},
      {"&", 0, 0, "", 62},
      {"-&H1F,X", 0, 0, "X", 0},
      {"0." + std::string(256, '1'), static_cast<float>(0.11111111111111111), 0, "", 62},
      {"0." + std::string(257, '1'), 0, 6, "", 62},
      {std::string(300, '0') + "7", 7, 0, "", 62},  // leading zeros are no significant digits
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE("input \"" + c.bytes + "\"");
    ByteStream in = ByteStream::of(c.bytes);
    int error = -1;
    const float value = read_number_field(in, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(value, c.value);  // exact: neighbouring singles are different answers
    std::string next = "unchanged";
    EXPECT_EQ(read_string_field(in, next), c.next_error);
    EXPECT_EQ(next, c.next);
  }
}

TEST(NumberField, NeverMinusZero) {
  for (const char* bytes : {"-0", "-0.000", "-1e-60", "-", "-0e5", "-&H0"}) {
    SCOPED_TRACE(bytes);
    ByteStream in = ByteStream::of(bytes);
    int error = -1;
    const float value = read_number_field(in, error);
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(std::signbit(value));
    EXPECT_EQ(error, 0);
  }
}

struct TextCase {
  std::string bytes;
  std::vector<std::string> fields;  // read in turn; then the end of the file (62)
};

TEST(TextField, FieldsInTurnThenTheEnd) {
  const std::vector<TextCase> cases = {
      {"  abc  \r\nx", {"abc", "x"}},
      {"\t a,b", {"a", "b"}},
      {"a b\tc\t \r\n", {"a b\tc"}},
      {"\"a,b\r\nc \" tail,next", {"a,b\r\nc ", "next"}},
      {"  \"q\"\n\rz", {"q", "z"}},
      {"\"open to the end", {"open to the end"}},
      {"\"\"\r\n\r\n", {"", ""}},
      {"a\x1a b\r\n", {"a"}},
      {"\x1a" "abc", {}},
      {"\r\nx", {"", "x"}},
      {"a\n\rb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\n\n\rb", {"a", "", "b"}},
      {",", {""}},
      {"mid\"quote\r\n", {"mid\"quote"}},
      {std::string("\0\x48\x1b", 3) + "\r\n", {std::string("\0\x48\x1b", 3)}},
      {"    ", {}},
      {"", {}},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE("input \"" + c.bytes + "\"");
    ByteStream in = ByteStream::of(c.bytes);
    for (const std::string& expected : c.fields) {
      std::string field = "old";
      EXPECT_EQ(read_string_field(in, field), 0);
      EXPECT_EQ(field, expected);
    }
    std::string field = "old";
    EXPECT_EQ(read_string_field(in, field), 62);
    EXPECT_EQ(field, "");
    EXPECT_EQ(read_string_field(in, field), 62);  // the end stays the end
  }
}

TEST(TextField, HasNoLengthLimit) {
  const std::string long_field(100000, 'z');
  ByteStream in = ByteStream::of(long_field + "\r\nend");
  std::string field;
  EXPECT_EQ(read_string_field(in, field), 0);
  EXPECT_EQ(field, long_field);
  EXPECT_EQ(read_string_field(in, field), 0);
  EXPECT_EQ(field, "end");
}

// A stream whose system read fails with `err` once `good` bytes have been given.
ByteStream failing_after(std::string bytes, int err) {
  return ByteStream([bytes, err, given = false](unsigned char* buffer, size_t size) mutable -> long {
    if (given) return -err;
    given = true;
    const size_t n = std::min(size, bytes.size());
    std::copy(bytes.begin(), bytes.begin() + static_cast<long>(n), buffer);
    return static_cast<long>(n);
  });
}

TEST(ReadFailure, TextKeepsTheOldValueNumberGivesZero) {
  const std::pair<int, int> errors[] = {{EIO, 75}, {EACCES, 70}, {EBADF, 75}};
  for (const auto& [err, expected] : errors) {
    SCOPED_TRACE(err);
    ByteStream text = failing_after("partial", err);
    std::string field = "previous";
    EXPECT_EQ(read_string_field(text, field), expected);
    EXPECT_EQ(field, "previous");
    ByteStream number = failing_after("  12", err);
    int error = 0;
    EXPECT_EQ(read_number_field(number, error), 0);
    EXPECT_EQ(error, expected);
  }
}

TEST(ErrnoTable, OpenAndReadWriteNumbers) {
  struct Row {
    int err, on_open, on_read_write;
  };
  const Row rows[] = {
      {ENOENT, 53, 75}, {ENOTDIR, 76, 75}, {EACCES, 70, 70},    {EPERM, 70, 70},  {EROFS, 70, 70},
      {EISDIR, 70, 75}, {ETXTBSY, 70, 70}, {ENXIO, 68, 75},     {ENODEV, 68, 75}, {ENOMEDIUM, 68, 75},
      {EIO, 53, 75},    {ENOSPC, 53, 75},  {EFBIG, 53, 75},     {ELOOP, 53, 75},  {ENAMETOOLONG, 53, 75},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.err);
    EXPECT_EQ(file_error_for_errno(r.err, FileCall::Open), r.on_open);
    EXPECT_EQ(file_error_for_errno(r.err, FileCall::ReadWrite), r.on_read_write);
  }
}

}  // namespace
}  // namespace dovrin
