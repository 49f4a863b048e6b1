// Small helpers shared by the number-core tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "calc/number_separators.h"

// Bit pattern of an extended value, for exact comparisons that also tell
// -0 from +0: "sign+exponent:significand" in hex.
inline std::string Bits(long double x) {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, &x, 8);
  std::memcpy(&sign_exponent, reinterpret_cast<const char*>(&x) + 8, 2);
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", sign_exponent,
                static_cast<unsigned long long>(significand));
  return text;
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
