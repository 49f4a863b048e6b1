// Two decimal digits at a time: "00" to "99" as one table, so that an
// integer is written with one division by 100 per pair of digits.
//
// WritePair(pair, out) writes pair < 100 as two characters at out. Pure;
// no allocation; never throws.
#pragma once

#include <cstddef>
#include <cstdint>

namespace freijo::detail {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576"
    "777879"
    "8081828384858687888990919293949596979899";

inline void WritePair(std::uint32_t pair, char* out) {
  const std::size_t at = std::size_t{2} * pair;
  out[0] = kDigitPairs[at];
  out[1] = kDigitPairs[at + 1];
}

}  // namespace freijo::detail
