// The extended format and the compiler's long double, for the tests, fuzz
// targets, benchmarks and the model's driver that compare the number core
// with glibc (strtold, printf) and with the x87 unit. The program never
// uses long double: the core trades in its own value type.
//
// Where long double is the x87 format (x86, x86-64) a value crosses by its
// bytes, unchanged. Where it is IEEE binary128 (arm64, riscv64, s390x and
// most other 64-bit Linux targets) the crossing goes through binary128's
// bits:
//   - ToLongDouble is exact for every canonical extended value: binary128
//     has the same exponent range and a wider significand, so normals,
//     denormals and pseudo-denormals keep their values, infinities and
//     signed zeros their signs, and a NaN its sign and 63 fraction bits.
//     An invalid encoding (unnormal, pseudo-infinity, pseudo-NaN) gives the
//     default NaN, as the x87 would make of it.
//   - FromLongDouble rounds to a 64-bit significand, nearest even, with
//     gradual underflow at the extended denormal boundary; a value that
//     rounds beyond the largest finite extended value is an infinity. A NaN
//     keeps its sign and top 63 fraction bits and is made quiet.
// Where long double is neither (binary64 on armhf, IBM double-double on
// ppc64el) FREIJO_LONG_DOUBLE_ADAPTER is 0, only the binary128 functions
// are there, and the comparisons that need long double are left out.
//
// BitsOf reads the pattern of a long double; FromBits builds one from a
// pattern, any pattern included (pseudo-denormals, unnormals,
// pseudo-infinities and NaNs, which a wider long double receives as what
// the x87 makes of them); BitsText writes it as tests/extended_bits.h does,
// with a trailing '+' for a long double that holds more than the extended
// format can, so that it never reads as equal to an extended value.
// Integers only: no floating-point instruction or environment.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "calc/extended.h"
#include "calc/extended_rounding.h"
#include "tests/extended_bits.h"

#if __LDBL_MANT_DIG__ == 64 || __LDBL_MANT_DIG__ == 113
#define FREIJO_LONG_DOUBLE_ADAPTER 1
#else
#define FREIJO_LONG_DOUBLE_ADAPTER 0
#endif

