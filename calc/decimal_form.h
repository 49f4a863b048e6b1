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
// gives the same bits (a scale of 10^0..10^27); they are left out where
// the result is zero whatever they give (the estimate E + decimals below
// 0: the cut lies before the first digit, or at a first digit of 1 or 2).
//
// ToFixedDecimal gives the same result as a whole number of units of the
// last decimal place (70.77 with 2 decimals: 7077), for the values the
// fixed form writes, with steps 3 to 5 in integers throughout. It gives up
// (returns false) where that does not reach: an infinity, a NaN, a scale
// outside 10^0..10^27 (magnitudes of about 10^18 and more; below about
// 10^-9 where the cut does not already make the result zero), or a cut
// past the 18th digit (E + decimals above 18, which 64 bits do not hold);
// ToDecimalForm then answers.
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

struct FixedDecimal {
  std::uint64_t units = 0;  // magnitude * 10^decimals, rounded as above
  bool negative = false;    // never set when units is 0
};

// decimals: 0..18; precision is 18. On false `fixed` holds zero.
bool ToFixedDecimal(Extended value, int decimals, FixedDecimal& fixed);

// The same conversion with every step in the extended arithmetic, for
// checking the integer shortcut against it.
DecimalForm ToDecimalFormStepwise(Extended value, int precision, int decimals);

}  // namespace freijo::detail
