// The 80-bit extended bit patterns of long double values, as the tests,
// the fuzz targets and the model's driver read and write them.
//
// An extended value is the 64-bit significand, with its integer bit
// explicit in bit 63, and 16 bits of sign (bit 15) and biased exponent
// (bits 0..14; 0 for zero and denormals, all ones for infinities and NaNs):
// Extended in calc/extended.h. Where long double is the x87 format these
// are its ten bytes; where it is wider (binary128) the crossing goes
// through calc/extended_long_double.h: exact towards long double, rounded
// to 64 bits the other way.
//
// BitsOf reads the pattern of any value; FromBits builds a value from a
// pattern, any pattern included (pseudo-denormals, unnormals,
// pseudo-infinities and NaNs, which a wider long double receives as what
// the x87 makes of them); BitsText writes a pattern as
// "SSSS:MMMMMMMMMMMMMMMM" in upper-case hex, which tells -0 from +0 and one
// NaN from another. A long double that holds more than the extended format
// can (only where long double is wider) is written with a trailing '+', so
// it never reads as equal to an extended value. No floating-point
// operation, no fault, no flag. Only BitsText allocates.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "calc/extended.h"
#include "calc/extended_long_double.h"

namespace freijo::detail {

inline Extended BitsOf(long double value) { return FromLongDouble(value); }

inline long double FromBits(std::uint16_t sign_exponent, std::uint64_t significand) {
  return ToLongDouble(Extended{significand, sign_exponent});
}

inline std::string BitsText(Extended bits) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string text(4 + 1 + 16, ':');
  for (int i = 0; i < 4; ++i)
    text[static_cast<std::size_t>(i)] = kHex[(bits.sign_exponent >> (12 - 4 * i)) & 0xF];
  for (int i = 0; i < 16; ++i)
    text[static_cast<std::size_t>(5 + i)] = kHex[(bits.significand >> (60 - 4 * i)) & 0xF];
  return text;
}

inline std::string BitsText(long double value) {
  const Extended bits = BitsOf(value);
  std::string text = BitsText(bits);
  if constexpr (!kLongDoubleIsExtended) {
    const long double back = ToLongDouble(bits);
    if (std::memcmp(&back, &value, sizeof value) != 0) text += '+';
  }
  return text;
}

}  // namespace freijo::detail
