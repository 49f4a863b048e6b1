#include "calc/exact_scale.h"

#include <bit>
#include <cassert>

#include "calc/extended.h"

namespace freijo::detail {
namespace {

__extension__ typedef unsigned __int128 u128;

constexpr std::uint64_t kPow10[kMaxExactScale + 1] = {
    1u,
    10u,
    100u,
    1000u,
    10000u,
    100000u,
    1000000u,
    10000000u,
    100000000u,
    1000000000u,
    10000000000u,
    100000000000u,
    1000000000000u,
    10000000000000u,
    100000000000000u,
    1000000000000000u,
    10000000000000000u,
    100000000000000000u,
    1000000000000000000u,
    10000000000000000000u,
};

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
  int t = 0;
  while (((d << t) >> 63) == 0) ++t;
  const std::uint64_t normalised = d << t;
  const u128 all_ones = ~static_cast<u128>(0);
  return {normalised, t, static_cast<std::uint64_t>(all_ones / normalised)};
}

constexpr auto MakeReciprocals() {
  struct Table {
    Reciprocal entry[kMaxExactScale + 1];
  } table{};
  for (int m = 1; m <= kMaxExactScale; ++m) table.entry[m] = MakeReciprocal(kPow10[m]);
  return table;
}

constexpr auto kReciprocals = MakeReciprocals();

// (high:low) / r.divisor, with high < r.divisor.
inline std::uint64_t DivideWithReciprocal(std::uint64_t high, std::uint64_t low,
                                          const Reciprocal& r,
                                          std::uint64_t& remainder) {
  const u128 product = static_cast<u128>(r.inverse) * high +
                       ((static_cast<u128>(high) << 64) | low);
  std::uint64_t q1 = static_cast<std::uint64_t>(product >> 64) + 1;
  const std::uint64_t q0 = static_cast<std::uint64_t>(product);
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

// Rounds q + fraction to an integer, ties to even, where the fraction is
// given by how it compares with one half.
void RoundUpIf(bool above_half, bool at_half, ExactExtended& x) {
  if (above_half || (at_half && (x.significand & 1))) {
    ++x.significand;
    if (x.significand == 0) {
      x.significand = kIntegerBit;
      ++x.exponent;
    }
  }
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
  std::uint64_t high = a, low = 0;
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
  RoundUpIf(remainder > divisor - remainder, remainder == divisor - remainder, x);
  return x;
}

}  // namespace freijo::detail
