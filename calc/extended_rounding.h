// What the extended arithmetic's operations share: operands taken apart
// into class, sign, exponent and normalised significand, and the one
// rounding step that turns an exact result back into a format's encoding.
// The rounding rule itself, nearest with ties to even, is
// calc/round_to_nearest.h's.
//
// The round-and-pack: an exact result is given as a 128-bit significand
// with its top bit set, an exponent and a sticky flag: value = (significand
// + s) * 2^(exponent - 127), where s lies strictly between 0 and 1 when
// sticky is set and is 0 otherwise. Round() rounds it to nearest, ties to
// even, to the format's precision, denormalising first below the format's
// smallest normal exponent (gradual underflow); an exponent beyond the
// largest gives an infinity. Tininess is judged after rounding, as the x87
// does: a result is tiny when, rounded to the full precision with an
// unbounded exponent, it still lies below the smallest normal.
//
// Internal to calc/. No allocation, no floating-point instruction.
#pragma once

#include <bit>
#include <cstdint>

#include "calc/extended.h"
#include "calc/round_to_nearest.h"
#include "calc/uint128.h"

namespace freijo::detail::rounding {

enum class Kind { kZero, kFinite, kInfinity, kNaN, kInvalidOperand };

// A finite non-zero operand is significand * 2^(exponent - 63) with the
// significand's top bit set, whatever its encoding (denormals are
// normalised, so their exponent may lie below -16382).
struct Unpacked {
  Kind kind;
  bool negative;
  bool denormal;  // encoded with exponent field 0 and non-zero significand
  int exponent;
  std::uint64_t significand;
};

inline Unpacked Unpack(Extended x) {
  const int field = x.ExponentField();
  const bool negative = x.Negative();
  const std::uint64_t s = x.significand;
  if (field == 0) {
    if (s == 0) return {Kind::kZero, negative, false, 0, 0};
    const int shift = std::countl_zero(s);
    return {Kind::kFinite, negative, true, 1 - kExponentBias - shift,
            s << shift};
  }
  if ((s & kIntegerBit) == 0)
    return {Kind::kInvalidOperand, negative, false, 0, s};
  if (field == kExponentField)
    return {s == kIntegerBit ? Kind::kInfinity : Kind::kNaN, negative, false, 0,
            s};
  return {Kind::kFinite, negative, false,
          static_cast<int>(field) - kExponentBias, s};
}

struct Format {
  int precision;     // significand bits, integer bit included
  int min_exponent;  // of the smallest normal
  int max_exponent;  // of the largest finite value
};
inline constexpr Format kExtendedFormat{64, -16382, 16383};
inline constexpr Format kDoubleFormat{53, -1022, 1023};

// A rounded result: overflowed, or significand * 2^(exponent - precision
// + 1) with the significand below 2^precision; denormal results have
// exponent == min_exponent - 1 and a significand below 2^(precision - 1),
// except one that rounded up to the smallest normal.
struct Rounded {
  bool overflow;
  int biased_exponent;  // 0 for a denormal or zero result
  std::uint64_t significand;
};

// The bits of `significand` below bit `shift` (1..128), as RoundsUp reads
// them: the top 64 left-aligned, anything further down added to `sticky`.
inline std::uint64_t DroppedBelow(Uint128 significand, int shift,
                                  bool& sticky) {
  const Uint128 dropped = significand << (128 - shift);
  if (dropped.Low() != 0) sticky = true;
  return dropped.High();
}

template <const Format& F>
inline Rounded Round(int exponent, Uint128 significand, bool sticky,
                     Faults& faults) {
  constexpr int kNormalShift = 128 - F.precision;
  constexpr int kBias = F.max_exponent;
  constexpr std::uint64_t kTop = std::uint64_t{1} << (F.precision - 1);

  if (exponent >= F.min_exponent) {
    std::uint64_t kept = (significand >> kNormalShift).Low();
    const std::uint64_t dropped =
        DroppedBelow(significand, kNormalShift, sticky);
    if (dropped != 0 || sticky) faults |= kInexact;
    RoundSignificand<F.precision>(kept, exponent, dropped, sticky);
    if (exponent > F.max_exponent) {
      faults |= kOverflow | kInexact;
      return {true, 0, 0};
    }
    return {false, exponent + kBias, kept};
  }

  // Below the normal range: the rounding point moves up by the distance to
  // the smallest normal exponent.
  bool tiny = true;
  if (exponent == F.min_exponent - 1) {
    // Rounded at full precision, does the value reach 2^min_exponent?
    bool full_sticky = sticky;
    const std::uint64_t kept = (significand >> kNormalShift).Low();
    const std::uint64_t dropped =
        DroppedBelow(significand, kNormalShift, full_sticky);
    const bool reaches_normal =
        RoundsUp(kept, dropped, full_sticky) && kept == 2 * kTop - 1;
    tiny = !reaches_normal;
  }
  const int shift = kNormalShift + (F.min_exponent - exponent);
  std::uint64_t kept = 0;
  std::uint64_t dropped = 0;
  if (shift > 128) {
    // The whole significand lies below half the last place.
    sticky = true;
  } else {
    kept = shift == 128 ? 0 : (significand >> shift).Low();
    dropped = DroppedBelow(significand, shift, sticky);
  }
  if (RoundsUp(kept, dropped, sticky)) ++kept;
  if (dropped != 0 || sticky) {
    faults |= kInexact;
    if (tiny) faults |= kUnderflow;
  }
  return {false, kept >= kTop ? 1 : 0, kept};
}

inline Extended PackExtended(bool negative, const Rounded& r) {
  if (r.overflow) return negative ? kNegativeInfinity : kPositiveInfinity;
  return {r.significand,
          static_cast<std::uint16_t>(static_cast<unsigned>(r.biased_exponent) |
                                     (negative ? 0x8000u : 0u))};
}

// Rounds and encodes an exact non-zero result in the extended format.
inline Extended RoundExtended(bool negative, int exponent, Uint128 significand,
                              bool sticky, Faults& faults) {
  return PackExtended(
      negative, Round<kExtendedFormat>(exponent, significand, sticky, faults));
}

// The NaN an operation gives for one NaN operand: the same, made quiet.
inline Extended Quieted(Extended nan, Faults& faults) {
  if ((nan.significand & kQuietBit) == 0) faults |= kInvalid;
  return {nan.significand | kQuietBit, nan.sign_exponent};
}

}  // namespace freijo::detail::rounding
