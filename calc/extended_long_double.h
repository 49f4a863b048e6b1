// The extended format and the compiler's long double.
//
// Where long double is the x87 format (x86, x86-64) a value crosses by its
// ten bytes, unchanged. Where it is IEEE binary128 (aarch64 and most other
// 64-bit Linux targets) the crossing goes through binary128's bits:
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
// Any other long double format is refused at compile time.
//
// The binary128 functions are also there on x87 targets, where the tests
// hold them against the compiler's own conversions. Integers only: no
// floating-point instruction or environment; no allocation.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "calc/extended.h"

static_assert(std::numeric_limits<long double>::digits == 64 ||
                  std::numeric_limits<long double>::digits == 113,
              "long double must be the x87 extended format or IEEE binary128");

namespace freijo::detail {

inline constexpr bool kLongDoubleIsExtended = std::numeric_limits<long double>::digits == 64;

// binary128 as two 64-bit halves: sign, 15-bit exponent and the top 48
// fraction bits in `high`, the low 64 fraction bits in `low`.
struct Binary128Bits {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend constexpr bool operator==(Binary128Bits, Binary128Bits) = default;
};

Binary128Bits ToBinary128(Extended x);
Extended FromBinary128(Binary128Bits bits);

inline long double ToLongDouble(Extended x) {
  long double value;
  if constexpr (kLongDoubleIsExtended && sizeof(long double) == 16) {
    // One 16-byte store, so the 10-byte load that follows can be forwarded
    // from it rather than waiting for two partial stores to retire.
    __extension__ typedef unsigned __int128 Image;
    const Image image = (Image{x.sign_exponent} << 64) | x.significand;
    std::memcpy(&value, &image, sizeof value);
  } else if constexpr (kLongDoubleIsExtended) {
    unsigned char image[sizeof(long double)] = {};
    std::memcpy(image, &x.significand, 8);
    std::memcpy(image + 8, &x.sign_exponent, 2);
    std::memcpy(&value, image, sizeof value);
  } else {
    // The two halves as a little-endian target lays them out.
    static_assert(sizeof(long double) == 16 && std::endian::native == std::endian::little);
    const Binary128Bits bits = ToBinary128(x);
    unsigned char image[16];
    std::memcpy(image, &bits.low, 8);
    std::memcpy(image + 8, &bits.high, 8);
    std::memcpy(&value, image, sizeof value);
  }
  return value;
}

inline Extended FromLongDouble(long double value) {
  unsigned char image[sizeof(long double)];
  std::memcpy(image, &value, sizeof value);
  if constexpr (kLongDoubleIsExtended) {
    Extended x;
    std::memcpy(&x.significand, image, 8);
    std::memcpy(&x.sign_exponent, image + 8, 2);
    return x;
  } else {
    Binary128Bits bits;
    std::memcpy(&bits.low, image, 8);
    std::memcpy(&bits.high, image + 8, 8);
    return FromBinary128(bits);
  }
}

}  // namespace freijo::detail
