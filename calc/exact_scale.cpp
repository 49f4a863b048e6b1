#include "calc/exact_scale.h"

#include <bit>
#include <cassert>

#include "calc/decimal_digits.h"
#include "calc/extended.h"
#include "calc/extended_rounding.h"
#include "calc/uint128.h"

namespace freijo::detail {
namespace {

// Division of a 128-bit number by a normalised 64-bit divisor d with its
// precomputed reciprocal v = floor((2^128 - 1) / d) - 2^64 (Möller and
// Granlund, "Improved division by invariant integers", 2011): two
// multiplications instead of a hardware division, exact quotient and
// remainder.
struct Reciprocal {
  std::uint64_t divisor;  // 10^m shifted so that its top bit is set
  int shift;              // that shift
  std::uint64_t inverse;  // v
};

constexpr Reciprocal MakeReciprocal(std::uint64_t d) {
  const int t = std::countl_zero(d);
  const std::uint64_t normalised = d << t;
  // (2^128 - 1) - 2^64 * normalised, whose high half is below the divisor.
  std::uint64_t remainder = 0;
  return {normalised, t,
          Uint128::DivideBy64(Uint128{~normalised, ~std::uint64_t{0}},
                              normalised, remainder)};
}

constexpr auto MakeReciprocals() {
  struct Table {
    Reciprocal entry[kMaxExactScale + 1];
  } table{};
  for (int m = 1; m <= kMaxExactScale; ++m)
    table.entry[m] = MakeReciprocal(kIntegerPow10[m]);
  return table;
}

constexpr auto kReciprocals = MakeReciprocals();

// (high:low) / r.divisor, with high < r.divisor.
inline std::uint64_t DivideWithReciprocal(std::uint64_t high, std::uint64_t low,
                                          const Reciprocal& r,
                                          std::uint64_t& remainder) {
  const Uint128 product =
      Uint128::Product(r.inverse, high) + Uint128{high, low};
  std::uint64_t q1 = product.High() + 1;
  const std::uint64_t q0 = product.Low();
  std::uint64_t rest = low - q1 * r.divisor;
  if (rest > q0) {
    --q1;
    rest += r.divisor;
  }
  if (rest >= r.divisor) {
    ++q1;
    rest -= r.divisor;
  }
  remainder = rest;
  return q1;
}

}  // namespace

ExactExtended NearestDividedInteger(std::uint64_t integer, int m) {
  assert(integer != 0 && m >= 1 && m <= kMaxExactScale);
  const int shift = std::countl_zero(integer);
  const std::uint64_t a = integer << shift;  // in [2^63, 2^64)

  // Divide with both operands normalised: the dividend a * 2^k over the
  // divisor d * 2^t gives a quotient in [2^63, 2^64), and its remainder
  // decides the rounding exactly.
  const Reciprocal& r = kReciprocals.entry[m];
  const int t = r.shift;
  const std::uint64_t divisor = r.divisor;
  std::uint64_t high = a;
  std::uint64_t low = 0;
  int k = 64;
  if (a >= divisor) {
    low = (a & 1) << 63;
    high = a >> 1;
    k = 63;
  }
  std::uint64_t remainder;
  const std::uint64_t quotient = DivideWithReciprocal(high, low, r, remainder);
  ExactExtended x{quotient, t - shift - k};
  assert(quotient & kIntegerBit);
  RoundSignificand(x.significand, x.exponent,
                   DroppedFromRemainder(remainder, divisor));
  return x;
}

}  // namespace freijo::detail
