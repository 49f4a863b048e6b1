// Scaling an extended value by a power of ten with the tables.
//
// ScaleByPow10(x, n, faults) for |n| < 5120: splits m = |n| = a + 32*b +
// 512*c and multiplies (n > 0) or divides (n < 0) x by 10^a, then by
// 10^(32b) when b > 0, then by 10^(512c) when c > 0, each step rounded to
// nearest even (Multiply and Divide of calc/extended.h). Overflow gives
// infinity, underflow a denormal or zero; the conditions met are added to
// `faults`. The first step by 10^0 = 1 is exact and is left out. Does not
// allocate; never throws.
#pragma once

#include <cassert>

#include "calc/extended.h"
#include "calc/pow10_tables.h"

namespace freijo::detail {

inline constexpr int kMaxScaleMagnitude = 5119;

inline Extended ScaleByPow10(Extended x, int n, Faults& faults) {
  assert(n >= -kMaxScaleMagnitude && n <= kMaxScaleMagnitude);
  const auto m = static_cast<unsigned>(n < 0 ? -n : n);
  const unsigned a = m % 32;
  const unsigned b = (m / 32) % 16;
  const unsigned c = m / 512;
  if (n > 0) {
    if (a != 0) x = Multiply(x, kPow10Small[a], faults);
    if (b != 0) x = Multiply(x, kPow10Middle[b - 1], faults);
    if (c != 0) x = Multiply(x, kPow10Large[c - 1], faults);
  } else if (n < 0) {
    if (a != 0) x = Divide(x, kPow10Small[a], faults);
    if (b != 0) x = Divide(x, kPow10Middle[b - 1], faults);
    if (c != 0) x = Divide(x, kPow10Large[c - 1], faults);
  }
  return x;
}

}  // namespace freijo::detail
