// Integer shortcuts for the common cases of the decimal conversions.
//
// Where the rounded extended step the conversions describe is a single
// operation on exact operands (an integer below 2^64 times or over an exact
// power of ten up to 10^19), its result is the nearest extended value to the
// exact product or quotient, ties to even. These functions compute that
// nearest value directly, with one 128-bit product or one division by a
// precomputed reciprocal, rather than unpacking and rounding general
// operands as calc/extended.h does. The tests hold both sides to each other
// bit for bit.
//
// Pure functions: no floating-point state read or written, no allocation,
// never throw.
#pragma once

#include <cassert>
#include <cstdint>

#include "calc/extended.h"

namespace freijo::detail {

inline constexpr int kMaxExactScale = 19;

// A finite positive extended value as significand (integer bit set) and
// the power of two of its lowest bit: value = significand * 2^exponent.
struct ExactExtended {
  std::uint64_t significand;
  int exponent;
};

// Nearest extended value to integer * 10^n, ties to even.
// Requires 1 <= integer and -19 <= n <= 19.
ExactExtended NearestScaledInteger(std::uint64_t integer, int n);

// The extended value; the exponent must lie in the normal range.
inline Extended ToExtended(ExactExtended x, bool negative) {
  const int biased = x.exponent + 63 + kExponentBias;
  assert((x.significand & kIntegerBit) != 0);
  assert(biased > 0 && biased < kExponentField);
  return {x.significand,
          static_cast<std::uint16_t>(biased | (negative ? kSignBit : 0))};
}

}  // namespace freijo::detail
