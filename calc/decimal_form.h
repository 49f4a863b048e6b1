// Extended value to decimal form: up to 18 significant digits and a decimal
// exponent, the record the text formatting writes from.
//
// The magnitude is 0.d1d2d3... x 10^exponent (70.77: digits "7077",
// exponent 2; 0.05: digits "5", exponent -1).
//
// Conversion, each step rounded to nearest with a 64-bit significand
// (the arithmetic of calc/extended.h):
//   1. Exponent field zero (zero, denormal, pseudo-denormal): zero. Exponent
//      field all ones: an infinity when the significand is the integer bit
//      alone, otherwise a NaN. An unnormal or pseudo-zero (integer bit clear
//      in a non-zero exponent field) is an invalid operand to the
//      arithmetic and is taken as a NaN.
//   2. Estimate E = floor(p * 19728 / 65536) + 1, p the unbiased binary
//      exponent.
//   3. Scale the magnitude by 10^(18 - E) with the tables (small, middle,
//      large factor; each step rounded).
//   4. Round to an integer, ties to even; at 10^18 or more divide by 10 and
//      add one to E. Round to an integer again; that gives 18 digits,
//      leading zeros included.
//   5. Cut: D = min(E + decimals, precision) (or precision when decimals is
//      unlimited). D < 0: zero. D >= 18: all 18 digits stay. Otherwise digit
//      D decides: 5 or more adds one at digit D-1 with carry (D == 0, or a
//      carry past the first digit, gives the single digit 1 and E + 1);
//      below 5 the digits before it stay. Trailing zeros are dropped.
// So the value is first brought to 18 significant digits, ties to even, and
// then rounded half away from zero at the cut. Steps 3 and 4 run step by
// step in the extended arithmetic, or in one integer rounding where that
// gives the same bits (a scale of 10^0..10^19).
//
// Zero has no digits, exponent 0 and is not negative; a NaN is never
// negative. Reports no fault for any operand; no floating-point
// environment read or changed; does not allocate; never throws.
#pragma once

#include <cstdint>

#include "calc/extended.h"

namespace freijo::detail {

inline constexpr int kDecimalFormDigits = 18;
inline constexpr std::int16_t kInfinityExponent = 32767;
inline constexpr std::int16_t kNaNExponent = -32768;
inline constexpr int kUnlimitedDecimals = -1;

struct DecimalForm {
  std::int16_t exponent = 0;
  bool negative = false;
  std::uint8_t length = 0;  // number of significant digits in `digits`
  char digits[kDecimalFormDigits + 1] = {};  // '0'..'9', NUL after the last
};

// precision: 1..18 significant digits; decimals: 0..18 places after the
// point, or kUnlimitedDecimals.
DecimalForm ToDecimalForm(Extended value, int precision, int decimals);

// The same conversion with every step in the extended arithmetic, for
// checking the integer shortcut against it.
DecimalForm ToDecimalFormStepwise(Extended value, int precision, int decimals);

}  // namespace freijo::detail
