// The x87 80-bit extended format as the two fields it is stored in.
//
// In memory (little-endian) a long double is the 64-bit significand, with
// its integer bit explicit in bit 63, followed by 16 bits of sign (bit 15)
// and biased exponent (bits 0..14; 0 for zero and denormals, all ones for
// infinities and NaNs). Bytes past the tenth are padding and carry no value.
//
// BitsOf reads the two fields of any value; FromBits builds a value from
// them, any pattern included (pseudo-denormals, unnormals, pseudo-infinities
// and NaNs); BitsText writes them as "SSSS:MMMMMMMMMMMMMMMM" in upper-case
// hex, the form the tests and fuzz targets report values in, which tells -0
// from +0 and one NaN from another. Pure functions on bits: no
// floating-point operation, no fault, no flag. Only BitsText allocates.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  sizeof(long double) >= 10,
              "long double must be the x87 80-bit extended format");

namespace freijo::detail {

inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
inline constexpr std::uint16_t kSignBit = 0x8000;
inline constexpr std::uint16_t kExponentField = 0x7FFF;  // all ones
inline constexpr int kExponentBias = 16383;

struct ExtendedBits {
  std::uint16_t sign_exponent;
  std::uint64_t significand;

  bool Negative() const { return (sign_exponent & kSignBit) != 0; }
  int ExponentField() const { return sign_exponent & kExponentField; }
};

inline ExtendedBits BitsOf(long double value) {
  unsigned char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  ExtendedBits bits;
  std::memcpy(&bits.significand, bytes, 8);
  std::memcpy(&bits.sign_exponent, bytes + 8, 2);
  return bits;
}

inline long double FromBits(std::uint16_t sign_exponent,
                            std::uint64_t significand) {
  long double value;
  if constexpr (sizeof value == 16) {
    // One 16-byte store, so the 10-byte load that follows can be forwarded
    // from it rather than waiting for two partial stores to retire.
    __extension__ typedef unsigned __int128 Image;
    const Image image = (static_cast<Image>(sign_exponent) << 64) | significand;
    std::memcpy(&value, &image, sizeof value);
  } else {
    unsigned char bytes[sizeof value] = {};
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &sign_exponent, 2);
    std::memcpy(&value, bytes, sizeof value);
  }
  return value;
}

inline long double FromBits(ExtendedBits bits) {
  return FromBits(bits.sign_exponent, bits.significand);
}

inline std::string BitsText(long double value) {
  const ExtendedBits bits = BitsOf(value);
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string text(4 + 1 + 16, ':');
  for (int i = 0; i < 4; ++i)
    text[static_cast<std::size_t>(i)] =
        kHex[(bits.sign_exponent >> (12 - 4 * i)) & 0xF];
  for (int i = 0; i < 16; ++i)
    text[static_cast<std::size_t>(5 + i)] =
        kHex[(bits.significand >> (60 - 4 * i)) & 0xF];
  return text;
}

}  // namespace freijo::detail
