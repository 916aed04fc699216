// text_numbers.h -- number texts: the score on the screen, the high-score file's lines, table columns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dovrin {

// " 42", "-.25", " 1.234568E+07": 7 significant digits, ties to even on the exact value.
// Minus infinity gives "-1E+39", which the file's number reader reads back as minus infinity;
// plus infinity gives " 1E+39" and NaN " NaN" (no file can give either).
std::string single_to_string(float x);

// " 0", " 2", "-5".
std::string integer_to_string(int16_t n);

// The number rounded half away from zero, right-aligned in a field as wide as the template ("##"),
// or "%" and the whole number when it does not fit. No text for a value that is not finite.
std::optional<std::string> format_single_with_template(std::string_view templ, float x);

}  // namespace dovrin
