// The 80-bit extended format and the x87 unit's arithmetic on it, computed
// with 64- and 128-bit integers, so that every processor gives the same
// bits.
//
// Format: a sign bit, a 15-bit exponent field (bias 16383) and a 64-bit
// significand whose top bit (the integer bit) is explicit. The encodings
// and how they are taken as operands, as the x87 takes them:
//   exponent 1..0x7FFE, integer bit set     normal
//   exponent 0, significand 0               zero (either sign)
//   exponent 0, integer bit clear           denormal: significand * 2^-16445
//   exponent 0, integer bit set             pseudo-denormal: the same value,
//                                           accepted like a denormal
//   exponent 0x7FFF, significand 2^63       infinity
//   exponent 0x7FFF, integer bit set, rest  NaN; bit 62 set: quiet
//   exponent 1..0x7FFF, integer bit clear   unnormal, pseudo-infinity,
//                                           pseudo-NaN: invalid operands
// Every result is encoded canonically (a denormal result never has the
// integer bit set; one that rounds up to 2^-16382 is the smallest normal).
//
// Rounding: each operation gives its exact result rounded to nearest, ties
// to even, to a 64-bit significand (53 bits for ToDouble); results below
// 2^-16382 (2^-1022) are first denormalised and rounded at the denormal
// boundary, so underflow is gradual; a result beyond the largest finite
// value is an infinity of its sign. This is the x87 under the control word
// 0x037F: every fault masked, 64-bit precision, round to nearest.
//
// Special operands:
//   - an invalid operand, inf - inf, 0 * inf, 0 / 0, inf / inf give the
//     default NaN ("real indefinite": sign set, significand
//     0xC000000000000000) and report kInvalid;
//   - a NaN operand gives that NaN made quiet (a signalling one reports
//     kInvalid); of two NaNs the quiet one wins over a signalling one, and
//     between two of the same kind the larger significand (on a tie, the
//     positive one);
//   - zeros keep their sign as the x87 does: x + (-x) and (-0) + (+0) are
//     +0; (-0) + (-0) is -0; products and quotients take the sign of the
//     operands' product.
//
// Faults: every operation adds to `faults` the conditions it met, in the
// bit layout of the x87 status word: kInvalid, kDenormal (a denormal or
// pseudo-denormal operand), kZeroDivide (a finite non-zero value divided by
// zero), kOverflow, kUnderflow (a tiny result that is also inexact, tiny
// judged after rounding) and kInexact. Bits already set are left set, like
// the x87's sticky flags; nothing is ever cleared.
//
// Pure functions: no floating-point instruction, no floating-point
// environment read or changed, no allocation, never throw. Doubles cross
// this interface by their bits only (std::bit_cast).
#pragma once

#include <bit>
#include <compare>
#include <cstdint>

#include "calc/round_to_nearest.h"

namespace freijo {

// The number core's value type: what ParseDecimal gives and FormatDecimal
// takes, on every processor. The two fields are the format's own, not a
// memory image: the same value has the same fields whatever the byte order.
struct Extended {
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;  // sign in bit 15, exponent field below

  constexpr bool Negative() const { return (sign_exponent & 0x8000u) != 0; }
  constexpr int ExponentField() const { return sign_exponent & 0x7FFF; }

  // Bitwise equality: +0 and -0 differ, a NaN equals its own bits.
  friend constexpr bool operator==(Extended, Extended) = default;
};

}  // namespace freijo

