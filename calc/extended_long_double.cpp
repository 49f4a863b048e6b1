/*
 * Carries values between the 80-bit extended encoding and binary128 with integer operations on
 * their bits. Both formats use the same exponent bias, so widening mostly copies the exponent
 * field and places the fraction at the top of the wider one. Narrowing rebuilds the value as a
 * 128-bit integer, normalises it and leaves rounding, gradual underflow and overflow to
 * RoundExtended. Neither direction reports faults.
 */
#include "calc/extended_long_double.h"

#include <bit>
#include <cstdint>

#include "calc/extended_rounding.h"

namespace freijo::detail {

namespace {

using rounding::CountLeadingZeros;
using rounding::RoundExtended;
using rounding::u128;

constexpr std::uint64_t kBinary128Sign = std::uint64_t{1} << 63;
constexpr int kFractionBits = 112;
constexpr std::uint64_t kHighFraction = (std::uint64_t{1} << 48) - 1;

// binary128's sign, exponent field and 63 top fraction bits.
Binary128Bits Compose(bool negative, int field, std::uint64_t fraction63) {
  // The fraction must lie below 2^63, or it would spill into the exponent field. Its top 48 bits
  // fill the high half and the other 15 lead the low half.
  return {(negative ? kBinary128Sign : 0) | (static_cast<std::uint64_t>(field) << 48) | (fraction63 >> 15),
          fraction63 << 49};
}

}  // namespace

Binary128Bits ToBinary128(Extended x) {
  const bool negative = x.Negative();
  const int field = x.ExponentField();
  const std::uint64_t fraction = x.significand & ~kIntegerBit;
  if (field == 0) {
    // A pseudo-denormal stands for 2^-16382 and up: binary128's smallest
    // normals. A denormal's value is significand * 2^-16445, which is
    // (significand << 49) * 2^-16494, binary128's own denormal scale.
    if ((x.significand & kIntegerBit) != 0) return Compose(negative, 1, fraction);
    return Compose(negative, 0, x.significand);
  }
  // The default NaN is a valid encoding, so this recurses only once.
  if (IsInvalidOperand(x)) return ToBinary128(kIndefinite);
  return Compose(negative, field, fraction);
}

Extended FromBinary128(Binary128Bits bits) {
  const bool negative = (bits.high & kBinary128Sign) != 0;
  const auto field = static_cast<unsigned>((bits.high >> 48) & 0x7FFF);
  const u128 fraction = (u128{bits.high & kHighFraction} << 64) | bits.low;
  const std::uint16_t sign = negative ? 0x8000 : 0;
  if (field == kExponentField) {
    if (fraction == 0) return negative ? kNegativeInfinity : kPositiveInfinity;
    // Keeps the top 63 of 112 fraction bits. The quiet bit set below keeps the result a NaN even
    // when these are all zero.
    const auto top = static_cast<std::uint64_t>(fraction >> 49);
    return {kIntegerBit | kQuietBit | top, static_cast<std::uint16_t>(sign | kExponentField)};
  }
  if (field == 0 && fraction == 0) return negative ? kNegativeZero : kPositiveZero;
  // value = integer * 2^(field' - 16383 - 112), field' = 1 for denormals.
  const u128 integer = field == 0 ? fraction : (u128{1} << kFractionBits) | fraction;
  const int effective_field = field == 0 ? 1 : static_cast<int>(field);
  const int leading = CountLeadingZeros(integer);
  Faults ignored = 0;
  // For 1.0 the integer is 2^112 with 15 leading zeros, and the exponent comes to 0 - 112 + 127 -
  // 15 = 0.
  return RoundExtended(negative, effective_field - kExponentBias - kFractionBits + 127 - leading,
                       integer << leading, false, ignored);
}

}  // namespace freijo::detail
