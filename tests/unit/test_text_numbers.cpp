// Number texts: the screen's score text, the high-score file's numbers and the table's fixed fields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/host_headless/headless_host.h"
#include "platform/platform.h"
#include "platform/text_numbers.h"

namespace dovrin {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(SingleToString, Table) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {42.0f, " 42"},
      {-5.0f, "-5"},
      {1234.5f, " 1234.5"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {0.1f, " .1"},
      {1.0f / 3.0f, " .3333333"},
      {0.0000001f, " .0000001"},
      {1.5e-7f, " 1.5E-07"},
      {1e-8f, " 1E-08"},
      {1.0078125f, " 1.007812"},  // a tie at the seventh digit goes to the even digit
      {1.0234375f, " 1.023438"},  // and up when that digit is even
      // Digits that fill the integer part with zeros, and a carry past the seventh digit.
      {100.0f, " 100"},
      {1000000.0f, " 1000000"},
      {0.01f, " .01"},  // 0.0099999998 carries into the next digit
      {0.99999994f, " .9999999"},
      {-123456789.0f, "-1.234568E+08"},
      {0.00001234f, " 1.234E-05"},
      {0.0000012f, " .0000012"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(single_to_string(x), text) << "x = " << x;
}

TEST(SingleToString, NonFiniteValues) {
  // A file number field below the single range reads back as minus infinity.
  EXPECT_EQ(single_to_string(-kInf), "-1E+39");
  EXPECT_EQ(single_to_string(kInf), " 1E+39");
  EXPECT_EQ(single_to_string(std::nanf("")), " NaN");
}

TEST(IntegerToString, Table) {
  const std::pair<int16_t, const char*> cases[] = {
      {0, " 0"}, {2, " 2"}, {-5, "-5"}, {15, " 15"}, {32767, " 32767"}, {-32768, "-32768"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(integer_to_string(n), text) << "n = " << n;
}

TEST(FormatSingleWithTemplate, Table) {
  const std::tuple<const char*, float, const char*> cases[] = {
      {"##", 0.0f, " 0"},
      {"##", 7.0f, " 7"},
      {"##", 15.0f, "15"},
      {"##", 99.4f, "99"},
      {"##", 99.5f, "%100"},
      {"##", 0.5f, " 1"},
      {"##", -0.4f, "-0"},
      {"##", -0.0f, "-0"},
      {"##", -9.0f, "-9"},
      {"##", -42.0f, "%-42"},
      {"##", 0.49999997f, " 0"},  // rounding looks at the exact value once
      {"##", 2.5f, " 3"},
      {"##", -2.5f, "-3"},
      {"#####", 0.0f, "    0"},
      {"#####", 42.0f, "   42"},
      {"#####", 12345.0f, "12345"},
      {"#####", 99999.5f, "%100000"},
      {"#####", 100000.0f, "%100000"},
      {"#####", -42.0f, "  -42"},
      {"#####", -1234.0f, "-1234"},
      {"#####", -12345.0f, "%-12345"},
      {"#####", 1e20f, "%100000002004087734272"},  // every digit of the exact value
  };
  for (const auto& [templ, x, field] : cases) {
    const auto got = format_single_with_template(templ, x);
    ASSERT_TRUE(got.has_value()) << templ << " " << x;
    EXPECT_EQ(*got, field) << templ << " " << x;
  }
}

TEST(FormatSingleWithTemplate, NonFiniteGivesNoField) {
  for (const float x : {kInf, -kInf, std::nanf("")}) EXPECT_FALSE(format_single_with_template("##", x));
}

struct NumberOpsTest : ::testing::Test {
  HeadlessHost host;
  Platform p{host};
  NumberOpsTest() { host.attach(p); }
};

TEST_F(NumberOpsTest, NonFiniteScoreRaisesIllegalFunctionCall) {
  EXPECT_EQ(p.format_single_with_template("#####", -kInf), "");
  EXPECT_EQ(p.steps().pending_error(), 5);
}

TEST_F(NumberOpsTest, WhileAnErrorIsPendingOnlyTheFieldIsEmpty) {
  p.steps().raise_runtime_error(62);
  EXPECT_EQ(p.format_single_with_template("##", 7.0f), "");
  EXPECT_EQ(p.single_to_string(42.0f), " 42");
  EXPECT_EQ(p.integer_to_string(-5), "-5");
  EXPECT_EQ(p.steps().pending_error(), 62);
}

}  // namespace
}  // namespace dovrin
