// Conversions between the extended format, integers and binary64, as the
// x87's loads and stores make them (see calc/extended.h).
#include <bit>
#include <cstdint>

#include "calc/extended.h"
#include "calc/extended_rounding.h"

namespace freijo::detail {

namespace {

using rounding::kDoubleFormat;
using rounding::Kind;
using rounding::Round;
using rounding::Rounded;
using rounding::Unpack;
using rounding::Unpacked;

constexpr std::uint64_t kDoubleSign = std::uint64_t{1} << 63;
constexpr std::uint64_t kDoubleFraction = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kDoubleQuietBit = std::uint64_t{1} << 51;
constexpr std::uint64_t kDoubleInfinity = 0x7FF0000000000000u;
constexpr std::uint64_t kDoubleDefaultNaN = 0xFFF8000000000000u;

// Does no range check or normalising: the caller passes a significand with bit 63 set and an
// exponent from -16382 to 16383. Exponent 0 with significand 2^63 encodes 1.0, with a biased field
// of 16383.
Extended Encode(bool negative, int exponent, std::uint64_t significand) {
  return {significand, static_cast<std::uint16_t>(
                           static_cast<unsigned>(exponent + kExponentBias) |
                           (negative ? 0x8000u : 0u))};
}

}  // namespace

// Exact for every input, so it takes no Faults. For 5 there are 61 leading zeros, giving exponent
// 2 and significand 5 << 61. Zero has no top bit to normalise, and a shift by 64 would be
// undefined.
Extended FromUint64(std::uint64_t value) {
  if (value == 0) return kPositiveZero;
  const int leading = std::countl_zero(value);
  return Encode(false, 63 - leading, value << leading);
}

Extended FromInt64(std::int64_t value) {
  const bool negative = value < 0;
  // The magnitude in unsigned arithmetic, so INT64_MIN needs no care.
  const std::uint64_t magnitude = negative
                                      ? 0 - static_cast<std::uint64_t>(value)
                                      : static_cast<std::uint64_t>(value);
  const Extended x = FromUint64(magnitude);
  return negative ? Negate(x) : x;
}

// Exact for every non-NaN double; the last return handles normal ones too.
Extended FromNonNormalDouble(double value, Faults& faults) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits & kDoubleSign) != 0;
  const auto field = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & kDoubleFraction;
  const std::uint16_t sign = negative ? 0x8000 : 0;
  if (field == 0x7FF) {
    if (fraction == 0) return negative ? kNegativeInfinity : kPositiveInfinity;
    if ((fraction & kDoubleQuietBit) == 0) faults |= kInvalid;
    // Shifting by 11 moves the double's quiet bit 51 to bit 62 and keeps the whole payload. A
    // signalling NaN therefore comes out quiet, with the fault already recorded.
    return {kIntegerBit | kQuietBit | (fraction << 11),
            static_cast<std::uint16_t>(sign | kExponentField)};
  }
  if (field == 0) {
    if (fraction == 0) return negative ? kNegativeZero : kPositiveZero;
    faults |= kDenormal;
    // The smallest denormal, fraction 1, has 63 leading zeros and so exponent -1074, well inside
    // the extended normal range.
    const int leading = std::countl_zero(fraction);
    // fraction * 2^-1074, with its top bit at 63 - leading.
    return Encode(negative, 63 - leading - 1074, fraction << leading);
  }
  return Encode(negative, field - 1023, kIntegerBit | (fraction << 11));
}

double ToDoubleRounded(Extended x, Faults& faults) {
  const Unpacked u = Unpack(x);
  const std::uint64_t sign = u.negative ? kDoubleSign : 0;
  switch (u.kind) {
    case Kind::kInvalidOperand:
      faults |= kInvalid;
      return std::bit_cast<double>(kDoubleDefaultNaN);
    case Kind::kNaN:
      if ((x.significand & kQuietBit) == 0) faults |= kInvalid;
      // The shift drops the low 11 payload bits and the mask removes the integer bit. Forcing the
      // quiet bit keeps the fraction non-zero, without which a NaN could turn into infinity.
      return std::bit_cast<double>(sign | kDoubleInfinity | kDoubleQuietBit |
                                   ((x.significand >> 11) & kDoubleFraction));
    case Kind::kInfinity:
      return std::bit_cast<double>(sign | kDoubleInfinity);
    case Kind::kZero:
      return std::bit_cast<double>(sign);
    case Kind::kFinite:
      break;
  }
  // The significand fills the high half, so its top bit sits at 127 as Round requires. An extended
  // denormal lies far below the double range and ends as a signed zero, inexact and underflowed.
  const Rounded r = Round<kDoubleFormat>(u.exponent, Uint128{u.significand, 0},
                                         false, faults);
  if (r.overflow) return std::bit_cast<double>(sign | kDoubleInfinity);
  return PackDouble(u.negative, r.biased_exponent, r.significand);
}

std::int64_t ToInt64(Extended x, Faults& faults) {
  const Unpacked u = Unpack(x);
  switch (u.kind) {
    case Kind::kInvalidOperand:
    case Kind::kNaN:
    case Kind::kInfinity:
      faults |= kInvalid;
      return kIntegerIndefinite;
    case Kind::kZero:
      return 0;
    case Kind::kFinite:
      break;
  }
  // Below one half in magnitude everything rounds to 0. Exponent -1 must go on, since 0.75 rounds
  // to 1.
  if (u.exponent < -1) {
    faults |= kInexact;
    return 0;
  }
  std::uint64_t magnitude;
  bool inexact = false;
  // At exponent 63 the significand is already the integer, with no fraction bits to round.
  if (u.exponent >= 63) {
    if (u.exponent > 63) {
      faults |= kInvalid;
      return kIntegerIndefinite;
    }
    magnitude = u.significand;
  } else {
    magnitude = RoundToInteger(u.significand, 63 - u.exponent, inexact);
  }
  const std::uint64_t limit = std::uint64_t{1} << 63;
  // Tested after rounding, which can itself reach the limit: 2^63 - 0.5 ties to even at 2^63 and
  // is invalid, while -2^63 fits.
  if (magnitude > limit || (magnitude == limit && !u.negative)) {
    faults |= kInvalid;  // and no inexact: the value is not delivered
    return kIntegerIndefinite;
  }
  if (inexact) faults |= kInexact;
  // Negated while unsigned, so a magnitude of 2^63 becomes INT64_MIN without signed overflow.
  return u.negative ? static_cast<std::int64_t>(0 - magnitude)
                    : static_cast<std::int64_t>(magnitude);
}

}  // namespace freijo::detail
