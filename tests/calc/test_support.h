// Small helpers shared by the number-core tests.
#pragma once

#include <cstdint>

#include "calc/extended.h"
#include "calc/number_separators.h"
#include "tests/extended_long_double.h"

using freijo::detail::BitsText;

// An extended value by its fields, sign and exponent first as they are
// written ("SSSS:MMMMMMMMMMMMMMMM").
constexpr freijo::Extended Bits(std::uint16_t sign_exponent,
                                std::uint64_t significand) {
  return {significand, sign_exponent};
}

#if FREIJO_LONG_DOUBLE_ADAPTER
// A long double constant (strtold's result) as the extended format holds
// it: itself on x87 targets, rounded to 64 bits where long double is wider.
// Such double rounding could differ from the nearest extended value only
// for a decimal within 2^-113 of a 64-bit tie; none the tests meet is.
inline long double AsExtended(long double x) {
  return freijo::detail::ToLongDouble(freijo::detail::FromLongDouble(x));
}
#endif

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