namespace freijo::detail {

// binary128 as two 64-bit halves: sign, 15-bit exponent and the top 48
// fraction bits in `high`, the low 64 fraction bits in `low`.
struct Binary128Bits {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend constexpr bool operator==(Binary128Bits, Binary128Bits) = default;
};

namespace long_double {

constexpr std::uint64_t kBinary128Sign = std::uint64_t{1} << 63;
constexpr int kFractionBits = 112;
constexpr std::uint64_t kHighFraction = (std::uint64_t{1} << 48) - 1;

// binary128's sign, exponent field and 63 top fraction bits.
inline Binary128Bits Compose(bool negative, int field,
                             std::uint64_t fraction63) {
  return {(negative ? kBinary128Sign : 0) |
              (static_cast<std::uint64_t>(field) << 48) | (fraction63 >> 15),
          fraction63 << 49};
}

}  // namespace long_double

// Calls itself once at most, for the indefinite NaN, which is no invalid
// operand.
// NOLINTNEXTLINE(misc-no-recursion)
inline Binary128Bits ToBinary128(Extended x) {
  using long_double::Compose;
  const bool negative = x.Negative();
  const int field = x.ExponentField();
  const std::uint64_t fraction = x.significand & ~kIntegerBit;
  if (field == 0) {
    // A pseudo-denormal stands for 2^-16382 and up: binary128's smallest
    // normals. A denormal's value is significand * 2^-16445, which is
    // (significand << 49) * 2^-16494, binary128's own denormal scale.
    if ((x.significand & kIntegerBit) != 0)
      return Compose(negative, 1, fraction);
    return Compose(negative, 0, x.significand);
  }
  if (IsInvalidOperand(x)) return ToBinary128(kIndefinite);
  return Compose(negative, field, fraction);
}

inline Extended FromBinary128(Binary128Bits bits) {
  using namespace long_double;
  const bool negative = (bits.high & kBinary128Sign) != 0;
  const auto field = static_cast<unsigned>((bits.high >> 48) & 0x7FFF);
  const Uint128 fraction{bits.high & kHighFraction, bits.low};
  const std::uint16_t sign = negative ? 0x8000 : 0;
  if (field == kExponentField) {
    if (fraction == 0) return negative ? kNegativeInfinity : kPositiveInfinity;
    const std::uint64_t top = (fraction >> 49).Low();
    return {kIntegerBit | kQuietBit | top,
            static_cast<std::uint16_t>(sign | kExponentField)};
  }
  if (field == 0 && fraction == 0)
    return negative ? kNegativeZero : kPositiveZero;
  // value = integer * 2^(field' - 16383 - 112), field' = 1 for denormals.
  const Uint128 integer =
      field == 0 ? fraction : (Uint128{1} << kFractionBits) | fraction;
  const int effective_field = field == 0 ? 1 : static_cast<int>(field);
  const int leading = CountLeadingZeros(integer);
  Faults ignored = 0;
  return rounding::RoundExtended(
      negative, effective_field - kExponentBias - kFractionBits + 127 - leading,
      integer << leading, false, ignored);
}

#if FREIJO_LONG_DOUBLE_ADAPTER

inline constexpr bool kLongDoubleIsExtended = __LDBL_MANT_DIG__ == 64;

namespace long_double {

// The two 64-bit halves of a binary128 long double in memory, in the
// processor's byte order.
constexpr int kHighHalf = std::endian::native == std::endian::little ? 1 : 0;

}  // namespace long_double

inline long double ToLongDouble(Extended x) {
  long double value;
  if constexpr (kLongDoubleIsExtended) {
    // The x87 format exists only on x86, which is little-endian: the
    // significand's eight bytes, then the sign and exponent's two.
    unsigned char image[sizeof(long double)] = {};
    for (int i = 0; i < 8; ++i)
      image[i] = static_cast<unsigned char>(x.significand >> (8 * i));
    image[8] = static_cast<unsigned char>(x.sign_exponent);
    image[9] = static_cast<unsigned char>(x.sign_exponent >> 8);
    std::memcpy(&value, image, sizeof value);
  } else {
    const Binary128Bits bits = ToBinary128(x);
    std::uint64_t halves[2];
    halves[long_double::kHighHalf] = bits.high;
    halves[1 - long_double::kHighHalf] = bits.low;
    static_assert(kLongDoubleIsExtended || sizeof halves == sizeof value);
    std::memcpy(&value, halves, sizeof value);
  }
  return value;
}

inline Extended FromLongDouble(long double value) {
  if constexpr (kLongDoubleIsExtended) {
    unsigned char image[sizeof(long double)];
    std::memcpy(image, &value, sizeof value);
    Extended x;
    for (int i = 7; i >= 0; --i)
      x.significand = (x.significand << 8) | image[i];
    x.sign_exponent = static_cast<std::uint16_t>(image[8] | (image[9] << 8));
    return x;
  } else {
    std::uint64_t halves[2];
    std::memcpy(halves, &value, sizeof value);
    return FromBinary128(
        {halves[long_double::kHighHalf], halves[1 - long_double::kHighHalf]});
  }
}

inline Extended BitsOf(long double value) { return FromLongDouble(value); }

inline long double FromBits(std::uint16_t sign_exponent,
                            std::uint64_t significand) {
  return ToLongDouble(Extended{significand, sign_exponent});
}

inline std::string BitsText(long double value) {
  const Extended bits = BitsOf(value);
  std::string text = BitsText(bits);
  if constexpr (!kLongDoubleIsExtended) {
    const long double back = ToLongDouble(bits);
    // Here long double is binary128: 16 bytes, every one of them the value's.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    if (std::memcmp(&back, &value, sizeof value) != 0) text += '+';
  }
  return text;
}

#endif  // FREIJO_LONG_DOUBLE_ADAPTER

}  // namespace freijo::detail
