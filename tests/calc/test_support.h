// Small helpers shared by the number-core tests.
#pragma once

#include "calc/number_separators.h"
#include "tests/extended_long_double.h"

using freijo::detail::BitsText;

// A long double constant (a literal, strtold's result) as the extended
// format holds it: itself on x87 targets, rounded to 64 bits where long
// double is wider. Such double rounding could differ from the nearest
// extended value only for a decimal within 2^-113 of a 64-bit tie; none of
// the constants the tests use is.
inline long double AsExtended(long double x) {
  return freijo::detail::ToLongDouble(freijo::detail::FromLongDouble(x));
}

// Sets the decimal separator for the length of a scope.
class SeparatorScope {
 public:
  explicit SeparatorScope(char decimal, char thousands = '.')
      : saved_decimal_(DecimalSeparator), saved_thousands_(ThousandSeparator) {
    DecimalSeparator = decimal;
    ThousandSeparator = thousands;
  }
  ~SeparatorScope() {
    DecimalSeparator = saved_decimal_;
    ThousandSeparator = saved_thousands_;
  }

 private:
  char saved_decimal_;
  char saved_thousands_;
};
