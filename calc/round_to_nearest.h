// The core's rounding rules, each written once here; every rounding of the
// core is one of them. All round to nearest; they differ in the tie.
//
// Ties to even, the x87's rule: every binary rounding (the arithmetic's
// round-and-pack in calc/extended_rounding.h, ToDouble, frndint, fistp, the
// integer shortcuts of calc/exact_scale.h and calc/digit_accumulator.h) and
// the decimal form's 18 digits (calc/decimal_form.h, step 4).
//   - RoundsUp, the one decision: the bits kept, the bits dropped below them
//     left-aligned in 64 (the top one is worth half a unit of the last kept
//     bit) and a sticky flag for anything non-zero further down;
//   - RoundSignificand: a significand rounded by its dropped bits, with the
//     carry out of its top bit into the exponent;
//   - RoundToInteger: a binary fraction dropped;
//   - DroppedFromRemainder and NearestQuotient: a division by an integer,
//     its remainder read as RoundsUp reads dropped bits.
//
// Ties away from zero: the decimal form's cut to the digits asked for
// (calc/decimal_form.h, step 5), RoundsHalfAway.
//
// Plain integer arithmetic, constexpr, no floating-point instruction.
#pragma once

#include <cstdint>

namespace freijo::detail {

inline constexpr std::uint64_t kHalfUnit = std::uint64_t{1} << 63;

// Does `kept` go up by one?
constexpr bool RoundsUp(std::uint64_t kept, std::uint64_t dropped,
                        bool sticky = false) {
  return dropped > kHalfUnit ||
         (dropped == kHalfUnit && (sticky || (kept & 1) != 0));
}

// A significand of `Precision` bits (53 or 64) with its top bit set,
// rounded by the bits dropped below it; a carry out of the top bit leaves the
// top bit alone and one more in the exponent.
template <int Precision = 64>
constexpr void RoundSignificand(std::uint64_t& significand, int& exponent,
                                std::uint64_t dropped, bool sticky = false) {
  static_assert(Precision >= 2 && Precision <= 64);
  constexpr std::uint64_t kTop = std::uint64_t{1} << (Precision - 1);
  // 2 * kTop wraps to 0 for 64 bits, which is where the carry leaves it.
  if (!RoundsUp(significand, dropped, sticky)) return;
  ++significand;
  if (significand == 2 * kTop) {
    significand = kTop;
    ++exponent;
  }
}

// value / 2^fraction_bits rounded to an integer, for 1 <= fraction_bits <=
// 64; `inexact` tells whether anything was dropped.
constexpr std::uint64_t RoundToInteger(std::uint64_t value, int fraction_bits,
                                       bool& inexact) {
  const std::uint64_t whole =
      (value >> (fraction_bits - 1)) >> 1;  // no shift by 64
  const std::uint64_t dropped = value << (64 - fraction_bits);
  inexact = dropped != 0;
  return whole + (RoundsUp(whole, dropped) ? 1 : 0);
}

// The dropped bits for a remainder r of a division by d (0 <= r < d), as
// RoundsUp reads them: zero, or below, at or above one half.
constexpr std::uint64_t DroppedFromRemainder(std::uint64_t r, std::uint64_t d) {
  if (r == 0) return 0;
  const std::uint64_t other = d - r;
  if (r > other) return 0xC000000000000000u;
  if (r == other) return kHalfUnit;
  return 0x4000000000000000u;
}

// value / divisor rounded to an integer, ties to even; divisor >= 1.
constexpr std::uint64_t NearestQuotient(std::uint64_t value,
                                        std::uint64_t divisor) {
  const std::uint64_t quotient = value / divisor;
  return quotient +
         (RoundsUp(quotient, DroppedFromRemainder(value % divisor, divisor))
              ? 1
              : 0);
}

// Does a quotient go up by one, its remainder r of a division by d
// (0 <= r < d) rounded half away from zero? The remainder is at least half
// the divisor.
constexpr bool RoundsHalfAway(std::uint64_t r, std::uint64_t d) {
  return r >= d - r;
}

}  // namespace freijo::detail
