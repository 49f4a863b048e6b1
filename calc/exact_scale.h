// Integer shortcuts for the common cases of the decimal conversions.
//
// Where the rounded x87 step the conversions describe is a single operation
// on exact operands (an integer below 2^64 times or over an exact power of
// ten up to 10^19), its result is the nearest extended value to the exact
// product or quotient, ties to even. These functions compute that nearest
// value with 64- and 128-bit integer arithmetic instead, so the common path
// touches neither the x87 control word nor its exception flags. Both sides
// are checked against the x87 path bit for bit by the tests.
//
// Pure functions: no floating-point state read or written, no allocation,
// never throw.
#pragma once

#include <cstdint>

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

// Builds the extended value; the exponent must lie in the normal range.
long double ToLongDouble(ExactExtended x, bool negative);

}  // namespace freijo::detail
