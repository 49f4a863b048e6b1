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

#include <cstdint>
#include <limits>

#include "calc/extended.h"

static_assert(std::numeric_limits<long double>::digits == 64 ||
                  std::numeric_limits<long double>::digits == 113,
              "long double must be the x87 extended format or IEEE binary128");

namespace freijo {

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

long double ToLongDouble(Extended x);
Extended FromLongDouble(long double x);

}  // namespace freijo
