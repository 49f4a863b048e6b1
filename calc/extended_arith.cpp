// The four operations, rounding to an integral value and the comparison, as
// the x87 computes them (see calc/extended.h).
#include <bit>
#include <compare>
#include <cstdint>
#include <utility>

#include "calc/extended.h"
#include "calc/extended_rounding.h"

namespace freijo::detail {

namespace {

using rounding::Kind;
using rounding::PackExtended;
using rounding::Quieted;
using rounding::Rounded;
using rounding::RoundExtended;
using rounding::Unpack;
using rounding::Unpacked;

bool IsSignalling(Extended nan) { return (nan.significand & kQuietBit) == 0; }

// Two operands of which at least one is a NaN. A quiet NaN wins over a
// signalling one; between two of the same kind, the larger significand, and
// on equal significands the positive one.
Extended PropagateNaN(Extended a, Extended b, Faults& faults) {
  const bool a_nan = IsNaN(a);
  const bool b_nan = IsNaN(b);
  if (!b_nan) return Quieted(a, faults);
  if (!a_nan) return Quieted(b, faults);
  const bool a_signalling = IsSignalling(a);
  const bool b_signalling = IsSignalling(b);
  if (a_signalling || b_signalling) faults |= kInvalid;
  Extended winner;
  if (a_signalling != b_signalling) {
    winner = a_signalling ? b : a;
  } else if (a.significand != b.significand) {
    winner = a.significand > b.significand ? a : b;
  } else {
    winner = a.Negative() ? b : a;
  }
  return {winner.significand | kQuietBit, winner.sign_exponent};
}

Extended Invalid(Faults& faults) {
  faults |= kInvalid;
  return kIndefinite;
}

// 1..0x7FFE: neither zero, denormal and pseudo-denormal (0) nor infinity
// and NaN (all ones).
bool IsNormalField(int field) { return field >= 1 && field < kExponentField; }

Extended Zero(bool negative) {
  return negative ? kNegativeZero : kPositiveZero;
}
Extended Infinity(bool negative) {
  return negative ? kNegativeInfinity : kPositiveInfinity;
}

// What every binary operation does first: invalid operands, NaNs and the
// denormal report. Returns true when `result` is already decided.
bool Screen(Extended a, Extended b, const Unpacked& ua, const Unpacked& ub,
            Extended& result, Faults& faults, bool division = false) {
  if (ua.kind == Kind::kInvalidOperand || ub.kind == Kind::kInvalidOperand) {
    faults |= kInvalid;
    result = kIndefinite;
    return true;
  }
  if (ua.kind == Kind::kNaN || ub.kind == Kind::kNaN) {
    result = PropagateNaN(a, b, faults);
    return true;
  }
  // A division by zero reports only that, whatever the dividend.
  if (division && ub.kind == Kind::kZero && ua.kind == Kind::kFinite) {
    faults |= kZeroDivide;
    result = Infinity(ua.negative != ub.negative);
    return true;
  }
  if (ua.denormal || ub.denormal) faults |= kDenormal;
  return false;
}

// A finite non-zero operand re-encoded through the rounding (exact): a
// pseudo-denormal comes out as the normal it stands for.
Extended Reencode(const Unpacked& u, Faults& faults) {
  return RoundExtended(u.negative, u.exponent, Uint128{u.significand, 0}, false,
                       faults);
}

Extended AddUnpacked(Unpacked ua, Unpacked ub, Faults& faults) {
  if (ua.kind == Kind::kInfinity || ub.kind == Kind::kInfinity) {
    if (ua.kind == Kind::kInfinity && ub.kind == Kind::kInfinity &&
        ua.negative != ub.negative)
      return Invalid(faults);
    return Infinity(ua.kind == Kind::kInfinity ? ua.negative : ub.negative);
  }
  if (ua.kind == Kind::kZero && ub.kind == Kind::kZero)
    return Zero(ua.negative && ub.negative);
  if (ua.kind == Kind::kZero) return Reencode(ub, faults);
  if (ub.kind == Kind::kZero) return Reencode(ua, faults);

  if (ua.exponent < ub.exponent ||
      (ua.exponent == ub.exponent && ua.significand < ub.significand))
    std::swap(ua, ub);
  // The larger magnitude with two bits of headroom above and 62 below.
  const Uint128 big = Uint128{ua.significand} << 62;
  Uint128 small = Uint128{ub.significand} << 62;
  const int distance = ua.exponent - ub.exponent;
  bool sticky = false;
  if (distance >= 126) {
    small = 0;
    sticky = true;
  } else if (distance > 0) {
    sticky = (small << (128 - distance)) != 0;
    small >>= distance;
  }
  Uint128 sum;
  if (ua.negative == ub.negative) {
    sum = big + small;
  } else {
    // The sticky part belongs to the subtrahend: borrow it.
    sum = big - small - Uint128{sticky ? 1u : 0u};
    if (sum == 0 && !sticky) return kPositiveZero;
  }
  const int leading = CountLeadingZeros(sum);
  return RoundExtended(ua.negative, ua.exponent + 2 - leading, sum << leading,
                       sticky, faults);
}

}  // namespace

Extended Add(Extended a, Extended b, Faults& faults) {
  const Unpacked ua = Unpack(a);
  const Unpacked ub = Unpack(b);
  Extended result;
  if (Screen(a, b, ua, ub, result, faults)) return result;
  return AddUnpacked(ua, ub, faults);
}

Extended Subtract(Extended a, Extended b, Faults& faults) {
  const Unpacked ua = Unpack(a);
  Unpacked ub = Unpack(b);
  Extended result;
  if (Screen(a, b, ua, ub, result, faults)) return result;
  ub.negative = !ub.negative;
  return AddUnpacked(ua, ub, faults);
}

Extended Multiply(Extended a, Extended b, Faults& faults) {
  // Two normal operands whose product lies well inside the normal range,
  // the common case: nothing to screen, and the rounding at bit 64 can only
  // report inexact. The biased exponent of the product is `field` (or one
  // more from a product of 2 or more, and one more again from a carry).
  const int field_a = a.ExponentField();
  const int field_b = b.ExponentField();
  const int field = field_a + field_b - kExponentBias;
  if ((a.significand & b.significand & kIntegerBit) != 0 &&
      IsNormalField(field_a) && IsNormalField(field_b) && field >= 1 &&
      field <= kExponentField - 3) {
    // The product of two significands in [2^63, 2^64) lies in [2^126, 2^128).
    Uint128 product = Uint128::Product(a.significand, b.significand);
    int biased = field + 1;
    if ((product >> 127) == 0) {
      product <<= 1;
      --biased;
    }
    std::uint64_t kept = product.High();
    if (product.Low() != 0) faults |= kInexact;
    RoundSignificand(kept, biased, product.Low());
    return PackExtended(((a.sign_exponent ^ b.sign_exponent) & kSignBit) != 0,
                        Rounded{false, biased, kept});
  }

  const Unpacked ua = Unpack(a);
  const Unpacked ub = Unpack(b);
  Extended result;
  if (Screen(a, b, ua, ub, result, faults)) return result;
  const bool negative = ua.negative != ub.negative;
  if (ua.kind == Kind::kInfinity || ub.kind == Kind::kInfinity) {
    if (ua.kind == Kind::kZero || ub.kind == Kind::kZero)
      return Invalid(faults);
    return Infinity(negative);
  }
  if (ua.kind == Kind::kZero || ub.kind == Kind::kZero) return Zero(negative);
  Uint128 product = Uint128::Product(ua.significand, ub.significand);
  int exponent = ua.exponent + ub.exponent + 1;
  if ((product >> 127) == 0) {
    product <<= 1;
    --exponent;
  }
  return RoundExtended(negative, exponent, product, false, faults);
}

Extended Divide(Extended a, Extended b, Faults& faults) {
  const Unpacked ua = Unpack(a);
  const Unpacked ub = Unpack(b);
  Extended result;
  if (Screen(a, b, ua, ub, result, faults, true)) return result;
  const bool negative = ua.negative != ub.negative;
  if (ua.kind == Kind::kInfinity) {
    if (ub.kind == Kind::kInfinity) return Invalid(faults);
    return Infinity(negative);
  }
  if (ub.kind == Kind::kInfinity) return Zero(negative);
  if (ub.kind == Kind::kZero) {
    return Invalid(faults);  // 0 / 0; the finite dividends were screened
  }
  if (ua.kind == Kind::kZero) return Zero(negative);

  // A 64-bit quotient, and the remainder placed against half the divisor:
  // that is all the rounding needs, at any point at or above its last bit.
  const std::uint64_t divisor = ub.significand;
  int exponent = ua.exponent - ub.exponent;
  Uint128 dividend;
  if (ua.significand >= divisor) {
    dividend = Uint128{ua.significand} << 63;
  } else {
    dividend = Uint128{ua.significand, 0};
    --exponent;
  }
  std::uint64_t remainder;
  const std::uint64_t quotient =
      Uint128::DivideBy64(dividend, divisor, remainder);
  return RoundExtended(
      negative, exponent,
      Uint128{quotient, DroppedFromRemainder(remainder, divisor)}, false,
      faults);
}

Extended RoundToIntegral(Extended x, Faults& faults) {
  const Unpacked u = Unpack(x);
  switch (u.kind) {
    case Kind::kInvalidOperand:
      return Invalid(faults);
    case Kind::kNaN:
      return Quieted(x, faults);
    case Kind::kZero:
    case Kind::kInfinity:
      return x;
    case Kind::kFinite:
      break;
  }
  if (u.denormal) faults |= kDenormal;
  if (u.exponent >= 63) return x;
  if (u.exponent < -1) {
    faults |= kInexact;
    return Zero(u.negative);
  }
  // 2^-1 <= |x| < 2^63: the fraction has 63 - exponent bits (1 to 64).
  const int fraction_bits = 63 - u.exponent;
  bool inexact;
  const std::uint64_t rounded =
      RoundToInteger(u.significand, fraction_bits, inexact);
  if (!inexact) return x;
  faults |= kInexact;
  if (rounded == 0) return Zero(u.negative);
  const int leading = std::countl_zero(rounded);
  return {rounded << leading,
          static_cast<std::uint16_t>(
              static_cast<unsigned>(63 - leading + kExponentBias) |
              (u.negative ? 0x8000u : 0u))};
}

std::partial_ordering Compare(Extended a, Extended b, Faults& faults) {
  const Unpacked ua = Unpack(a);
  const Unpacked ub = Unpack(b);
  if (ua.kind == Kind::kInvalidOperand || ub.kind == Kind::kInvalidOperand) {
    faults |= kInvalid;
    return std::partial_ordering::unordered;
  }
  if (ua.kind == Kind::kNaN || ub.kind == Kind::kNaN) {
    if ((ua.kind == Kind::kNaN && IsSignalling(a)) ||
        (ub.kind == Kind::kNaN && IsSignalling(b)))
      faults |= kInvalid;
    return std::partial_ordering::unordered;
  }
  if (ua.denormal || ub.denormal) faults |= kDenormal;
  // Ranks: -inf < negative finite < zero < positive finite < +inf, and
  // within a sign by magnitude.
  auto rank = [](const Unpacked& u) -> int {
    if (u.kind == Kind::kZero) return 0;
    const int magnitude = u.kind == Kind::kInfinity ? 2 : 1;
    return u.negative ? -magnitude : magnitude;
  };
  const int ra = rank(ua);
  const int rb = rank(ub);
  if (ra != rb)
    return ra < rb ? std::partial_ordering::less
                   : std::partial_ordering::greater;
  if (ra == 0 || ra == 2 || ra == -2) return std::partial_ordering::equivalent;
  std::strong_ordering magnitude = ua.exponent <=> ub.exponent;
  if (std::is_eq(magnitude)) magnitude = ua.significand <=> ub.significand;
  if (std::is_eq(magnitude)) return std::partial_ordering::equivalent;
  const bool a_larger = std::is_gt(magnitude);
  return (a_larger != ua.negative) ? std::partial_ordering::greater
                                   : std::partial_ordering::less;
}

}  // namespace freijo::detail
