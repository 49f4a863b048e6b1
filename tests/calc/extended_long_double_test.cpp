// Extended values through long double and binary128: exact one way, rounded
// to 64 bits the other, as the compiler's own conversions between the x87
// format and __float128 do them (on x86-64, where both exist).
#include "tests/extended_long_double.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#if FREIJO_LONG_DOUBLE_ADAPTER

namespace {

using freijo::Extended;
using freijo::detail::Binary128Bits;
using Random = std::mt19937_64;

std::string Show(Extended x) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.sign_exponent,
                static_cast<unsigned long long>(x.significand));
  return text;
}

// Canonical encodings of every class: what the arithmetic ever produces.
Extended CanonicalExtended(Random& random) {
  const std::uint16_t sign = (random() & 1) ? 0x8000 : 0;
  const std::uint64_t bits = random();
  switch (random() % 8) {
    case 0:
      return {0, sign};
    case 1:
      return {bits >> (1 + random() % 63), sign};  // denormal
    case 2:
      return {freijo::detail::kIntegerBit,
              static_cast<std::uint16_t>(sign | 0x7FFF)};
    case 3:
      return {freijo::detail::kIntegerBit | freijo::detail::kQuietBit | bits,
              static_cast<std::uint16_t>(sign | 0x7FFF)};
    case 4:
      return {freijo::detail::kIntegerBit | bits,
              static_cast<std::uint16_t>(sign | (1 + random() % 3))};
    case 5:
      return {freijo::detail::kIntegerBit | bits,
              static_cast<std::uint16_t>(sign | (0x7FFE - random() % 3))};
    default:
      return {freijo::detail::kIntegerBit | bits,
              static_cast<std::uint16_t>(sign | (1 + random() % 0x7FFE))};
  }
}

TEST(ExtendedLongDouble, CanonicalValuesCrossLongDoubleUnchanged) {
  Random random(5);
  for (int i = 0; i < 200000; ++i) {
    const Extended x = CanonicalExtended(random);
    ASSERT_EQ(
        Show(freijo::detail::FromLongDouble(freijo::detail::ToLongDouble(x))),
        Show(x));
    ASSERT_EQ(
        Show(freijo::detail::FromBinary128(freijo::detail::ToBinary128(x))),
        Show(x));
  }
}

TEST(ExtendedLongDouble,
     PseudoDenormalsAndInvalidEncodingsBecomeWhatTheyStandFor) {
  // A pseudo-denormal is the smallest normals' value; an unnormal is
  // refused as the x87 refuses it.
  const Extended pseudo{freijo::detail::kIntegerBit | 7, 0x8000};
  EXPECT_EQ(
      Show(freijo::detail::FromBinary128(freijo::detail::ToBinary128(pseudo))),
      Show(Extended{freijo::detail::kIntegerBit | 7, 0x8001}));
  EXPECT_EQ(Show(freijo::detail::FromBinary128(
                freijo::detail::ToBinary128(Extended{5, 0x4000}))),
            Show(freijo::detail::kIndefinite));
}

#if defined(__x86_64__) && defined(__SIZEOF_FLOAT128__)

// binary128 patterns around the places where rounding to 64 bits matters:
// the 49 dropped bits at, just below and just above a half; all ones (carry
// into the exponent, overflow at the top); the extended denormal range.
Binary128Bits AnyBinary128(Random& random) {
  Binary128Bits b{random(), random()};
  const std::uint64_t half = std::uint64_t{1} << 48;
  switch (random() % 8) {
    case 0:
      b.low = (b.low & ~((half << 1) - 1)) | half;
      break;
    case 1:
      b.low = (b.low & ~((half << 1) - 1)) | (half + (random() % 3) - 1);
      break;
    case 2:
      b.high |= 0x0000FFFFFFFFFFFFu;
      b.low = ~std::uint64_t{0} << (random() % 64);
      break;
    case 3:
      b.high =
          (b.high & 0x8000FFFFFFFFFFFFu) | (std::uint64_t{random() % 70} << 48);
      break;
    case 4:
      b.high = (b.high & 0x8000FFFFFFFFFFFFu) |
               (std::uint64_t{0x7FFE - random() % 2} << 48);
      break;
    case 5:
      b.high |= 0x7FFF000000000000u;
      if (random() & 1) b.high &= 0xFFFF000000000000u;
      break;
    default:
      break;
  }
  return b;
}

std::string Show(Binary128Bits b) {
  char text[40];
  std::snprintf(text, sizeof text, "%016llX%016llX",
                static_cast<unsigned long long>(b.high),
                static_cast<unsigned long long>(b.low));
  return text;
}

Binary128Bits BitsOf(__float128 q) {
  unsigned char bytes[16];
  std::memcpy(bytes, &q, 16);
  Binary128Bits b;
  std::memcpy(&b.low, bytes, 8);
  std::memcpy(&b.high, bytes + 8, 8);
  return b;
}

__float128 FromBits(Binary128Bits b) {
  unsigned char bytes[16];
  std::memcpy(bytes, &b.low, 8);
  std::memcpy(bytes + 8, &b.high, 8);
  __float128 q;
  std::memcpy(&q, bytes, 16);
  return q;
}

TEST(ExtendedLongDouble, ToBinary128MatchesTheCompilersWidening) {
  Random random(6);
  for (int i = 0; i < 300000; ++i) {
    const Extended x = CanonicalExtended(random);
    const auto widened =
        static_cast<__float128>(freijo::detail::ToLongDouble(x));
    ASSERT_EQ(Show(freijo::detail::ToBinary128(x)), Show(BitsOf(widened)))
        << Show(x);
  }
}

TEST(ExtendedLongDouble, FromBinary128MatchesTheCompilersNarrowing) {
  Random random(7);
  int nans = 0;
  for (int i = 0; i < 300000; ++i) {
    const Binary128Bits b = AnyBinary128(random);
    const auto narrowed = static_cast<long double>(FromBits(b));
    const Extended theirs = freijo::detail::FromLongDouble(narrowed);
    nans += freijo::detail::IsNaN(theirs);
    ASSERT_EQ(Show(freijo::detail::FromBinary128(b)), Show(theirs)) << Show(b);
  }
  EXPECT_GT(nans, 0);
}

#endif

}  // namespace

#endif  // FREIJO_LONG_DOUBLE_ADAPTER
