// Integer shortcuts for the common cases of the decimal conversions.
//
// Where the rounded extended step the conversions describe is a single
// operation on exact operands (an integer below 2^64 times an exact power of
// ten up to 10^27, the last one the tables hold exactly, or over one up to
// 10^19), its result is the nearest extended value to the exact product or
// quotient, ties to even. These functions compute that
// nearest value directly, with one 128-bit product or one division by a
// precomputed reciprocal, rather than unpacking and rounding general
// operands as calc/extended.h does. The tests hold both sides to each other
// bit for bit.
//
// Pure functions: no floating-point state read or written, no allocation,
// never throw.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

#include "calc/extended.h"
#include "calc/extended_rounding.h"
#include "calc/uint128.h"

namespace freijo::detail {

// The largest n for a division by 10^n, and for a multiplication by it.
inline constexpr int kMaxExactScale = 19;
inline constexpr int kMaxExactUpScale = 27;

// A finite positive extended value as significand (integer bit set) and
// the power of two of its lowest bit: value = significand * 2^exponent.
struct ExactExtended {
  std::uint64_t significand;
  int exponent;
};

// Nearest extended value to integer / 10^m, ties to even.
// Requires 1 <= integer and 1 <= m <= 19.
ExactExtended NearestDividedInteger(std::uint64_t integer, int m);

// 5^n for n = 0..27; 5^27 still fits in 63 bits.
inline constexpr auto kPow5 = [] {
  struct Table {
    std::uint64_t entry[kMaxExactUpScale + 1];
  } table{};
  table.entry[0] = 1;
  for (int n = 1; n <= kMaxExactUpScale; ++n)
    table.entry[n] = table.entry[n - 1] * 5;
  return table;
}();
static_assert(kPow5.entry[kMaxExactUpScale] < (std::uint64_t{1} << 63));

// Nearest extended value to integer * 10^n, ties to even.
// Requires 1 <= integer and -19 <= n <= 27.
//
// Upwards, 10^n = 5^n * 2^n: one 64 x 64-bit product by 5^n, its top 64
// bits kept and the rest deciding the rounding, and n added to the power
// of two. The product of a normalised integer and 5^n (n >= 1) has its top
// bit at position 65..126, so the bits kept always straddle the two halves.
inline ExactExtended NearestScaledInteger(std::uint64_t integer, int n) {
  assert(integer != 0 && n >= -kMaxExactScale && n <= kMaxExactUpScale);
  if (n < 0) return NearestDividedInteger(integer, -n);
  const int shift = std::countl_zero(integer);
  const std::uint64_t a = integer << shift;  // in [2^63, 2^64)
  if (n == 0) return {a, -shift};

  const Uint128 product = Uint128::Product(a, kPow5.entry[n]);
  const std::uint64_t high = product.High();
  const std::uint64_t low = product.Low();
  const int lead = std::countl_zero(high);  // 1..62
  ExactExtended x{(high << lead) | (low >> (64 - lead)), 64 - lead - shift + n};
  // The bits dropped, left-aligned: the top one is the half.
  RoundSignificand(x.significand, x.exponent, low << lead);
  return x;
}

// The extended value; the exponent must lie in the normal range.
inline Extended ToExtended(ExactExtended x, bool negative) {
  const int biased = x.exponent + 63 + kExponentBias;
  assert((x.significand & kIntegerBit) != 0);
  assert(biased > 0 && biased < kExponentField);
  return {x.significand,
          static_cast<std::uint16_t>(biased | (negative ? kSignBit : 0))};
}

}  // namespace freijo::detail