namespace freijo::detail {

inline constexpr int kExponentBias = 16383;
inline constexpr std::uint16_t kExponentField = 0x7FFF;  // all ones
inline constexpr std::uint16_t kSignBit = 0x8000;
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

inline constexpr Extended kPositiveZero{0, 0};
inline constexpr Extended kNegativeZero{0, 0x8000};
inline constexpr Extended kPositiveInfinity{kIntegerBit, 0x7FFF};
inline constexpr Extended kNegativeInfinity{kIntegerBit, 0xFFFF};
inline constexpr Extended kIndefinite{kIntegerBit | kQuietBit, 0xFFFF};

// Fault bits, as in the x87 status word.
using Faults = unsigned;
inline constexpr Faults kInvalid = 0x01;
inline constexpr Faults kDenormal = 0x02;
inline constexpr Faults kZeroDivide = 0x04;
inline constexpr Faults kOverflow = 0x08;
inline constexpr Faults kUnderflow = 0x10;
inline constexpr Faults kInexact = 0x20;
inline constexpr Faults kAllFaults = 0x3F;

// The integer returned for a conversion that cannot be represented.
inline constexpr std::int64_t kIntegerIndefinite = INT64_MIN;

constexpr Extended Negate(Extended x) {
  return {x.significand, static_cast<std::uint16_t>(x.sign_exponent ^ 0x8000u)};
}
constexpr Extended Abs(Extended x) {
  return {x.significand, static_cast<std::uint16_t>(x.sign_exponent & 0x7FFFu)};
}

// Classes, by encoding (see the table above).
constexpr bool IsZero(Extended x) {
  return x.ExponentField() == 0 && x.significand == 0;
}
constexpr bool IsInfinity(Extended x) {
  return x.ExponentField() == kExponentField && x.significand == kIntegerBit;
}
constexpr bool IsNaN(Extended x) {
  return x.ExponentField() == kExponentField &&
         (x.significand & kIntegerBit) != 0 && x.significand != kIntegerBit;
}
constexpr bool IsInvalidOperand(Extended x) {
  return x.ExponentField() != 0 && (x.significand & kIntegerBit) == 0;
}

// The four operations.
Extended Add(Extended a, Extended b, Faults& faults);
Extended Subtract(Extended a, Extended b, Faults& faults);
Extended Multiply(Extended a, Extended b, Faults& faults);
Extended Divide(Extended a, Extended b, Faults& faults);

// Rounds to an integral value, ties to even (the x87's frndint); the sign of
// a zero result is the operand's.
Extended RoundToIntegral(Extended x, Faults& faults);

// Three-way comparison in value; NaNs and invalid operands are unordered
// (the x87's fucomi: only a signalling NaN or an invalid operand reports
// kInvalid).
std::partial_ordering Compare(Extended a, Extended b, Faults& faults);

// Conversions. Integers and binary64 values widen exactly; a binary64
// denormal reports kDenormal, a signalling binary64 NaN kInvalid (and is made
// quiet).
Extended FromInt64(std::int64_t value);
Extended FromUint64(std::uint64_t value);

// FromDouble for zeros, denormals, infinities and NaNs; FromDouble itself,
// inline, widens the normal values, the common case.
Extended FromNonNormalDouble(double value, Faults& faults);

inline Extended FromDouble(double value, Faults& faults) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto field = static_cast<unsigned>((bits >> 52) & 0x7FF);
  if (field == 0 || field == 0x7FF) return FromNonNormalDouble(value, faults);
  constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
  return {kIntegerBit | ((bits & kFraction) << 11),
          static_cast<std::uint16_t>(((bits >> 48) & kSignBit) |
                                     (field + (kExponentBias - 1023)))};
}

// Narrowing to binary64, rounded to nearest even with gradual underflow;
// overflow gives an infinity. A NaN keeps its sign and its top 52 fraction
// bits and is made quiet; an invalid operand gives binary64's default NaN.
// Inline for a normal value whose result stays a binary64 normal, the
// common case: 11 bits to round off, and nothing but inexact to report;
// ToDoubleRounded for the rest.
double ToDoubleRounded(Extended x, Faults& faults);

inline double ToDouble(Extended x, Faults& faults) {
  const int exponent = x.ExponentField() - kExponentBias;
  if ((x.significand & kIntegerBit) == 0 || exponent < -1022 || exponent > 1022)
    return ToDoubleRounded(x, faults);
  std::uint64_t kept = x.significand >> 11;
  const std::uint64_t dropped = x.significand << 53;
  // NOLINTNEXTLINE(bugprone-misplaced-widening-cast): small, no overflow
  auto biased = static_cast<std::uint64_t>(exponent + 1023);
  if (dropped != 0) faults |= kInexact;
  if (RoundsUp(kept, dropped) && ++kept == std::uint64_t{1} << 53) {
    kept >>= 1;
    ++biased;
  }
  constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
  return std::bit_cast<double>((x.Negative() ? std::uint64_t{1} << 63 : 0) |
                               (biased << 52) | (kept & kFraction));
}

// Rounding to a signed 64-bit integer, ties to even (the x87's fistp). A
// NaN, an infinity, an invalid operand or a value out of range gives
// kIntegerIndefinite and reports kInvalid.
std::int64_t ToInt64(Extended x, Faults& faults);

}  // namespace freijo::detail
