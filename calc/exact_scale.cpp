#include "calc/exact_scale.h"

#include <cassert>
#include <cstring>

namespace {

using u128 = unsigned __int128;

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

constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

int BitLength(u128 v) {
  const std::uint64_t high = static_cast<std::uint64_t>(v >> 64);
  if (high != 0) return 128 - __builtin_clzll(high);
  return 64 - __builtin_clzll(static_cast<std::uint64_t>(v));
}

// Rounds q + fraction to an integer, ties to even, where the fraction is
// given by how it compares with one half.
void RoundUpIf(bool above_half, bool at_half, ExactExtended& x) {
  if (above_half || (at_half && (x.significand & 1))) {
    ++x.significand;
    if (x.significand == 0) {
      x.significand = kTopBit;
      ++x.exponent;
    }
  }
}

}  // namespace

ExactExtended NearestScaledInteger(std::uint64_t integer, int n) {
  assert(integer != 0 && n >= -kMaxExactScale && n <= kMaxExactScale);
  const int shift = __builtin_clzll(integer);
  const std::uint64_t a = integer << shift;  // in [2^63, 2^64)

  if (n >= 0) {
    const u128 product = static_cast<u128>(a) * kPow10[n];
    const int dropped = BitLength(product) - 64;
    ExactExtended x{static_cast<std::uint64_t>(product >> dropped), dropped - shift};
    if (dropped > 0) {
      const u128 rest = product & ((static_cast<u128>(1) << dropped) - 1);
      const u128 half = static_cast<u128>(1) << (dropped - 1);
      RoundUpIf(rest > half, rest == half, x);
    }
    return x;
  }

  // Divide with both operands normalised: the dividend a * 2^k over the
  // divisor d * 2^t gives a quotient in [2^63, 2^64), and its remainder
  // decides the rounding exactly.
  const std::uint64_t d = kPow10[-n];
  const int t = __builtin_clzll(d);
  const std::uint64_t divisor = d << t;
  std::uint64_t high = a, low = 0;
  int k = 64;
  if (a >= divisor) {
    low = (a & 1) << 63;
    high = a >> 1;
    k = 63;
  }
  std::uint64_t quotient, remainder;
  asm("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(divisor));
  ExactExtended x{quotient, t - shift - k};
  assert(quotient & kTopBit);
  RoundUpIf(remainder > divisor - remainder, remainder == divisor - remainder, x);
  return x;
}

long double ToLongDouble(ExactExtended x, bool negative) {
  const int biased = x.exponent + 63 + 16383;
  assert(x.significand & kTopBit);
  assert(biased > 0 && biased < 0x7FFF);
  const std::uint16_t sign_exponent =
      static_cast<std::uint16_t>(biased | (negative ? 0x8000 : 0));
  long double value = 0;
  std::memcpy(&value, &x.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&value) + 8, &sign_exponent, 2);
  return value;
}
