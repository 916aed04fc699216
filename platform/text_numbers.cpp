// text_numbers.cpp -- number texts from exact decimal conversions.
#include "platform/text_numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace dovrin {

namespace {

constexpr int kSignificantDigits = 7;

// |x| rounded to 7 significant digits (ties to even), trailing zeros dropped; x finite and not 0.
struct Decimal {
  std::string digits;  // 1 to 7 digits, the first not 0
  int exponent = 0;    // of the first digit
};

Decimal to_decimal(float x) {
  // to_chars converts the exact binary value and is independent of the locale and rounding mode.
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(static_cast<double>(x)),
                                 std::chars_format::scientific, kSignificantDigits - 1);
  // buf holds "d.dddddde+XX".
  Decimal d;
  d.digits.push_back(buf[0]);
  d.digits.append(buf + 2, kSignificantDigits - 1);
  const char* e = buf + 2 + (kSignificantDigits - 1) + 1;
  std::from_chars(e[0] == '+' ? e + 1 : e, res.ptr, d.exponent);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

std::string fixed_notation(const Decimal& d) {
  const int c = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e < 0) return "." + std::string(-e - 1, '0') + d.digits;
  if (c <= e + 1) return d.digits + std::string(e + 1 - c, '0');
  return d.digits.substr(0, e + 1) + "." + d.digits.substr(e + 1);
}

std::string exponent_notation(const Decimal& d) {
  std::string text(1, d.digits[0]);
  if (d.digits.size() > 1) text += "." + d.digits.substr(1);
  const int magnitude = std::abs(d.exponent);
  text += d.exponent < 0 ? "E-" : "E+";
  if (magnitude < 10) text += '0';
  text += std::to_string(magnitude);
  return text;
}

}  // namespace

std::string single_to_string(float x) {
  if (std::isnan(x)) return " NaN";
  if (std::isinf(x)) return x < 0 ? "-1E+39" : " 1E+39";
  if (x == 0) return " 0";  // negative zero too
  const Decimal d = to_decimal(x);
  const int c = static_cast<int>(d.digits.size());
  const std::string sign = x < 0 ? "-" : " ";
  if (d.exponent <= 6 && d.exponent - c >= -8) return sign + fixed_notation(d);
  return sign + exponent_notation(d);
}

std::string integer_to_string(int16_t n) {
  const int value = n;
  return (value < 0 ? "-" : " ") + std::to_string(std::abs(value));
}

std::optional<std::string> format_single_with_template(std::string_view templ, float x) {
  if (!std::isfinite(x)) return std::nullopt;
  // Rounding the exact value once: 0.49999997 must not become 0.5 and then 1.
  const double rounded = std::round(std::fabs(static_cast<double>(x)));
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 0);
  const std::string digits(buf, res.ptr);
  // Negative zero and values that round to 0 still show their "-".
  const std::string sign = std::signbit(x) ? "-" : "";
  const size_t width = sign.size() + digits.size();
  if (width > templ.size()) return "%" + sign + digits;
  return std::string(templ.size() - width, ' ') + sign + digits;
}

}  // namespace dovrin
