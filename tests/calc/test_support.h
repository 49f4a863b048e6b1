// Small helpers shared by the number-core tests.
#pragma once

#include "calc/extended_bits.h"
#include "calc/number_separators.h"

using freijo::detail::BitsText;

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
